// Page runs over homes on FUSE shares in a private mount namespace: a run waiting behind a long run
// on a share that answers waits for its turn, one behind a run held by a share that stopped
// answering ends as the share having stopped answering.

#include "core/engines/purge/PurgePreviewService.h"
#include "core/model/FolderAccessError.h"
#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowThreadWatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace roror;
using namespace roror::test;
using namespace std::chrono_literals;

TEST(PageRun, RunWaitingBehindALongRunWaitsWhileItsShareAnswersAndEndsOnceItDoesNot)
{
    ROROR_WITH_DEAD_SHARES();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList answering{folder.filePath(QStringLiteral("nas0")), folder.filePath(QStringLiteral("nas1"))};
    for (const QString& mount : answering)
        QDir().mkpath(mount);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{fixturePath(QStringLiteral("status/fuse-shares.py")), QStringLiteral("answer"), QStringLiteral("-")}
            + answering);
    for (const QString& mount : answering)
        ASSERT_TRUE(eventually([&] { return mounted(mount); })) << mount.toStdString();
    const DeadShare dead0(folder.filePath(QStringLiteral("dead0")));
    const DeadShare dead1(folder.filePath(QStringLiteral("dead1")));
    ASSERT_TRUE(dead0.problem().isEmpty()) << dead0.problem().toStdString();
    ASSERT_TRUE(dead1.problem().isEmpty()) << dead1.problem().toStdString();
    const QStringList dead{dead0.folder(), dead1.folder()};

    // Long runs on the answering shares (held until the test lets them go), runs held by the dead
    // ones, and a run behind each.
    const auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    QList<QFuture<int>> ahead;
    for (const QString& home : answering)
        ahead.append(startPageRun<int>(home, [released] {
            released.wait();
            return 0;
        }));
    for (const QString& home : dead)
        ahead.append(startPageRun<int>(home, [home] {
            struct stat st { };
            return ::stat(QFile::encodeName(home + QStringLiteral("/Library")).constData(), &st);
        }));
    const auto queueLimit = 200ms;
    QList<QFuture<int>> behind;
    for (const QString& home : answering + dead)
        behind.append(startPageRun<int>(
            home, [] { return 1; }, queueLimit));

    for (qsizetype i = 0; i < dead.size(); ++i) {
        QFuture<int> run = behind.at(answering.size() + i);
        ASSERT_TRUE(eventually([&] { return run.isFinished(); })) << dead.at(i).toStdString();
        try {
            run.result();
            ADD_FAILURE() << "a run behind a dead share ran";
        } catch (const FolderAccessError& error) {
            EXPECT_EQ(error.path(), dead.at(i));
        }
    }
    // Those on the answering shares waited as long, many queue limits, and still wait their turn.
    for (qsizetype i = 0; i < answering.size(); ++i)
        EXPECT_FALSE(behind.at(i).isFinished()) << answering.at(i).toStdString();
    release->set_value();
    for (qsizetype i = 0; i < answering.size(); ++i) {
        EXPECT_EQ(ahead.at(i).result(), 0);
        EXPECT_EQ(behind.at(i).result(), 1) << answering.at(i).toStdString();
    }
    server.kill();
    server.waitForFinished(10000);
}

// A read waiting behind a long run on a share that answers (a home on NFS, here a local folder the
// mount table calls one) waits on while a look says the share answers, many read limits past, and
// gets its value.
TEST(PageRun, ReadWaitingBehindALongRunOnAnAnsweringShareGetsItsValue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.path();
    const FakeMountTable table({{home, QStringLiteral("nfs4")}});
    QFuture<int> run = startPageRun<int>(home, [] {
        QThread::msleep(3000);
        return 0;
    });
    QFuture<int> read = startPageRead<int>(
        home, [] { return 1; }, 200ms);
    EXPECT_EQ(read.result(), 1);
    EXPECT_EQ(run.result(), 0);
}

