#include "core/engines/purge/LocalPurgePreview.h"

#include "core/engines/purge/GitRepositories.h"
#include "core/model/ScanPathGuard.h"
#include "base/FolderWalker.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "base/WorkKinds.h"
#include "base/WorkKind.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sys/stat.h>

namespace roror::LocalPurgePreview {

namespace {

// Targets recognised by their last path components rather than by one name.
const QList<QStringList>& targetPathSuffixes()
{
    static const QList<QStringList> suffixes = [] {
        QList<QStringList> result;
        for (const QString& suffix : {QStringLiteral(".idea/system")})
            result.append(suffix.split(QLatin1Char('/'), Qt::SkipEmptyParts));
        return result;
    }();
    return suffixes;
}

std::optional<QString> targetName(const QString& path, const QString& name, const QSet<QString>& targets,
                                  const QList<QStringList>& suffixes)
{
    if (targets.contains(name))
        return name;
    bool possible = false;
    for (const QStringList& suffix : suffixes)
        possible = possible || name == suffix.constLast();
    if (!possible)
        return std::nullopt;
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QStringList& suffix : suffixes) {
        if (suffix.size() > components.size())
            continue;
        bool same = true;
        for (qsizetype i = 1; i <= suffix.size() && same; ++i)
            same = components.at(components.size() - i) == suffix.at(suffix.size() - i);
        if (same)
            return suffix.join(QLatin1Char('/'));
    }
    return std::nullopt;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Target names people also give their own folders. Such a folder counts when the tool that makes
// it left its stamp inside (`stamps`, "../" for beside it), or when git ignores it and it sits
// beside the tool's own file (`manifests`, "*.ext" for any name with that extension): being kept
// out of git alone does not make a folder something a tool rebuilds (secrets in .env, a user's
// out/). A virtual environment has its stamp; git's word never counts for one.
struct GenericName {
    QStringList stamps;
    QStringList manifests;
};

const QHash<QString, GenericName>& genericNames()
{
    static const GenericName virtualEnv = {{QStringLiteral("pyvenv.cfg")}, {}};
    static const QStringList node = {QStringLiteral("package.json")};
    static const QStringList python = {QStringLiteral("setup.py"), QStringLiteral("pyproject.toml")};
    static const QStringList dotnet
        = {QStringLiteral("*.csproj"), QStringLiteral("*.fsproj"), QStringLiteral("*.vbproj")};
    static const QHash<QString, GenericName> names = {
        // Cargo, Maven's compiler, sbt
        {QStringLiteral("target"),
         {{QStringLiteral("CACHEDIR.TAG"), QStringLiteral(".rustc_info.json"), QStringLiteral("maven-status"),
           QStringLiteral("streams")},
          {QStringLiteral("Cargo.toml"), QStringLiteral("pom.xml"), QStringLiteral("build.sbt")}}},
        // CMake, Meson, Xcode; Gradle, setuptools and React's scripts leave no stamp
        {QStringLiteral("build"),
         {{QStringLiteral("CMakeCache.txt"), QStringLiteral("meson-private/coredata.dat"),
           QStringLiteral("XCBuildData")},
          QStringList{QStringLiteral("CMakeLists.txt"), QStringLiteral("meson.build"), QStringLiteral("build.gradle"),
                      QStringLiteral("build.gradle.kts")}
              + node + python}},
        {QStringLiteral(".build"), {{QStringLiteral("workspace-state.json")}, {QStringLiteral("Package.swift")}}},
        {QStringLiteral("dist"), {{}, node + python}},
        {QStringLiteral("out"), {{}, node}},
        {QStringLiteral(".cache"), {{}, node}},
        {QStringLiteral("venv"), virtualEnv},
        {QStringLiteral(".venv"), virtualEnv},
        {QStringLiteral("env"), virtualEnv},
        {QStringLiteral(".env"), virtualEnv},
        {QStringLiteral(".output"), {{QStringLiteral("nitro.json")}, node}},
        // Go, Composer; Bundler's and Cargo's vendor folders leave no stamp
        {QStringLiteral("vendor"),
         {{QStringLiteral("modules.txt"), QStringLiteral("autoload.php")},
          {QStringLiteral("go.mod"), QStringLiteral("composer.json"), QStringLiteral("Gemfile"),
           QStringLiteral("Cargo.toml")}}},
        // The .NET SDK restores into obj and builds into bin beside it.
        {QStringLiteral("bin"), {{QStringLiteral("../obj/project.assets.json")}, dotnet}},
        {QStringLiteral("obj"), {{QStringLiteral("project.assets.json")}, dotnet}},
        // Istanbul (json, lcov, clover) and SimpleCov
        {QStringLiteral("coverage"),
         {{QStringLiteral("coverage-final.json"), QStringLiteral("lcov.info"), QStringLiteral("clover.xml"),
           QStringLiteral(".resultset.json"), QStringLiteral(".last_run.json")},
          node + QStringList{QStringLiteral("Gemfile")}}},
        {QStringLiteral("Pods"), {{QStringLiteral("Manifest.lock")}, {QStringLiteral("Podfile")}}},
        {QStringLiteral("Carthage"), {{QStringLiteral("Build")}, {QStringLiteral("Cartfile")}}},
    };
    return names;
}

bool exists(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool holdsStamp(const QString& folder, const QStringList& stamps)
{
    for (const QString& stamp : stamps) {
        const QString path = stamp.startsWith(QLatin1String("../")) ? joinPath(parentOf(folder), stamp.mid(3))
                                                                    : joinPath(folder, stamp);
        if (exists(path))
            return true;
    }
    return false;
}

bool hasManifestBeside(const QString& folder, const QStringList& manifests)
{
    const QString parent = parentOf(folder);
    QStringList patterns;
    for (const QString& manifest : manifests) {
        if (manifest.startsWith(QLatin1Char('*')))
            patterns.append(manifest);
        else if (exists(joinPath(parent, manifest)))
            return true;
    }
    return !patterns.isEmpty()
        && !QDir(parent).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive).isEmpty();
}

// The chosen folder itself may be a link (a projects folder kept on another disk): the walk starts
// where it points. Links below it are never followed.
QString followedRoot(const QString& root)
{
    QString path = root;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            return path;
        const QString target = info.symLinkTarget(); // absolute, against the link's folder
        if (target.isEmpty())
            return path;
        path = standardizedPath(target);
    }
    return path;
}

struct Summary {
    qint64 bytes = 0;
    int files = 0;
    int directories = 0;
    bool complete = true;
};

// Moves the scan's progress on, when a watcher follows it.
void step(std::atomic<quint64>* progress)
{
    if (progress)
        progress->fetch_add(1, std::memory_order_relaxed);
}

// Runs on a thread of the folder sizes, which the walk itself keeps moving.
Summary directorySummary(const QString& folder)
{
    Summary summary;
    WalkOptions options;
    options.skipPackageDescendants = true;
    options.onUnreadable = [&summary](const QString& path, int error) {
        summary.complete = false;
        qCInfo(log::purge) << "not measured, unreadable:" << path << qt_error_string(error);
    };
    options.onShare = [&summary](const QString& path) {
        summary.complete = false;
        qCInfo(log::purge) << "not measured, a network or FUSE share:" << path;
    };
    const bool opened = walkFolder(folder, options, [&summary](const WalkEntry& item) {
        if (summary.files + summary.directories >= summaryItemLimit) {
            summary.complete = false; // more than the limit lies inside
            qCInfo(log::purge) << "measured in part, item limit reached before:" << item.path;
            return WalkAction::Stop;
        }
        if (item.info.isRegularFile) {
            ++summary.files;
            summary.bytes += item.info.allocatedSize > 0 ? item.info.allocatedSize : item.info.logicalSize;
        } else if (item.info.isDirectory) {
            ++summary.directories; // a package counts once; its contents are not entered
        }
        return WalkAction::Continue;
    });
    summary.complete = summary.complete && opened;
    return summary;
}

// The walk that finds the target folders. A folder whose fate hangs on git's ignore rules is held
// back until the walk ends, so each repository is asked once for all of them; the ones git does
// not ignore are then searched like any other folder.
class TargetSearch {
public:
    TargetSearch(QString root, int maxDepth, const QString& gitProgram, const GitRunLimits& gitLimits,
                 std::atomic<quint64>* progress)
        : m_root(std::move(root))
        , m_progress(progress)
        , m_maxDepth(maxDepth)
        , m_home(standardizedPath(QDir::homePath()))
        , m_git(std::make_shared<GitRepositories>(gitProgram, gitLimits))
    {
        // Chosen on purpose, a hidden folder of the home is searched, but what only its name marks
        // there (caches of installed tools) needs git's word.
        m_insideHiddenHomeFolder
            = m_root.startsWith(joinPath(m_home, QStringLiteral("."))) && m_root.size() > m_home.size() + 2;
        for (const QString& trash : ScanPathGuard::trashFolders(m_home))
            m_trash.insert(trash);
    }

