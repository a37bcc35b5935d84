/*
 * Supplies the Mac side of the installer scan: the folders to search, each paired with the label
 * shown beside files found there, plus the file kinds and archive markers that count as
 * installers. Location order matters, because the snapshot's de-duplication keeps a file under the
 * first location that finds it. The kind list and the two marker lists are built once, on first
 * call, and returned by reference from then on.
 */
#include "core/engines/installer/InstallerPlaces.h"

#include "core/model/AppLocalization.h"
#include "base/StandardPath.h"

#include <QDir>

namespace roror::InstallerPlaces {

namespace {

// Joins each component onto the result in turn through joinPath, so {"Library", "Downloads"}
// yields base/Library/Downloads; an empty list returns base unchanged.
QString path(const QString& base, std::initializer_list<const char*> components)
{
    QString result = base;
    for (const char* component : components)
        result = joinPath(result, QString::fromUtf8(component));
    return result;
}

} // namespace

// The shared root appears twice, once as itself and once for the Downloads folder inside it.
// Downloads comes before Downloads/Telegram Desktop, so a file in that folder is labelled as a
// download.
QList<LabelledLocation> macLocations(const QString& home, const QString& sharedRoot)
{
    const QString shared = labelText(Label::shared);
    const QString telegram = QStringLiteral("Telegram");
    QList<LabelledLocation> locations = {
        {path(home, {"Downloads"}), labelText(Label::downloads)},
        {path(home, {"Desktop"}), labelText(Label::desktop)},
        {path(home, {"Documents"}), labelText(Label::documents)},
        {path(home, {"Public"}), labelText(Label::publicFolder)},
        {path(home, {"Library", "Downloads"}), labelText(Label::library)},
        {sharedRoot, shared},
        {path(sharedRoot, {"Downloads"}), shared},
        {path(home, {"Library", "Caches", "Homebrew"}), QStringLiteral("Homebrew")},
        {path(home, {"Library", "Mobile Documents", "com~apple~CloudDocs", "Downloads"}), QStringLiteral("iCloud")},
        {path(home, {"Library", "Containers", "com.apple.mail", "Data", "Library", "Mail Downloads"}),
         labelText(Label::mail)},
        {path(home, {"Library", "Application Support", "Telegram Desktop"}), telegram},
        {path(home, {"Downloads", "Telegram Desktop"}), telegram},
    };
    // Both sides go through standardizedPath so the same folder written two ways compares equal; a
    // scan of another user's home gets no system-wide folders.
    if (standardizedPath(home) == standardizedPath(QDir::homePath())) {
        const QString cask = QStringLiteral("Homebrew Cask");
        locations.append({QStringLiteral("/Library/Updates"), labelText(Label::systemUpdates)});
        locations.append({QStringLiteral("/opt/homebrew/Caskroom"), cask});
        locations.append({QStringLiteral("/usr/local/Caskroom"), cask});
    }
    return locations;
}

// Extensions without the dot, all lower-case; callers lower-case a file's extension before looking
// it up here.
const QStringList& macKinds()
{
    static const QStringList kinds = {
        QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),         QStringLiteral("iso"),
        QStringLiteral("xip"), QStringLiteral("zip"), QStringLiteral("appinstaller"), QStringLiteral("mobileconfig"),
    };
    return kinds;
}

// Member-name markers: lineHasMarker accepts a lowered line that ends with one of these or holds
// it followed by "/".
const QStringList& macArchiveMarkers()
{
    static const QStringList markers = {
        QStringLiteral(".app"),
        QStringLiteral(".pkg"),
        QStringLiteral(".dmg"),
        QStringLiteral(".xip"),
    };
    return markers;
}

// Raw byte markers for the archive's last bytes; ".app/" and ".pkg/" keep their slash, while
// ".dmg" and ".xip" match anywhere in the window.
const QByteArrayList& macArchiveTailMarkers()
{
    static const QByteArrayList markers = {".app/", ".pkg/", ".dmg", ".xip"};
    return markers;
}

} // namespace roror::InstallerPlaces
