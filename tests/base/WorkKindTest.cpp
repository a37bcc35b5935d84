#include "base/WorkKind.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QHash>
#include <future>
#include <mutex>
#include <thread>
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

// Work held by a share is given up at its limit and holds one thread, out of the kind's count; more
// work for that share is refused at once while it stays stuck, local work still runs, and the kind
// never holds more threads than its bounds whatever is stuck.
TEST(WorkKind, StuckWorkHoldsOneThreadPerShareAndTheKindStaysBounded)
{
    WorkKind kind("test", 3, 2);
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

    for (const QString& share :
         {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/d")})
        EXPECT_THROW(kind.run<int>(share, stuck, 50ms), WorkStalled);
    EXPECT_LE(kind.threadCount(), 3);
    // Two left the count; past that, with no way to look at a share, one not known to answer is
    // refused, and a stuck thread stays in the count.
    EXPECT_LE(kind.stuckCount(), 2 + 2);
    EXPECT_EQ(kind.run<int>(
                  QString(), [](std::atomic<quint64>& progress) { return int(++progress) + 1; }, 1h),
              2);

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

namespace {

// Looks the test answers by hand, counted per place.
struct FakeLooks {
    enum class Answer { yes, no, never };
    QHash<QString, Answer> answers;
    std::mutex mutex;
    QHash<QString, int> asked;

    PlaceLook look(std::chrono::milliseconds limit)
    {
        return {
            [this](const QString& place, std::function<void(bool)> answered) {
                Answer answer = Answer::never;
                {
                    const std::lock_guard lock(mutex);
                    ++asked[place];
                    answer = answers.value(place, Answer::never);
                }
                if (answer != Answer::never)
                    std::thread([answered = std::move(answered), answer] { answered(answer == Answer::yes); }).detach();
            },
            limit};
    }
    int askedAt(const QString& place)
    {
        const std::lock_guard lock(mutex);
        return asked.value(place);
    }
};

struct Gone : std::exception { };

} // namespace

// Work that moves no progress on waits behind a long run of its place past its queue limit while
// the place answers a look, and runs once its turn comes; behind a run held by a place that does not
// answer (no answer in time, or a failed look) it ends as stalled, a silent place looked at once.
// Places of each sort side by side.
TEST(WorkKind, WorkWaitingBehindLongUnlimitedWorkWaitsWhileItsPlaceAnswers)
{
    using Answer = FakeLooks::Answer;
    struct Case {
        QString place;
        Answer answer;
    };
    const QList<Case> cases{{QStringLiteral("/long-a"), Answer::yes},   {QStringLiteral("/long-b"), Answer::yes},
                            {QStringLiteral("/dead-a"), Answer::never}, {QStringLiteral("/dead-b"), Answer::never},
                            {QStringLiteral("/gone-a"), Answer::no},    {QStringLiteral("/gone-b"), Answer::no}};
    WorkKind kind("test", int(cases.size()));
    FakeLooks looks;
    for (const Case& c : cases)
        looks.answers.insert(c.place, c.answer);
    const auto queueLimit = 100ms;
    const auto lookLimit = 2s; // a generous budget for the looks that answer
    Gate gate;
    QList<QFuture<int>> ahead;
    QList<QFuture<int>> waiting;
    for (const Case& c : cases) {
        ahead.append(kind.startUnlimited<int>(
            c.place,
            [opened = gate.opened] {
                opened.wait();
                return 0;
            },
            queueLimit, {}, looks.look(lookLimit)));
        // Two behind each: one look a place at a time serves both.
        for (int n = 1; n <= 2; ++n)
            waiting.append(kind.startUnlimited<int>(
                c.place, [n] { return n; }, queueLimit, std::make_exception_ptr(Gone()), looks.look(lookLimit)));
    }

    // The places that do not answer end their waiting work while the work ahead still runs.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        if (cases.at(i).answer == Answer::yes)
            continue;
        for (qsizetype n = 0; n < 2; ++n) {
            QFuture<int> future = waiting.at(2 * i + n);
            ASSERT_TRUE(eventually([&] { return future.isFinished(); })) << cases.at(i).place.toStdString();
            EXPECT_THROW(future.result(), Gone) << cases.at(i).place.toStdString();
        }
        EXPECT_FALSE(ahead.at(i).isFinished());
        if (cases.at(i).answer == Answer::never) {
            EXPECT_EQ(looks.askedAt(cases.at(i).place), 1) << cases.at(i).place.toStdString();
        }
    }
    // The answering places were looked at again and again, many queue limits past, and still wait.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        if (cases.at(i).answer != Answer::yes)
            continue;
        ASSERT_TRUE(eventually([&] { return looks.askedAt(cases.at(i).place) >= 3; }));
        EXPECT_FALSE(waiting.at(2 * i).isFinished());
        EXPECT_FALSE(waiting.at(2 * i + 1).isFinished());
    }
    gate.open.set_value();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ahead.at(i).result(), 0);
        if (cases.at(i).answer == Answer::yes) {
            EXPECT_EQ(waiting.at(2 * i).result() + waiting.at(2 * i + 1).result(), 3)
                << cases.at(i).place.toStdString();
        }
    }
}

