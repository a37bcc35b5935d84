// A FUSE share whose server never answers, mounted in a private mount namespace: the status
// snapshot keeps coming with its CPU and memory figures, and the program ends when asked.

#include "core/status/LocalSystemStatus.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace roror;

namespace {

const char* const insideVariable = "ROROR_TEST_DEAD_MOUNT";

// Inside the namespace, with the share mounted at `mount`: snapshots taken as the Overview takes
// them, each reported as a line; then waits for "quit" (or the end of its input) and ends.
void reportSnapshots(const QString& mount)
{
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const SystemReport report
            = QtConcurrent::run(QThreadPool::globalInstance(), [] { return LocalSystemStatus::snapshot(); }).result();
        bool listed = false;
        for (const SystemReport::Disk& disk : report.disks.value_or(QList<SystemReport::Disk>()))
            listed = listed || disk.mount == mount;
        std::printf("snapshot ms=%lld cpu=%d memory=%d listed=%d\n", static_cast<long long>(clock.elapsed()),
                    (report.cpu && report.cpu->usage.has_value()) ? 1 : 0,
                    (report.memory && report.memory->usedPercent.has_value()) ? 1 : 0, listed ? 1 : 0);
        std::fflush(stdout);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    [[maybe_unused]] const char* got = std::fgets(line, sizeof line, stdin);
}

// Reads the child's lines until one starts with `prefix`, within the budget.
std::optional<QByteArray> awaitLine(QProcess& child, const QByteArray& prefix, int budgetMs, QByteArray& seen)
{
    QDeadlineTimer deadline(budgetMs);
    for (;;) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            seen += line + '\n';
            if (line.startsWith(prefix))
                return line;
        }
        if (deadline.hasExpired() || child.state() == QProcess::NotRunning)
            return std::nullopt;
        child.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace

TEST(DeadMount, SnapshotsKeepComingAndTheProgramEnds)
{
    if (const QByteArray mount = qgetenv(insideVariable); !mount.isEmpty()) {
        reportSnapshots(QString::fromUtf8(mount));
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FUSE file system in a private mount namespace needs root";
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))
        || !QFileInfo(QStringLiteral("/usr/bin/unshare")).isExecutable())
        GTEST_SKIP() << "no /dev/fuse or no unshare here";
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import fusepy")})
        != 0)
        GTEST_SKIP() << "python3-fusepy is not installed (scripts/setup installs it)";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mount = folder.path() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(mount));
    // The shell stays the server's parent, so the server lives on until the test program has
    // ended and is then stopped; it also dies with the shell should this test give up.
    const QString script = QStringLiteral(
        "server=''\n"
        "trap '[ -n \"$server\" ] && kill -9 \"$server\" 2>/dev/null; umount -l \"$1\" 2>/dev/null' EXIT\n"
        "/usr/bin/python3 \"$3\" \"$1\" & server=$!\n"
        "n=0\n"
        "until grep -q \" $1 \" /proc/self/mountinfo; do\n"
        "  n=$((n + 1)); [ $n -gt 300 ] && { echo 'not mounted'; exit 3; }; sleep 0.1\n"
        "done\n"
        "echo mounted\n"
        "ROROR_TEST_DEAD_MOUNT=\"$1\" \"$2\" --gtest_filter=DeadMount.SnapshotsKeepComingAndTheProgramEnds "
        "--gtest_color=no\n"
        "echo \"ended $?\"\n");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/usr/bin/unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), mount,
                 QCoreApplication::applicationFilePath(),
                 test::fixturePath(QStringLiteral("status/never-answering-fuse.py"))});
    struct Stop {
        QProcess& process;
        ~Stop()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(10000);
            }
        }
    } stop{child};
    ASSERT_TRUE(child.waitForStarted(10000));

    QByteArray seen;
    ASSERT_TRUE(awaitLine(child, "mounted", 60000, seen)) << seen.toStdString();
    for (int i = 0; i < 5; ++i) {
        // The live refresh takes one every 2 s; on a busy machine a few seconds may pass, a
        // snapshot held by the share never comes.
        const auto line = awaitLine(child, "snapshot", 10000, seen);
        ASSERT_TRUE(line) << "snapshot " << i << " did not come:\n" << seen.toStdString();
        EXPECT_TRUE(line->contains("cpu=1") && line->contains("memory=1")) << line->toStdString();
        EXPECT_TRUE(line->contains("listed=0")) << "the silent share is listed: " << line->toStdString();
    }
    ASSERT_TRUE(awaitLine(child, "ready", 10000, seen)) << seen.toStdString();

    // It ends at once in practice; the budget only tells a program held by the share from one that
    // ends, on a busy machine too (how fast it ends is a benchmark's figure).
    child.write("quit\n");
    const auto ended = awaitLine(child, "ended", 30000, seen);
    ASSERT_TRUE(ended) << "the program did not end:\n" << seen.toStdString();
    EXPECT_EQ(*ended, "ended 0") << seen.toStdString();
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(10000));
}
