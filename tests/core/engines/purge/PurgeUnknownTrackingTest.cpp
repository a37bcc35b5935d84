// A repository whose tracked files neither its index nor git can tell offers nothing: a committed
// vendor folder carries its tool's stamp just like a built one, so "unknown" is never "nothing
// tracked".
#include "core/engines/purge/LocalPurgePreview.h"
#include "tests/core/engines/QtPrinters.h"
#include "tests/core/engines/purge/PurgeTestSupport.h"
#include "tests/support/ProjectFixtures.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace roror;
using namespace roror::test;

namespace {

// Folders a project commits that carry the stamp of the tool that fills them.
const QStringList kStampedFolders = {"Pods", "bower_components", "node_modules", "vendor"};

void writeStampedFolders(const TestEnv& env, const QString& folder)
{
    env.writeFile(folder + "/go.mod", "module example.invalid/app\n");
    env.writeFile(folder + "/vendor/modules.txt", "# github.com/pkg/errors v0.9.1\n");
    env.writeFile(folder + "/vendor/github.com/pkg/errors/errors.go");
    env.writeFile(folder + "/Podfile");
    env.writeFile(folder + "/Pods/Manifest.lock");
    env.writeFile(folder + "/Pods/Alamofire/Session.swift");
    env.writeFile(folder + "/package.json", "{}");
    env.writeFile(folder + "/node_modules/left-pad/index.js");
    env.writeFile(folder + "/bower.json", "{}");
    env.writeFile(folder + "/bower_components/jquery/bower.json");
}

// A repository that commits every stamped folder and keeps its paths in a shared index, which the
// scan cannot read itself: git has to say what is tracked.
QString writeSplitRepository(const TestEnv& env, const QString& relative)
{
    const QString repo = env.makeDir(relative);
    writeStampedFolders(env, repo);
    fixtureGit(repo, {"init", "-q"});
    fixtureGit(repo, {"add", "-A"});
    fixtureGit(repo, {"update-index", "--split-index"});
    return repo;
}

QString sharedIndexOf(const QString& repo)
{
    const QStringList shared = QDir(repo + "/.git").entryList({"sharedindex.*"}, QDir::Files);
    return shared.size() == 1 ? repo + "/.git/" + shared.first() : QString();
}

// Replaces the shared index with a pipe nobody writes: git waits on it until its time limit.
void blockSharedIndex(const QString& repo)
{
    const QString shared = sharedIndexOf(repo);
    ASSERT_FALSE(shared.isEmpty());
    ASSERT_TRUE(QFile::remove(shared));
    ASSERT_EQ(::mkfifo(QFile::encodeName(shared).constData(), 0600), 0);
}

} // namespace

TEST(PurgeUnknownTracking, WhenGitCannotSayWhatIsTrackedNoFolderOfTheRepositoryIsListed)
{
    enum class Failure { none, notARepository, sharedIndexMissing, blockingFile, outputCap };
    const struct {
        const char* name;
        Failure failure;
        QStringList found;
        const char* why; // in the log
    } cases[] = {
        // The fixture has teeth: the stamps alone list every folder, and git tells they are tracked.
        {"outside git", Failure::notARepository, kStampedFolders, nullptr},
        {"git answers", Failure::none, {}, "skipped, holds files the repository tracks"},
        {"shared index missing", Failure::sharedIndexMissing, {}, "index file open failed"},
        {"a file git opens blocks", Failure::blockingFile, {}, "stopped at its time limit"},
        {"output past the cap", Failure::outputCap, {}, "more output than the scan reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        GitRunLimits limits;
        QString repo;
        if (c.failure == Failure::notARepository) {
            repo = env.makeDir(QStringLiteral("code/app"));
            writeStampedFolders(env, repo);
        } else {
            repo = writeSplitRepository(env, QStringLiteral("code/app"));
        }
        ASSERT_FALSE(HasFatalFailure());
        if (c.failure == Failure::sharedIndexMissing) {
            ASSERT_TRUE(QFile::remove(sharedIndexOf(repo)));
        } else if (c.failure == Failure::blockingFile) {
            blockSharedIndex(repo);
            ASSERT_FALSE(HasFatalFailure());
            limits.runMs = 300;
        } else if (c.failure == Failure::outputCap) {
            limits.outputBytes = 16;
        }

        PurgeLog log;
        EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(repo, 6, systemGit, limits), repo), c.found);
        if (c.why) {
            EXPECT_TRUE(log.says(QString::fromUtf8(c.why)));
        }
        const bool unknown = c.failure != Failure::notARepository && c.failure != Failure::none;
        EXPECT_EQ(log.says(QStringLiteral("what its repository tracks is unknown")), unknown);
    }
}

