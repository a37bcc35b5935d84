/*
 * Runs real child processes through runTool and runToolOutput and checks what they report: the
 * started, exitedNormally, timedOut, truncated and overflowed flags, the exit code and both
 * captured streams. The options covered are the timeout, the line limit, the byte limit, the
 * environment and the working directory. findToolOnPath is checked against a PATH built for the
 * test, and the process's PATH and current folder are restored before any expectation runs.
 * reapOnceEnded is checked through the toolReaping work kind, whose thread reaps in the
 * background, so those checks poll with comesTrue.
 */
#include "platform/ToolRunner.h"

#include "base/WorkKinds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// posix_spawn below takes its environment explicitly, and passing environ gives the children this
// process's own.
extern char** environ;

using namespace roror;

namespace {
const QString kSh = QStringLiteral("/bin/sh");

// Whether `done` comes to hold within a budget far past what it needs.
bool comesTrue(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Polls every 10 ms for at most 20000 ms. The final call to done() still counts a condition
    // that came true during the last sleep.
    while (!done() && clock.elapsed() < 20000)
        QThread::msleep(10);
    return done();
}
} // namespace

TEST(ToolRunner, DrainsOutputLargerThanAPipeOnBothStreams)
{
    // 4 MB on stdout and 1 MB on stderr: a runner that reads one pipe at a time deadlocks here.
    const auto result = runTool(
        kSh, {QStringLiteral("-c"), QStringLiteral("head -c 1048576 /dev/zero >&2; head -c 4194304 /dev/zero")},
        {.timeoutMs = 20000});
    ASSERT_TRUE(result.succeeded());
    // 4194304 is 4 MiB and 1048576 is 1 MiB, exactly what head wrote, so a byte lost on either
    // stream shows here.
    EXPECT_EQ(result.standardOutput.size(), 4194304);
    EXPECT_EQ(result.standardError.size(), 1048576);
}

TEST(ToolRunner, NonZeroExitIsNoResult)
{
    // "partial" is printed before the exit, which shows that output alone does not make a run
    // succeed.
    const auto result = runTool(kSh, {QStringLiteral("-c"), QStringLiteral("echo partial; exit 3")});
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exitedNormally);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.succeeded());
    // runToolOutput gives no value at all when the run does not succeed, rather than empty text.
    EXPECT_FALSE(runToolOutput(kSh, {QStringLiteral("-c"), QStringLiteral("exit 1")}).has_value());
}

TEST(ToolRunner, TimeOutKillsTheChildAndItsChildren)
{
    QElapsedTimer timer;
    timer.start();
    // The grandchild keeps the pipe open; killing only the shell would leave the read hanging.
    const auto result = runTool(kSh, {QStringLiteral("-c"), QStringLiteral("sleep 30 & sleep 30")}, {.timeoutMs = 300});
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    // The bound sits far above the 300 ms timeout but far below the 30 s sleeps, so staying under
    // it means the grandchild did not keep the read open.
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(ToolRunner, LineLimitEndsAnEndlessTool)
{
    // yes never ends by itself, so the 50-line limit has to stop it well before the 10 s timeout.
    const auto result = runTool(QStringLiteral("/usr/bin/yes"), {QStringLiteral("member")},
                                {.timeoutMs = 10000, .maxOutputLines = 50});
    EXPECT_TRUE(result.truncated);
    EXPECT_FALSE(result.timedOut);
    // Stopping at the line limit still counts as success, unlike passing the byte limit below.
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput.count('\n'), 50);
}

// Output past the byte limit on either stream ends the tool without a result, and no more of it is kept.
TEST(ToolRunner, ByteLimitEndsAnEndlessToolWithoutAResult)
{
    // exec replaces the shell with yes, so the runner watches yes itself. The second script sends
    // the same flood to stderr, showing that the limit covers that stream too.
    for (const char* script : {"exec yes member", "exec yes member >&2"}) {
        SCOPED_TRACE(script);
        const auto result = runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                    {.timeoutMs = 10000, .maxOutputBytes = 100000});
        EXPECT_TRUE(result.overflowed);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(result.succeeded());
        // The limit counts both streams together, and nothing past it is kept.
        EXPECT_LE(result.standardOutput.size() + result.standardError.size(), 100000);
    }
    // "member\n" is exactly 7 bytes, so output that only reaches the byte limit is not an
    // overflow.
    const auto small = runTool(QStringLiteral("/bin/echo"), {QStringLiteral("member")}, {.maxOutputBytes = 7});
    EXPECT_TRUE(small.succeeded());
    EXPECT_EQ(small.standardOutput, "member\n");
}

TEST(ToolRunner, ArgumentsArePassedLiterallyWithoutAShell)
{
    const QStringList hostile = {QStringLiteral("$(touch canary)"), QStringLiteral("a b"), QStringLiteral("`id`"),
                                 QStringLiteral("-n"), QStringLiteral("'\"")};
    // printf reuses "[%s]" for every argument, so each bracket pair in the output stands for
    // exactly one argument as the tool received it.
    const auto output = runToolOutput(QStringLiteral("/usr/bin/printf"), QStringList{QStringLiteral("[%s]")} + hostile);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(*output, QStringLiteral("[$(touch canary)][a b][`id`][-n]['\"]"));
}

