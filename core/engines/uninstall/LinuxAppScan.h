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

// An AppImage: named "*.AppImage", or an ELF file carrying the AppImage mark.
bool isAppImage(const QString& path);

// The user's own desktop entries: the data folder's "applications".
QString applicationsFolder(const QString& home);

// The user's apps below `home`, with their sizes, last use and leftovers, sorted by name.
UninstallPreviewReport snapshot(const QString& home);

} // namespace roror::LinuxAppScan
