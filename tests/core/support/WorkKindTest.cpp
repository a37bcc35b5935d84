#include "core/support/WorkKind.h"

#include <QDeadlineTimer>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace roror;
using namespace std::chrono_literals;

namespace {

// Work that stays put until the test lets it go.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

// Not a timing check: what is waited for only has to happen at all.
bool eventually(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
    return done();
}

} // namespace

// Work held by a share is given up at its limit and holds one thread; more work for that share is
// refused at once while it stays stuck, local work still runs, and the kind never holds more
// threads than its bound whatever is stuck.
TEST(WorkKind, StuckWorkHoldsOneThreadPerShareAndTheKindStaysBounded)
{
    WorkKind kind("test", 3);
    Gate gate;
    const auto stuck = [opened = gate.opened](std::atomic<quint64>&) {
        opened.wait();
        return 1;
    };
    EXPECT_THROW(kind.run<int>(QStringLiteral("/nas"), stuck, 50ms), WorkStalled);
    EXPECT_EQ(kind.stuckCount(), 1);
    // A long limit: only a refusal at once ends this.
    QFuture<int> again = kind.start<int>(QStringLiteral("/nas"), stuck, 1h);
    ASSERT_TRUE(eventually([&] { return again.isFinished(); }));
    EXPECT_THROW(again.result(), WorkStalled);
    EXPECT_EQ(kind.stuckCount(), 1);

    for (const QString& share : {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")})
        EXPECT_THROW(kind.run<int>(share, stuck, 50ms), WorkStalled);
    EXPECT_LE(kind.threadCount(), 3);
    EXPECT_EQ(kind.stuckCount(), 3); // the third share never got a thread

    gate.open.set_value();
    ASSERT_TRUE(eventually([&] { return kind.stuckCount() == 0; }));
    EXPECT_EQ(kind.run<int>(
                  QString(), [](std::atomic<quint64>& progress) { return int(++progress) + 6; }, 1h),
              7);
    EXPECT_THROW(
        kind.run<int>(
            QStringLiteral("/nas"), [](std::atomic<quint64>&) -> int { throw std::runtime_error("gone"); }, 1h),
        std::runtime_error);
}

// Work for one share waits its turn while the work before it moves, however long that takes; work
// for local disks runs side by side.
TEST(WorkKind, WorkWaitingItsTurnIsNotGivenUpWhileTheShareMoves)
{
    WorkKind kind("test", 4);
    const auto moving = [](std::atomic<quint64>& progress) {
        for (int i = 0; i < 30; ++i) {
            QThread::msleep(10);
            ++progress;
        }
        return 1;
    };
    QFuture<int> first = kind.start<int>(QStringLiteral("/nas"), moving, 200ms);
    QFuture<int> second = kind.start<int>(QStringLiteral("/nas"), moving, 200ms);
    EXPECT_EQ(first.result() + second.result(), 2);

    const QList<int> squares = kind.map<int, int>(
        {1, 2, 3, 4, 5}, [](const int&) { return QString(); }, [](const int& n) { return n * n; }, 1h);
    EXPECT_EQ(squares, (QList<int>{1, 4, 9, 16, 25}));
}

// Work waiting inside other work that is given up stops waiting, so the waiting thread is freed and
// what it waited for is given up with it.
TEST(WorkKind, WorkInsideWorkThatIsGivenUpIsGivenUpToo)
{
    WorkKind outer("outer", 2);
    WorkKind inner("inner", 2);
    Gate gate;
    const auto opened = gate.opened;
    EXPECT_THROW(outer.run<int>(
                     QStringLiteral("/nas"),
                     [&inner, opened](std::atomic<quint64>&) {
                         return inner
                             .map<int, int>(
                                 {1, 2}, [](const int&) { return QStringLiteral("/nas"); },
                                 [opened](const int& n) {
                                     opened.wait();
                                     return n;
                                 },
                                 1h)
                             .size();
                     },
                     50ms),
                 WorkStalled);
    EXPECT_TRUE(eventually([&] { return outer.stuckCount() == 0; })); // the outer thread came back
    EXPECT_EQ(inner.stuckCount(), 1);                                 // one share, one thread
    gate.open.set_value();
    EXPECT_TRUE(eventually([&] { return inner.stuckCount() == 0; }));
}
