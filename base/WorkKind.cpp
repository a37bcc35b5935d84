#include "base/WorkKind.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>
#include <tuple>

namespace roror {

namespace workkind {

using Clock = std::chrono::steady_clock;

struct Job {
    QString place; // empty: local disks, no turn to wait for
    std::chrono::milliseconds limit{0};
    bool limitWhileRunning = true; // false: the limit counts only while the job waits its turn
    std::function<void(Job&)> body;
    std::function<void()> onStall;
    std::function<void()> afterStall;
    std::shared_ptr<Job> parent;      // the work whose thread waits for this one
    PlaceLook look;                   // how to ask whether its place still answers, if at all
    std::shared_ptr<WorkWaits> waits; // told while the work waits its turn
    bool waitTold = false;            // guarded by the kind's mutex
    std::atomic<quint64> progress{0};
    std::atomic<bool> givenUp{false};
    bool leftCount = false;     // its thread was given up and no longer counts toward the kind's limit
    bool startedFreely = false; // started while the kind had room for stuck threads
    bool placeFound = false;    // its place, to be found, was (guarded by the kind's mutex)

    std::mutex settleMutex;
    std::condition_variable settledChanged;
    bool settled = false;

    // Guarded by the kind's mutex.
    bool started = false;
    bool finished = false;
    quint64 seen = 0;
    Clock::time_point movedAt;
};

struct State {
    QString name;
    int maxThreads = 1; // local work's threads
    int maxStuck = 4;
    int maxShares = 4; // shares with a thread that counts; as many again for shares that answered lately
    PlaceLook look;    // how to ask a share whether it answers, once the kind is full of stuck threads
    std::mutex mutex;
    std::condition_variable workArrived;
    std::condition_variable watchNeeded;
    std::deque<std::shared_ptr<Job>> queue;
    QList<std::shared_ptr<Job>> running;
    QSet<QString> busy;  // places with a job running
    QSet<QString> stuck; // places whose job was given up and still runs
    struct Look {
        quint64 id = 0;
        Clock::time_point since;
    };
    QHash<QString, Look> looking; // places with a look out
    quint64 looks = 0;
    QHash<QString, Clock::time_point> answeredAt; // when work for a place last ended by itself
    std::deque<std::shared_ptr<Job>> finding;     // work whose place is being found, in the order asked
    int threads = 0;                              // local work's threads that count toward maxThreads
    int shareThreads = 0;                         // shares' threads that count toward maxShares
    int idle = 0;                                 // local work's threads waiting for work
    int stuckThreads = 0;
    int leftCount = 0;      // shares' stuck threads out of the count
    int localLeftCount = 0; // local work's stuck threads out of the count
    quint64 finishedCount = 0;
    bool watching = false;
    bool closed = false; // the kind is gone; its threads end once idle
};

namespace {

thread_local std::shared_ptr<Job> current;
thread_local std::shared_ptr<WorkWaits> asking;

// The work no longer waits its turn: it starts, or leaves the queue. Called with the mutex held.
void stopWaiting(Job& job)
{
    if (!job.waitTold)
        return;
    job.waitTold = false;
    job.waits->left();
}

// Look limits after which a look that never answered stops standing for its place.
constexpr int lookForgottenAfter = 12;
// How long a place that ended work by itself counts as answering once the kind has no more room
// for stuck threads.
constexpr std::chrono::seconds answeredLately{60};

bool fullOfStuck(const State& state)
{
    return state.leftCount >= state.maxStuck;
}

bool answeredRecently(const State& state, const QString& place)
{
    const auto at = state.answeredAt.constFind(place);
    return at != state.answeredAt.constEnd() && Clock::now() - *at < answeredLately;
}

bool sharesFull(const State& state)
{
    return state.shareThreads >= state.maxShares;
}

// Once the kind holds all the stuck threads it may, or every share thread that counts is held, work
// for a share runs only once the share answered lately (a look says so): a share that stopped
// answering never takes another thread, and one that answers is not held behind those that do not.
bool heldForLook(const State& state, const Job& job)
{
    if (job.place.isEmpty() || answeredRecently(state, job.place))
        return false;
    return fullOfStuck(state) || (sharesFull(state) && (job.look.start || state.look.start));
}

// Local work runs on threads of its own (work); work for a share on a thread started for it, one
// piece per share at a time, within the bound on shares.
bool runnable(const State& state, const Job& job)
{
    if (job.place.isEmpty())
        return true;
    if (state.busy.contains(job.place) || heldForLook(state, job))
        return false;
    return !sharesFull(state) || (answeredRecently(state, job.place) && state.shareThreads < 2 * state.maxShares);
}

void work(const std::shared_ptr<State>& state);
void shareWork(const std::shared_ptr<State>& state, std::shared_ptr<Job> job);

// Marks `job` taken from the queue and running. Called with the mutex held.
void begin(State& state, const std::shared_ptr<Job>& job)
{
    if (!job->place.isEmpty())
        state.busy.insert(job->place);
    stopWaiting(*job);
    job->started = true;
    job->startedFreely = !fullOfStuck(state);
    job->seen = job->progress.load();
    job->movedAt = Clock::now();
    state.running.append(job);
}

// Starts threads for queued local work no idle thread takes, within the limit, and a thread for
// each piece of work for a share that may run now, in the order asked. Called with the mutex held.
void startThreads(const std::shared_ptr<State>& state)
{
    int local = 0;
    for (auto it = state->queue.begin(); it != state->queue.end();) {
        const std::shared_ptr<Job> job = *it;
        if (job->place.isEmpty()) {
            ++local;
            ++it;
        } else if (runnable(*state, *job)) {
            it = state->queue.erase(it);
            begin(*state, job);
            ++state->shareThreads;
            std::thread(shareWork, state, job).detach();
        } else {
            ++it;
        }
    }
    // Several at once where several stuck threads just left the count.
    for (int wanted = local - state->idle; wanted > 0 && state->threads < state->maxThreads; --wanted) {
        ++state->threads;
        std::thread(work, state).detach();
    }
}

// What a queued job waits on moved: the work of its place, else any work of the kind of its sort
// (local or on shares), which holds the threads it waits for.
quint64 awaitedProgress(const State& state, const Job& job)
{
    const bool waitsForPlace = !job.place.isEmpty() && state.busy.contains(job.place);
    quint64 sum = waitsForPlace ? 0 : state.finishedCount;
    for (const auto& other : state.running) {
        if (other->givenUp.load())
            continue;
        if (waitsForPlace ? other->place == job.place : other->place.isEmpty() == job.place.isEmpty())
            sum += other->progress.load(std::memory_order_relaxed);
    }
    return sum;
}

bool isSettled(Job& job)
{
    const std::lock_guard lock(job.settleMutex);
    return job.settled;
}

// Marks `job` given up with the kind's mutex held; returns the jobs to settle as stalled.
QList<std::shared_ptr<Job>> giveUpLocked(const std::shared_ptr<State>& shared, const std::shared_ptr<Job>& job)
{
    State& state = *shared;
    if (job->givenUp.exchange(true))
        return {};
    QList<std::shared_ptr<Job>> stalled{job};
    if (!job->started) {
        stopWaiting(*job);
        const auto at = std::find(state.queue.begin(), state.queue.end(), job);
        if (at != state.queue.end())
            state.queue.erase(at);
        return stalled;
    }
    if (job->finished)
        return stalled;
    ++state.stuckThreads;
    // Work on a share that started while there was room leaves the count too, so at most the few
    // under way as the kind filled up come on top of maxStuck. Local work has a bound of its own.
    const bool local = job->place.isEmpty();
    if (local ? state.localLeftCount < state.maxStuck : state.leftCount < state.maxStuck || job->startedFreely) {
        // Its thread may never come back: another takes its place in the count.
        job->leftCount = true;
        ++(local ? state.localLeftCount : state.leftCount);
        --(local ? state.threads : state.shareThreads);
        // A thread is coming for the work waiting: its wait starts again.
        for (const auto& waiting : state.queue) {
            if (waiting->place.isEmpty() == local)
                waiting->movedAt = Clock::now();
        }
    }
    if (!job->place.isEmpty()) {
        state.stuck.insert(job->place);
        // Work waiting for the same place would wait on what stopped answering.
        for (auto it = state.queue.begin(); it != state.queue.end();) {
            if ((*it)->place == job->place) {
                stopWaiting(**it);
                (*it)->givenUp.store(true);
                stalled.append(*it);
                it = state.queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    return stalled;
}

void settleStalled(const QList<std::shared_ptr<Job>>& jobs)
{
    for (const auto& job : jobs) {
        {
            const std::lock_guard lock(job->settleMutex);
            if (job->settled)
                continue;
            if (job->onStall)
                job->onStall();
            job->settled = true;
            job->settledChanged.notify_all();
        }
        if (job->afterStall)
            job->afterStall();
    }
}

// Starts a look at `place` for the work waiting behind other work there: while it answers, that work
// waits on; once it says it does not, the work overdue is given up. Called with no lock held.
void lookAt(const std::shared_ptr<State>& state, const QString& place, const PlaceLook& look, quint64 id)
{
    look.start(place, [state, place, id](bool answered) {
        QList<std::shared_ptr<Job>> stalled;
        {
            const std::lock_guard lock(state->mutex);
            const auto out = state->looking.constFind(place);
            if (out != state->looking.constEnd() && out->id == id)
                state->looking.erase(out);
            const auto now = Clock::now();
            if (answered)
                state->answeredAt.insert(place, now);
            QList<std::shared_ptr<Job>> overdue;
            for (const auto& job : state->queue) {
                if (job->place != place || job->givenUp.load())
                    continue;
                if (answered)
                    job->movedAt = now;
                else if (heldForLook(*state, *job) || (job->look.start && now - job->movedAt >= job->limit))
                    overdue.append(job);
            }
            for (const auto& job : overdue)
                stalled += giveUpLocked(state, job);
            startThreads(state);
            state->workArrived.notify_all();
            state->watchNeeded.notify_all();
        }
        settleStalled(stalled);
    });
}

// Settles the bookkeeping of `job`, which just ended on its thread; whether its thread still counts.
// Called with the mutex held.
bool finish(State& state, const std::shared_ptr<Job>& job)
{
    job->finished = true;
    state.running.removeOne(job);
    ++state.finishedCount;
    if (!job->place.isEmpty())
        state.busy.remove(job->place);
    if (job->givenUp.load()) {
        --state.stuckThreads;
        state.stuck.remove(job->place);
    } else if (!job->place.isEmpty()) {
        state.answeredAt.insert(job->place, Clock::now());
    }
    state.workArrived.notify_all();
    if (!job->leftCount)
        return true;
    // Its place in the count was taken meanwhile.
    --(job->place.isEmpty() ? state.localLeftCount : state.leftCount);
    state.watchNeeded.notify_all();
    return false;
}

void runBody(const std::shared_ptr<Job>& job)
{
    current = job;
    job->body(*job);
    current.reset();
}

// A thread for local work: takes it in the order asked while there is any.
void work(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        auto next = state->queue.end();
        ++state->idle;
        const bool found = state->workArrived.wait_for(lock, std::chrono::seconds(60), [&] {
            next = std::find_if(state->queue.begin(), state->queue.end(),
                                [](const std::shared_ptr<Job>& job) { return job->place.isEmpty(); });
            return next != state->queue.end() || state->closed;
        });
        --state->idle;
        if (!found || next == state->queue.end()) {
            --state->threads;
            return;
        }
        const std::shared_ptr<Job> job = *next;
        state->queue.erase(next);
        begin(*state, job);
        lock.unlock();
        runBody(job);
        lock.lock();
        if (!finish(*state, job))
            return;
    }
}

// A thread for one piece of work on a share, started for it; its place in the count goes to the
// next piece that may run once it ends.
void shareWork(const std::shared_ptr<State>& state, std::shared_ptr<Job> job)
{
    runBody(job);
    const std::lock_guard lock(state->mutex);
    if (finish(*state, job))
        --state->shareThreads;
    startThreads(state);
    state->watchNeeded.notify_all();
}

// Gives up the work that stopped moving for its limit: running work by its own progress, queued
// work by the progress of what it waits for.
void watch(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->queue.empty() && state->running.isEmpty()) {
            if (state->closed) {
                state->watching = false;
                return;
            }
            state->watchNeeded.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        auto wake = now + std::chrono::hours(1);
        QList<std::shared_ptr<Job>> overdue;
        QList<std::tuple<QString, PlaceLook, quint64>> toLook;
        const auto judge = [&](const std::shared_ptr<Job>& job, quint64 moved) {
            if (job->givenUp.load())
                return;
            if (moved != job->seen) {
                job->seen = moved;
                job->movedAt = now;
            } else if (now - job->movedAt >= job->limit) {
                // Work ahead that moves no progress on may be long rather than stuck: its place
                // decides, as long as a look at it answers in time.
                if (!job->started && job->look.start && !job->place.isEmpty() && state->busy.contains(job->place)) {
                    // A look that never came back (its helper went) is forgotten after a while, so
                    // that a share that answers again is not judged by it for ever.
                    auto out = state->looking.find(job->place);
                    if (out != state->looking.end() && now - out->since >= lookForgottenAfter * job->look.limit) {
                        state->looking.erase(out);
                        out = state->looking.end();
                    }
                    if (out == state->looking.end()) {
                        state->looking.insert(job->place, {++state->looks, now});
                        toLook.append({job->place, job->look, state->looks});
                        wake = std::min(wake, now + job->look.limit);
                        return;
                    }
                    if (now - out->since < job->look.limit) {
                        wake = std::min(wake, out->since + job->look.limit);
                        return;
                    }
                }
                overdue.append(job);
                return;
            }
            wake = std::min(wake, job->movedAt + job->limit);
        };
        // The soonest a thread held by running work can be given up, and leave the count for work
        // waiting for a thread: none of that work is judged before then, or work queued as the
        // kind filled up would be given up with the stuck work ahead of it instead of after it.
        // Local work and work on shares have threads apart: each waits only for threads of its sort.
        std::optional<Clock::time_point> threadFreed[2];
        for (const auto& job : state->running) {
            if (!job->limitWhileRunning)
                continue;
            judge(job, job->progress.load(std::memory_order_relaxed));
            auto& freed = threadFreed[job->place.isEmpty()];
            if (!job->givenUp.load() && !job->leftCount && (!freed || job->movedAt + job->limit < *freed))
                freed = job->movedAt + job->limit;
        }
        for (const auto& job : state->queue) {
            const bool waitsForPlace = !job->place.isEmpty() && state->busy.contains(job->place);
            const auto& freed = threadFreed[job->place.isEmpty()];
            if (!waitsForPlace && freed && now < *freed && !job->givenUp.load()) {
                if (const quint64 moved = awaitedProgress(*state, *job); moved != job->seen) {
                    job->seen = moved;
                    job->movedAt = now;
                }
                wake = std::min(wake, *freed);
                continue;
            }
            judge(job, awaitedProgress(*state, *job));
        }
        for (const auto& job : state->queue) {
            if (job->givenUp.load() || !heldForLook(*state, *job) || state->busy.contains(job->place))
                continue;
            const PlaceLook& look = job->look.start ? job->look : state->look;
            const auto out = state->looking.constFind(job->place);
            if (!look.start || (out != state->looking.constEnd() && now - out->since >= look.limit)) {
                overdue.append(job); // a share that does not answer in time
            } else if (out == state->looking.constEnd()) {
                state->looking.insert(job->place, {++state->looks, now});
                toLook.append({job->place, look, state->looks});
                wake = std::min(wake, now + look.limit);
            } else {
                wake = std::min(wake, out->since + look.limit);
            }
        }
        if (!toLook.isEmpty()) {
            lock.unlock();
            for (const auto& [place, look, id] : toLook)
                lookAt(state, place, look, id);
            lock.lock();
            continue;
        }
        QList<std::shared_ptr<Job>> stalled;
        for (const auto& job : overdue) {
            // Running work comes first here: one that left the count restarts the wait of the rest.
            if (!isSettled(*job) && (job->started || heldForLook(*state, *job) || now - job->movedAt >= job->limit))
                stalled += giveUpLocked(state, job);
        }
        if (!stalled.isEmpty()) {
            startThreads(state);
            lock.unlock();
            settleStalled(stalled);
            lock.lock();
            continue;
        }
        state->watchNeeded.wait_until(lock, wake);
    }
}

} // namespace

} // namespace workkind

using namespace workkind;

WorkKind::WorkKind(const char* name, int maxThreads, int maxStuck, PlaceLook look, int maxShares)
    : m_state(std::make_shared<State>())
{
    m_state->look = std::move(look);
    m_state->name = QString::fromLatin1(name);
    m_state->maxThreads = std::max(maxThreads, 1);
    m_state->maxStuck = maxStuck < 0 ? 4 * m_state->maxThreads : maxStuck;
    m_state->maxShares = maxShares < 1 ? std::max(4 * m_state->maxThreads, 8) : maxShares;
}

// The threads keep the state they share; they are never joined.
WorkKind::~WorkKind()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    m_state->watchNeeded.notify_all();
    m_state->workArrived.notify_all();
}

namespace workkind {
namespace {

// Queues `job` under its place, with the kind's mutex held; false when it is refused at once, to be
// settled as stalled once the mutex is let go.
bool enqueue(const std::shared_ptr<State>& shared, const std::shared_ptr<Job>& job)
{
    State& state = *shared;
    if (!job->place.isEmpty()
        && (state.stuck.contains(job->place)
            || (fullOfStuck(state) && !answeredRecently(state, job->place) && !state.look.start && !job->look.start))) {
        // The share still holds the work given up there: more would only wait with it. Once the
        // kind holds all the stuck threads it may, a share not known to answer and that cannot be
        // looked at is not tried.
        job->givenUp.store(true);
        return false;
    }
    job->movedAt = Clock::now();
    job->seen = awaitedProgress(state, *job);
    // Local work that no idle thread takes and no new thread may start for waits its turn.
    const qsizetype localAhead
        = std::count_if(state.queue.begin(), state.queue.end(),
                        [](const std::shared_ptr<Job>& queued) { return queued->place.isEmpty(); });
    const bool localWaits = localAhead + 1 > state.idle + std::max(0, state.maxThreads - state.threads);
    state.queue.push_back(job);
    if (!state.watching) {
        state.watching = true;
        std::thread(watch, shared).detach();
    }
    if (state.answeredAt.size() > 1024) {
        const auto now = Clock::now();
        state.answeredAt.removeIf([now](const auto& at) { return now - at.value() >= answeredLately; });
    }
    startThreads(shared);
    if (job->waits && !job->started && (!job->place.isEmpty() || localWaits)) {
        job->waitTold = true;
        job->waits->queued(job->place);
    }
    state.workArrived.notify_all();
    state.watchNeeded.notify_all();
    return true;
}

// Queues the work at the head of `finding` whose place was found, in the order it was asked for, so
// that work for one share still runs in that order however its finds end; returns those refused.
// Called with the kind's mutex held.
QList<std::shared_ptr<Job>> enqueueFound(const std::shared_ptr<State>& state)
{
    QList<std::shared_ptr<Job>> refused;
    while (!state->finding.empty()) {
        const std::shared_ptr<Job> next = state->finding.front();
        if (!next->givenUp.load() && !next->placeFound)
            break;
        state->finding.pop_front();
        if (!next->givenUp.load() && !enqueue(state, next))
            refused.append(next);
    }
    return refused;
}

} // namespace
} // namespace workkind

std::shared_ptr<Job> WorkKind::submit(WorkPlace place, std::chrono::milliseconds limit, std::function<void(Job&)> body,
                                      std::function<void()> onStall, std::function<void()> afterStall,
                                      bool limitWhileRunning, PlaceLook look)
{
    auto job = std::make_shared<Job>();
    job->place = place.known;
    job->limit = limit;
    job->body = std::move(body);
    job->onStall = std::move(onStall);
    job->afterStall = std::move(afterStall);
    job->limitWhileRunning = limitWhileRunning;
    job->look = std::move(look);
    job->parent = current;
    job->waits = asking;
    if (place.find) {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->finding.push_back(job);
        }
        // Found as local work of its own, judged by the work's limit: a find that stops moving
        // gives the work up, and its thread leaves the count as any other.
        submit(
            QString(), limit,
            [state = m_state, job, find = std::move(place.find)](Job& finding) {
                std::optional<QString> found;
                try {
                    found = find();
                } catch (...) {
                    // Where the work would wait is not known: it is not tried.
                }
                QList<std::shared_ptr<Job>> refused;
                {
                    const std::lock_guard lock(state->mutex);
                    // Once settled here the finding is never given up; one given up first gives up
                    // the work.
                    bool won = false;
                    settle(finding, [&won] { won = true; });
                    if (!won)
                        return;
                    if (found) {
                        job->place = *found;
                        job->placeFound = true;
                    } else {
                        job->givenUp.store(true);
                        refused.append(job);
                    }
                    refused += enqueueFound(state);
                }
                settleStalled(refused);
            },
            {},
            [state = m_state, job] {
                QList<std::shared_ptr<Job>> refused{job};
                {
                    const std::lock_guard lock(state->mutex);
                    job->givenUp.store(true);
                    refused += enqueueFound(state);
                }
                settleStalled(refused);
            });
        return job;
    }
    std::unique_lock lock(m_state->mutex);
    if (!enqueue(m_state, job)) {
        lock.unlock();
        settleStalled({job});
    }
    return job;
}

