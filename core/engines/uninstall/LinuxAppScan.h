#pragma once

#include "core/engines/uninstall/UninstallPreviewReport.h"
#include "core/model/AppLocalization.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The apps a Linux desktop user installed for themselves and can remove without administrator
// rights: Flatpak apps installed for the user, AppImages, and apps unpacked into the home that a
// desktop entry of the user starts. What the package manager installed for everyone is its own.
namespace roror::LinuxAppScan {

// What a desktop entry's [Desktop Entry] group says.
struct DesktopEntry {
    QString path;
    QString fileId; // the file name without ".desktop"
    QString name;   // Name in the given language where the entry has it
    QStringList exec;
    QString tryExec;
    QString icon;
};

// Reads a desktop entry that is a regular file of a sane size; nothing otherwise.
std::optional<DesktopEntry> readDesktopEntry(const QString& path, AppResolvedLanguage language);

// The program an argument vector starts: absolute as given, a bare name looked up on PATH (only
// absolute PATH entries), "env" and its assignments passed over. Empty when none is found.
QString programOf(const QStringList& arguments);

// The latest use the desktop's recently-used list (XBEL) records of an application known by one of
// `names` (letter case ignored) or started by one of `programs` (a path or a file name).
std::optional<QDateTime> lastUseInRecentList(const QByteArray& xbel, const QStringList& names,
                                             const QStringList& programs);

// Bytes on disk as `du -s -B1` counts them: the item, and below a folder every item (folders and
// links included, a file with several links once), never following a link.
qint64 diskUsage(const QString& path);

// An AppImage: named "*.AppImage", or an ELF file carrying the AppImage mark. Its head is read
// without moving its access time where the system allows it.
bool isAppImage(const QString& path);

// Where the other installations keep their desktop entries and icons: the package manager's
// (/usr/share, /usr/local/share), the system Flatpak's, snap's and every folder $XDG_DATA_DIRS names.
struct SystemPlaces {
    QStringList applicationFolders; // desktop entries, also in subfolders
    QStringList iconFolders;        // folders of icon themes, or of loose icons (pixmaps)
};
SystemPlaces defaultSystemPlaces();
// The places the scan reads: the defaults, or those set (by a test) until set back to nothing.
SystemPlaces systemPlaces();
void setSystemPlaces(std::optional<SystemPlaces> places);

// Whether an icon name is one every theme may draw for anything: a name of the freedesktop Icon
// Naming Specification or of its contexts ("document-save", "utilities-terminal", "folder-music").
bool isStandardIconName(const QString& name);

// The user's own desktop entries: the data folder's "applications".
QString applicationsFolder(const QString& home);

// Where the scan looks, for the window to name: the folders the apps are found in (the user's
// Flatpak apps, the folders AppImages and unpacked apps are kept in, the user's desktop entries),
// then those their leftovers are claimed from. Reads no file: the XDG folders the environment sets.
struct ScanPlaces {
    QStringList apps;
    QStringList leftovers;
};
ScanPlaces scanPlaces(const QString& home);

// The user's apps below `home`, with their sizes, last use and leftovers, sorted by name.
//
// An unpacked app's folder is removed only where it is shown to be the app's: a folder of its own
// directly in an apps folder (~/Applications, ~/Apps, ~/opt, ~/.local/opt), named for the app,
// holding its program and nothing of the user's (no documents, no other app, no user folder, no
// version-control folder), itself neither in a work tree nor a tool's home (~/.cargo, ~/go, pipx's,
// conda's, ...). Otherwise only its launchers go, and the row says why the folder stays.
//
// A leftover is claimed by a name no other app of any installation uses (a Flatpak claims only its
// id); an icon only in the user's hicolor theme, by the app's id or own icon name that is no
// standard icon name, none of the system's themes draws and no other entry names.
UninstallPreviewReport snapshot(const QString& home);

} // namespace roror::LinuxAppScan