    void run()
    {
        // What the Trash holds was thrown away already: nothing there is offered again.
        if (ScanPathGuard::isTrashOrInIt(m_root, m_home)) {
            qCInfo(log::purge) << "not searched, the Trash or inside it:" << m_root;
            return;
        }
        walk(m_root, 0);
        while (!m_pending.isEmpty())
            settlePending();
    }

    const QList<PurgePreviewReport::Entry>& entries() const { return m_entries; }
    const QStringList& skippedShares() const { return m_skippedShares; }

private:
    struct Pending {
        QString path;
        QString target;
        int depth = 0;
    };

    void walk(const QString& folder, int baseDepth)
    {
        WalkOptions options;
        options.skipPackageDescendants = true;
        options.maxDepth = m_maxDepth - baseDepth;
        options.statItems = false;
        options.onUnreadable = [](const QString& path, int error) {
            qCInfo(log::purge) << "not searched, unreadable:" << path << qt_error_string(error);
        };
        options.onShare = [this](const QString& path) {
            qCInfo(log::purge) << "not searched, a network or FUSE share:" << path;
            m_skippedShares.append(path);
        };
        walkFolder(folder, options, [&](const WalkEntry& item) { return visit(item, baseDepth + item.depth); });
    }

    WalkAction visit(const WalkEntry& item, int depth)
    {
        step(m_progress);
        if (!item.info.isDirectory)
            return WalkAction::Continue;
        if (depth > m_maxDepth)
            return WalkAction::SkipDescendants;
        if (item.name == QLatin1String(".git")) {
            qCInfo(log::purge) << "not searched, repository storage:" << item.path;
            return WalkAction::SkipDescendants;
        }
        if (m_trash.contains(item.path)) {
            qCInfo(log::purge) << "not searched, the Trash:" << item.path;
            return WalkAction::SkipDescendants;
        }
        const QString parent = parentOf(item.path);
        // The home's hidden folders hold installed tools, editors and their packages.
        if (parent == m_home && item.name.startsWith(QLatin1Char('.'))) {
            qCInfo(log::purge) << "not searched, hidden folder of the home:" << item.path;
            return WalkAction::SkipDescendants;
        }
        static const QSet<QString> targets(targetDirectoryNames().cbegin(), targetDirectoryNames().cend());
        const auto target = targetName(item.path, item.name, targets, targetPathSuffixes());
        if (!target)
            return WalkAction::Continue;
        // The home's own folders (~/bin, ~/go/..., ~/build) hold the user's tools and data.
        if (parent == m_home) {
            qCInfo(log::purge) << "skipped, the home's own folder:" << item.path;
            return WalkAction::SkipDescendants;
        }
        if (m_recorded.contains(item.path))
            return WalkAction::SkipDescendants;

        const auto generic = genericNames().constFind(*target);
        const bool isGeneric = generic != genericNames().constEnd();
        const bool nodeModules = *target == QLatin1String("node_modules");
        bool stamped = false;
        if (nodeModules)
            stamped = exists(joinPath(parent, QStringLiteral("package.json")));
        else if (isGeneric)
            stamped = holdsStamp(item.path, generic->stamps);
        else
            stamped = !m_insideHiddenHomeFolder;

        const QString top = m_git->workTreeOf(item.path);
        if (top == item.path) {
            qCInfo(log::purge) << "skipped, a repository of its own:" << item.path;
            return WalkAction::Continue;
        }
        if (!top.isEmpty()) {
            // Unknown is not "nothing tracked": a committed vendor folder carries its stamp too.
            const std::optional<bool> tracked = m_git->tracks(top, relativeTo(top, item.path));
            if (!tracked) {
                qCInfo(log::purge) << "skipped, what its repository tracks is unknown:" << item.path;
                return WalkAction::Continue;
            }
            if (*tracked) {
                qCInfo(log::purge) << "skipped, holds files the repository tracks:" << item.path;
                return WalkAction::Continue;
            }
        }
        if (stamped) {
            record(item.path, *target);
            return WalkAction::SkipDescendants;
        }
        if (!nodeModules && !top.isEmpty() && (!isGeneric || hasManifestBeside(item.path, generic->manifests))
            && m_git->mayAskGit(top)) {
            m_pending[top].append(Pending{item.path, *target, depth});
            return WalkAction::SkipDescendants;
        }
        qCInfo(log::purge) << "skipped, no build tool's stamp inside nor its ignored output beside its manifest:"
                           << item.path;
        return WalkAction::Continue;
    }

