#pragma once

#include "core/engines/installer/LocalInstallerPreview.h"
#include "core/model/AppLocalization.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Where each platform's downloaded installers land and which kinds of file count as installers.
// LocalInstallerPreview reads the table of the catalogue in force (base/PlaceCatalogue.h).
namespace roror::InstallerPlaces {

using LocalInstallerPreview::LabelledLocation;

// The names of the places both languages name differently; a browser's or a tool's name is the same in both.
enum class Label { downloads, desktop, documents, publicFolder, library, shared, mail, systemUpdates };
QString labelText(Label label, AppResolvedLanguage language);
// The same in the current language.
QString labelText(Label label);
// A place's name as a report wrote it, in either language, said in `language`; any other name as it is.
QString sourceInLanguage(const QString& source, AppResolvedLanguage language);

// A Mac: the user's folders, the shared folder, Homebrew's caches, iCloud, Mail and Telegram,
// and for the current user also the system's update and Caskroom folders.
QList<LabelledLocation> macLocations(const QString& home, const QString& sharedRoot);
const QStringList& macKinds();
// Names inside a ".zip" that make it an installer: the end of a member's name, or a folder of it.
const QStringList& macArchiveMarkers();
// The same searched in an archive's last bytes when no member listing could be had.
const QByteArrayList& macArchiveTailMarkers();

// A Linux desktop: Downloads, Desktop and Documents as user-dirs.dirs names them, then the
// download folders the browsers were told to use (inside the home only).
QList<LabelledLocation> linuxLocations(const QString& home);
// Linux's own kinds first (packages, AppImages, Flatpak and snap bundles, installers, disk images,
// archives holding one of them), then a Mac's that may be downloaded on Linux too.
const QStringList& linuxKinds();
const QStringList& linuxOwnKinds();
const QStringList& linuxArchiveMarkers();
const QByteArrayList& linuxArchiveTailMarkers();

// AppImages that a desktop entry of the user starts (Exec or TryExec of the entries in
// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/autostart): installed apps, never offered.
// Each as written and, where it exists, with its links resolved.
QSet<QString> startedAppImages(const QString& home);

} // namespace roror::InstallerPlaces