TEST(ToolRunner, RefusesRelativeProgramsAndMissingOnes)
{
    // "sh" could be found on PATH, yet the runner does not start a relative name.
    EXPECT_FALSE(runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}).started);
    EXPECT_FALSE(runTool(QStringLiteral("/nonexistent/tool"), {}).started);
}

TEST(ToolRunner, EnvironmentAndWorkingDirectoryAreHonoured)
{
    const auto output = runToolOutput(
        kSh, {QStringLiteral("-c"), QStringLiteral("echo \"$ROROR_X\"; pwd")},
        {.environment = QStringList{QStringLiteral("ROROR_X=hello")}, .workingDirectory = QStringLiteral("/")});
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(*output, QStringLiteral("hello\n/\n"));
}

TEST(ToolRunner, ToolsOnPathAreFoundOnlyInAbsoluteFoldersAndAsExecutableFiles)
{
    // A relative PATH entry would name a tool after whatever folder the program happens to be in.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const auto tool = [&root](const QString& folder, QFile::Permissions permissions) {
        QDir().mkpath(root + QLatin1Char('/') + folder);
        QFile file(root + QLatin1Char('/') + folder + QStringLiteral("/fake-tool"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(permissions);
    };
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    tool(QStringLiteral("relative"), runnable);
    tool(QStringLiteral("plain"), QFile::ReadOwner | QFile::WriteOwner);
    tool(QStringLiteral("good"), runnable);
    QDir().mkpath(root + QStringLiteral("/folder/fake-tool"));

    const QByteArray oldPath = qgetenv("PATH");
    const QString oldFolder = QDir::currentPath();
    // With the current folder at root, the "relative" entry would resolve to root/relative, which
    // does hold a runnable fake-tool. Only the rule against relative entries keeps it from being
    // found. The "plain" entry fails for lacking the execute bit, and "folder" fails because its
    // fake-tool is a directory.
    QDir::setCurrent(root);
    qputenv("PATH",
            "relative:" + QFile::encodeName(root) + "/plain:" + QFile::encodeName(root)
                + "/folder:" + QFile::encodeName(root) + "/good");
    const QString found = findToolOnPath(QStringLiteral("fake-tool"));
    const QString withSlash = findToolOnPath(QStringLiteral("good/fake-tool"));
    // Restored before the expectations, so a failed check cannot leave the process with the test's
    // PATH or folder.
    qputenv("PATH", oldPath);
    QDir::setCurrent(oldFolder);
    EXPECT_EQ(found, root + QStringLiteral("/good/fake-tool"));
    // A name containing a slash is not looked up on PATH, even when it would resolve under an
    // entry.
    EXPECT_EQ(withSlash, QString());
}

// Children killed that did not end are reaped once they end, all of them by the one thread of the
// tool reaping: each flag holds while its child runs, and the kind's thread goes once none is left.
TEST(ToolRunner, ToolsLeftBehindAreReapedByOneThreadOfTheirKind)
{
    WorkKind& kind = toolReaping();
    // The kind is shared by the whole process, so starting from no running work lets the counts
    // below belong to this test alone.
    ASSERT_TRUE(comesTrue([&] { return kind.runningCount() == 0; }));
    QList<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        pid_t pid = -1;
        char program[] = "/bin/sleep";
        char seconds[] = "1000";
        char* arguments[] = {program, seconds, nullptr};
        // sleep 1000 keeps each child alive until the test kills it, so the reaper has to wait on
        // live children.
        ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ), 0);
        children.append(pid);
    }
    QList<std::shared_ptr<const std::atomic<bool>>> lingering;
    for (const pid_t pid : children)
        lingering.append(reapOnceEnded(pid));
    // Three lingering children, yet one running work item and one thread: a single reaper serves
    // all of them.
    EXPECT_TRUE(comesTrue([&] { return kind.runningCount() == 1; }));
    EXPECT_EQ(kind.threadCount(), 1);
    for (const auto& flag : lingering)
        EXPECT_TRUE(flag->load());

    ::kill(children.first(), SIGKILL);
    // Killing one child clears only its own flag; the others keep running and stay flagged.
    EXPECT_TRUE(comesTrue([&] { return !lingering.first()->load(); }));
    EXPECT_TRUE(lingering.last()->load());
    for (const pid_t pid : children.sliced(1))
        ::kill(pid, SIGKILL);
    for (const auto& flag : lingering)
        EXPECT_TRUE(comesTrue([&] { return !flag->load(); }));
    EXPECT_TRUE(comesTrue([&] { return kind.runningCount() == 0; }));
    for (const pid_t pid : children)
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "a child left unreaped";
}
