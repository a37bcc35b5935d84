#pragma once

#include <QString>
#include <optional>

namespace roror {

// What the running application knows about itself: the stand-in for the main bundle's information.
namespace AppBundle {

// The bundle name the update looks for in an image ("CFBundleName").
QString name();

// The version text of this build (ROROR_VERSION), the "CFBundleShortVersionString" stand-in.
QString shortVersion();

// This platform has no separate build number ("CFBundleVersion"), so it is always absent.
std::optional<QString> buildVersion();

// The feed address configured when the program was built ("RororUpdateFeedURL"); empty when none.
QString feedURL();

struct Location {
    QString rootPath;       // the install's prefix: /usr, ~/.local, an unpacked update archive
    QString executablePath; // the executable, relative to rootPath (bin/roror)
};

// The installed layout (core/update/InstallTree.h): the executable in a bin folder whose prefix
// holds the helper where an install puts it. A program that runs from anywhere else (the build
// tree, for example) is not an install.
std::optional<Location> locate(const QString& executablePath);

// locate() for the running executable.
std::optional<Location> current();

} // namespace AppBundle

} // namespace roror
