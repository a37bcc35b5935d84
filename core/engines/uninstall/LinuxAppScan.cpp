#include "core/engines/uninstall/LinuxAppScan.h"

#include "core/model/SizeText.h"
#include "core/support/FileInfo.h"
#include "core/support/FolderWalker.h"
#include "core/support/Log.h"
#include "core/support/NaturalCompare.h"
#include "core/support/StandardPath.h"
#include "platform/ToolRunner.h"
#include "platform/UserDirs.h"
#include "platform/linux/DesktopEntryFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace roror::LinuxAppScan {

namespace {

using AppLocalization::coreText;

constexpr qint64 kLargestDesktopEntry = 1024 * 1024;
constexpr qint64 kLargestRecentList = 16 * 1024 * 1024;
constexpr qint64 kLargestProcFile = 64 * 1024;

// Reads a regular file (never a pipe or a link) up to `limit` bytes; nothing when it is larger.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    const auto info = fileInfo(path);
    if (!info || !info->isRegularFile || info->logicalSize > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return file.read(limit);
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A base directory of the XDG rules when it lies inside the home, else the home's default.
QString insideHome(const QString& folder, const QString& home, const QString& fallback)
{
    return folder != home && isPathInside(folder, home) ? folder : joinPath(home, fallback);
}

struct Places {
    QString home;
    QString config, data, state, cache;
    QString applications, autostart, flatpakApps, flatpakExports, varApps, recentList;
    QStringList iconFolders;
    QStringList appImageFolders;
    QStringList shared;    // folders that are never an app's own
    QStringList documents; // where the user keeps their own files
    QStringList structure; // what no leftover may be or hold

    explicit Places(const QString& h)
        : home(standardizedPath(h))
    {
        config = insideHome(UserDirs::configHome(home), home, QStringLiteral(".config"));
        data = insideHome(UserDirs::dataHome(home), home, QStringLiteral(".local/share"));
        state = insideHome(UserDirs::stateHome(home), home, QStringLiteral(".local/state"));
        cache = insideHome(UserDirs::cacheHome(home), home, QStringLiteral(".cache"));
        applications = joinPath(data, QStringLiteral("applications"));
        autostart = joinPath(config, QStringLiteral("autostart"));
        flatpakApps = joinPath(data, QStringLiteral("flatpak/app"));
        flatpakExports = joinPath(data, QStringLiteral("flatpak/exports/share/applications"));
        varApps = joinPath(home, QStringLiteral(".var/app"));
        recentList = joinPath(data, QStringLiteral("recently-used.xbel"));
        iconFolders = {joinPath(data, QStringLiteral("icons")), joinPath(home, QStringLiteral(".icons"))};
        for (const char* name : {"Applications", ".local/bin", "Apps", "opt"})
            appImageFolders.append(joinPath(home, QString::fromLatin1(name)));
        for (const char* name :
             {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates", "Public"})
            documents.append(joinPath(home, QString::fromLatin1(name)));
        shared = QStringList{home,
                             config,
                             data,
                             state,
                             cache,
                             joinPath(home, QStringLiteral(".local")),
                             joinPath(home, QStringLiteral(".local/lib")),
                             joinPath(home, QStringLiteral("bin")),
                             joinPath(home, QStringLiteral(".var")),
                             varApps}
            + appImageFolders + documents;
        structure = QStringList{applications,
                                autostart,
                                joinPath(data, QStringLiteral("flatpak")),
                                joinPath(data, QStringLiteral("Trash")),
                                varApps,
                                recentList}
            + iconFolders;
    }
};

// Direct children of a real folder (a folder reached through a link is not searched), hidden ones
// left out unless asked for.
QList<WalkEntry> children(const QString& folder, bool hidden = false)
{
    QList<WalkEntry> result;
    const auto info = fileInfo(folder);
    if (!info || !info->isDirectory)
        return result;
    WalkOptions options;
    options.skipHidden = !hidden;
    options.maxDepth = 1;
    walkFolder(folder, options, [&](const WalkEntry& entry) {
        result.append(entry);
        return WalkAction::SkipDescendants;
    });
    return result;
}

// Whether every folder from `path`'s parent up to (and with) `top` is a real folder, not a link.
bool reachedWithoutLinks(const QString& path, const QString& top)
{
    for (QString folder = parentOf(path); isPathInside(folder, top); folder = parentOf(folder)) {
        const auto info = fileInfo(folder);
        if (!info || !info->isDirectory)
            return false;
        if (folder == top)
            break;
    }
    return true;
}

bool isDesktopFile(const WalkEntry& entry)
{
    return entry.info.isRegularFile && entry.name.endsWith(QLatin1String(".desktop"));
}

QList<DesktopEntry> desktopEntriesIn(const QString& folder, AppResolvedLanguage language)
{
    QList<DesktopEntry> entries;
    for (const WalkEntry& child : children(folder)) {
        if (!isDesktopFile(child))
            continue;
        if (auto entry = readDesktopEntry(child.path, language))
            entries.append(*entry);
    }
    return entries;
}

bool runsFlatpak(const QStringList& exec, const QString& id)
{
    return !exec.isEmpty() && lastPathComponent(exec.first()) == QLatin1String("flatpak") && exec.contains(id)
        && exec.contains(QStringLiteral("run"));
}

enum class Kind { flatpak, appImage, homeFolder };

struct App {
    Kind kind = Kind::homeFolder;
    QString path; // the row: the Flatpak's folder, the AppImage, the app's folder or (kept) its program
    QString name;
    QString id;
    QString program; // what runs (the AppImage, the program in the home)
    QString useFile; // whose access time tells the last use
    QString keptReason;
    QList<DesktopEntry> entries; // the user's desktop entries that start it
    QStringList leftovers;
    bool running = false;
};

QString lowerClaim(const QString& text)
{
    return text.size() >= 3 ? text.toLower() : QString();
}

// The file names the app may claim leftovers by, letter case ignored.
QStringList claimsOf(const App& app)
{
    QStringList claims;
    for (const QString& text : {app.name, app.id}) {
        const QString claim = lowerClaim(text);
        if (!claim.isEmpty() && !claims.contains(claim))
            claims.append(claim);
    }
    return claims;
}

// Whether a process of the user runs the app: its program or a script it was handed lies in the
// app's place, or (a Flatpak) it runs in the app's own control group.
struct Process {
    QStringList paths;
    QString cgroup;
};

QList<Process> userProcesses()
{
    QList<Process> processes;
    const uid_t me = ::getuid();
    QDir proc(QStringLiteral("/proc"));
    const QStringList pids = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QString folder = QStringLiteral("/proc/") + pid;
        struct stat st { };
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_uid != me)
            continue;
        Process process;
        const QString exe = QFile::symLinkTarget(folder + QStringLiteral("/exe"));
        if (!exe.isEmpty())
            process.paths.append(exe);
        QFile cmdline(folder + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> words = cmdline.read(kLargestProcFile).split('\0');
            for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), 2); ++i) {
                if (words.at(i).startsWith('/'))
                    process.paths.append(QFile::decodeName(words.at(i)));
            }
        }
        QFile cgroup(folder + QStringLiteral("/cgroup"));
        if (cgroup.open(QIODevice::ReadOnly))
            process.cgroup = QString::fromUtf8(cgroup.read(kLargestProcFile));
        processes.append(process);
    }
    return processes;
}