// However many places are stuck (a few, then many more than the kind may hold), local work and work
// on a share that answers a look still get a thread within their limit, and the threads stay
// bounded: a stuck thread leaves the count, and once the kind holds all the stuck threads it may, a
// share runs only once a look says it answers.
TEST(WorkKind, StuckPlacesNeverStarveLocalWorkOrPlacesThatAnswer)
{
    FakeLooks looks;
    looks.answers.insert(QStringLiteral("/live"), FakeLooks::Answer::yes);
    WorkKind kind("test", 4, 16, looks.look(200ms));
    Gate gate;
    const auto stuck = [opened = gate.opened](std::atomic<quint64>&) {
        opened.wait();
        return 0;
    };
    const auto quick = [](std::atomic<quint64>& progress) { return int(++progress); };
    int dead = 0;
    for (const int round : {4, 40}) {
        QList<QFuture<int>> held;
        for (int i = 0; i < round; ++i)
            held.append(kind.start<int>(QStringLiteral("/dead%1").arg(dead++), stuck, 50ms));
        for (QFuture<int>& future : held) {
            ASSERT_TRUE(eventually([&] { return future.isFinished(); }));
            EXPECT_THROW(future.result(), WorkStalled);
        }
        // Limits that a queued job only passes when no thread takes it.
        EXPECT_EQ(kind.run<int>(QString(), quick, 2s), 1) << round << " stuck places";
        EXPECT_EQ(kind.run<int>(QStringLiteral("/live"), quick, 2s), 1) << round << " stuck places";
        EXPECT_LE(kind.threadCount(), 4 + 2 * kind.maxShares());
        // Those under way on shares as the last of the stuck ones left the count come on top.
        EXPECT_LE(kind.stuckCount(), 16 + 2 * kind.maxShares());
    }
    gate.open.set_value();
    EXPECT_TRUE(eventually([&] { return kind.stuckCount() == 0; }));
}

// Work queued in the same moment as the stuck work that fills the kind's threads (a page asking
// for icons of apps on a dead share and of a local one) runs once those threads are given up: its
// wait, which started a little before the stuck work's own, must not end it first. A kind with one
// thread and a short limit, tried often: the stuck work's thread starts after the local work is
// queued, by however long a thread takes to start.
TEST(WorkKind, WorkQueuedWithStuckWorkRunsOnceTheStuckThreadsAreGivenUp)
{
    Gate gate;
    const auto stuck = [opened = gate.opened](std::atomic<quint64>&) {
        opened.wait();
        return 0;
    };
    const auto quick = [](std::atomic<quint64>& progress) { return int(++progress); };
    {
        WorkKind kind("test", 1, 64);
        for (int round = 0; round < 30; ++round) {
            QFuture<int> held = kind.start<int>(QString(), stuck, 30ms);
            QFuture<int> local = kind.start<int>(QString(), quick, 30ms);
            ASSERT_TRUE(eventually([&] { return held.isFinished() && local.isFinished(); }));
            EXPECT_THROW(held.result(), WorkStalled) << "round " << round;
            ASSERT_NO_THROW(local.result()) << "round " << round << ": given up with the stuck work";
        }
    }
    gate.open.set_value();
}

