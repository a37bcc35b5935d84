// Repositories that arrive in an archive or a clone are someone else's data: the scan runs nothing
// they name, waits on none of their files, reads none of them past a limit, and lets git's ignore
// rules count only where a build tool's own output would be.
#include "core/engines/purge/GitIndex.h"
#include "core/engines/purge/LocalPurgePreview.h"
#include "platform/ToolRunner.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/core/engines/purge/PurgeTestSupport.h"
#include "tests/support/ProjectFixtures.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace roror;
using namespace roror::test;

namespace {

// Runs `scan` on a thread of its own. A scan still running after a minute waits on something that
// will never come: the test fails, and writers opening and closing `fifos` let the scan end.
PurgePreviewReport scanWithin(const std::function<PurgePreviewReport()>& scan, const QStringList& fifos)
{
    auto result = std::async(std::launch::async, scan);
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the scan waits on a pipe";
        while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    return result.get();
}

} // namespace

TEST(PurgeHostileRepositories, NoCommandARepositoryNamesRuns)
{
    TestEnv env;
    const QString root = env.makeDir(QStringLiteral("Downloads/project-from-an-archive"));
    const QStringList expected = writeHostileRepositories(env, root);
    ASSERT_FALSE(HasFatalFailure());

    // git was asked about every repository (its dist is known to be ignored), and nothing ran.
    EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(root, 6, systemGit), root), expected);
    EXPECT_EQ(markersLeft(env), QStringList());

    // The fixture has teeth: git run plainly obeys what the repository and the user configured.
    ToolRunOptions plain;
    plain.workingDirectory = root + QStringLiteral("/fsmonitor");
    runTool(systemGit, {QStringLiteral("ls-files")}, plain);
    EXPECT_TRUE(markersLeft(env).contains(QStringLiteral("MARK-fsmonitor")));
}

// Kept out of git is not the same as rebuilt by a tool: the user's global ignore file names
// secrets and their own folders too.
TEST(PurgeHostileRepositories, GitsIgnoreCountsOnlyBesideTheManifestOfTheToolThatWritesIt)
{
    TestEnv env;
    env.writeFile(QStringLiteral(".config/git/ignore"),
                  ".env\nenv/\nvenv/\n.venv/\nout/\ndist/\nbuild/\ntarget/\nbin/\nobj/\nvendor/\ncoverage/\n");
    const struct Row {
        const char* folder;
        const char* beside; // a file next to the folder, or nullptr
        const char* inside; // a file in the folder
        bool listed;
    } table[] = {
        {"app/.env", "package.json", "secrets", false},      {"app/env", nullptr, "production.yaml", false},
        {"app/venv", nullptr, "notes.txt", false},           {"py/.venv", "pyproject.toml", "lib.py", false},
        {"py2/.venv", nullptr, "pyvenv.cfg", true},          {"py3/.env", nullptr, "pyvenv.cfg", true},
        {"web/out", "package.json", "index.html", true},     {"docs/out", nullptr, "2023.pdf", false},
        {"web2/dist", "package.json", "app.js", true},       {"pylib/dist", "pyproject.toml", "pkg.whl", true},
        {"notes/dist", nullptr, "draft.txt", false},         {"rs/target", "Cargo.toml", "debug.bin", true},
        {"mvn/target", "pom.xml", "app.jar", true},          {"misc/target", nullptr, "goals.txt", false},
        {"gradle/build", "build.gradle", "app.jar", true},   {"cm/build", "CMakeLists.txt", "a.o", true},
        {"thesis/build", "thesis.tex", "thesis.pdf", false}, {"mvn2/build", "pom.xml", "script.sh", false},
        {"net/bin", "App.csproj", "App.dll", true},          {"scripts/bin", nullptr, "deploy.sh", false},
        {"gomod/vendor", "go.mod", "lib.go", true},          {"shop/vendor", nullptr, "chart.js", false},
        {"js/coverage", "package.json", "index.html", true}, {"report/coverage", nullptr, "summary.txt", false},
    };
    const QString root = env.makeDir(QStringLiteral("code"));
    for (const Row& row : table) {
        const QString folder = root + QLatin1Char('/') + QString::fromUtf8(row.folder);
        env.writeFile(folder + QLatin1Char('/') + QString::fromUtf8(row.inside), "x");
        if (row.beside)
            env.writeFile(QFileInfo(folder).path() + QLatin1Char('/') + QString::fromUtf8(row.beside), "x");
    }
    fixtureGit(root, {"init", "-q"});
    fixtureGit(root, {"add", "-A"});
    const QStringList found = foundBelow(LocalPurgePreview::snapshot(root, 6, systemGit), root);
    QStringList expected;
    for (const Row& row : table) {
        EXPECT_EQ(found.contains(QString::fromUtf8(row.folder)), row.listed) << row.folder;
        if (row.listed)
            expected.append(QString::fromUtf8(row.folder));
    }
    expected.sort();
    EXPECT_EQ(found, expected);
}