void WorkKind::startCallingBack(WorkPlace place, std::function<void(std::atomic<quint64>& progress)> work,
                                std::chrono::milliseconds limit, bool limitWhileRunning, std::function<void()> givenUp)
{
    submit(
        std::move(place), limit,
        [work = std::move(work)](Job& job) {
            try {
                work(progressOf(job));
            } catch (...) {
                // Nobody to tell: the work says what it did itself.
            }
            settle(job, [] {});
        },
        {}, std::move(givenUp), limitWhileRunning);
}

void WorkKind::wait(Job& waited)
{
    std::unique_lock lock(waited.settleMutex);
    while (!waited.settled) {
        // The work this thread runs may be given up meanwhile: then nobody waits for the answer.
        waited.settledChanged.wait_for(lock, std::chrono::milliseconds(100));
        if (!waited.settled && current && current->givenUp.load())
            throw WorkStalled();
    }
}

void WorkKind::giveUp(const std::shared_ptr<Job>& job)
{
    if (isSettled(*job))
        return;
    QList<std::shared_ptr<Job>> stalled;
    {
        const std::lock_guard lock(m_state->mutex);
        stalled = giveUpLocked(m_state, job);
        startThreads(m_state);
    }
    settleStalled(stalled);
}

void WorkKind::settle(Job& job, const std::function<void()>& how)
{
    const std::lock_guard lock(job.settleMutex);
    if (job.settled)
        return;
    how();
    job.settled = true;
    job.settledChanged.notify_all();
}