// A map with an item that stopped and one that moves on gives up only the one that stopped: the
// other ends its work and its place takes new work at once.
TEST(WorkKind, MapGivesUpOnlyTheItemThatStopped)
{
    WorkKind kind("test", 4);
    Gate gate;
    const QStringList places{QStringLiteral("/dead"), QStringLiteral("/live")};
    std::atomic<bool> liveEnded{false};
    const auto mapped = [&] {
        return kind.map<int, QString>(
            places, [](const QString& place) { return place; },
            [opened = gate.opened, &liveEnded](const QString& place) {
                if (place == QLatin1String("/dead")) {
                    opened.wait();
                    return 0;
                }
                // Longer than the limit, moving all along.
                for (int i = 0; i < 40; ++i) {
                    QThread::msleep(10);
                    WorkKind::step();
                }
                liveEnded = true;
                return 1;
            },
            100ms);
    };
    EXPECT_THROW(mapped(), WorkStalled);
    EXPECT_TRUE(liveEnded.load());
    EXPECT_EQ(kind.stuckCount(), 1);
    EXPECT_EQ(kind.run<int>(
                  QStringLiteral("/live"), [](std::atomic<quint64>&) { return 2; }, 1h),
              2);
    gate.open.set_value();
    EXPECT_TRUE(eventually([&] { return kind.stuckCount() == 0; }));
}

// A place found by the work's own finder is found on a thread of the kind, never the caller's, and
// then counts as a place given at once: work there waits its turn in the order asked, work on a
// share stuck there is refused without running, and a finder that never returns gives its work up
// at the work's limit while other work still runs.
TEST(WorkKind, APlaceFoundOnTheKindsThreadCountsAsOneGivenAtOnce)
{
    WorkKind kind("test", 2);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> foundOnCaller{0};
    const auto at = [&](const QString& place) {
        return WorkPlace::foundBy([&foundOnCaller, caller, place] {
            if (std::this_thread::get_id() == caller)
                ++foundOnCaller;
            return place;
        });
    };
    // The first's place is found last: work for one share still runs in the order asked.
    Gate secondFound;
    const auto foundAfterSecond = WorkPlace::foundBy([opened = secondFound.opened] {
        opened.wait();
        return QStringLiteral("/nas");
    });
    const auto foundFirst = WorkPlace::foundBy([&secondFound] {
        secondFound.open.set_value();
        return QStringLiteral("/nas");
    });
    Gate held;
    std::mutex ranLock;
    QList<int> ran;
    const auto holding = [&](int which) {
        return [&, which, opened = held.opened](std::atomic<quint64>&) {
            {
                const std::lock_guard lock(ranLock);
                ran.append(which);
            }
            opened.wait();
            return which;
        };
    };
    const auto ranSoFar = [&] {
        const std::lock_guard lock(ranLock);
        return ran;
    };
    QFuture<int> first = kind.start<int>(foundAfterSecond, holding(1), 1h);
    QFuture<int> second = kind.start<int>(foundFirst, holding(2), 1h);
    ASSERT_TRUE(eventually([&] { return !ranSoFar().isEmpty(); }));
    EXPECT_EQ(kind.start<int>(
                      at(QString()), [](std::atomic<quint64>& progress) { return int(++progress) + 2; }, 1h)
                  .result(),
              3);
    EXPECT_EQ(ranSoFar(), QList<int>{1}) << "work for one share ran side by side or out of order";
    held.open.set_value();
    EXPECT_EQ(first.result() + second.result(), 3);
    EXPECT_EQ(ranSoFar(), (QList<int>{1, 2}));

    Gate stuck;
    const auto stuckWork = [opened = stuck.opened](std::atomic<quint64>&) {
        opened.wait();
        return 0;
    };
    EXPECT_THROW(kind.run<int>(QStringLiteral("/dead"), stuckWork, 50ms), WorkStalled);
    // A long limit: only a refusal at once ends this.
    QFuture<int> refused = kind.start<int>(
        at(QStringLiteral("/dead")), [](std::atomic<quint64>&) { return 5; }, 1h);
    ASSERT_TRUE(eventually([&] { return refused.isFinished(); }));
    EXPECT_THROW(refused.result(), WorkStalled);

    QFuture<int> unplaced = kind.start<int>(
        WorkPlace::foundBy([opened = stuck.opened] {
            opened.wait();
            return QString();
        }),
        [](std::atomic<quint64>&) { return 6; }, 50ms);
    ASSERT_TRUE(eventually([&] { return unplaced.isFinished(); }));
    EXPECT_THROW(unplaced.result(), WorkStalled);
    EXPECT_EQ(kind.run<int>(
                  QString(), [](std::atomic<quint64>& progress) { return int(++progress) + 7; }, 2s),
              8);
    EXPECT_EQ(foundOnCaller.load(), 0);
    stuck.open.set_value();
    EXPECT_TRUE(eventually([&] { return kind.stuckCount() == 0; }));
}