    void settlePending()
    {
        struct Batch {
            QString workTree;
            QList<Pending> folders;
            QStringList relative;
            std::optional<QSet<QString>> ignored;
        };
        QList<Batch> batches;
        const QHash<QString, QList<Pending>> pending = std::exchange(m_pending, {});
        for (auto repository = pending.cbegin(); repository != pending.cend(); ++repository) {
            Batch batch{repository.key(), *repository, {}, std::nullopt};
            for (const Pending& folder : batch.folders)
                batch.relative.append(relativeTo(batch.workTree, folder.path));
            batches.append(batch);
        }
        // One git run per repository; the runs wait mostly on process start-up, so they overlap. A
        // run held by a share holds a tool thread, never one of the global pool.
        const QList<std::optional<QSet<QString>>> ignored = toolRuns().map<std::optional<QSet<QString>>, Batch>(
            batches, [](const Batch& batch) { return LocalMounts::shareOf(batch.workTree); },
            [git = m_git](const Batch& batch) {
                std::optional<QSet<QString>> paths = git->ignoredPaths(batch.workTree, batch.relative);
                WorkKind::step();
                return paths;
            },
            scanStallLimit);
        for (qsizetype i = 0; i < batches.size(); ++i)
            batches[i].ignored = ignored.at(i);
        QList<Pending> toSearch;
        for (const Batch& batch : batches) {
            for (qsizetype i = 0; i < batch.folders.size(); ++i) {
                const Pending& folder = batch.folders.at(i);
                if (batch.ignored && batch.ignored->contains(batch.relative.at(i))) {
                    record(folder.path, folder.target);
                } else {
                    qCInfo(log::purge) << "skipped, no build tool's stamp and not ignored by git:" << folder.path;
                    toSearch.append(folder);
                }
            }
        }
        for (const Pending& folder : toSearch) {
            if (folder.depth < m_maxDepth)
                walk(folder.path, folder.depth);
        }
    }