std::atomic<quint64>& WorkKind::progressOf(Job& job)
{
    return job.progress;
}

int WorkKind::threadCount() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->threads + m_state->shareThreads;
}

int WorkKind::stuckCount() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->stuckThreads;
}

int WorkKind::runningCount() const
{
    const std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->running.size());
}

const QString& WorkKind::name() const
{
    return m_state->name;
}

int WorkKind::maxThreads() const
{
    return m_state->maxThreads;
}

int WorkKind::maxStuck() const
{
    return m_state->maxStuck;
}

int WorkKind::maxShares() const
{
    return m_state->maxShares;
}

void WorkKind::step()
{
    for (Job* job = current.get(); job; job = job->parent.get())
        job->progress.fetch_add(1, std::memory_order_relaxed);
}

WorkKind::Work WorkKind::currentWork()
{
    return current;
}

bool WorkWaits::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting > 0;
}

QString WorkWaits::place() const
{
    const std::lock_guard lock(m_mutex);
    return m_place;
}

void WorkWaits::queued(const QString& place)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_waiting;
        m_place = place;
    }
    if (m_changed)
        m_changed();
}

void WorkWaits::left()
{
    {
        const std::lock_guard lock(m_mutex);
        --m_waiting;
    }
    if (m_changed)
        m_changed();
}

WorkWaits::Asking::Asking(std::shared_ptr<WorkWaits> waits)
    : m_previous(std::exchange(asking, std::move(waits)))
{
}

WorkWaits::Asking::~Asking()
{
    asking = std::move(m_previous);
}

std::shared_ptr<WorkWaits> WorkWaits::current()
{
    return asking;
}

WorkKind::Adopted::Adopted(Work work)
    : m_previous(std::exchange(current, std::move(work)))
{
}

WorkKind::Adopted::~Adopted()
{
    current = std::move(m_previous);
}

} // namespace roror