bool isRunning(const App& app, const QList<Process>& processes)
{
    return std::any_of(processes.begin(), processes.end(), [&app](const Process& process) {
        if (app.kind == Kind::flatpak)
            return process.cgroup.contains(QStringLiteral("app-flatpak-") + app.id + QLatin1Char('-'));
        const QString place = app.keptReason.isEmpty() ? app.path : app.program;
        return std::any_of(process.paths.begin(), process.paths.end(),
                           [&place](const QString& path) { return isPathInside(path, place); });
    });
}

// The folder an unpacked app lies in: from its program's folder (past a "bin" folder) up through
// folders that hold nothing but the way to it, never a shared folder of the home. Empty (with the
// app then kept) when that folder holds other files of the user's.
QString appFolderOf(const QString& program, const Places& places, const QStringList& otherApps)
{
    const auto isShared = [&places](const QString& folder) {
        return places.shared.contains(folder) || !isPathInside(folder, places.home)
            || std::any_of(places.documents.begin(), places.documents.end(),
                           [&folder](const QString& d) { return isPathInside(folder, d); });
    };
    QString folder = parentOf(program);
    static const QStringList programFolders
        = {QStringLiteral("bin"), QStringLiteral("sbin"), QStringLiteral("libexec")};
    if (programFolders.contains(lastPathComponent(folder)) && !isShared(parentOf(folder)))
        folder = parentOf(folder);
    while (!isShared(folder) && !isShared(parentOf(folder))) {
        const QList<WalkEntry> siblings = children(parentOf(folder), /*hidden=*/true);
        if (siblings.size() != 1 || siblings.first().path != folder)
            break;
        folder = parentOf(folder);
    }
    if (isShared(folder))
        return QString();
    // The user's own files: another app, a shared folder, or version-controlled work.
    for (const QString& other : otherApps) {
        if (isPathInside(other, folder))
            return QString();
    }
    for (const QString& place : places.shared + places.structure) {
        if (isPathInside(place, folder))
            return QString();
    }
    bool versioned = false;
    walkFolder(folder, {}, [&versioned](const WalkEntry& item) {
        static const QStringList markers = {QStringLiteral(".git"), QStringLiteral(".hg"), QStringLiteral(".svn")};
        versioned = markers.contains(item.name);
        return versioned ? WalkAction::Stop : WalkAction::Continue;
    });
    return versioned ? QString() : folder;
}

