// Page runs over homes on FUSE shares in a private mount namespace: a run waiting behind a long run
// on a share that answers waits for its turn, one behind a run held by a share that stopped
// answering ends as the share having stopped answering.

#include "core/engines/PageRun.h"
#include "core/model/FolderAccessError.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace roror;
using namespace roror::test;
using namespace std::chrono_literals;

namespace {

bool mounted(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(' ' + QFile::encodeName(path) + ' ');
}

// Not a timing check: what is waited for only has to happen at all.
bool eventually(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(20);
    return done();
}

} // namespace

TEST(PageRun, RunWaitingBehindALongRunWaitsWhileItsShareAnswersAndEndsOnceItDoesNot)
{
    if (const QString why = deadShareUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ROROR_IN_PRIVATE_MOUNTS();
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
