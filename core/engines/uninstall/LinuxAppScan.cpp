#include "core/engines/uninstall/LinuxAppScan.h"

#include "core/engines/uninstall/UninstallSource.h"
#include "core/model/ShownText.h"
#include "core/model/SizeText.h"
#include "base/RegularFile.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/Log.h"
#include "base/NaturalCompare.h"
#include "base/StandardPath.h"
#include "platform/ToolRunner.h"
#include "platform/UserDirs.h"
#include "platform/linux/DesktopEntryFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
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

// Where a tool keeps its own installs, caches and the user's work with it: what it put in its
// "bin" folder is its own to remove, never a folder of an app's.
QStringList toolHomesOf(const QString& home)
{
    static const char* const names[] = {".cargo",
                                        ".rustup",
                                        "go",
                                        ".local/bin",
                                        ".local/lib",
                                        ".local/libexec",
                                        ".local/include",
                                        ".local/etc",
                                        "bin",
                                        ".npm",
                                        ".npm-global",
                                        ".local/pipx",
                                        ".local/share/pipx",
                                        "miniconda",
                                        "miniconda3",
                                        "anaconda",
                                        "anaconda3",
                                        "miniforge3",
                                        "mambaforge",
                                        "micromamba",
                                        ".conda",
                                        ".mamba",
                                        ".nvm",
                                        ".fnm",
                                        ".local/share/fnm",
                                        ".pyenv",
                                        ".rbenv",
                                        ".rvm",
                                        ".gem",
                                        ".sdkman",
                                        ".deno",
                                        ".bun",
                                        ".volta",
                                        ".nix-profile",
                                        ".nix-defexpr",
                                        ".linuxbrew",
                                        ".asdf",
                                        ".local/share/mise",
                                        ".goenv",
                                        ".nodenv",
                                        ".jenv",
                                        ".pnpm",
                                        ".local/share/pnpm",
                                        ".yarn",
                                        ".composer",
                                        ".config/composer",
                                        ".luarocks",
                                        "perl5",
                                        ".cpan",
                                        ".m2",
                                        ".gradle",
                                        ".cabal",
                                        ".ghcup",
                                        ".stack",
                                        ".opam",
                                        ".nimble",
                                        ".dotnet",
                                        ".julia",
                                        ".juliaup",
                                        ".elan",
                                        ".pub-cache",
                                        ".platformio",
                                        ".espressif",
                                        ".arduino15",
                                        ".wasmtime",
                                        ".wasmer",
                                        ".foundry",
                                        ".poetry",
                                        ".local/share/pypoetry",
                                        ".pixi",
                                        ".local/share/virtualenvs",
                                        ".virtualenvs",
                                        ".venv",
                                        "venv"};
    QStringList homes;
    for (const char* name : names)
        homes.append(joinPath(home, QString::fromLatin1(name)));
    // Where the user moved a tool's home.
    for (const char* variable : {"CARGO_HOME",
                                 "RUSTUP_HOME",
                                 "GOPATH",
                                 "GOROOT",
                                 "GOBIN",
                                 "NVM_DIR",
                                 "PYENV_ROOT",
                                 "SDKMAN_DIR",
                                 "VOLTA_HOME",
                                 "BUN_INSTALL",
                                 "DENO_INSTALL",
                                 "PIPX_HOME",
                                 "PIPX_BIN_DIR",
                                 "MAMBA_ROOT_PREFIX",
                                 "CONDA_PREFIX",
                                 "PNPM_HOME",
                                 "NPM_CONFIG_PREFIX",
                                 "npm_config_prefix",
                                 "GEM_HOME",
                                 "RBENV_ROOT",
                                 "JULIA_DEPOT_PATH",
                                 "WORKON_HOME"}) {
        for (const QString& value : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (value.startsWith(QLatin1Char('/')))
                homes.append(standardizedPath(value));
        }
    }
    // npm's prefix as the user's own configuration sets it.
    const RegularFileRead npmrc = readRegularFile(joinPath(home, QStringLiteral(".npmrc")), 64 * 1024);
    if (npmrc.failure == RegularFileRead::Failure::none) {
        for (const QString& raw : QString::fromUtf8(npmrc.bytes).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (!line.startsWith(QLatin1String("prefix")))
                continue;
            QString value = line.section(QLatin1Char('='), 1).trimmed();
            if (value.startsWith(QLatin1String("~/")))
                value = home + value.mid(1);
            else if (value.startsWith(QLatin1String("${HOME}/")))
                value = home + value.mid(7);
            else if (value.startsWith(QLatin1String("$HOME/")))
                value = home + value.mid(5);
            if (value.startsWith(QLatin1Char('/')))
                homes.append(standardizedPath(value));
        }
    }
    homes.removeDuplicates();
    return homes;
}

