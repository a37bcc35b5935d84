#pragma once

// Whether an unpacked app's folder is the app's own to remove, and why not; internal to
// core/engines/uninstall.

#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/engines/uninstall/LinuxAppPlaces.h"

#include <QString>
#include <QStringList>

namespace roror::LinuxAppScan {

enum class KeptBecause { notOwnFolder, userFolder, toolHome, workTree, userFiles };

// Where an unpacked app's program lies: the folder shown to be the app's, else why none is.
struct AppFolder {
    QString folder;
    KeptBecause because = KeptBecause::notOwnFolder;
    QString place; // the folder or file that tells why
};

// The folder an unpacked app lies in, only where it is shown to be the app's: a folder of its own
// directly in an apps folder, named for the app, holding the program and nothing of the user's
// (another app, a user folder, a document, a version-control folder), neither a tool's home nor in
// a work tree. Nothing is assumed from what is absent higher up.
AppFolder appFolderOf(const QString& program, const DesktopEntry& entry, const Places& places,
                      const QStringList& otherApps);

// The row's words for a folder that stays, in the language of the moment.
QString keptReasonText(const AppFolder& verdict, const QString& home);

} // namespace roror::LinuxAppScan