    void record(const QString& path, const QString& target)
    {
        m_recorded.insert(path);
        PurgePreviewReport::Entry entry;
        entry.id = QUuid::createUuid();
        entry.name = target;
        entry.path = path;
        entry.target = target;
        m_entries.append(entry);
    }

    static QString relativeTo(const QString& top, const QString& path)
    {
        return path.mid(top == QLatin1String("/") ? 1 : top.size() + 1);
    }

    QString m_root;
    std::atomic<quint64>* m_progress;
    int m_maxDepth;
    QString m_home;
    bool m_insideHiddenHomeFolder = false;
    QSet<QString> m_trash; // as written and with its links resolved
    // Shared with the git runs, which may outlive the search when a share holds them.
    std::shared_ptr<GitRepositories> m_git;
    QSet<QString> m_recorded;
    QList<PurgePreviewReport::Entry> m_entries;
    QStringList m_skippedShares;
    QHash<QString, QList<Pending>> m_pending; // by work tree
};

} // namespace

const QStringList& targetDirectoryNames()
{
    static const QStringList names = {
        QStringLiteral("node_modules"),  QStringLiteral("bower_components"),
        QStringLiteral("target"),        QStringLiteral("build"),
        QStringLiteral(".build"),        QStringLiteral("dist"),
        QStringLiteral("out"),           QStringLiteral(".cache"),
        QStringLiteral("venv"),          QStringLiteral(".venv"),
        QStringLiteral("env"),           QStringLiteral(".env"),
        QStringLiteral(".pytest_cache"), QStringLiteral(".mypy_cache"),
        QStringLiteral(".tox"),          QStringLiteral(".nox"),
        QStringLiteral(".ruff_cache"),   QStringLiteral(".pytype"),
        QStringLiteral(".coverage"),     QStringLiteral(".gradle"),
        QStringLiteral(".kotlin"),       QStringLiteral("__pycache__"),
        QStringLiteral(".next"),         QStringLiteral(".nuxt"),
        QStringLiteral(".output"),       QStringLiteral("vendor"),
        QStringLiteral("bin"),           QStringLiteral("obj"),
        QStringLiteral(".turbo"),        QStringLiteral(".parcel-cache"),
        QStringLiteral(".vite"),         QStringLiteral(".webpack"),
        QStringLiteral(".rollup.cache"), QStringLiteral(".dart_tool"),
        QStringLiteral("build-cache"),   QStringLiteral(".zig-cache"),
        QStringLiteral("zig-out"),       QStringLiteral(".angular"),
        QStringLiteral(".svelte-kit"),   QStringLiteral(".astro"),
        QStringLiteral("coverage"),      QStringLiteral("DerivedData"),
        QStringLiteral(".swiftpm"),      QStringLiteral("Pods"),
        QStringLiteral("Carthage"),      QStringLiteral(".cxx"),
        QStringLiteral(".expo"),         QStringLiteral(".expo-shared"),
        QStringLiteral(".serverless"),   QStringLiteral(".terraform"),
        QStringLiteral(".vscode-test"),
    };
    return names;
}