// What a tool leaves at the top of a home or an environment of its own, wherever it was put.
const QStringList& toolHomeMarkers()
{
    static const QStringList markers
        = {QStringLiteral("conda-meta"),   QStringLiteral("condabin"),         QStringLiteral("pyvenv.cfg"),
           QStringLiteral(".crates.toml"), QStringLiteral(".crates2.json"),    QStringLiteral("nvm.sh"),
           QStringLiteral("pkg/mod"),      QStringLiteral("lib/node_modules"), QStringLiteral("update-hashes")};
    return markers;
}

// The folders of the version-control systems: the folder they stand in is a work tree.
bool isVersionControlFolder(const QString& name)
{
    static const QStringList names = {
        QStringLiteral(".git"),   QStringLiteral(".hg"),       QStringLiteral(".svn"),     QStringLiteral(".bzr"),
        QStringLiteral("_darcs"), QStringLiteral(".fossil"),   QStringLiteral("_FOSSIL_"), QStringLiteral(".fslckout"),
        QStringLiteral("CVS"),    QStringLiteral(".pijul"),    QStringLiteral(".jj"),      QStringLiteral(".repo"),
        QStringLiteral(".sl"),    QStringLiteral(".git-crypt")};
    return names.contains(name) || name.endsWith(QLatin1String(".fossil"));
}

