// Every kind of the registry with many shares that never answer (FUSE servers in a private mount
// namespace), each holding work of the kind: quick local work of the kind still answers at once, and
// work on a share that answers is not held by the dead ones.

#include "base/WorkKinds.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>

using namespace roror;
using namespace roror::test;
using namespace std::chrono_literals;

namespace {

// What the user waits for at most for quick local work, whatever is stuck on shares.
constexpr auto localAnswer = 1000ms;

// Reads the item `name` of `folder` (for ever on a dead share); `value` when it could be looked at.
std::function<int()> readIn(const QString& folder, int value)
{
    return [item = QFile::encodeName(folder + QStringLiteral("/item")), value] {
        struct stat st { };
        ::stat(item.constData(), &st);
        return value;
    };
}

// How long `future` took to end from `since`, waiting within a generous budget (the test fails
// once it ran out); its value, or none when it failed.
struct Answer {
    std::optional<int> value;
    qint64 ms = -1;
};

Answer answerOf(QFuture<int> future, const QElapsedTimer& since)
{
    Answer answer;
    if (!eventually([&] { return future.isFinished(); }))
        return answer;
    answer.ms = since.elapsed();
    try {
        answer.value = future.result();
    } catch (...) {
    }
    return answer;
}

// Starts quick work of `kind` at `folder`, held (`unlimited`) or given up at a limit no quick work
// reaches, and measures its answer from the call.
Answer quickWork(WorkKind& kind, const QString& folder, int value, bool unlimited)
{
    QElapsedTimer timer;
    timer.start();
    const std::function<int()> read = readIn(folder, value);
    QFuture<int> future = unlimited ? kind.startUnlimited<int>(placeOfPath(folder), read, 1h)
                                    : kind.start<int>(
                                        placeOfPath(folder), [read](std::atomic<quint64>&) { return read(); }, 1h);
    return answerOf(future, timer);
}

} // namespace

class ShareQueues : public ::testing::TestWithParam<std::tuple<int, int>> { };

TEST_P(ShareQueues, LocalWorkAndAnsweringSharesAreNotHeldByDeadShares)
{
    const auto [kindIndex, deadCount] = GetParam();
    ASSERT_LT(kindIndex, workKinds().size());
    WorkKind& kind = *workKinds().at(kindIndex);
    SCOPED_TRACE(kind.name().toStdString() + ", " + std::to_string(deadCount) + " dead shares");
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const QString local = env.makeDir(QStringLiteral("local"));
    const QString answering = env.outside() + QStringLiteral("/live");
    QDir().mkpath(answering);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{fixturePath(QStringLiteral("status/fuse-shares.py")), QStringLiteral("answer"),
                             QStringLiteral("-"), answering});
    ASSERT_TRUE(eventually([&] { return mounted(answering); }));
    QStringList folders;
    for (int i = 0; i < deadCount; ++i)
        folders.append(env.outside() + QStringLiteral("/dead%1").arg(i));
    const DeadShares dead(folders);
    ASSERT_TRUE(dead.problem().isEmpty()) << dead.problem().toStdString();

    // Work on each dead share: held ones (a clean, a Trash move) and ones given up at a limit that
    // has not passed yet (a scan), one of each sort on alternate shares.
    const int runningBefore = kind.runningCount();
    QList<QFuture<int>> held;
    for (int i = 0; i < deadCount; ++i) {
        const QString& folder = folders.at(i);
        held.append(
            i % 2 ? kind.startUnlimited<int>(placeOfPath(folder), readIn(folder, 0), 1h)
                  : kind.start<int>(
                      placeOfPath(folder), [read = readIn(folder, 0)](std::atomic<quint64>&) { return read(); }, 1h));
    }
    // As many as the kind ever ran side by side are held before the quick work comes.
    ASSERT_TRUE(
        eventually([&] { return kind.runningCount() - runningBefore >= std::min(deadCount, kind.maxThreads()); }));

    for (const bool unlimited : {false, true}) {
        SCOPED_TRACE(unlimited ? "held work" : "work with a limit");
        const Answer mine = quickWork(kind, local, 7, unlimited);
        EXPECT_EQ(mine.value, 7);
        EXPECT_GE(mine.ms, 0) << "local work never answered";
        EXPECT_LT(mine.ms, localAnswer.count()) << "local work waited behind the dead shares";

        // A share that answers: a look at it comes back long before one would count it silent.
        const Answer live = quickWork(kind, answering, 8, unlimited);
        EXPECT_EQ(live.value, 8);
        EXPECT_GE(live.ms, 0) << "work on a share that answers never ended";
        EXPECT_LT(live.ms, std::chrono::milliseconds(shareLookLimit).count())
            << "work on a share that answers waited behind the dead shares";
    }
    for (const QFuture<int>& future : held)
        EXPECT_FALSE(future.isFinished() && future.resultCount() > 0) << "a dead share answered";
    server.kill();
    server.waitForFinished(10000);
}

INSTANTIATE_TEST_SUITE_P(KindsAndDeadShares, ShareQueues,
                         ::testing::Combine(::testing::Range(0, int(workKinds().size())),
                                            ::testing::Values(4, 8, 20, 100)),
                         [](const ::testing::TestParamInfo<ShareQueues::ParamType>& info) {
                             QString name = workKinds().at(std::get<0>(info.param))->name();
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]")), QString());
                             return name.toStdString() + std::to_string(std::get<1>(info.param));
                         });
