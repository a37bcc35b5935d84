// The snapshot's locations measured side by side on threads of their own.
#include "core/engines/clean/LocationMeasure.h"

#include "core/engines/clean/LocationWalk.h"
#include "core/engines/clean/SharedCounts.h"
#include "base/StandardPath.h"
#include "base/WorkKind.h"
#include "base/LocalMounts.h"

#include <QSet>
#include <algorithm>
#include <latch>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace roror::LocalCleanPreview {

namespace {

// The walk's workers give way to the window's thread: a preview that keeps every core busy must
// not keep the interface from answering. Each worker is a fresh thread, so nothing is restored.
void yieldToInterface()
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

// A walk thread keeps little on its stack (listings are on the heap). A small stack is one the C
// library keeps for the next thread when this one ends; one of the default size would be unmapped
// and mapped again at every preview, which costs more than a small home's whole walk.
constexpr size_t kWorkerStackSize = 512 * 1024;

class WorkerThread {
public:
    explicit WorkerThread(std::function<void()> run)
        : m_run(std::make_unique<std::function<void()>>(std::move(run)))
    {
        pthread_attr_t attributes;
        bool started = false;
        if (::pthread_attr_init(&attributes) == 0) {
            started = ::pthread_attr_setstacksize(&attributes, kWorkerStackSize) == 0
                && ::pthread_create(&m_thread, &attributes, &WorkerThread::start, m_run.get()) == 0;
            ::pthread_attr_destroy(&attributes);
        }
        m_joinable = started;
        if (!started)
            m_fallback = std::thread(*m_run);
    }
    WorkerThread(WorkerThread&&) = delete;
    ~WorkerThread() { join(); }

    void join()
    {
        if (m_fallback.joinable())
            m_fallback.join();
        else if (std::exchange(m_joinable, false))
            ::pthread_join(m_thread, nullptr);
    }

private:
    static void* start(void* run)
    {
        (*static_cast<std::function<void()>*>(run))();
        return nullptr;
    }

    std::unique_ptr<std::function<void()>> m_run;
    pthread_t m_thread{};
    bool m_joinable = false;
    std::thread m_fallback;
};

} // namespace

std::vector<std::optional<Measured>> measureAll(const QList<Location>& paths, qsizetype firstCount,
                                                const CleanWhitelistMatcher* matcher,
                                                const CleanBoundary::Roots& allowedRoots,
                                                const std::function<void()>& afterFirst)
{
    QStringList placePaths;
    for (const Location& location : paths) {
        if (location.contentFolders.isEmpty())
            placePaths.append(location.path);
    }
    const QStringList catalogue = allowedRoots.placesWhereTheyAre(placePaths);
    const size_t count = static_cast<size_t>(paths.size());
    std::vector<std::optional<Measured>> results(count);
    // A folder that is one location's root and lies inside another's is walked once.
    QStringList roots;
    for (const Location& location : paths) {
        if (location.contentFolders.isEmpty())
            roots.append(location.path);
        for (const QString& content : location.contentFolders)
            roots.append(joinPath(location.path, content));
    }
    // Locations on one share are measured one after another by one thread, so a share that stopped
    // answering holds one thread, not one per location on it; local ones go side by side.
    QStringList places;
    QSet<QString> shares;
    qsizetype local = 0;
    for (const Location& location : paths) {
        places.append(LocalMounts::shareOf(location.path));
        if (places.last().isEmpty())
            ++local;
        else
            shares.insert(places.last());
    }
    SharedCounts shared(roots, places);
    std::latch firstDone(static_cast<std::ptrdiff_t>(std::min<qsizetype>(firstCount, paths.size())));
    // Threads start as work waits for them, up to one per core.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t workerCount = std::min<size_t>(hardware, static_cast<size_t>(local + shares.size()));
    std::mutex workersLock;
    std::vector<std::unique_ptr<WorkerThread>> workers;
    workers.reserve(workerCount);
    std::function<void()> work;
    const auto startWorker = [&] {
        std::lock_guard lock(workersLock);
        if (workers.size() < workerCount)
            workers.push_back(std::make_unique<WorkerThread>(work));
    };
    shared.onWorkWaiting(startWorker);
    // The workers' walks move on the progress of the run that waits for them.
    const WorkKind::Work owner = WorkKind::currentWork();
    work = [&] {
        const WorkKind::Adopted adopted(owner);
        yieldToInterface();
        for (;;) {
            const SharedCounts::Job job = shared.next();
            if (job.branch) {
                countBranch(job.branch, matcher, &shared, true);
                shared.finished(job);
                continue;
            }
            if (!job.location)
                return;
            const size_t index = *job.location;
            results[index] = measureIfExists(paths.at(static_cast<qsizetype>(index)), matcher, allowedRoots, catalogue,
                                             &shared, index);
            shared.measured(index);
            shared.finished(job);
            if (static_cast<qsizetype>(index) < firstCount)
                firstDone.count_down();
        }
    };
    if (workerCount > 0)
        startWorker();
    firstDone.wait();
    afterFirst();
    // A thread is started only by one still running, so once those known have ended, all have.
    for (size_t i = 0;; ++i) {
        WorkerThread* worker = nullptr;
        {
            std::lock_guard lock(workersLock);
            if (i >= workers.size())
                break;
            worker = workers[i].get();
        }
        worker->join();
    }
    return results;
}

} // namespace roror::LocalCleanPreview