// Files an install never ships and users keep: documents, photographs, keys; at the top of the
// folder also notes, where an install keeps only its own readme and licence.
bool isUsersDocument(const QString& name, int depth)
{
    static const QStringList documents
        = {QStringLiteral("odt"),     QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("odg"),
           QStringLiteral("doc"),     QStringLiteral("docx"), QStringLiteral("xls"),  QStringLiteral("xlsx"),
           QStringLiteral("ppt"),     QStringLiteral("pptx"), QStringLiteral("rtf"),  QStringLiteral("pages"),
           QStringLiteral("numbers"), QStringLiteral("kdbx"), QStringLiteral("gpg"),  QStringLiteral("ovpn"),
           QStringLiteral("heic"),    QStringLiteral("cr2"),  QStringLiteral("nef"),  QStringLiteral("arw"),
           QStringLiteral("dng"),     QStringLiteral("epub"), QStringLiteral("mobi"), QStringLiteral("ipynb"),
           QStringLiteral("kra"),     QStringLiteral("xcf"),  QStringLiteral("psd"),  QStringLiteral("blend")};
    static const QStringList notes = {QStringLiteral("txt"),  QStringLiteral("md"),  QStringLiteral("org"),
                                      QStringLiteral("csv"),  QStringLiteral("pdf"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("mp4"), QStringLiteral("mov")};
    static const QStringList shipped = {
        QStringLiteral("readme"),    QStringLiteral("license"),   QStringLiteral("licence"), QStringLiteral("copying"),
        QStringLiteral("notice"),    QStringLiteral("changelog"), QStringLiteral("changes"), QStringLiteral("authors"),
        QStringLiteral("third"),     QStringLiteral("credits"),   QStringLiteral("install"), QStringLiteral("build"),
        QStringLiteral("version"),   QStringLiteral("release"),   QStringLiteral("history"), QStringLiteral("eula"),
        QStringLiteral("copyright"), QStringLiteral("manual")};
    const QString extension = pathExtension(name).toLower();
    if (documents.contains(extension))
        return true;
    if (depth > 1 || !notes.contains(extension))
        return false;
    const QString lower = name.toLower();
    return std::none_of(shipped.begin(), shipped.end(), [&lower](const QString& word) { return lower.contains(word); });
}

// Folders of the home an AppImage is kept in, and those an unpacked app gets a folder of its own in.
constexpr const char* appImageFolderNames[] = {"Applications", ".local/bin", "Apps", "opt"};
constexpr const char* appsRootNames[] = {"Applications", "Apps", "opt", ".local/opt"};

struct BaseFolders {
    QString config, data, state, cache;

    explicit BaseFolders(const QString& home)
        : config(insideHome(UserDirs::configHome(home), home, QStringLiteral(".config")))
        , data(insideHome(UserDirs::dataHome(home), home, QStringLiteral(".local/share")))
        , state(insideHome(UserDirs::stateHome(home), home, QStringLiteral(".local/state")))
        , cache(insideHome(UserDirs::cacheHome(home), home, QStringLiteral(".cache")))
    {
    }
    QString applications() const { return joinPath(data, QStringLiteral("applications")); }
    QString autostart() const { return joinPath(config, QStringLiteral("autostart")); }
    QString flatpakApps() const { return joinPath(data, QStringLiteral("flatpak/app")); }
};

struct Places {
    QString home;
    QString config, data, state, cache;
    QString applications, autostart, flatpakApps, flatpakExports, varApps, recentList;
    QStringList iconFolders;
    QStringList appImageFolders;
    QStringList appsRoots; // folders where an unpacked app gets a folder of its own
    QStringList toolHomes; // folders a tool manages
    QStringList shared;    // folders that are never an app's own
    QStringList documents; // the user's folders, in whatever language user-dirs.dirs names them
    QStringList structure; // what no leftover may be or hold

    explicit Places(const QString& h)
        : home(standardizedPath(h))
    {
        const BaseFolders base(home);
        config = base.config;
        data = base.data;
        state = base.state;
        cache = base.cache;
        applications = base.applications();
        autostart = base.autostart();
        flatpakApps = base.flatpakApps();
        flatpakExports = joinPath(data, QStringLiteral("flatpak/exports/share/applications"));
        varApps = joinPath(home, QStringLiteral(".var/app"));
        recentList = joinPath(data, QStringLiteral("recently-used.xbel"));
        iconFolders = {joinPath(data, QStringLiteral("icons")), joinPath(home, QStringLiteral(".icons"))};
        for (const char* name : appImageFolderNames)
            appImageFolders.append(joinPath(home, QString::fromLatin1(name)));
        for (const char* name : appsRootNames)
            appsRoots.append(joinPath(home, QString::fromLatin1(name)));
        toolHomes = toolHomesOf(home);
        documents = UserDirs::allUserDirs(home);
        for (const char* name :
             {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates", "Public"}) {
            if (const QString folder = joinPath(home, QString::fromLatin1(name)); !documents.contains(folder))
                documents.append(folder);
        }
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
            + appImageFolders + appsRoots + documents;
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
    QStringList ownEntries;      // every entry of its own (a Flatpak's exported one too)
    QStringList leftovers;
    bool running = false;
    bool kept() const { return !keptReason.isEmpty(); }
};

QString lowerClaim(const QString& text)
{
    return text.size() >= 3 ? text.toLower() : QString();
}

// The file names the app may claim leftovers by, letter case ignored: a Flatpak only by its id,
// an app whose folder stays by none.
QStringList claimsOf(const App& app)
{
    QStringList claims;
    if (app.kept())
        return claims;
    const QStringList texts = app.kind == Kind::flatpak ? QStringList{app.id} : QStringList{app.name, app.id};
    for (const QString& text : texts) {
        const QString claim = lowerClaim(text);
        if (!claim.isEmpty() && !claims.contains(claim))
            claims.append(claim);
    }
    return claims;
}

// The names an app goes by anywhere a leftover or an icon could be named after it: its entry's
// file name and that name's last part ("calendar" of "org.gnome.Calendar"), its names in every
// language, its program, icon and window class. Lower case.
QSet<QString> namesUsedBy(const QString& fileId, const QHash<QString, QString>& values)
{
    QSet<QString> names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty())
            names.insert(name.toLower());
    };
    add(fileId);
    add(fileId.section(QLatin1Char('.'), -1));
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString& key = it.key();
        if (key == QLatin1String("Name") || key.startsWith(QLatin1String("Name["))
            || key == QLatin1String("GenericName") || key == QLatin1String("StartupWMClass"))
            add(it.value());
    }
    for (const QString& key : {QStringLiteral("Exec"), QStringLiteral("TryExec")}) {
        const QStringList arguments = DesktopEntryFile::execArguments(values.value(key));
        qsizetype first = 0;
        if (!arguments.isEmpty() && lastPathComponent(arguments.first()) == QLatin1String("env")) {
            for (first = 1; first < arguments.size() && arguments.at(first).contains(QLatin1Char('=')); ++first) { }
        }
        if (first < arguments.size()) {
            const QString program = lastPathComponent(arguments.at(first));
            add(program);
            add(program.section(QLatin1Char('.'), 0, 0));
        }
    }
    const QString icon = values.value(QStringLiteral("Icon"));
    add(icon.contains(QLatin1Char('/')) ? lastPathComponent(icon).section(QLatin1Char('.'), 0, 0) : icon);
    return names;
}

// A desktop entry of any installation, with the names it uses.
struct NamedEntry {
    QString path;
    QSet<QString> names;
};