// Runs over a home that is a local link into a dead share wait on that share: they are taken in
// turn (one holds a thread, those behind end as the home having stopped answering), and a read of
// an unrelated local folder still answers.
TEST(PageRun, RunsOverAHomeLinkedIntoADeadShareAreTakenInTurn)
{
    ROROR_WITH_DEAD_SHARES();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const DeadShare dead(folder.filePath(QStringLiteral("nas")));
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();
    const QString home = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QFile::link(dead.folder() + QStringLiteral("/me"), home));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("local"))));

    const auto started = std::make_shared<std::atomic<int>>(0);
    QList<QFuture<int>> runs;
    for (int i = 0; i < 5; ++i)
        runs.append(startPageRun<int>(
            home,
            [home, started] {
                ++*started;
                struct stat st { };
                return ::stat(QFile::encodeName(home + QStringLiteral("/Library")).constData(), &st);
            },
            500ms));
    // The first holds the share for ever; those behind it end.
    for (qsizetype i = 1; i < runs.size(); ++i) {
        QFuture<int> run = runs.at(i);
        ASSERT_TRUE(eventually([&] { return run.isFinished(); })) << i;
        try {
            run.result();
            ADD_FAILURE() << "a run behind the dead share ran";
        } catch (const FolderAccessError& error) {
            EXPECT_EQ(error.description(), stoppedAnswering(home));
        }
    }
    EXPECT_EQ(started->load(), 1);

    QFuture<int> read = startPageRead<int>(
        folder.filePath(QStringLiteral("local")), [] { return 7; }, 2s);
    EXPECT_EQ(endsWithinBudget<int>([read] { return QFuture<int>(read).result(); }, "a local read"), 7);
}

// Where a run, a read or a scan waits is found off the thread that starts it, which may be the
// window thread: here the home is a link into a share that the mount table does not list, so the
// program takes its steps for local ones, as a local disk that stopped answering would look (another
// share is listed, so that the steps are looked at rather than all taken for local at once). Each
// start returns at once (the window keeps serving its events), each ends as the home having stopped
// answering, and a local run started after them still runs.
TEST(PageRun, RunsWhosePlaceCannotBeFoundReturnAtOnceAndEndWithinTheirLimit)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare dead(env.outside() + QStringLiteral("/nas"));
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();
    const QString home = env.outside() + QStringLiteral("/home");
    ASSERT_TRUE(QFile::link(dead.folder() + QStringLiteral("/me"), home));
    const FakeMountTable table({{QStringLiteral("/mnt/elsewhere"), QStringLiteral("nfs4")}});

    const auto limit = 500ms;
    const struct {
        const char* what;
        std::function<QFuture<int>()> start;
    } starts[] = {
        {"a page run",
         [&] {
             return startPageRun<int>(
                 home, [] { return 1; }, limit);
         }},
        {"a page read",
         [&] {
             return startPageRead<int>(
                 home, [] { return 1; }, limit);
         }},
        {"a purge preview",
         [&] {
             return PurgePreviewService::snapshot(home, {}, {}, limit).then([](const PurgePreviewReport&) {
                 return 1;
             });
         }},
    };
    WindowThreadWatch watch({dead.serverProcessId()});
    QList<QFuture<int>> started;
    for (const auto& s : starts)
        started.append(s.start());
    EXPECT_TRUE(watch.servesAgain());
    EXPECT_TRUE(watch.stop()) << "the window thread looked at the home";
    for (qsizetype i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(starts[i].what);
        QFuture<int> run = started.at(i);
        ASSERT_TRUE(eventually([&] { return run.isFinished(); }));
        try {
            run.result();
            ADD_FAILURE() << "it ran";
        } catch (const FolderAccessError& error) {
            EXPECT_EQ(error.description(), stoppedAnswering(home));
        }
    }

    const QString local = env.makeDir(QStringLiteral("local"));
    QFuture<int> run = startPageRun<int>(local, [] { return 7; });
    EXPECT_EQ(endsWithinBudget<int>([run] { return QFuture<int>(run).result(); }, "a local run"), 7);
}
