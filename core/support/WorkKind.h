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

namespace workkind {
struct Job;
struct State;
} // namespace workkind

// Threads of their own for one kind of work that may wait on something outside the program for
// ever: a folder on a share that stopped answering, a tool, another process's lock. The global pool
// and the window thread never run such work, so they stay free however much of it is stuck.
//
// Each piece of work names its place: the share it waits on, or nothing for local disks. Work for
// one share runs one piece at a time, so a share that stopped answering holds at most one thread of
// the kind; local work runs side by side. A piece whose progress (WorkKind::step, or the counter it is
// handed) stays put for its limit is given up: its caller gets WorkStalled at once, its thread is
// left to itself (never joined, not by Quit either) and what it returns later is dropped. While that
// thread stays stuck, new work for the same share is refused at once. The kind never holds more
// than its fixed number of threads; work beyond waits its turn, and its limit runs only while nothing
// of the kind moves.
class WorkKind {
public:
    WorkKind(const char* name, int maxThreads);
    ~WorkKind();
    WorkKind(const WorkKind&) = delete;
    WorkKind& operator=(const WorkKind&) = delete;

    // Starts `work` on one of the kind's threads; the future ends with its value, its exception, or
    // `stalled` (WorkStalled when empty) once the work stopped moving for `limit`.
    template <typename T>
    QFuture<T> start(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                     std::chrono::milliseconds limit, std::exception_ptr stalled = {});

    // The same for work that must never be abandoned once it runs (a clean that deletes) or that
    // moves no progress on (tools): `queueLimit` holds only while it waits its turn behind other work
    // of its place, so that a share already held answers at once as stopped rather than never.
    // With `look`, work still waiting behind other work of its place at the queue limit has the
    // place looked at: it keeps waiting while the place answers (the work ahead is long, not stuck)
    // and ends as stalled once it does not.
    template <typename T>
    QFuture<T> startUnlimited(const QString& place, std::function<T()> work, std::chrono::milliseconds queueLimit,
                              std::exception_ptr stalled = {}, PlaceLook look = {});

    // The same, waited for on the calling thread. Inside work of another kind, the wait also ends with
    // WorkStalled as soon as that work is given up.
    template <typename T>
    T run(const QString& place, std::function<T(std::atomic<quint64>& progress)> work, std::chrono::milliseconds limit);

    // `work` for each item, side by side where their places allow; the results in the items' order.
    // Ends with WorkStalled when one of them stopped moving (the others are given up too).
    template <typename Out, typename In>
    QList<Out> map(const QList<In>& items, const std::function<QString(const In&)>& placeOf,
                   const std::function<Out(const In&)>& work, std::chrono::milliseconds limit);

    // Threads the kind holds now, and how many of them run work that was given up.
    int threadCount() const;
    int stuckCount() const;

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
    std::shared_ptr<Job> submit(const QString& place, std::chrono::milliseconds limit, std::function<void(Job&)> body,
                                std::function<void()> onStall, std::function<void()> afterStall = {},
                                bool limitWhileRunning = true, PlaceLook look = {});
    template <typename T>
    QFuture<T> startJob(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                        std::chrono::milliseconds limit, std::exception_ptr stalled, bool limitWhileRunning,
                        PlaceLook look = {});
    // Waits until `job` is settled; WorkStalled when the work this thread runs is given up first.
    static void wait(Job& job);
    // Gives up a job not settled yet.
    void giveUp(const std::shared_ptr<Job>& job);
    // Runs `how` unless the job was settled already (its value came after it was given up).
    static void settle(Job& job, const std::function<void()>& how);
    static std::atomic<quint64>& progressOf(Job& job);

    std::shared_ptr<workkind::State> m_state;
};

template <typename T>
QFuture<T> WorkKind::start(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                           std::chrono::milliseconds limit, std::exception_ptr stalled)
{
    return startJob<T>(place, std::move(work), limit, std::move(stalled), true);
}