void addNamedEntries(const QString& folder, int depth, QList<NamedEntry>& entries)
{
    const auto info = fileInfo(folder);
    if (!info || !info->isDirectory)
        return;
    WalkOptions options;
    options.maxDepth = depth;
    walkFolder(folder, options, [&entries](const WalkEntry& item) {
        if (!isDesktopFile(item))
            return WalkAction::Continue;
        const auto content = readSmallFile(item.path, kLargestDesktopEntry);
        if (content) {
            const QString fileId = item.name.chopped(QStringLiteral(".desktop").size());
            entries.append({item.path, namesUsedBy(fileId, DesktopEntryFile::mainGroup(QString::fromUtf8(*content)))});
        }
        return WalkAction::Continue;
    });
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

enum class KeptBecause { notOwnFolder, userFolder, toolHome, workTree, userFiles };

// Where an unpacked app's program lies: the folder shown to be the app's, else why none is.
struct AppFolder {
    QString folder;
    KeptBecause because = KeptBecause::notOwnFolder;
    QString place; // the folder or file that tells why
};

// The first folder from `folder` up to the home (both included) that holds one of `names`.
QString holderUpToHome(const QString& folder, const QString& home, const std::function<bool(const QString&)>& holds)
{
    for (QString at = folder; isPathInside(at, home); at = parentOf(at)) {
        if (holds(at))
            return at;
        if (at == home)
            break;
    }
    return QString();
}

bool holdsVersionControl(const QString& folder)
{
    const QList<WalkEntry> items = children(folder, /*hidden=*/true);
    return std::any_of(items.begin(), items.end(),
                       [](const WalkEntry& item) { return isVersionControlFolder(item.name); });
}

bool holdsToolMarker(const QString& folder)
{
    const QStringList& markers = toolHomeMarkers();
    return std::any_of(markers.begin(), markers.end(),
                       [&folder](const QString& marker) { return fileInfo(joinPath(folder, marker)).has_value(); });
}

// Whether `folder`'s name names the app: it holds the app's name, a word of it, its entry's name
// or its program's name ("idea-IC-2024.1" for "IntelliJ IDEA", "VSCode-linux-x64" for "code").
bool namedForApp(const QString& folder, const QString& program, const DesktopEntry& entry)
{
    const QString folderName = lastPathComponent(folder).toLower();
    QStringList words
        = entry.name.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}]+")), Qt::SkipEmptyParts);
    words.append(entry.fileId.toLower());
    words.append(entry.fileId.section(QLatin1Char('.'), -1).toLower());
    words.append(lastPathComponent(program).section(QLatin1Char('.'), 0, 0).toLower());
    return std::any_of(words.begin(), words.end(),
                       [&folderName](const QString& word) { return word.size() >= 3 && folderName.contains(word); });
}

// The folder an unpacked app lies in, only where it is shown to be the app's: a folder of its own
// directly in an apps folder, named for the app, holding the program and nothing of the user's
// (another app, a user folder, a document, a version-control folder), neither a tool's home nor in
// a work tree. Nothing is assumed from what is absent higher up.
AppFolder appFolderOf(const QString& program, const DesktopEntry& entry, const Places& places,
                      const QStringList& otherApps)
{
    const QString& home = places.home;
    QString folder;
    for (const QString& root : places.appsRoots) {
        if (isPathInside(program, root) && program != root) {
            folder = joinPath(root, program.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0));
            break;
        }
    }
    // A program directly in an apps folder has no folder of its own; without one, what holds the
    // program tells why.
    const bool own = !folder.isEmpty() && folder != program;
    const QString checked = own ? folder : parentOf(program);
    const auto inside = [&](const QString& place, const QString& other) {
        return isPathInside(place, other) || (own && isPathInside(other, place));
    };
    for (const QString& user : places.documents) {
        if (inside(checked, user))
            return {QString(), KeptBecause::userFolder, user};
    }
    for (const QString& tool : places.toolHomes) {
        if (inside(checked, tool))
            return {QString(), KeptBecause::toolHome, tool};
    }
    if (const QString tool = holderUpToHome(checked, home, holdsToolMarker); !tool.isEmpty())
        return {QString(), KeptBecause::toolHome, tool};
    if (const QString tree = holderUpToHome(checked, home, holdsVersionControl); !tree.isEmpty())
        return {QString(), KeptBecause::workTree, tree};
    if (!own)
        return {QString(), KeptBecause::notOwnFolder, checked};
    for (const QString& other : otherApps + places.shared + places.structure) {
        if (isPathInside(other, folder))
            return {QString(), KeptBecause::userFiles, other};
    }
    AppFolder found{folder, KeptBecause::notOwnFolder, folder};
    walkFolder(folder, {}, [&found](const WalkEntry& item) {
        if (isVersionControlFolder(item.name))
            found = {QString(), KeptBecause::workTree, parentOf(item.path)};
        else if (toolHomeMarkers().contains(item.name))
            found = {QString(), KeptBecause::toolHome, parentOf(item.path)};
        else if (!item.info.isDirectory && isUsersDocument(item.name, item.depth))
            found = {QString(), KeptBecause::userFiles, item.path};
        return found.folder.isEmpty() ? WalkAction::Stop : WalkAction::Continue;
    });
    if (!found.folder.isEmpty() && !namedForApp(folder, program, entry))
        return {QString(), KeptBecause::notOwnFolder, folder};
    return found;
}