// A few repositories that hold git cannot hold the scan: their runs share one time, and once it is
// spent git is asked nothing more. A repository git was not asked about lists only what its own
// index and the stamps tell.
TEST(PurgeUnknownTracking, GitRunsOfOneScanShareOneTime)
{
    const struct {
        int scanMs;
        QStringList found;
        int lsFilesRuns;
        int checkIgnoreRuns;
    } cases[] = {
        {30000, {"healthy/dist", "healthy/node_modules"}, 2, 1},
        // The first blocked run spends it all.
        {2000, {"healthy/node_modules"}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scanMs);
        TestEnv env;
        const QString root = env.makeDir(QStringLiteral("code"));
        for (const QString name : {"blocked1", "blocked2"}) {
            blockSharedIndex(writeSplitRepository(env, "code/" + name));
            ASSERT_FALSE(HasFatalFailure());
        }
        // Its index is read directly; only its ignored dist needs git's word.
        writeModule(env, QStringLiteral("code/healthy"));

        GitRunLimits limits;
        // Long enough for the healthy repository's run on a busy machine.
        limits.runMs = 2000;
        limits.scanMs = c.scanMs;
        PurgeLog log;
        EXPECT_EQ(foundBelow(LocalPurgePreview::snapshot(root, 6, loggingGit(env), limits), root), c.found);
        const QStringList runs = gitRuns(env, root);
        EXPECT_EQ(runs.filter(QStringLiteral(" ls-files")).size(), c.lsFilesRuns) << runs.join(", ").toStdString();
        EXPECT_EQ(runs.filter(QStringLiteral("healthy check-ignore")).size(), c.checkIgnoreRuns);
        EXPECT_EQ(log.says(QStringLiteral("the scan's time for git is spent")), c.checkIgnoreRuns == 0);
    }
}

// A .git that is a link to a repository folder on another file system (a removable or network disk)
// is not read, so what the repository tracks is unknown.
TEST(PurgeUnknownTracking, ARepositoryFolderOnAnotherFileSystemListsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    TestEnv env;
    const QString disk = env.makeDir(env.outside() + QStringLiteral("/disk"));
    const QString repo = env.makeDir(QStringLiteral("code/app"));
    writeStampedFolders(env, repo);
    bool mounted = false;
    QStringList found;
    PurgeLog log;
    // A mount namespace of the scanning thread's own, so nothing else ever sees the mount.
    std::thread scanner([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=4m") != 0)
            return;
        mounted = true;
        fixtureGit(repo, {"init", "-q", "--separate-git-dir", disk + "/app.git"});
        fixtureGit(repo, {"add", "-A"});
        ASSERT_TRUE(QFile::remove(repo + "/.git"));
        ASSERT_TRUE(QFile::link(disk + "/app.git", repo + "/.git"));
        found = foundBelow(LocalPurgePreview::snapshot(repo, 6, systemGit), repo);
    });
    scanner.join();
    if (!mounted)
        GTEST_SKIP() << "this system allows no private mount";
    EXPECT_EQ(found, QStringList());
    EXPECT_TRUE(log.says(QStringLiteral("no repository folder on this file system")));
    EXPECT_TRUE(log.says(QStringLiteral("what its repository tracks is unknown")));
}
