// Hearing that work ended: once, on the thread that asked, however the end and the asking meet;
// and, for callers without such a thread, once from the work's kind.

#include "base/WhenEnded.h"
#include "base/WorkKind.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace roror::test {
namespace {

// Every event already posted, and those they post in turn, delivered: a second telling would be here.
void drainEvents()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

enum class End { value, exception, cancelled };

struct Heard {
    std::atomic<int> times{0};
    std::atomic<bool> elsewhere{false};
    std::atomic<bool> wrong{false};
};

// How round `i` ends, and whether `ended` says so.
End endOf(int i)
{
    return static_cast<End>(i % 3);
}

bool tellsItsEnd(QFuture<int> ended, int i)
{
    if (!ended.isFinished())
        return false;
    switch (endOf(i)) {
    case End::value:
        return !ended.isCanceled() && ended.resultCount() == 1 && ended.result() == i;
    case End::exception:
        try {
            ended.waitForFinished();
            return false;
        } catch (const std::runtime_error&) {
            return true;
        }
    case End::cancelled:
        return ended.isCanceled() && ended.resultCount() == 0;
    }
    return false;
}

} // namespace

// A thread finishes each future just as this thread asks to hear its end, over and over (Qt 6.4's
// own continuations run twice now and then this way, and crash): each end is heard exactly once,
// here, telling how it ended (value, exception, cancelled).
TEST(WhenEnded, WorkFinishedAsItIsAskedForIsHeardOnceOnTheAskingThread)
{
    constexpr int rounds = 100000;
    QObject context;
    std::vector<std::shared_ptr<QPromise<int>>> promises(rounds);
    std::vector<Heard> heard(rounds);
    std::atomic<int> go{-1};
    std::atomic<bool> stop{false};
    std::thread finisher([&] {
        for (int i = 0; i < rounds; ++i) {
            while (go.load(std::memory_order_acquire) < i) {
                if (stop.load())
                    return;
            }
            QPromise<int>& promise = *promises[i];
            switch (endOf(i)) {
            case End::value:
                promise.addResult(i);
                break;
            case End::exception:
                promise.setException(std::make_exception_ptr(std::runtime_error("failed")));
                break;
            case End::cancelled:
                promise.future().cancel();
                break;
            }
            promise.finish();
        }
    });
    const Qt::HANDLE asking = QThread::currentThreadId();
    std::atomic<int> total{0};
    for (int i = 0; i < rounds; ++i) {
        promises[i] = std::make_shared<QPromise<int>>();
        promises[i]->start();
        const QFuture<int> future = promises[i]->future();
        go.store(i, std::memory_order_release);
        whenEnded(future, &context, [&heard, &total, asking, i](QFuture<int> ended) {
            Heard& h = heard[i];
            h.times.fetch_add(1);
            if (QThread::currentThreadId() != asking)
                h.elsewhere.store(true);
            if (!tellsItsEnd(ended, i))
                h.wrong.store(true);
            total.fetch_add(1);
        });
        if (i % 1000 == 999)
            QCoreApplication::processEvents();
    }
    finisher.join();
    ASSERT_TRUE(settles([&] { return total.load() >= rounds; })) << total.load() << " of " << rounds << " heard";
    drainEvents();
    int twice = 0;
    int elsewhere = 0;
    int wrong = 0;
    for (const Heard& h : heard) {
        twice += h.times.load() != 1;
        elsewhere += h.elsewhere.load();
        wrong += h.wrong.load();
    }
    EXPECT_EQ(twice, 0) << "ends heard other than once";
    EXPECT_EQ(elsewhere, 0) << "ends heard on another thread";
    EXPECT_EQ(wrong, 0) << "ends heard as something they were not";
    EXPECT_EQ(total.load(), rounds);
}

// Asked from another thread, the end is heard on the context's thread; a context gone before the end
// hears nothing; an end that came before the asking is still heard, later than the asking.
TEST(WhenEnded, IsHeardOnTheContextsThreadAndNeverOnceTheContextIsGone)
{
    const Qt::HANDLE own = QThread::currentThreadId();
    QObject context;
    struct Case {
        const char* name;
        bool askedElsewhere;
        bool endedFirst;
        bool contextGoes;
    };
    const Case cases[] = {
        {"asked here, ended later", false, false, false},
        {"asked here, ended before", false, true, false},
        {"asked on another thread", true, false, false},
        {"asked on another thread, ended before", true, true, false},
        {"context gone before the end", false, false, true},
        {"context gone, asked on another thread", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = c.contextGoes ? new QObject : &context;
        QPromise<int> promise;
        promise.start();
        if (c.endedFirst) {
            promise.addResult(7);
            promise.finish();
        }
        const auto heard = std::make_shared<std::atomic<int>>(0);
        const auto where = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
        const auto ask = [&] {
            whenEnded(promise.future(), target, [heard, where](QFuture<int> ended) {
                where->store(QThread::currentThreadId());
                if (ended.resultCount() == 1 && ended.result() == 7)
                    heard->fetch_add(1);
            });
        };
        if (c.askedElsewhere)
            std::thread(ask).join();
        else
            ask();
        EXPECT_EQ(heard->load(), 0) << "heard inside the asking";
        if (c.contextGoes)
            delete target;
        if (!c.endedFirst) {
            promise.addResult(7);
            promise.finish();
        }
        if (c.contextGoes) {
            drainEvents();
            EXPECT_EQ(heard->load(), 0);
            continue;
        }
        ASSERT_TRUE(settles([&] { return heard->load() > 0; }));
        drainEvents();
        EXPECT_EQ(heard->load(), 1);
        EXPECT_EQ(where->load(), own);
    }
}

// A caller with no thread of its own hears from the kind: work given up tells it once, work that
// ends by itself never, and what the work does is left to it.
TEST(WhenEnded, TheKindTellsWorkGivenUpOnceAndWorkThatEndedNever)
{
    WorkKind kind("told ends", 2, 4);
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const auto stuckGivenUp = std::make_shared<std::atomic<int>>(0);
    const auto doneGivenUp = std::make_shared<std::atomic<int>>(0);
    const auto done = std::make_shared<std::atomic<bool>>(false);
    kind.startCallingBack(
        QString(),
        [release](std::atomic<quint64>&) {
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        std::chrono::milliseconds(50), true, [stuckGivenUp] { stuckGivenUp->fetch_add(1); });
    kind.startCallingBack(
        QString(), [done](std::atomic<quint64>&) { done->store(true); }, std::chrono::seconds(60), true,
        [doneGivenUp] { doneGivenUp->fetch_add(1); });
    EXPECT_TRUE(settles([&] { return stuckGivenUp->load() > 0 && done->load(); }));
    release->store(true);
    EXPECT_TRUE(settles([&] { return kind.runningCount() == 0; }));
    EXPECT_EQ(stuckGivenUp->load(), 1);
    EXPECT_EQ(doneGivenUp->load(), 0);
}

} // namespace roror::test