QString keptReasonText(const AppFolder& verdict, const QString& home)
{
    const QString place = ShownText::homePath(verdict.place, home);
    switch (verdict.because) {
    case KeptBecause::userFolder:
        return coreText(QStringLiteral("程序位于你的文件夹 ") + place + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in your folder ") + place
                            + QStringLiteral("; only its launcher is removed."));
    case KeptBecause::toolHome:
        return coreText(QStringLiteral("程序位于由其他工具管理的 ") + place + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in ") + place
                            + QStringLiteral(", which another tool manages; only its launcher is removed."));
    case KeptBecause::workTree:
        return coreText(QStringLiteral("程序位于受版本控制的工作区 ") + place
                            + QStringLiteral(" 中，只移除它的启动项。"),
                        QStringLiteral("Its program lies in the version-controlled work tree ") + place
                            + QStringLiteral("; only its launcher is removed."));
    case KeptBecause::userFiles:
        return coreText(QStringLiteral("程序所在的文件夹还存放着你的其他文件（") + place
                            + QStringLiteral("），只移除它的启动项。"),
                        QStringLiteral("Its folder also holds other files of yours (") + place
                            + QStringLiteral("); only its launcher is removed."));
    case KeptBecause::notOwnFolder:
        break;
    }
    return coreText(
        QStringLiteral("无法确认 ") + place
            + QStringLiteral(" 只属于这个应用（它不是应用文件夹中以应用命名的独立文件夹），只移除它的启动项。"),
        QStringLiteral("Nothing shows that ") + place
            + QStringLiteral(" is the app's alone (no folder of its own named for it in ~/Applications, "
                             "~/Apps, ~/opt or ~/.local/opt); only its launcher is removed."));
}

// The access time where the file system moves it (as the scan first saw it, before reading the
// file), else the recently-used list's record.
std::optional<QDateTime> lastOpened(const App& app, const std::optional<QByteArray>& recentList,
                                    const QHash<QString, qint64>& seenAccessTimes)
{
    const auto info = fileInfo(app.useFile);
    struct statvfs volume { };
    const bool moves = info && ::statvfs(QFile::encodeName(app.useFile).constData(), &volume) == 0
        && (volume.f_flag & ST_NOATIME) == 0;
    const qint64 accessTime = info ? seenAccessTimes.value(app.useFile, info->accessTime) : 0;
    if (moves && accessTime > 0)
        return QDateTime::fromSecsSinceEpoch(accessTime);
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

const QStringList& iconExtensions()
{
    static const QStringList extensions
        = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("xpm")};
    return extensions;
}

// The system's icon themes, looked into only for the names asked about: each theme's size and
// context folders are listed once, then a name is a few look-ups in each.
class IconThemes {
public:
    explicit IconThemes(const QStringList& roots)
    {
        for (const QString& root : roots) {
            if (!fileInfo(root).value_or(FileInfo{}).isDirectory)
                continue;
            m_folders.append(root); // loose icons (pixmaps)
            WalkOptions options;
            options.maxDepth = 3;
            walkFolder(root, options, [this](const WalkEntry& item) {
                if (item.info.isDirectory)
                    m_folders.append(item.path);
                return WalkAction::Continue;
            });
        }
    }
    bool draws(const QString& name)
    {
        if (const auto known = m_drawn.constFind(name); known != m_drawn.constEnd())
            return *known;
        const bool drawn = std::any_of(m_folders.begin(), m_folders.end(), [&name](const QString& folder) {
            return std::any_of(iconExtensions().begin(), iconExtensions().end(), [&](const QString& extension) {
                return fileInfo(joinPath(folder, name + QLatin1Char('.') + extension)).has_value();
            });
        });
        m_drawn.insert(name, drawn);
        return drawn;
    }

private:
    QStringList m_folders;
    QHash<QString, bool> m_drawn;
};

