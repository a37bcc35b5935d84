#include "core/engines/purge/GitRepositories.h"

#include "core/engines/purge/GitIndex.h"
#include "base/Log.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "platform/ToolRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror {

namespace {

// Paths handed to one git run: enough to keep runs few, well below the argument size limit.
constexpr int kBatchPaths = 1000;
constexpr qsizetype kBatchBytes = 128 * 1024;
constexpr qint64 kSmallFileBytes = 4096;
constexpr qint64 kConfigBytes = 1024 * 1024;

// The commands a configuration could have ls-files or check-ignore run, switched off: the
// fsmonitor hook (run whenever the index is read), hooks and a pager. The command line outranks the
// repository's, the user's and any included configuration. Network access is refused outright, so
// no transport, proxy, credential or SSH command can be reached either; neither command converts
// content, so no filter or diff driver comes into play.
const QStringList& safeGitArguments()
{
    static const QStringList arguments = {
        QStringLiteral("--no-pager"), QStringLiteral("--no-optional-locks"),
        QStringLiteral("-c"),         QStringLiteral("core.fsmonitor=false"),
        QStringLiteral("-c"),         QStringLiteral("core.hooksPath=/dev/null"),
        QStringLiteral("-c"),         QStringLiteral("core.untrackedCache=false"),
        QStringLiteral("-c"),         QStringLiteral("protocol.allow=never"),
        QStringLiteral("-c"),         QStringLiteral("core.quotePath=false"),
    };
    return arguments;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

enum class FileState { absent, regular, link, other };

// What is at `path`, the link itself when `followLink` is false.
FileState fileState(const QString& path, bool followLink = false)
{
    struct stat st { };
    const QByteArray encoded = QFile::encodeName(path);
    if ((followLink ? ::stat(encoded.constData(), &st) : ::lstat(encoded.constData(), &st)) != 0)
        return errno == ENOENT ? FileState::absent : FileState::other;
    return S_ISREG(st.st_mode) ? FileState::regular : S_ISLNK(st.st_mode) ? FileState::link : FileState::other;
}

// A repository file: read only when it is a regular file (opened without blocking, so a pipe
// cannot hold the scan) and no larger than `limit`.
std::optional<QByteArray> readRepositoryFile(const QString& path, qint64 limit)
{
    RegularFileRead read = readRegularFile(path, limit);
    if (read.failure != RegularFileRead::Failure::none)
        return std::nullopt;
    return std::move(read.bytes);
}

// A path written in a git file (.git, commondir): absolute, or relative to the folder holding it.
QString resolvedFrom(const QString& folder, const QByteArray& written)
{
    const QString text = QFile::decodeName(written.trimmed());
    return standardizedPath(text.startsWith(QLatin1Char('/')) ? text : joinPath(folder, text));
}

bool isFolder(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's GIT_DIR and friends would point git at another repository; no system configuration,
// no prompts, no replacement objects.
QStringList gitEnvironment()
{
    QStringList environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys()) {
        if (!key.startsWith(QLatin1String("GIT_")))
            environment.append(key + QLatin1Char('=') + system.value(key));
    }
    environment << QStringLiteral("GIT_CONFIG_NOSYSTEM=1") << QStringLiteral("GIT_TERMINAL_PROMPT=0")
                << QStringLiteral("GIT_NO_REPLACE_OBJECTS=1");
    return environment;
}

// A run that ended without us: its failure is git's own, said on its standard error.
bool endedByItself(const std::optional<ToolRunResult>& run)
{
    return run && run->started && !run->timedOut && !run->overflowed;
}

} // namespace

GitRepositories::TimeBudget::TimeBudget(qint64 ms)
    : m_budget(ms)
{
    m_clock.start();
}

void GitRepositories::TimeBudget::advance()
{
    const qint64 now = m_clock.elapsed();
    if (m_running > 0)
        m_spent += now - m_since;
    m_since = now;
}

qint64 GitRepositories::TimeBudget::start()
{
    QMutexLocker lock(&m_mutex);
    advance();
    const qint64 left = m_budget - m_spent;
    if (left <= 0)
        return 0;
    ++m_running;
    return left;
}

void GitRepositories::TimeBudget::finish()
{
    QMutexLocker lock(&m_mutex);
    advance();
    --m_running;
}

GitRepositories::GitRepositories(QString gitProgram, const GitRunLimits& limits)
    : m_git(std::move(gitProgram))
    , m_environment(gitEnvironment())
    , m_limits(limits)
    , m_budget(limits.scanMs)
{
    struct stat st { };
    const QByteArray program = QFile::encodeName(m_git);
    m_gitUsable = m_git.startsWith(QLatin1Char('/')) && ::stat(program.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && ::access(program.constData(), X_OK) == 0;
    if (!m_gitUsable)
        qCInfo(log::purge) << "git not available at" << m_git << "- the index alone tells tracked folders";
}

QString GitRepositories::workTreeOf(const QString& folder)
{
    QStringList visited;
    QString dir = folder;
    QString top;
    for (;;) {
        const auto known = m_workTrees.constFind(dir);
        if (known != m_workTrees.constEnd()) {
            top = *known;
            break;
        }
        visited.append(dir);
        if (fileState(joinPath(dir, QStringLiteral(".git"))) != FileState::absent) {
            top = dir;
            break;
        }
        if (dir == QLatin1String("/"))
            break;
        dir = parentOf(dir);
    }
    for (const QString& v : visited)
        m_workTrees.insert(v, top);
    return top;
}

std::optional<bool> GitRepositories::tracks(const QString& workTree, const QString& relativePath)
{
    const std::optional<std::vector<QByteArray>>& paths = repository(workTree).tracked;
    if (!paths)
        return std::nullopt;
    const QByteArray key = QFile::encodeName(relativePath);
    if (std::binary_search(paths->cbegin(), paths->cend(), key))
        return true;
    const QByteArray prefix = key + '/';
    const auto below = std::lower_bound(paths->cbegin(), paths->cend(), prefix);
    return below != paths->cend() && below->startsWith(prefix);
}

bool GitRepositories::mayAskGit(const QString& workTree)
{
    // An ignored folder may still hold files added by force: without the tracked list, no.
    const Repository& known = repository(workTree);
    return m_gitUsable && !known.gitRefused && known.tracked.has_value();
}

const GitRepositories::Repository& GitRepositories::repository(const QString& workTree)
{
    const auto known = m_repositories.constFind(workTree);
    if (known != m_repositories.constEnd())
        return *known;
    Repository opened = open(workTree);
    if (!opened.tracked && !opened.gitRefused && m_gitUsable)
        opened.tracked = listWithGit(workTree, opened);
    if (opened.tracked)
        std::sort(opened.tracked->begin(), opened.tracked->end());
    else
        qCInfo(log::purge) << "tracked files unknown in" << workTree << "- none of its folders is listed";
    return *m_repositories.insert(workTree, std::move(opened));
}

GitRepositories::Repository GitRepositories::open(const QString& workTree) const
{
    Repository repository;
    // What the index says still counts; only git is not asked.
    const auto refuseGit = [&repository](const QString& path, const char* why) {
        qCInfo(log::purge) << "git not asked about this repository," << why << path;
        repository.gitRefused = true;
    };
    const QString dotGit = joinPath(workTree, QStringLiteral(".git"));
    struct stat st { };
    if (::lstat(QFile::encodeName(dotGit).constData(), &st) != 0) {
        refuseGit(dotGit, "not readable:");
        return repository;
    }
    if (S_ISDIR(st.st_mode)) {
        repository.gitDir = dotGit;
    } else if (S_ISREG(st.st_mode)) {
        // A linked work tree or a submodule: "gitdir: <path>".
        const auto text = readRepositoryFile(dotGit, kSmallFileBytes);
        if (text && text->startsWith("gitdir:"))
            repository.gitDir = resolvedFrom(workTree, text->mid(7));
    } else if (S_ISLNK(st.st_mode)) {
        // A link to the repository folder, made by hand or by a dotfiles tool.
        struct stat target { };
        struct stat tree { };
        const QString resolved = QFileInfo(dotGit).canonicalFilePath();
        if (!resolved.isEmpty() && ::stat(QFile::encodeName(resolved).constData(), &target) == 0
            && S_ISDIR(target.st_mode) && ::stat(QFile::encodeName(workTree).constData(), &tree) == 0
            && target.st_dev == tree.st_dev)
            repository.gitDir = resolved;
    }
    if (repository.gitDir.isEmpty() || !isFolder(repository.gitDir)) {
        refuseGit(dotGit, "it leads to no repository folder on this file system:");
        return repository;
    }

    std::optional<QString> commonDir = repository.gitDir;
    const QString commonDirFile = joinPath(repository.gitDir, QStringLiteral("commondir"));
    if (fileState(commonDirFile) != FileState::absent) {
        const auto common = readRepositoryFile(commonDirFile, kSmallFileBytes);
        if (common) {
            commonDir = resolvedFrom(repository.gitDir, *common);
        } else {
            refuseGit(commonDirFile, "not a small regular file:");
            commonDir.reset();
        }
    }
    // What git itself opens before it answers: none of it may be a pipe it would wait on.
    for (const QString& path : {joinPath(repository.gitDir, QStringLiteral("HEAD")),
                                commonDir ? joinPath(*commonDir, QStringLiteral("info/exclude")) : QString()}) {
        if (!path.isEmpty() && fileState(path, true) == FileState::other)
            refuseGit(path, "not a regular file:");
    }
    // The object name size comes from the configuration; when that cannot be read, both are tried.
    QList<int> hashSizes = {20, 32};
    const QString configFile = commonDir ? joinPath(*commonDir, QStringLiteral("config")) : QString();
    if (commonDir && fileState(configFile) != FileState::absent) {
        const auto config = readRepositoryFile(configFile, kConfigBytes);
        if (config)
            hashSizes = {configUsesSha256(*config) ? 32 : 20};
        else
            refuseGit(configFile, "not a regular file within 1 MiB:");
    } else if (commonDir) {
        hashSizes = {20};
    }

    const QString indexPath = joinPath(repository.gitDir, QStringLiteral("index"));
    if (fileState(indexPath) == FileState::absent) {
        repository.tracked.emplace(); // nothing added yet: nothing tracked
        return repository;
    }
    const auto data = readRepositoryFile(indexPath, GitIndex::maxIndexBytes);
    if (!data) {
        refuseGit(indexPath, "not a regular file within its size limit:");
        return repository;
    }
    for (const int hashSize : hashSizes) {
        GitIndex::Refusal refusal = GitIndex::Refusal::notUnderstood;
        const auto paths = GitIndex::readPaths(*data, hashSize, &refusal);
        if (paths) {
            repository.tracked.emplace(paths->cbegin(), paths->cend());
            return repository;
        }
        if (refusal == GitIndex::Refusal::tooLarge) {
            refuseGit(indexPath, "its names add up to more than the scan reads:");
            return repository;
        }
    }
    qCInfo(log::purge) << "git index not readable here:" << indexPath;
    return repository;
}

std::optional<ToolRunResult> GitRepositories::runGit(const QString& workTree, const Repository& repository,
                                                     const QStringList& arguments) const
{
    const qint64 left = m_budget.start();
    if (left <= 0) {
        qCInfo(log::purge) << "git not asked about" << workTree << "- the scan's time for git is spent";
        return std::nullopt;
    }
    ToolRunOptions options;
    options.timeoutMs = static_cast<int>(std::min<qint64>(m_limits.runMs, left));
    options.workingDirectory = workTree;
    // The repository is named outright, so git neither searches for one nor takes its work tree
    // from the configuration.
    options.environment = m_environment;
    options.environment->append(QStringLiteral("GIT_DIR=") + repository.gitDir);
    options.environment->append(QStringLiteral("GIT_WORK_TREE=") + workTree);
    options.maxOutputBytes = m_limits.outputBytes;
    ToolRunResult run = runTool(m_git, safeGitArguments() + arguments, options);
    m_budget.finish();
    if (run.timedOut)
        qCInfo(log::purge) << "git" << arguments.first() << "stopped at its time limit in" << workTree;
    else if (run.overflowed)
        qCInfo(log::purge) << "git" << arguments.first() << "gave more output than the scan reads in" << workTree;
    else if (!run.started)
        qCInfo(log::purge) << "git" << arguments.first() << "could not be started in" << workTree;
    return run;
}

std::optional<std::vector<QByteArray>> GitRepositories::listWithGit(const QString& workTree,
                                                                    const Repository& repository) const
{
    const auto run = runGit(workTree, repository, {QStringLiteral("ls-files"), QStringLiteral("-z")});
    if (!run || !run->succeeded()) {
        if (endedByItself(run))
            qCInfo(log::purge) << "git ls-files failed in" << workTree << run->standardError.left(1024).trimmed();
        return std::nullopt;
    }
    std::vector<QByteArray> paths;
    for (const QByteArray& path : run->standardOutput.split('\0')) {
        if (!path.isEmpty())
            paths.push_back(path);
    }
    if (paths.size() > static_cast<size_t>(GitIndex::Limits().entries)) {
        qCInfo(log::purge) << "git lists more files than the scan reads in" << workTree;
        return std::nullopt;
    }
    return paths;
}

std::optional<QSet<QString>> GitRepositories::ignoredPaths(const QString& workTree,
                                                           const QStringList& relativePaths) const
{
    const auto known = m_repositories.constFind(workTree);
    if (!m_gitUsable || known == m_repositories.constEnd() || known->gitRefused || !known->tracked)
        return std::nullopt;
    // git opens the ignore file of every folder on the way and would wait on a pipe there.
    QHash<QString, bool> plainIgnoreFiles; // folder -> its .gitignore is absent or a regular file
    const auto askable = [&](const QString& path) {
        for (QString folder = parentOf(joinPath(workTree, path));; folder = parentOf(folder)) {
            auto plain = plainIgnoreFiles.find(folder);
            if (plain == plainIgnoreFiles.end())
                // git does not follow a link there.
                plain = plainIgnoreFiles.insert(
                    folder, fileState(joinPath(folder, QStringLiteral(".gitignore"))) != FileState::other);
            if (!*plain) {
                qCInfo(log::purge) << "not asked of git, an ignore file on the way is not a regular file:" << path;
                return false;
            }
            if (folder.size() <= workTree.size())
                return true;
        }
    };
    QSet<QString> ignored;
    for (qsizetype first = 0; first < relativePaths.size();) {
        // --no-index: the index is someone else's data, read by our own reader alone.
        QStringList arguments = {QStringLiteral("check-ignore"), QStringLiteral("--no-index"), QStringLiteral("--")};
        QHash<QByteArray, QString> asked;
        qsizetype bytes = 0;
        qsizetype next = first;
        for (; next < relativePaths.size() && next - first < kBatchPaths && bytes < kBatchBytes; ++next) {
            const QString& path = relativePaths.at(next);
            if (!askable(path))
                continue;
            // "./" keeps a name that starts with ":" from reading as pathspec magic; git prints
            // each path back as it was given.
            const QString argument = QStringLiteral("./") + path;
            arguments.append(argument);
            asked.insert(QFile::encodeName(argument), path);
            bytes += argument.size() + 1;
        }
        first = next;
        if (asked.isEmpty())
            continue;
        const auto run = runGit(workTree, *known, arguments);
        // Status 1 means none of them is ignored; anything else but 0 is a failure.
        if (!run || !run->started || run->timedOut || run->overflowed || !run->exitedNormally
            || (run->exitCode != 0 && run->exitCode != 1)) {
            if (endedByItself(run))
                qCInfo(log::purge) << "git check-ignore failed in" << workTree
                                   << run->standardError.left(1024).trimmed();
            return std::nullopt;
        }
        for (const QByteArray& line : run->standardOutput.split('\n')) {
            const auto path = asked.constFind(unquotedPath(line));
            if (path != asked.constEnd())
                ignored.insert(*path);
        }
    }
    return ignored;
}

bool GitRepositories::configUsesSha256(const QByteArray& data)
{
    for (const QByteArray& line : data.split('\n')) {
        QByteArray compact;
        for (const char c : line) {
            if (c == '#' || c == ';')
                break;
            if (c != ' ' && c != '\t' && c != '\r')
                compact.append(c);
        }
        if (compact.toLower() == "objectformat=sha256")
            return true;
    }
    return false;
}

QByteArray GitRepositories::unquotedPath(const QByteArray& line)
{
    if (line.size() < 2 || !line.startsWith('"') || !line.endsWith('"'))
        return line;
    QByteArray path;
    const qsizetype end = line.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const char c = line.at(i);
        if (c != '\\' || i + 1 >= end) {
            path.append(c);
            continue;
        }
        const char e = line.at(++i);
        switch (e) {
        case 'a':
            path.append('\a');
            break;
        case 'b':
            path.append('\b');
            break;
        case 't':
            path.append('\t');
            break;
        case 'n':
            path.append('\n');
            break;
        case 'v':
            path.append('\v');
            break;
        case 'f':
            path.append('\f');
            break;
        case 'r':
            path.append('\r');
            break;
        default:
            if (e >= '0' && e <= '3' && i + 2 < end && line.at(i + 1) >= '0' && line.at(i + 1) <= '7'
                && line.at(i + 2) >= '0' && line.at(i + 2) <= '7') {
                path.append(
                    static_cast<char>(((e - '0') << 6) | ((line.at(i + 1) - '0') << 3) | (line.at(i + 2) - '0')));
                i += 2;
            } else {
                path.append(e); // \" and \\ stand for themselves
            }
        }
    }
    return path;
}

} // namespace roror