// The access time where the file system moves it, else the recently-used list's record.
std::optional<QDateTime> lastOpened(const App& app, const std::optional<QByteArray>& recentList)
{
    const auto info = fileInfo(app.useFile);
    struct statvfs volume { };
    const bool moves = info && ::statvfs(QFile::encodeName(app.useFile).constData(), &volume) == 0
        && (volume.f_flag & ST_NOATIME) == 0;
    if (moves && info->accessTime > 0)
        return QDateTime::fromSecsSinceEpoch(info->accessTime);
    if (!recentList)
        return std::nullopt;
    QStringList programs;
    if (!app.program.isEmpty())
        programs.append(app.program);
    for (const DesktopEntry& entry : app.entries) {
        if (!entry.exec.isEmpty())
            programs.append(entry.exec.first());
    }
    return lastUseInRecentList(*recentList, {app.name, app.id}, programs);
}

} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString& path, AppResolvedLanguage language)
{
    const auto content = readSmallFile(path, kLargestDesktopEntry);
    if (!content)
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    entry.fileId = lastPathComponent(path).chopped(QStringLiteral(".desktop").size());
    const QStringList nameKeys = language == AppResolvedLanguage::chinese
        ? QStringList{QStringLiteral("Name[zh_CN]"), QStringLiteral("Name[zh_Hans]"), QStringLiteral("Name[zh]")}
        : QStringList{QStringLiteral("Name[en_US]"), QStringLiteral("Name[en]")};
    const QHash<QString, QString> values = DesktopEntryFile::mainGroup(QString::fromUtf8(*content));
    if (values.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
        return std::nullopt;
    entry.name = values.value(QStringLiteral("Name"));
    for (const QString& key : nameKeys) {
        if (!values.value(key).isEmpty()) {
            entry.name = values.value(key);
            break;
        }
    }
    entry.exec = DesktopEntryFile::execArguments(values.value(QStringLiteral("Exec")));
    entry.tryExec = values.value(QStringLiteral("TryExec"));
    entry.icon = values.value(QStringLiteral("Icon"));
    return entry;
}

QString programOf(const QStringList& arguments)
{
    qsizetype first = 0;
    if (!arguments.isEmpty() && lastPathComponent(arguments.first()) == QLatin1String("env")) {
        first = 1;
        while (first < arguments.size()
               && (arguments.at(first).contains(QLatin1Char('=')) || arguments.at(first).startsWith(QLatin1Char('-'))))
            ++first;
    }
    if (first >= arguments.size() || arguments.at(first).isEmpty())
        return QString();
    const QString program = arguments.at(first);
    if (program.startsWith(QLatin1Char('/')))
        return standardizedPath(program);
    return findToolOnPath(program);
}

std::optional<QDateTime> lastUseInRecentList(const QByteArray& xbel, const QStringList& names,
                                             const QStringList& programs)
{
    QStringList lowerNames;
    for (const QString& name : names) {
        if (!name.isEmpty())
            lowerNames.append(name.toLower());
    }
    std::optional<QDateTime> latest;
    QXmlStreamReader reader(xbel);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("application"))
            continue;
        const auto attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        QString program = DesktopEntryFile::execArguments(attributes.value(QLatin1String("exec")).toString()).value(0);
        if (program.size() >= 2 && program.startsWith(QLatin1Char('\'')))
            program = program.mid(1);
        if (program.endsWith(QLatin1Char('\'')))
            program.chop(1);
        const bool named = lowerNames.contains(name.toLower());
        const bool started = !program.isEmpty()
            && std::any_of(programs.begin(), programs.end(),
                           [&program](const QString& p) { return p == program || lastPathComponent(p) == program; });
        if (!named && !started)
            continue;
        const QDateTime when
            = QDateTime::fromString(attributes.value(QLatin1String("modified")).toString(), Qt::ISODateWithMs);
        if (when.isValid() && (!latest || when > *latest))
            latest = when;
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        qCInfo(roror::log::uninstall) << "the recently-used list does not parse:" << reader.errorString();
    return latest;
}