// Reads an AppImage's mark without moving the file's access time where the system lets us (our
// own files); elsewhere the time as it was is kept in `seenAccessTimes` first.
bool hasAppImageMark(const QString& path, QHash<QString, qint64>* seenAccessTimes)
{
    const auto info = fileInfo(path);
    if (!info || !info->isRegularFile)
        return false;
    if (seenAccessTimes && !seenAccessTimes->contains(path))
        seenAccessTimes->insert(path, info->accessTime);
    const QByteArray name = QFile::encodeName(path);
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name.constData(), kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(name.constData(), kFlags);
    if (fd < 0)
        return false;
    char head[11];
    qsizetype got = 0;
    while (got < qsizetype(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    return got == 11
        && std::memcmp(head,
                       "\x7f"
                       "ELF",
                       4)
        == 0
        && head[8] == 'A' && head[9] == 'I';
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
    return hasAppImageMark(path, nullptr);
}

SystemPlaces defaultSystemPlaces()
{
    SystemPlaces places;
    QStringList dataFolders = {QStringLiteral("/usr/share"), QStringLiteral("/usr/local/share"),
                               QStringLiteral("/var/lib/flatpak/exports/share")};
    for (const QString& folder : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (folder.startsWith(QLatin1Char('/')))
            dataFolders.append(standardizedPath(folder));
    }
    dataFolders.removeDuplicates();
    for (const QString& folder : dataFolders) {
        places.applicationFolders.append(joinPath(folder, QStringLiteral("applications")));
        places.iconFolders.append(joinPath(folder, QStringLiteral("icons")));
        places.iconFolders.append(joinPath(folder, QStringLiteral("pixmaps")));
    }
    places.applicationFolders.append(QStringLiteral("/var/lib/snapd/desktop/applications"));
    places.iconFolders.append(QStringLiteral("/var/lib/snapd/desktop/icons"));
    return places;
}

namespace {

std::mutex systemPlacesLock;
std::optional<SystemPlaces> setPlaces;

} // namespace

SystemPlaces systemPlaces()
{
    {
        const std::lock_guard lock(systemPlacesLock);
        if (setPlaces)
            return *setPlaces;
    }
    return defaultSystemPlaces();
}

void setSystemPlaces(std::optional<SystemPlaces> places)
{
    const std::lock_guard lock(systemPlacesLock);
    setPlaces = std::move(places);
}

bool isStandardIconName(const QString& name)
{
    // The contexts and families of the freedesktop Icon Naming Specification: a name is theirs when
    // it is one of these or begins with one and a dash ("document-save", "folder-music").
    static const QStringList families = {QStringLiteral("accessories"),
                                         QStringLiteral("address-book"),
                                         QStringLiteral("application"),
                                         QStringLiteral("applications"),
                                         QStringLiteral("appointment"),
                                         QStringLiteral("audio"),
                                         QStringLiteral("battery"),
                                         QStringLiteral("bookmark"),
                                         QStringLiteral("call"),
                                         QStringLiteral("camera"),
                                         QStringLiteral("changes"),
                                         QStringLiteral("computer"),
                                         QStringLiteral("contact"),
                                         QStringLiteral("dialog"),
                                         QStringLiteral("document"),
                                         QStringLiteral("drive"),
                                         QStringLiteral("edit"),
                                         QStringLiteral("emblem"),
                                         QStringLiteral("face"),
                                         QStringLiteral("flag"),
                                         QStringLiteral("folder"),
                                         QStringLiteral("font"),
                                         QStringLiteral("format"),
                                         QStringLiteral("go"),
                                         QStringLiteral("help"),
                                         QStringLiteral("image"),
                                         QStringLiteral("inode"),
                                         QStringLiteral("input"),
                                         QStringLiteral("insert"),
                                         QStringLiteral("list"),
                                         QStringLiteral("mail"),
                                         QStringLiteral("media"),
                                         QStringLiteral("modem"),
                                         QStringLiteral("multimedia"),
                                         QStringLiteral("network"),
                                         QStringLiteral("object"),
                                         QStringLiteral("office"),
                                         QStringLiteral("package"),
                                         QStringLiteral("pda"),
                                         QStringLiteral("phone"),
                                         QStringLiteral("preferences"),
                                         QStringLiteral("printer"),
                                         QStringLiteral("process"),
                                         QStringLiteral("scanner"),
                                         QStringLiteral("security"),
                                         QStringLiteral("software-update"),
                                         QStringLiteral("start-here"),
                                         QStringLiteral("sync"),
                                         QStringLiteral("system"),
                                         QStringLiteral("task"),
                                         QStringLiteral("text"),
                                         QStringLiteral("tools"),
                                         QStringLiteral("unknown"),
                                         QStringLiteral("user"),
                                         QStringLiteral("utilities"),
                                         QStringLiteral("video"),
                                         QStringLiteral("view"),
                                         QStringLiteral("weather"),
                                         QStringLiteral("window"),
                                         QStringLiteral("x-office"),
                                         QStringLiteral("zoom"),
                                         QStringLiteral("internet"),
                                         QStringLiteral("graphics"),
                                         QStringLiteral("development"),
                                         QStringLiteral("education"),
                                         QStringLiteral("games"),
                                         QStringLiteral("science"),
                                         QStringLiteral("display"),
                                         QStringLiteral("content-loading"),
                                         QStringLiteral("avatar-default"),
                                         QStringLiteral("keyboard"),
                                         QStringLiteral("mouse"),
                                         QStringLiteral("touchpad"),
                                         QStringLiteral("microphone"),
                                         QStringLiteral("web-browser"),
                                         QStringLiteral("trash"),
                                         QStringLiteral("starred"),
                                         QStringLiteral("non-starred"),
                                         QStringLiteral("mark"),
                                         QStringLiteral("action"),
                                         QStringLiteral("alarm"),
                                         QStringLiteral("airplane-mode"),
                                         QStringLiteral("bluetooth"),
                                         QStringLiteral("night-light"),
                                         QStringLiteral("power"),
                                         QStringLiteral("screen"),
                                         QStringLiteral("send"),
                                         QStringLiteral("mount"),
                                         QStringLiteral("tab"),
                                         QStringLiteral("open"),
                                         QStringLiteral("pan"),
                                         QStringLiteral("object-select"),
                                         QStringLiteral("selection"),
                                         QStringLiteral("find"),
                                         QStringLiteral("configure"),
                                         QStringLiteral("settings"),
                                         QStringLiteral("gnome"),
                                         QStringLiteral("kde")};
    const QString lower = name.toLower();
    return std::any_of(families.begin(), families.end(), [&lower](const QString& family) {
        return lower == family || (lower.startsWith(family) && lower.at(family.size()) == QLatin1Char('-'));
    });
}

QString applicationsFolder(const QString& home)
{
    return Places(home).applications;
}

ScanPlaces scanPlaces(const QString& homeFolder)
{
    const QString home = standardizedPath(homeFolder);
    const BaseFolders base(home);
    ScanPlaces places;
    places.apps.append(base.flatpakApps());
    for (const char* name : appsRootNames)
        places.apps.append(joinPath(home, QString::fromLatin1(name)));
    for (const char* name : appImageFolderNames) {
        if (const QString folder = joinPath(home, QString::fromLatin1(name)); !places.apps.contains(folder))
            places.apps.append(folder);
    }
    places.apps.append(base.applications());
    places.leftovers = {base.config,
                        base.data,
                        base.state,
                        base.cache,
                        joinPath(home, QStringLiteral(".var/app")),
                        base.autostart(),
                        joinPath(base.data, QStringLiteral("icons"))};
    return places;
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
    // Access times as the scan first saw them, before reading a file moved them.
    QHash<QString, qint64> seenAccessTimes;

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
                app.ownEntries.append(exported);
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
            if (child.info.isRegularFile
                && (child.name.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
                    || hasAppImageMark(child.path, &seenAccessTimes)))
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
            && reachedWithoutLinks(program, home) && !appImages.contains(program)
            && (program.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
                || hasAppImageMark(program, &seenAccessTimes)))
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
        const AppFolder verdict = appFolderOf(program, userEntries.at(i), places, listed);
        const QString& folder = verdict.folder;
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
                app.keptReason = keptReasonText(verdict, home);
            apps.append(app);
            same = apps.end() - 1;
        }
        same->entries.append(userEntries.at(i));
        entryTaken[i] = true;
    }

    // Leftovers: an item goes to the one app that claims it; an item two apps claim is left out.
    QStringList appPaths;
    for (App& app : apps) {
        appPaths.append(app.path);
        for (const DesktopEntry& entry : app.entries)
            app.ownEntries.append(entry.path);
    }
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

    // A name is an app's only where no other app of any installation goes by it: the desktop entries
    // of the package manager, system Flatpaks, snaps, $XDG_DATA_DIRS, the user's own and the other
    // apps of this scan.
    const SystemPlaces system = systemPlaces();
    QList<NamedEntry> everyEntry;
    for (const QString& folder : system.applicationFolders)
        addNamedEntries(folder, 3, everyEntry);
    for (const QString& folder : {places.applications, places.flatpakExports}) {
        if (reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            addNamedEntries(folder, 1, everyEntry);
    }
    QList<QSet<QString>> appNames;
    for (const App& app : apps) {
        QSet<QString> names;
        for (const QString& name : {app.name, app.id, app.id.section(QLatin1Char('.'), -1)}) {
            if (!name.isEmpty())
                names.insert(name.toLower());
        }
        appNames.append(names);
    }
    const auto usedByOthers = [&](qsizetype i, const QString& lowerName) {
        const QStringList& own = apps.at(i).ownEntries;
        for (const NamedEntry& entry : everyEntry) {
            if (!own.contains(entry.path) && entry.names.contains(lowerName))
                return true;
        }
        for (qsizetype j = 0; j < apps.size(); ++j) {
            if (j != i && appNames.at(j).contains(lowerName))
                return true;
        }
        return false;
    };
    QList<QStringList> claims;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        QStringList own;
        for (const QString& claim : claimsOf(apps.at(i))) {
            if (usedByOthers(i, claim))
                qCInfo(roror::log::uninstall)
                    << "not claimed by" << apps.at(i).path << ": another app goes by" << claim;
            else
                own.append(claim);
        }
        claims.append(own);
    }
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
                assign(item.path, [&](qsizetype i) {
                    return apps.at(i).kind == Kind::flatpak && apps.at(i).id == item.name
                        && claims.at(i).contains(item.name.toLower());
                });
        }
    }
    if (reachedWithoutLinks(joinPath(places.autostart, QStringLiteral("x")), home)) {
        for (const DesktopEntry& entry : desktopEntriesIn(places.autostart, language)) {
            const QString program = programOf(entry.exec);
            assign(entry.path, [&](qsizetype i) {
                const App& app = apps.at(i);
                if (app.kind == Kind::flatpak)
                    return entry.fileId == app.id || runsFlatpak(entry.exec, app.id);
                const bool starts = !program.isEmpty() && isPathInside(program, app.kept() ? app.program : app.path);
                return starts || claims.at(i).contains(entry.fileId.toLower());
            });
        }
    }
    for (App& app : apps) {
        for (const DesktopEntry& entry : app.entries)
            app.leftovers.append(entry.path);
    }
    // Icons of the user's hicolor theme named by the app's id or its own entries' icon name, where
    // that name is no standard one, none of the system's themes draws it and no other entry uses it.
    IconThemes systemIcons(system.iconFolders);
    QList<QStringList> iconNames;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const App& app = apps.at(i);
        QStringList names;
        if (!app.kept()) {
            names.append(app.id);
            if (app.kind != Kind::flatpak) {
                for (const DesktopEntry& entry : app.entries) {
                    if (!entry.icon.isEmpty() && !entry.icon.contains(QLatin1Char('/')))
                        names.append(entry.icon);
                }
            }
        }
        names.removeDuplicates();
        names.removeIf([&](const QString& name) {
            return name.isEmpty() || isStandardIconName(name) || usedByOthers(i, name.toLower());
        });
        iconNames.append(names);
    }
    for (const QString& iconFolder : places.iconFolders) {
        const QString hicolor = joinPath(iconFolder, QStringLiteral("hicolor"));
        if (!reachedWithoutLinks(joinPath(hicolor, QStringLiteral("x")), home)
            || !fileInfo(hicolor).value_or(FileInfo{}).isDirectory)
            continue;
        WalkOptions options;
        options.maxDepth = 4;
        walkFolder(hicolor, options, [&](const WalkEntry& item) {
            if (!item.info.isRegularFile)
                return WalkAction::Continue;
            const QString extension = pathExtension(item.name);
            if (!iconExtensions().contains(extension.toLower()))
                return WalkAction::Continue;
            const QString base = item.name.chopped(extension.size() + 1);
            assign(item.path, [&](qsizetype i) { return iconNames.at(i).contains(base) && !systemIcons.draws(base); });
            return WalkAction::Continue;
        });
    }

    const std::optional<QByteArray> recentList = readSmallFile(places.recentList, kLargestRecentList);
    const QList<Process> processes = userProcesses();
    QList<UninstallPreviewReport::Entry> entries;
    for (App& app : apps) {
        const std::optional<QDateTime> opened = lastOpened(app, recentList, seenAccessTimes);
        const qint64 appBytes = diskUsage(app.path);
        qint64 leftoverBytes = 0;
        for (const QString& leftover : app.leftovers)
            leftoverBytes += diskUsage(leftover);
        UninstallSource::Label label = UninstallSource::Label::homeFolder;
        switch (app.kind) {
        case Kind::flatpak:
            label = UninstallSource::Label::flatpak;
            break;
        case Kind::appImage:
            label = UninstallSource::Label::appImage;
            break;
        case Kind::homeFolder:
            break;
        }
        const QString source = UninstallSource::text(label, app.leftovers.size());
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
