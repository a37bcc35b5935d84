/*
 * Works out where a Linux user's downloaded installers may lie: the Downloads, Desktop and
 * Documents folders from UserDirs, then any download folder a browser profile names, kept only
 * when strictly inside the home and not already listed. It also builds the kind and archive-marker
 * lists once each, with Linux's entries first and the Mac's added after them. startedAppImages
 * reads the user's desktop entries, capped in size and number, and gathers the absolute AppImage
 * paths their Exec and TryExec keys run. All file text goes through readText, so a file that
 * cannot be read and one that is not valid UTF-8 both count as absent.
 */
#include "core/engines/installer/InstallerPlaces.h"

#include "core/model/AppLocalization.h"
#include "base/FolderWalker.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "platform/UserDirs.h"
#include "platform/linux/DesktopEntryFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace roror::InstallerPlaces {

namespace {

// Where a browser keeps its profiles, below the home: a profile's own download folder, when the
// user chose one, is looked at too.
enum class BrowserKind { chromium, firefox };
// Several rows share a label, one per place the browser's profiles may be kept, such as the
// .var/app and snap paths below.
struct BrowserProfiles {
    const char* label;
    BrowserKind kind;
    const char* folder; // below the home, or below $XDG_CONFIG_HOME when `inConfig`
    bool inConfig;
};

// Row order decides the order in which browser folders follow the user folders in linuxLocations,
// since a path already listed is not added again.
const QList<BrowserProfiles>& browserProfiles()
{
    static const QList<BrowserProfiles> browsers = {
        {"Firefox", BrowserKind::firefox, ".mozilla/firefox", false},
        {"Firefox", BrowserKind::firefox, ".var/app/org.mozilla.firefox/.mozilla/firefox", false},
        {"Firefox", BrowserKind::firefox, "snap/firefox/common/.mozilla/firefox", false},
        {"Chrome", BrowserKind::chromium, "google-chrome", true},
        {"Chrome", BrowserKind::chromium, ".var/app/com.google.Chrome/config/google-chrome", false},
        {"Chromium", BrowserKind::chromium, "chromium", true},
        {"Chromium", BrowserKind::chromium, ".var/app/org.chromium.Chromium/config/chromium", false},
        {"Chromium", BrowserKind::chromium, "snap/chromium/common/chromium", false},
        {"Edge", BrowserKind::chromium, "microsoft-edge", true},
        {"Edge", BrowserKind::chromium, ".var/app/com.microsoft.Edge/config/microsoft-edge", false},
        {"Brave", BrowserKind::chromium, "BraveSoftware/Brave-Browser", true},
        {"Brave", BrowserKind::chromium, ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser", false},
        {"Vivaldi", BrowserKind::chromium, "vivaldi", true},
        {"Vivaldi", BrowserKind::chromium, ".var/app/com.vivaldi.Vivaldi/config/vivaldi", false},
    };
    return browsers;
}

// Profile files are small; anything larger is not what the browser wrote and is passed over.
constexpr qint64 profileFileLimit = 16 * 1024 * 1024;
// Caps one desktop entry's size; the count cap below is shared by both folders startedAppImages
// walks.
constexpr qint64 desktopEntryLimit = 256 * 1024;
constexpr int desktopEntryCountLimit = 4096;

// Gives nullopt for any failure readRegularFile reports, or for bytes that do not decode as UTF-8,
// instead of returning partial or garbled text.
std::optional<QString> readText(const QString& path, qint64 limit)
{
    const RegularFileRead read = readRegularFile(path, limit);
    if (read.failure != RegularFileRead::Failure::none)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads download.default_directory from the profile's Preferences JSON. Broken JSON, or a missing
// or non-object "download", yields an empty string through Qt's defaults, which the caller skips
// as not absolute.
QString chromiumDownloadFolder(const QString& profile)
{
    const std::optional<QString> text = readText(joinPath(profile, QStringLiteral("Preferences")), profileFileLimit);
    if (!text)
        return {};
    const QJsonObject download
        = QJsonDocument::fromJson(text->toUtf8()).object().value(QLatin1String("download")).toObject();
    return download.value(QLatin1String("default_directory")).toString();
}

// Finds user_pref("browser.download.dir", "...") lines in prefs.js; the capture accepts backslash
// escapes, so a quote inside the value does not end the match.
QString firefoxDownloadFolder(const QString& profile)
{
    const std::optional<QString> text = readText(joinPath(profile, QStringLiteral("prefs.js")), profileFileLimit);
    if (!text)
        return {};
    static const QRegularExpression pref(
        QStringLiteral(R"re(user_pref\(\s*"browser\.download\.dir"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)\s*;)re"));
    QString folder;
    for (auto it = pref.globalMatch(*text); it.hasNext();)
        folder = it.next().captured(1); // the last setting holds, as when the browser reads the file
    // Each backslash is dropped and the character after it kept as it is, so `a\"b` becomes `a"b`
    // and `\\` becomes `\`; a lone backslash at the very end stays.
    QString unescaped;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (folder.at(i) == QLatin1Char('\\') && i + 1 < folder.size())
            ++i;
        unescaped.append(folder.at(i));
    }
    return unescaped;
}

// The profiles of one browser: its folder's direct subfolders (never through a link).
QStringList profileFolders(const QString& root)
{
    QStringList folders;
    WalkOptions options;
    options.maxDepth = 1;
    options.statItems = false;
    walkFolder(root, options, [&](const WalkEntry& item) {
        // Links to folders are not followed, so a profile linked in from elsewhere is not read.
        if (item.info.isDirectory && !item.info.isSymbolicLink)
            folders.append(item.path);
        return WalkAction::Continue;
    });
    return folders;
}

void addStartedAppImages(const QString& entry, QSet<QString>& started)
{
    const std::optional<QString> text = readText(entry, desktopEntryLimit);
    if (!text)
        return;
    // Every group's keys: an action of the entry starts the AppImage as well.
    for (const DesktopEntryFile::Key& key : DesktopEntryFile::keys(*text)) {
        if (key.name != QLatin1String("Exec") && key.name != QLatin1String("TryExec"))
            continue;
        for (QString argument : DesktopEntryFile::execArguments(key.value)) {
            // "env APPIMAGE=/path/App.AppImage ..." names it after an "=".
            argument = argument.mid(argument.lastIndexOf(QLatin1Char('=')) + 1);
            // Only absolute paths count, and the suffix test ignores case, so ".AppImage" and
            // ".appimage" both match.
            if (!argument.startsWith(QLatin1Char('/')) || !argument.toLower().endsWith(QLatin1String(".appimage")))
                continue;
            started.insert(standardizedPath(argument));
            // Both the standardized and the link-resolved forms are stored, so a file is matched
            // whichever way it is reached; canonicalFilePath is empty when the file does not
            // exist, and then only the written form is kept.
            const QString resolved = QFileInfo(argument).canonicalFilePath();
            if (!resolved.isEmpty())
                started.insert(resolved);
        }
    }
}

} // namespace

QList<LabelledLocation> linuxLocations(const QString& home)
{
    QList<LabelledLocation> locations;
    // Drops empty paths and exact repeats; the first label given for a path stays.
    const auto add = [&](const QString& path, const QString& source) {
        if (path.isEmpty())
            return;
        for (const LabelledLocation& known : locations) {
            if (known.path == path)
                return;
        }
        locations.append({path, source});
    };
    add(UserDirs::userDir(home, QStringLiteral("DOWNLOAD"), QStringLiteral("Downloads")), labelText(Label::downloads));
    add(UserDirs::userDir(home, QStringLiteral("DESKTOP"), QStringLiteral("Desktop")), labelText(Label::desktop));
    add(UserDirs::userDir(home, QStringLiteral("DOCUMENTS"), QStringLiteral("Documents")), labelText(Label::documents));

    const QString standardHome = standardizedPath(home);
    for (const BrowserProfiles& browser : browserProfiles()) {
        const QString relative = QString::fromUtf8(browser.folder);
        // Rows marked inConfig lie below UserDirs::configHome; the others lie directly below the
        // home.
        const QString root = joinPath(browser.inConfig ? UserDirs::configHome(home) : home, relative);
        for (const QString& profile : profileFolders(root)) {
            const QString folder = browser.kind == BrowserKind::firefox ? firefoxDownloadFolder(profile)
                                                                        : chromiumDownloadFolder(profile);
            // Empty or relative settings are skipped.
            if (!folder.startsWith(QLatin1Char('/')))
                continue;
            // Only a folder of the user's own: a browser told to save elsewhere (a share, the whole
            // home) does not widen what is looked at.
            const QString standard = standardizedPath(folder);
            // Comparing standardized forms means a setting that spells the home another way still
            // counts as the home itself and is skipped.
            if (standard == standardHome || !isPathInside(standard, standardHome))
                continue;
            add(standard, QString::fromUtf8(browser.label));
        }
    }
    return locations;
}

const QStringList& linuxOwnKinds()
{
    // linuxKinds begins with this list in this order.
    static const QStringList kinds{QStringLiteral("deb"),        QStringLiteral("rpm"),
                                   QStringLiteral("appimage"),   QStringLiteral("flatpak"),
                                   QStringLiteral("flatpakref"), QStringLiteral("flatpakrepo"),
                                   QStringLiteral("snap"),       QStringLiteral("run"),
                                   QStringLiteral("iso"),        QStringLiteral("zip")};
    return kinds;
}

const QStringList& linuxKinds()
{
    // Mac kinds are added only where absent, so each kind appears once and Linux's order comes
    // first; the lambda runs once, on the first call.
    static const QStringList kinds = [] {
        QStringList result = linuxOwnKinds();
        for (const QString& kind : macKinds()) {
            if (!result.contains(kind))
                result.append(kind);
        }
        return result;
    }();
    return kinds;
}

const QStringList& linuxArchiveMarkers()
{
    // Plain concatenation: a marker in both lists would appear twice.
    static const QStringList markers = macArchiveMarkers()
        + QStringList{QStringLiteral(".deb"),     QStringLiteral(".rpm"),        QStringLiteral(".appimage"),
                      QStringLiteral(".flatpak"), QStringLiteral(".flatpakref"), QStringLiteral(".flatpakrepo"),
                      QStringLiteral(".snap"),    QStringLiteral(".run")};
    return markers;
}

const QByteArrayList& linuxArchiveTailMarkers()
{
    // Only names no ordinary member carries: ".deb", ".run" or ".snap" would also meet ".debug",
    // ".runtime" or ".snapshot" in the raw bytes.
    static const QByteArrayList markers = macArchiveTailMarkers() + QByteArrayList{".appimage", ".flatpakre"};
    return markers;
}

QSet<QString> startedAppImages(const QString& home)
{
    QSet<QString> started;
    // One counter spans both folders, so the entry limit applies to the two walks together.
    int read = 0;
    for (const QString& folder : {joinPath(UserDirs::dataHome(home), QStringLiteral("applications")),
                                  joinPath(UserDirs::configHome(home), QStringLiteral("autostart"))}) {
        WalkOptions options;
        options.maxDepth = 3;
        options.statItems = false;
        walkFolder(folder, options, [&](const WalkEntry& item) {
            // An entry linked into place is read too: its target decides, and it is read only when
            // it is a regular file.
            if ((!item.info.isRegularFile && !item.info.isSymbolicLink)
                || !item.name.endsWith(QLatin1String(".desktop")))
                return WalkAction::Continue;
            addStartedAppImages(item.path, started);
            // Every .desktop item counts toward the limit, even when its read fails; Stop ends
            // only the walk of the current folder.
            return ++read >= desktopEntryCountLimit ? WalkAction::Stop : WalkAction::Continue;
        });
    }
    return started;
}

} // namespace roror::InstallerPlaces