TEST(PurgeHostileRepositories, AnIndexWhoseNamesAddUpToGigabytesLeavesItsRepositoryUnknown)
{
    TestEnv env;
    const QString repo = writeModule(env, QStringLiteral("code/svc"));
    // 80,000 entries, 5 MB of file, 3.2 GB of names.
    const QByteArray index = growingVersion4Index(80000);
    ASSERT_LT(index.size(), 6 * 1024 * 1024);
    env.writeFile(repo + "/.git/index", index);

    PurgeLog log;
    const QString wrapper = loggingGit(env);
    // Neither the index nor git tells what is tracked: vendor's stamp does not make it build output.
    EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(repo, 6, wrapper), repo), QStringList());
    EXPECT_EQ(gitRuns(env, repo), QStringList());
    EXPECT_TRUE(log.mentions(repo + "/.git/index"));
}

// A pipe where git keeps a file would hold whoever opens it: neither the scan nor git waits on it.
// git is not asked about that repository; what its index tells still counts, and where it tells
// nothing, nothing of the repository is listed.
TEST(PurgeHostileRepositories, PipesInTheRepositoryNeitherHoldTheScanNorReachGit)
{
    const struct {
        const char* pipe;
        QStringList found; // vendor is tracked; node_modules is listed while the index can be read
    } cases[] = {
        {".git/commondir", {"node_modules"}},
        {".git/config", {"node_modules"}},
        {".git/HEAD", {"node_modules"}},
        {".git/info/exclude", {"node_modules"}},
        {".git/index", {}},
        {".git", {}},
        {".gitignore", {"node_modules"}}, // git opens the ignore files on the way to a folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe);
        TestEnv env;
        const QString repo = writeModule(env, QStringLiteral("code/svc"));
        const QString fifo = repo + QLatin1Char('/') + QString::fromUtf8(c.pipe);
        if (QFileInfo(fifo).isDir())
            QDir(fifo).removeRecursively();
        QFile::remove(fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString wrapper = loggingGit(env);
        const PurgePreviewReport report
            = scanWithin([&] { return LocalPurgePreview::snapshot(repo, 6, wrapper); }, {fifo});
        EXPECT_EQ(foundBelow(report, repo), c.found);
        EXPECT_EQ(gitRuns(env, repo), QStringList());
    }
}

// A work tree whose .git is a link to its repository folder is that repository: what it tracks is
// never offered, and what it ignores beside a manifest is.
TEST(PurgeHostileRepositories, AGitLinkToARepositoryFolderIsThatRepository)
{
    TestEnv env;
    const QString root = env.makeDir(QStringLiteral("code"));
    writeWorkTreeWithLinkedRepository(env, root + QStringLiteral("/svc"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/svc/.git")).isSymLink());
    EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(root, 6, systemGit), root), QStringList{"svc/dist"});

    // A link that leads to no repository folder: nothing is known there, so nothing is listed.
    const QString dangling = env.makeDir(QStringLiteral("code2/svc"));
    env.writeFile(dangling + "/vendor/modules.txt");
    env.writeFile(dangling + "/go.mod");
    env.writeFile(dangling + "/package.json");
    env.writeFile(dangling + "/dist/app.js");
    ASSERT_TRUE(QFile::link(env.outside() + QStringLiteral("/gone"), dangling + QStringLiteral("/.git")));
    EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(dangling, 6, systemGit), dangling), QStringList());
}

// The chosen folder may be a link (a projects folder kept on another disk); links below it are
// still not followed.
TEST(PurgeHostileRepositories, AChosenFolderThatIsALinkIsWalkedWhereItPoints)
{
    TestEnv env;
    const QString disk = env.makeDir(env.outside() + QStringLiteral("/disk/Projects"));
    env.writeFile(disk + "/app/package.json", "{}");
    env.writeFile(disk + "/app/node_modules/x/index.js");
    const QString elsewhere = env.makeDir(env.outside() + QStringLiteral("/elsewhere"));
    env.writeFile(elsewhere + "/lib/package.json", "{}");
    env.writeFile(elsewhere + "/lib/node_modules/y/index.js");
    ASSERT_TRUE(QFile::link(elsewhere + "/lib", disk + "/lib"));
    const QString chosen = env.home() + QStringLiteral("/Projects");
    ASSERT_TRUE(QFile::link(disk, chosen));
    // A link to a link is followed to its end.
    const QString twice = env.home() + QStringLiteral("/P");
    ASSERT_TRUE(QFile::link(QStringLiteral("Projects"), twice));

    for (const QString& root : {chosen, twice}) {
        const PurgePreviewReport report = LocalPurgePreview::snapshot(root, 6, systemGit);
        EXPECT_EQ(report.rootPath(), root);
        ASSERT_EQ(report.entries().size(), 1) << root.toStdString();
        EXPECT_EQ(report.entries().first().path, disk + QStringLiteral("/app/node_modules"));
        EXPECT_GT(report.entries().first().fileCount.value_or(0), 0);
    }
}
