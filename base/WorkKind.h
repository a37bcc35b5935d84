#pragma once

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace roror {

// Thrown when work run for a WorkKind moved no further for its whole limit.
class WorkStalled : public std::exception {
public:
    const char* what() const noexcept override { return "the work stopped moving"; }
};

// How to learn whether a place still answers without entering it on a thread of this program:
// `start` starts a look at the place and calls `answered` once (from any thread, also before it
// returns) with whether the place answered, or never while it does not. A look still out after
// `limit` means the place stopped answering; no second look at it starts until the first ends.
struct PlaceLook {
    std::function<void(const QString& place, std::function<void(bool answered)> answered)> start;
    std::chrono::milliseconds limit{5000};
};

// Where a piece of work waits: the share's name (empty for local disks), known already, or found by
// `find` on a thread of the kind's own before the work is queued there, so that a caller that must
// not look at the disk (the window thread) need not. A find that stops moving for the work's limit
// gives the work up.
struct WorkPlace {
    WorkPlace(const QString& share)
        : known(share)
    {
    }
    static WorkPlace foundBy(std::function<QString()> find)
    {
        WorkPlace place{QString()};
        place.find = std::move(find);
        return place;
    }

    QString known;
    std::function<QString()> find;
};

// Who hears whether work it asked for waits its turn: set on the asking thread while it asks
// (Asking), it counts the pieces queued behind other work of their place (the share's run before
// them, or local work's threads all taken) until each starts. `changed` runs on any thread.
class WorkWaits {
public:
    explicit WorkWaits(std::function<void()> changed)
        : m_changed(std::move(changed))
    {
    }
    bool waiting() const;
    // The share the newest piece waiting waits for; empty for local work.
    QString place() const;

    // The waits work asked on this thread tells, while this lives.
    class Asking {
    public:
        explicit Asking(std::shared_ptr<WorkWaits> waits);
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        std::shared_ptr<WorkWaits> m_previous;
    };
    static std::shared_ptr<WorkWaits> current();

    void queued(const QString& place);
    void left();

private:
    mutable std::mutex m_mutex;
    int m_waiting = 0;
    QString m_place;
    std::function<void()> m_changed;
};

namespace workkind {
struct Job;
struct State;

// What a piece of work ended with: its value or its exception.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    template <typename F>
    static Outcome of(F&& work)
    {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};
} // namespace workkind

// Threads of their own for one kind of work that may wait on something outside the program for
// ever: a folder on a share that stopped answering, a tool, another process's lock. The global pool
// and the window thread never run such work, so they stay free however much of it is stuck.
//
// Each piece of work names its place: the share it waits on, or nothing for local disks; or how to
// find it, which runs first as local work of the kind's (WorkPlace). Local work has threads of its
// own (`maxThreads`), which work on a share never takes: what is stuck on shares never delays it.
// Work for a share waits in line for that share alone and runs one piece at a time, on a thread
// started for it, so a share that stopped answering holds at most one thread of the kind and
// delays only its own work (as KIO bounds its workers per host). At most `maxShares` shares hold a
// thread that counts; past them, a share that answered lately (a look says so) still gets one, up
// to as many again, so shares that answer are never held behind those that do not. A piece whose
// progress (WorkKind::step, or the counter it is handed) stays put for its limit is given up: its
// caller gets WorkStalled at once, its thread is left to itself (never joined, not by Quit either)
// and what it returns later is dropped. While that thread stays stuck, new work for the same share
// is refused at once.
//
// A thread stuck on work given up leaves the kind's count, so a replacement may start: what is stuck
// never starves local work or places that answer. At most `maxStuck` threads on shares leave the
// count (and the few on shares under way as the last of them stuck), and as many of local work;
// once that many are stuck on shares, work for a share runs only once the share answered lately or
// answers a look (refused at once without a look). So the kind holds at most `maxThreads` local and
// twice `maxShares` share threads that count, and about twice `maxStuck` stuck ones. Work beyond
// waits its turn, and its limit runs only while nothing of its sort (local, or on shares) moves.
class WorkKind {
public:
    // `maxStuck` -1: four times maxThreads. `look` asks a share whether it answers before work there
    // runs once the kind is full of stuck threads or of shares. `maxShares` below 1: four times
    // maxThreads, at least 8.
    WorkKind(const char* name, int maxThreads, int maxStuck = -1, PlaceLook look = {}, int maxShares = -1);
    ~WorkKind();
    WorkKind(const WorkKind&) = delete;
    WorkKind& operator=(const WorkKind&) = delete;

    // Starts `work` on one of the kind's threads; the future ends with its value, its exception, or
    // `stalled` (WorkStalled when empty) once the work stopped moving for `limit`. With `look`, work
    // waiting behind other work of its place past its limit waits on while the place answers.
    template <typename T>
    QFuture<T> start(WorkPlace place, std::function<T(std::atomic<quint64>& progress)> work,
                     std::chrono::milliseconds limit, std::exception_ptr stalled = {}, PlaceLook look = {});

    // The same for work that must never be abandoned once it runs (a clean that deletes) or that
    // moves no progress on (tools): `queueLimit` holds only while it waits its turn behind other work
    // of its place, so that a share already held answers at once as stopped rather than never.
    // With `look`, work still waiting behind other work of its place at the queue limit has the
    // place looked at: it keeps waiting while the place answers (the work ahead is long, not stuck)
    // and ends as stalled once it does not.
    template <typename T>
    QFuture<T> startUnlimited(WorkPlace place, std::function<T()> work, std::chrono::milliseconds queueLimit,
                              std::exception_ptr stalled = {}, PlaceLook look = {});

    // Starts `work` like startUnlimited(), or like start() with `limitWhileRunning`, for a caller
    // with no thread of its own to hear its end on: the work tells its own end, and `givenUp` runs
    // once, on the thread that gave the work up (this one when it is refused at once), if it is given
    // up first. No future, so nothing Qt could run twice (WhenEnded.h).
    void startCallingBack(WorkPlace place, std::function<void(std::atomic<quint64>& progress)> work,
                          std::chrono::milliseconds limit, bool limitWhileRunning, std::function<void()> givenUp);

    // The same, waited for on the calling thread. Inside work of another kind, the wait also ends with
    // WorkStalled as soon as that work is given up.
    template <typename T>
    T run(const QString& place, std::function<T(std::atomic<quint64>& progress)> work, std::chrono::milliseconds limit);

    // `work` for each item, side by side where their places allow; the results in the items' order.
    // Ends with WorkStalled when one of them stopped moving, once the others ended: only the item
    // that stopped is given up, so its siblings' places stay usable.
    template <typename Out, typename In>
    QList<Out> map(const QList<In>& items, const std::function<QString(const In&)>& placeOf,
                   const std::function<Out(const In&)>& work, std::chrono::milliseconds limit);

    // Threads the kind holds now that count toward its limit, and how many run work that was given up
    // (those that left the count included).
    int threadCount() const;
    int stuckCount() const;
    // Threads running work now: the stuck ones and those held for the whole run included.
    int runningCount() const;
    const QString& name() const;
    int maxThreads() const;
    int maxStuck() const;
    int maxShares() const;

    // Moves on the progress of the work the calling thread runs for a kind (and of the work waiting
    // for it); nothing on any other thread.
    static void step();

    // The work the calling thread runs for a kind, if any: helper threads it starts adopt it, so
    // that their steps count for it.
    using Work = std::shared_ptr<workkind::Job>;
    static Work currentWork();
    class Adopted {
    public:
        explicit Adopted(Work work);
        ~Adopted();
        Adopted(const Adopted&) = delete;
        Adopted& operator=(const Adopted&) = delete;

    private:
        Work m_previous;
    };

private:
    using Job = workkind::Job;
    // Queues `body` (which settles the job itself); `onStall` settles it when the work is given up,
    // then `afterStall` runs without any lock held (it may start the continuations of a future).
    std::shared_ptr<Job> submit(WorkPlace place, std::chrono::milliseconds limit, std::function<void(Job&)> body,
                                std::function<void()> onStall, std::function<void()> afterStall = {},
                                bool limitWhileRunning = true, PlaceLook look = {});
    template <typename T>
    QFuture<T> startJob(WorkPlace place, std::function<T(std::atomic<quint64>& progress)> work,
                        std::chrono::milliseconds limit, std::exception_ptr stalled, bool limitWhileRunning,
                        PlaceLook look = {});
    // Waits until `job` is settled; WorkStalled when the work this thread runs is given up first.
    static void wait(Job& job);
    // Queues `work` for `place` and returns the job with the outcome it fills in.
    template <typename T>
    std::pair<std::shared_ptr<Job>, std::shared_ptr<workkind::Outcome<T>>> submitFor(const QString& place,
                                                                                     std::function<T()> work,
                                                                                     std::chrono::milliseconds limit);
    // Gives up a job not settled yet.
    void giveUp(const std::shared_ptr<Job>& job);
    // Runs `how` unless the job was settled already (its value came after it was given up).
    static void settle(Job& job, const std::function<void()>& how);
    static std::atomic<quint64>& progressOf(Job& job);

    std::shared_ptr<workkind::State> m_state;
};

template <typename T>
QFuture<T> WorkKind::start(WorkPlace place, std::function<T(std::atomic<quint64>& progress)> work,
                           std::chrono::milliseconds limit, std::exception_ptr stalled, PlaceLook look)
{
    return startJob<T>(std::move(place), std::move(work), limit, std::move(stalled), true, std::move(look));
}

template <typename T>
QFuture<T> WorkKind::startUnlimited(WorkPlace place, std::function<T()> work, std::chrono::milliseconds queueLimit,
                                    std::exception_ptr stalled, PlaceLook look)
{
    return startJob<T>(
        std::move(place), [work = std::move(work)](std::atomic<quint64>&) { return work(); }, queueLimit,
        std::move(stalled), false, std::move(look));
}

template <typename T>
QFuture<T> WorkKind::startJob(WorkPlace place, std::function<T(std::atomic<quint64>& progress)> work,
                              std::chrono::milliseconds limit, std::exception_ptr stalled, bool limitWhileRunning,
                              PlaceLook look)
{
    if (!stalled)
        stalled = std::make_exception_ptr(WorkStalled());
    const auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    submit(
        std::move(place), limit,
        [promise, work = std::move(work)](Job& job) {
            auto outcome = workkind::Outcome<T>::of([&] { return work(progressOf(job)); });
            // The future's continuations run once no lock is held.
            bool won = false;
            settle(job, [&won] { won = true; });
            if (!won)
                return;
            if (outcome.error)
                promise->setException(outcome.error);
            else
                promise->addResult(std::move(*outcome.value));
            promise->finish();
        },
        {},
        [promise, stalled] {
            promise->setException(stalled);
            promise->finish();
        },
        limitWhileRunning, std::move(look));
    return future;
}

template <typename T>
std::pair<std::shared_ptr<workkind::Job>, std::shared_ptr<workkind::Outcome<T>>> WorkKind::submitFor(
    const QString& place, std::function<T()> work, std::chrono::milliseconds limit)
{
    const auto outcome = std::make_shared<workkind::Outcome<T>>();
    std::shared_ptr<Job> job = submit(
        place, limit,
        [outcome, work = std::move(work)](Job& job) {
            auto result = workkind::Outcome<T>::of(work);
            settle(job, [&] { *outcome = std::move(result); });
        },
        [outcome] { outcome->error = std::make_exception_ptr(WorkStalled()); });
    return {std::move(job), outcome};
}

template <typename T>
T WorkKind::run(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                std::chrono::milliseconds limit)
{
    auto [job, outcome] = submitFor<T>(
        place, [work = std::move(work)]() -> T { return work(progressOf(*currentWork())); }, limit);
    try {
        wait(*job);
    } catch (const WorkStalled&) {
        giveUp(job);
        throw;
    }
    return outcome->take();
}

template <typename Out, typename In>
QList<Out> WorkKind::map(const QList<In>& items, const std::function<QString(const In&)>& placeOf,
                         const std::function<Out(const In&)>& work, std::chrono::milliseconds limit)
{
    QList<std::pair<std::shared_ptr<Job>, std::shared_ptr<workkind::Outcome<Out>>>> jobs;
    for (const In& item : items)
        jobs.append(submitFor<Out>(
            placeOf(item), [item, work] { return work(item); }, limit));
    try {
        for (const auto& job : jobs)
            wait(*job.first);
    } catch (const WorkStalled&) {
        // The work waiting here was given up: it moved no further, so neither did these, which
        // move it on.
        for (const auto& job : jobs)
            giveUp(job.first);
        throw;
    }
    QList<Out> results;
    results.reserve(items.size());
    for (const auto& job : jobs)
        results.append(job.second->take());
    return results;
}

} // namespace roror

// The kinds themselves, each with its threads and limits.
#include "base/WorkKinds.h"
