/*
 * Works out, from one home folder, the places the Linux app scan reads or must leave alone, and
 * supplies the careful file reads it makes there. Places builds the XDG base folders (forced
 * inside the home) and the folders AppImages and unpacked apps live in. It adds tool homes, the
 * user's document folders, and the shared and structure lists that keep the scan from claiming too
 * much. System application and icon folders come from systemPlaces, which returns a value set
 * through setSystemPlaces under a lock, else defaults read from the environment on each call.
 * scanPlaces gives a lighter list of the folders scanned, built from the same base folders.
 */
#include "core/engines/uninstall/LinuxAppPlaces.h"

#include "core/engines/uninstall/LinuxAppScan.h"
#include "base/FileInfo.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "platform/UserDirs.h"

#include <QFile>
#include <mutex>

namespace roror::LinuxAppScan {

namespace {

// A base directory of the XDG rules when it lies inside the home, else the home's default.
QString insideHome(const QString& folder, const QString& home, const QString& fallback)
{
    // The home itself is refused too: a config home of /etc/xdg, or of the home itself, gives
    // "<home>/.config".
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
    // Each listed name is joined under the home whether or not it exists.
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
        // A value may be a colon list, as GOPATH can be; relative parts are dropped and absolute
        // ones standardized.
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
            // Only lines starting with "prefix" are read, and the value is everything after the
            // first '='.
            if (!line.startsWith(QLatin1String("prefix")))
                continue;
            QString value = line.section(QLatin1Char('='), 1).trimmed();
            // Home shorthands are expanded keeping the slash: "~/x" becomes home + "/x", as do
            // "${HOME}/x" (seven characters dropped) and "$HOME/x" (five dropped); a value still
            // not absolute is ignored.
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
    // The same folder can come from both the fixed list and a variable, such as ~/.cargo and
    // CARGO_HOME.
    homes.removeDuplicates();
    return homes;
}

// Folders of the home an AppImage is kept in, and those an unpacked app gets a folder of its own in.
constexpr const char* appImageFolderNames[] = {"Applications", ".local/bin", "Apps", "opt"};
// Shares three names with appImageFolderNames; scanPlaces skips the duplicates when it merges the
// two lists.
constexpr const char* appsRootNames[] = {"Applications", "Apps", "opt", ".local/opt"};

// Holds the four XDG base folders for one home, each already forced inside it, and derives the
// applications, autostart and user Flatpak folders from them.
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

// Guards setPlaces, so setSystemPlaces and systemPlaces can run on different threads.
std::mutex systemPlacesLock;
std::optional<SystemPlaces> setPlaces;

} // namespace

// The home is standardized first, since every other path is joined onto it and compared with
// isPathInside.
Places::Places(const QString& h)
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
    // The default folder names are added after the user-dirs ones unless already there, so both a
    // localized and a default Documents folder end up in the list.
    documents = UserDirs::allUserDirs(home);
    for (const char* name :
         {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates", "Public"}) {
        if (const QString folder = joinPath(home, QString::fromLatin1(name)); !documents.contains(folder))
            documents.append(folder);
    }
    // Folders that can hold app items but are never an app's own folder, among them the home and
    // every document folder.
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
    // Because the applications folder, the flatpak folder and the icon roots are listed here,
    // those children of the data folder are never handed out as leftovers.
    structure = QStringList{applications,
                            autostart,
                            joinPath(data, QStringLiteral("flatpak")),
                            joinPath(data, QStringLiteral("Trash")),
                            varApps,
                            recentList}
        + iconFolders;
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit)
{
    const auto info = fileInfo(path);
    // Size is checked before opening, so a file over the limit gives nothing rather than a cut
    // read; a file that grows after the check is still cut at limit bytes.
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
    // A path with no slash or only a leading one gives the root: "/a" and "a" both give "/", while
    // "/a/b" gives "/a".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QList<WalkEntry> children(const QString& folder, bool hidden)
{
    QList<WalkEntry> result;
    const auto info = fileInfo(folder);
    // A missing path or a non-directory gives an empty list rather than an error.
    if (!info || !info->isDirectory)
        return result;
    WalkOptions options;
    // maxDepth 1 with SkipDescendants keeps the walk to the folder's own entries.
    options.skipHidden = !hidden;
    options.maxDepth = 1;
    walkFolder(folder, options, [&](const WalkEntry& entry) {
        result.append(entry);
        return WalkAction::SkipDescendants;
    });
    return result;
}

bool reachedWithoutLinks(const QString& path, const QString& top)
{
    // Callers pass a child such as "<folder>/x" so the folder itself is the first one checked; the
    // loop climbs one parent at a time and stops once top has passed.
    for (QString folder = parentOf(path); isPathInside(folder, top); folder = parentOf(folder)) {
        const auto info = fileInfo(folder);
        // A missing folder, or anything that is not a directory, on the way up fails the whole
        // path.
        if (!info || !info->isDirectory)
            return false;
        if (folder == top)
            break;
    }
    return true;
}

SystemPlaces defaultSystemPlaces()
{
    SystemPlaces places;
    // The three fixed data folders are always searched, whatever XDG_DATA_DIRS holds.
    QStringList dataFolders = {QStringLiteral("/usr/share"), QStringLiteral("/usr/local/share"),
                               QStringLiteral("/var/lib/flatpak/exports/share")};
    // Only absolute entries of XDG_DATA_DIRS count; a folder named twice, such as a repeated
    // /usr/share, is kept once after the next step.
    for (const QString& folder : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (folder.startsWith(QLatin1Char('/')))
            dataFolders.append(standardizedPath(folder));
    }
    dataFolders.removeDuplicates();
    // Each data folder gives one application folder and two icon folders, icons and pixmaps.
    for (const QString& folder : dataFolders) {
        places.applicationFolders.append(joinPath(folder, QStringLiteral("applications")));
        places.iconFolders.append(joinPath(folder, QStringLiteral("icons")));
        places.iconFolders.append(joinPath(folder, QStringLiteral("pixmaps")));
    }
    // snapd's desktop folders are not data folders and are added on their own.
    places.applicationFolders.append(QStringLiteral("/var/lib/snapd/desktop/applications"));
    places.iconFolders.append(QStringLiteral("/var/lib/snapd/desktop/icons"));
    return places;
}

SystemPlaces systemPlaces()
{
    {
        // The lock covers only the read of the override; the default is rebuilt outside it on
        // every call, so a changed XDG_DATA_DIRS shows up at once.
        const std::lock_guard lock(systemPlacesLock);
        if (setPlaces)
            return *setPlaces;
    }
    return defaultSystemPlaces();
}

void setSystemPlaces(std::optional<SystemPlaces> places)
{
    const std::lock_guard lock(systemPlacesLock);
    // Passing nothing clears the override and brings back the defaults.
    setPlaces = std::move(places);
}

QString applicationsFolder(const QString& home)
{
    // Builds a whole Places to return one path, so it also runs the tool home and .npmrc reads.
    return Places(home).applications;
}

ScanPlaces scanPlaces(const QString& homeFolder)
{
    const QString home = standardizedPath(homeFolder);
    const BaseFolders base(home);
    ScanPlaces places;
    // Order: the user Flatpak folder, then the app roots, then AppImage folders not already listed
    // (here only .local/bin is new), then the applications folder.
    places.apps.append(base.flatpakApps());
    for (const char* name : appsRootNames)
        places.apps.append(joinPath(home, QString::fromLatin1(name)));
    for (const char* name : appImageFolderNames) {
        if (const QString folder = joinPath(home, QString::fromLatin1(name)); !places.apps.contains(folder))
            places.apps.append(folder);
    }
    places.apps.append(base.applications());
    // Seven folders where leftovers are looked for: the four base folders, ~/.var/app, autostart
    // and the data folder's icons.
    places.leftovers = {base.config,
                        base.data,
                        base.state,
                        base.cache,
                        joinPath(home, QStringLiteral(".var/app")),
                        base.autostart(),
                        joinPath(base.data, QStringLiteral("icons"))};
    return places;
}

} // namespace roror::LinuxAppScan