PurgePreviewReport snapshot(const QString& rootPath, int maxDepth)
{
    return snapshot(rootPath, maxDepth, QString::fromLatin1(defaultGitProgram));
}

PurgePreviewReport snapshot(const QString& rootPath, int maxDepth, const QString& gitProgram,
                            const GitRunLimits& gitLimits, std::atomic<quint64>* progress)
{
    const QString root = followedRoot(standardizedPath(rootPath));
    struct stat st { };
    if (root.isEmpty() || ::stat(QFile::encodeName(root).constData(), &st) != 0)
        return PurgePreviewReport(rootPath, {}, QDateTime::currentDateTime());

    TargetSearch search(root, std::max(maxDepth, 0), gitProgram, gitLimits, progress);
    search.run();
    QList<PurgePreviewReport::Entry> entries = search.entries();

    // The matched folders share nothing, so they are measured side by side; the time goes into
    // file-system calls, which run in parallel well. Folders on one share are measured one after
    // the other, so a share that stopped answering holds one thread, never one of the global pool.
    QStringList folders;
    for (const auto& entry : entries)
        folders.append(entry.path);
    const QList<Summary> summaries = folderSizes().map<Summary, QString>(
        folders, [](const QString& folder) { return LocalMounts::shareOf(folder); },
        [](const QString& folder) { return directorySummary(folder); }, scanStallLimit);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].byteCount = summaries.at(i).bytes;
        entries[i].fileCount = summaries.at(i).files;
        entries[i].directoryCount = summaries.at(i).directories;
        entries[i].complete = summaries.at(i).complete;
    }
    PurgePreviewReport report(rootPath, entries, QDateTime::currentDateTime());
    report.setSkippedShares(search.skippedShares());
    return report;
}

} // namespace roror::LocalPurgePreview