template <typename T>
QFuture<T> WorkKind::startUnlimited(const QString& place, std::function<T()> work, std::chrono::milliseconds queueLimit,
                                    std::exception_ptr stalled, PlaceLook look)
{
    return startJob<T>(
        place, [work = std::move(work)](std::atomic<quint64>&) { return work(); }, queueLimit, std::move(stalled),
        false, std::move(look));
}

template <typename T>
QFuture<T> WorkKind::startJob(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                              std::chrono::milliseconds limit, std::exception_ptr stalled, bool limitWhileRunning,
                              PlaceLook look)
{
    if (!stalled)
        stalled = std::make_exception_ptr(WorkStalled());
    const auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    submit(
        place, limit,
        [promise, work = std::move(work)](Job& job) {
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(work(progressOf(job)));
            } catch (...) {
                error = std::current_exception();
            }
            // The future's continuations run once no lock is held.
            bool won = false;
            settle(job, [&won] { won = true; });
            if (!won)
                return;
            if (error)
                promise->setException(error);
            else
                promise->addResult(std::move(*value));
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
T WorkKind::run(const QString& place, std::function<T(std::atomic<quint64>& progress)> work,
                std::chrono::milliseconds limit)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    const std::shared_ptr<Job> job = submit(
        place, limit,
        [outcome, work = std::move(work)](Job& job) {
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(work(progressOf(job)));
            } catch (...) {
                error = std::current_exception();
            }
            settle(job, [&] {
                outcome->value = std::move(value);
                outcome->error = error;
            });
        },
        [outcome] { outcome->error = std::make_exception_ptr(WorkStalled()); });
    try {
        wait(*job);
    } catch (const WorkStalled&) {
        giveUp(job);
        throw;
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

template <typename Out, typename In>
QList<Out> WorkKind::map(const QList<In>& items, const std::function<QString(const In&)>& placeOf,
                         const std::function<Out(const In&)>& work, std::chrono::milliseconds limit)
{
    struct Outcome {
        std::optional<Out> value;
        std::exception_ptr error;
    };
    QList<std::shared_ptr<Outcome>> outcomes;
    QList<std::shared_ptr<Job>> jobs;
    for (const In& item : items) {
        const auto outcome = std::make_shared<Outcome>();
        outcomes.append(outcome);
        jobs.append(submit(
            placeOf(item), limit,
            [outcome, item, work](Job& job) {
                std::optional<Out> value;
                std::exception_ptr error;
                try {
                    value.emplace(work(item));
                } catch (...) {
                    error = std::current_exception();
                }
                settle(job, [&] {
                    outcome->value = std::move(value);
                    outcome->error = error;
                });
            },
            [outcome] { outcome->error = std::make_exception_ptr(WorkStalled()); }));
    }
    QList<Out> results;
    results.reserve(items.size());
    try {
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            wait(*jobs.at(i));
            if (outcomes.at(i)->error)
                std::rethrow_exception(outcomes.at(i)->error);
            results.append(std::move(*outcomes.at(i)->value));
        }
    } catch (...) {
        for (const std::shared_ptr<Job>& job : jobs)
            giveUp(job);
        throw;
    }
    return results;
}

// The kinds of work the scans hand off: a scan's own walk, the measuring of the folders it found,
// and the tools it runs (git); and the waits for a scan whose service answers only once it is done
// (Storage Analysis), kept apart so that they never hold the threads the scans need.
WorkKind& folderScans();
WorkKind& folderSizes();
WorkKind& toolRuns();
WorkKind& scanWaits();
// The window's reading of the desktop's wallpaper: its settings (a tool) and its picture, which
// may live on a share.
WorkKind& desktopReadings();
// The window's reading of its custom background picture, whose stored copy lives in the settings
// folder, which may lie on a share.
WorkKind& backgroundReadings();
// The pages' own runs (previews, cleans, optimizations, the protection files), kept off the global
// pool: a home on a share that stopped answering holds one of these threads, not the pool's.
WorkKind& pageRuns();
// The update's own files: the download written to the temporary folder, which may lie on a share.
WorkKind& updateFiles();

} // namespace roror