qint64 diskUsage(const QString& path)
{
    const auto info = fileInfo(path);
    if (!info)
        return 0;
    qint64 total = info->allocatedSize;
    if (!info->isDirectory)
        return total;
    QSet<QPair<quint64, quint64>> seen;
    walkFolder(path, {}, [&](const WalkEntry& item) {
        if (!item.info.isDirectory) {
            const QPair<quint64, quint64> key(item.info.device, item.info.inode);
            if (seen.contains(key))
                return WalkAction::Continue;
            seen.insert(key);
        }
        total += item.info.allocatedSize;
        return WalkAction::Continue;
    });
    return total;
}

bool isAppImage(const QString& path)
{
    if (lastPathComponent(path).endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
        return true;
    const auto info = fileInfo(path);
    if (!info || !info->isRegularFile)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray head = file.read(11);
    return head.size() == 11
        && head.startsWith("\x7f"
                           "ELF")
        && head.mid(8, 2) == "AI";
}

QString applicationsFolder(const QString& home)
{
    return Places(home).applications;
}

UninstallPreviewReport snapshot(const QString& homeFolder)
{
    const Places places(homeFolder);
    const QString& home = places.home;
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    const QList<DesktopEntry> userEntries
        = reachedWithoutLinks(joinPath(places.applications, QStringLiteral("x")), home)
        ? desktopEntriesIn(places.applications, language)
        : QList<DesktopEntry>();
    QList<bool> entryTaken(userEntries.size(), false);
    QList<App> apps;

    // Flatpak apps installed for the user; the flatpak tool owns their folder and exported files.
    if (reachedWithoutLinks(joinPath(places.flatpakApps, QStringLiteral("x")), home)) {
        for (const WalkEntry& child : children(places.flatpakApps)) {
            if (!child.info.isDirectory || child.info.isSymbolicLink)
                continue;
            App app;
            app.kind = Kind::flatpak;
            app.path = child.path;
            app.id = child.name;
            app.name = child.name;
            app.useFile = joinPath(child.path, QStringLiteral("current/active/metadata"));
            for (const QString& exported : {joinPath(places.flatpakExports, app.id + QStringLiteral(".desktop")),
                                            joinPath(child.path,
                                                     QStringLiteral("current/active/export/share/applications/")
                                                         + app.id + QStringLiteral(".desktop"))}) {
                if (auto entry = readDesktopEntry(exported, language); entry && !entry->name.isEmpty()) {
                    app.name = entry->name;
                    break;
                }
            }
            for (qsizetype i = 0; i < userEntries.size(); ++i) {
                if (!entryTaken.at(i) && runsFlatpak(userEntries.at(i).exec, app.id)) {
                    app.entries.append(userEntries.at(i));
                    entryTaken[i] = true;
                }
            }
            apps.append(app);
        }
    }

    // AppImages where users keep them and wherever one of their desktop entries starts one; one
    // that lies only in Downloads is an installer.
    QStringList appImages;
    for (const QString& folder : places.appImageFolders) {
        if (!reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            continue;
        for (const WalkEntry& child : children(folder)) {
            if (child.info.isRegularFile && isAppImage(child.path))
                appImages.append(child.path);
        }
    }
    QList<QString> programs;
    for (const DesktopEntry& entry : userEntries) {
        QString program = programOf(entry.exec);
        if (!isPathInside(program, home) && !entry.tryExec.isEmpty())
            program = programOf({entry.tryExec});
        programs.append(program);
        const auto info = fileInfo(program);
        if (program != home && isPathInside(program, home) && info && info->isRegularFile
            && reachedWithoutLinks(program, home) && isAppImage(program) && !appImages.contains(program))
            appImages.append(program);
    }
    for (const QString& path : appImages) {
        App app;
        app.kind = Kind::appImage;
        app.path = path;
        app.program = path;
        app.useFile = path;
        QString fileName = lastPathComponent(path);
        if (fileName.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive))
            fileName.chop(QStringLiteral(".AppImage").size());
        app.name = fileName;
        app.id = fileName;
        for (qsizetype i = 0; i < userEntries.size(); ++i) {
            if (!entryTaken.at(i) && programs.at(i) == path) {
                app.entries.append(userEntries.at(i));
                entryTaken[i] = true;
            }
        }
        if (!app.entries.isEmpty()) {
            if (!app.entries.first().name.isEmpty())
                app.name = app.entries.first().name;
            app.id = app.entries.first().fileId;
        }
        apps.append(app);
    }

    // Apps unpacked into the home, one per folder however many entries start it.
    QStringList listed;
    for (const App& app : apps)
        listed.append(app.path);
    for (qsizetype i = 0; i < userEntries.size(); ++i) {
        const QString& program = programs.at(i);
        const auto info = fileInfo(program);
        if (entryTaken.at(i) || program == home || !isPathInside(program, home) || !info || info->isDirectory
            || !reachedWithoutLinks(program, home)
            || std::any_of(places.structure.begin(), places.structure.end(),
                           [&program](const QString& p) { return isPathInside(program, p); }))
            continue;
        const QString folder = appFolderOf(program, places, listed);
        const QString path = folder.isEmpty() ? program : folder;
        auto same = std::find_if(apps.begin(), apps.end(), [&path](const App& a) { return a.path == path; });
        if (same == apps.end()) {
            App app;
            app.kind = Kind::homeFolder;
            app.path = path;
            app.program = program;
            app.useFile = program;
            app.name = userEntries.at(i).name.isEmpty() ? lastPathComponent(program) : userEntries.at(i).name;
            app.id = userEntries.at(i).fileId;
            if (folder.isEmpty())
                app.keptReason = coreText(
                    QStringLiteral("程序所在的文件夹还存放着你的其他文件，只移除它的启动项和残留。"),
                    QStringLiteral(
                        "Its program lies in a folder that also holds other files of yours; only its launcher "
                        "and leftovers are removed."));
            apps.append(app);
            same = apps.end() - 1;
        }
        same->entries.append(userEntries.at(i));
        entryTaken[i] = true;
    }

    // Leftovers: an item goes to the one app that claims it; an item two apps claim is left out.
    QStringList appPaths;
    for (const App& app : apps)
        appPaths.append(app.path);
    const auto isFreeItem = [&](const QString& path) {
        const auto touches
            = [&path](const QString& place) { return isPathInside(place, path) || isPathInside(path, place); };
        return std::none_of(appPaths.begin(), appPaths.end(), touches)
            && std::none_of(places.structure.begin(), places.structure.end(), touches);
    };
    const auto assign = [&](const QString& path, const std::function<bool(qsizetype)>& claims) {
        qsizetype owner = -1;
        for (qsizetype i = 0; i < apps.size(); ++i) {
            if (!claims(i))
                continue;
            if (owner >= 0) {
                qCInfo(roror::log::uninstall)
                    << "left out" << path << ": claimed by" << apps.at(owner).path << "and" << apps.at(i).path;
                return;
            }
            owner = i;
        }
        if (owner >= 0)
            apps[owner].leftovers.append(path);
    };
    QList<QStringList> claims;
    for (const App& app : apps)
        claims.append(claimsOf(app));
    for (const QString& folder : {places.config, places.data, places.state, places.cache}) {
        if (!reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            continue;
        for (const WalkEntry& item : children(folder)) {
            if (item.info.isSymbolicLink || !isFreeItem(item.path))
                continue;
            const QString lower = item.name.toLower();
            assign(item.path, [&](qsizetype i) { return claims.at(i).contains(lower); });
        }
    }
    if (reachedWithoutLinks(joinPath(places.varApps, QStringLiteral("x")), home)) {
        for (const WalkEntry& item : children(places.varApps)) {
            if (item.info.isDirectory && !item.info.isSymbolicLink)
                assign(item.path, [&](qsizetype i) { return apps.at(i).id == item.name; });
        }
    }
    if (reachedWithoutLinks(joinPath(places.autostart, QStringLiteral("x")), home)) {
        for (const DesktopEntry& entry : desktopEntriesIn(places.autostart, language)) {
            const QString program = programOf(entry.exec);
            assign(entry.path, [&](qsizetype i) {
                const App& app = apps.at(i);
                if (app.kind == Kind::flatpak)
                    return entry.fileId == app.id || runsFlatpak(entry.exec, app.id);
                return entry.fileId.compare(app.id, Qt::CaseInsensitive) == 0
                    || (!program.isEmpty() && isPathInside(program, app.keptReason.isEmpty() ? app.path : app.program));
            });
        }
    }
    for (App& app : apps) {
        for (const DesktopEntry& entry : app.entries)
            app.leftovers.append(entry.path);
    }
    // Icons of the user's themes named by the app's own desktop entries.
    QList<QStringList> iconNames;
    for (const App& app : apps) {
        QStringList names;
        for (const DesktopEntry& entry : app.entries) {
            if (!entry.icon.isEmpty() && !entry.icon.contains(QLatin1Char('/')))
                names.append(entry.icon);
        }
        iconNames.append(names);
    }
    for (const QString& iconFolder : places.iconFolders) {
        if (!reachedWithoutLinks(joinPath(iconFolder, QStringLiteral("x")), home)
            || !fileInfo(iconFolder).value_or(FileInfo{}).isDirectory)
            continue;
        WalkOptions options;
        options.maxDepth = 5;
        walkFolder(iconFolder, options, [&](const WalkEntry& item) {
            if (!item.info.isRegularFile)
                return WalkAction::Continue;
            static const QStringList extensions
                = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("xpm")};
            const QString extension = pathExtension(item.name);
            if (!extensions.contains(extension.toLower()))
                return WalkAction::Continue;
            const QString base = item.name.chopped(extension.size() + 1);
            assign(item.path, [&](qsizetype i) { return iconNames.at(i).contains(base); });
            return WalkAction::Continue;
        });
    }

    const std::optional<QByteArray> recentList = readSmallFile(places.recentList, kLargestRecentList);
    const QList<Process> processes = userProcesses();
    QList<UninstallPreviewReport::Entry> entries;
    for (App& app : apps) {
        const std::optional<QDateTime> opened = lastOpened(app, recentList);
        const qint64 appBytes = diskUsage(app.path);
        qint64 leftoverBytes = 0;
        for (const QString& leftover : app.leftovers)
            leftoverBytes += diskUsage(leftover);
        QString label;
        switch (app.kind) {
        case Kind::flatpak:
            label = coreText(QStringLiteral("Flatpak（用户）"), QStringLiteral("Flatpak (user)"));
            break;
        case Kind::appImage:
            label = QStringLiteral("AppImage");
            break;
        case Kind::homeFolder:
            label = coreText(QStringLiteral("主文件夹"), QStringLiteral("Home folder"));
            break;
        }
        QString source = label;
        if (!app.leftovers.isEmpty()) {
            const QString count = QString::number(app.leftovers.size());
            source = coreText(label + QStringLiteral(" · ") + count + QStringLiteral(" 项残留"),
                              label + QStringLiteral(" · ") + count + QStringLiteral(" leftovers"));
        }
        const QString sizeText = SizeText::bytes(appBytes);
        UninstallPreviewReport::Entry entry(app.name, app.id, source, app.id, app.path, sizeText, sizeText, appBytes,
                                            SizeText::bytes(leftoverBytes), app.leftovers, opened);
        if (app.kind == Kind::flatpak)
            entry.removal = UninstallPreviewReport::Removal::userFlatpak;
        else if (!app.keptReason.isEmpty())
            entry.removal = UninstallPreviewReport::Removal::leftoversOnly;
        entry.keptReason = app.keptReason;
        entry.running = isRunning(app, processes);
        entries.append(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return localizedCaseInsensitiveCompare(a.name, b.name) < 0; });
    return UninstallPreviewReport(entries);
}

} // namespace roror::LinuxAppScan
