/*
 * Coordinates a pool of threads that count folder trees for several locations, so that folders
 * shared between walks are counted once. Each Root is a folder count in one of four states: free,
 * counting, counted or left. Every state change happens under m_mutex, and threads waiting for a
 * count are woken through m_changed. Walks offer child folders as branch Roots into per-location
 * queues. next hands a thread a free branch first and a whole location otherwise, and each Job
 * returned must be given back to finished. Completed branch counts are recorded per location by
 * walk order, so countedBefore can tell when the item limit falls before a given point; walks then
 * leave, and queued branches past that point are dropped.
 */
#include "core/engines/clean/SharedCounts.h"

#include "base/StandardPath.h"

#include <QFile>
#include <algorithm>

namespace roror::LocalCleanPreview {

// Every per-location container is sized to the number of places. Roots are keyed by standardized,
// file-system-encoded path, and a path that repeats after standardizing is kept once.
SharedCounts::SharedCounts(const QStringList& roots, const QStringList& places)
    : m_offered(static_cast<size_t>(places.size()))
    , m_complete(static_cast<size_t>(places.size()))
    , m_done(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(places.size())))
    , m_locationCount(static_cast<size_t>(places.size()))
    , m_places(places)
    , m_taken(static_cast<size_t>(places.size()), false)
{
    for (const QString& root : roots) {
        const QByteArray path = QFile::encodeName(standardizedPath(root));
        if (std::none_of(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r->path == path; }))
            m_roots.push_back(std::make_unique<Root>(Root{path}));
    }
}

SharedCounts::Root* SharedCounts::find(const QByteArray& path) const
{
    for (const auto& root : m_roots) {
        if (root->path == path)
            return root.get();
    }
    return nullptr;
}

// The slash appended to the prefix keeps "/ab" out of the results for "/a", and the size check
// keeps out the path itself. For example, with path "/a", a root "/a/b/c" is returned with the
// parts ["b","c"].
std::vector<std::pair<QList<QByteArray>, SharedCounts::Root*>> SharedCounts::below(const QByteArray& path) const
{
    std::vector<std::pair<QList<QByteArray>, Root*>> found;
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    for (const auto& root : m_roots) {
        if (root->path.size() > prefix.size() && root->path.startsWith(prefix))
            found.emplace_back(root->path.mid(prefix.size()).split('/'), root.get());
    }
    return found;
}

// Check and set happen under one lock, so of several callers racing for a free root only one wins.
bool SharedCounts::claim(Root* root, Root::State state)
{
    std::lock_guard lock(m_mutex);
    if (root->state != Root::State::free)
        return false;
    root->state = state;
    return true;
}

std::optional<FolderCount> SharedCounts::counted(Root* root)
{
    std::lock_guard lock(m_mutex);
    if (root->state != Root::State::counted)
        return std::nullopt;
    return root->count;
}

bool SharedCounts::counting(Root* root)
{
    std::lock_guard lock(m_mutex);
    return root->state == Root::State::counting;
}

bool SharedCounts::free(Root* root)
{
    std::lock_guard lock(m_mutex);
    return root->state == Root::State::free;
}

// Blocks only while the branch is being counted; a free or left branch returns nullopt at once, as
// does one that ends up left.
std::optional<FolderCount> SharedCounts::await(Root* branch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [branch] { return branch->state != Root::State::counting; });
    if (branch->state != Root::State::counted)
        return std::nullopt;
    return branch->count;
}

// After waiting, a root that is free or left is taken over by the caller, who must then publish a
// count for it, or it stays in counting and blocks every waiter.
std::optional<FolderCount> SharedCounts::awaitOrClaim(Root* root)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [root] { return root->state != Root::State::counting; });
    if (root->state == Root::State::counted)
        return root->count;
    root->state = Root::State::counting;
    return std::nullopt;
}

void SharedCounts::publish(Root* root, const FolderCount& count, bool again)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        root->count = count;
        // A complete branch count is also recorded in its location's walk-order tally.
        if (count.complete) {
            root->state = Root::State::counted;
            if (root->branch)
                completed(root->location, root->order, count.summary.items);
        } else if (again && root->branch && !m_done[root->location].load(std::memory_order_relaxed)) {
            // An unfinished branch that should be resumed goes back to free and back into its
            // location's queue, unless the location is already done.
            root->state = Root::State::free;
            m_offered[root->location].insert(root);
            wake = true;
        } else {
            root->state = Root::State::left;
        }
    }
    // Notified after the lock is released, so awaiters never wake into a held mutex.
    m_changed.notify_all();
    if (wake)
        wakeOrWant();
}

// A walk leaves when its location is done, when completed branches before its current point
// already reach the item limit, or when an earlier free branch that is not a barrier waits in the
// queue, so a thread always moves to the earliest work.
bool SharedCounts::shouldLeave(size_t location, const WalkOrder& root, const WalkOrder& at)
{
    if (m_done[location].load(std::memory_order_relaxed))
        return true;
    std::lock_guard lock(m_mutex);
    if (countedBefore(location, at) >= itemLimit)
        return true;
    Root* first = firstFree(location);
    return first && !first->barrier && first->order < root;
}

std::vector<SharedCounts::Root*> SharedCounts::offer(size_t location, std::vector<Offer>&& folders,
                                                     const ShareSet& shares)
{
    // The roots are built outside the lock; a deduplicated one is dropped when made goes out of
    // scope, and only the existing root is returned.
    std::vector<std::unique_ptr<Root>> made;
    std::vector<Root*> branches;
    made.reserve(folders.size());
    branches.reserve(folders.size());
    for (Offer& folder : folders) {
        made.push_back(std::make_unique<Root>(Root{std::move(folder.path),
                                                   Root::State::free,
                                                   {},
                                                   std::move(folder.scope),
                                                   location,
                                                   folder.barrier,
                                                   true,
                                                   std::move(folder.order),
                                                   shares}));
        branches.push_back(made.back().get());
    }
    {
        std::lock_guard lock(m_mutex);
        std::vector<Root*> queued;
        queued.reserve(branches.size());
        for (size_t i = 0; i < branches.size(); ++i) {
            Root* branch = branches[i];
            if (!branch->barrier) {
                // A folder another walk offered before (a location inside the one that walk
                // measures): its count, made or to be made, serves both.
                Root*& known = m_branchAt[branch->path];
                if (known) {
                    branches[i] = known;
                    // A known root that is not free (being counted, counted or left) is returned
                    // for sharing but not queued again.
                    if (known->state == Root::State::free) {
                        m_offered[known->location].erase(known);
                        known->location = location;
                        known->order = std::move(branch->order);
                        known->shares = shares;
                        queued.push_back(known);
                    }
                    continue;
                }
                known = branch;
            }
            // Barriers skip the path lookup and are always new roots.
            m_branches.push_back(std::move(made[i]));
            queued.push_back(branch);
            // Stored so that readers outside the lock can see the number of branches.
            m_branchCount.store(m_branches.size(), std::memory_order_relaxed);
        }
        m_offered[location].insert(queued.begin(), queued.end());
    }
    wakeOrWant();
    return branches;
}

// Once the barrier is left, firstFree drops it from the queue front, and takeBranch can hand out
// the branches queued behind it.
void SharedCounts::pass(Root* barrier)
{
    {
        std::lock_guard lock(m_mutex);
        barrier->state = Root::State::left;
    }
    if (m_idle > 0)
        m_work.notify_all();
}

// Branches come before locations so that work already begun is finished first. With no job
// running, or none that can offer branches, no new work can appear, and the empty Job tells the
// thread to end.
SharedCounts::Job SharedCounts::next()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (Root* branch = takeBranch()) {
            ++m_running;
            ++m_offering;
            return {branch, std::nullopt};
        }
        if (const std::optional<size_t> location = takeLocation()) {
            ++m_running;
            if (offers(*location))
                ++m_offering;
            else
                m_busyPlaces.insert(placeOf(*location));
            const bool more = m_nextLocation < m_locationCount;
            lock.unlock();
            // Further locations remain, so another thread is woken or requested to take them.
            if (more)
                wakeOrWant();
            return {nullptr, location};
        }
        if (m_running == 0 || m_offering == 0)
            return {};
        ++m_idle;
        m_work.wait(lock);
        --m_idle;
    }
}

SharedCounts::Root* SharedCounts::branch()
{
    std::lock_guard lock(m_mutex);
    return takeBranch();
}

void SharedCounts::finished(const Job& job)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Idle threads are woken when the last running or last offering job ends, so they can
        // re-check and return.
        wake = --m_running == 0;
        if (job.branch || offers(*job.location)) {
            // Idle threads end once nothing is left that could offer them work.
            wake = --m_offering == 0 || wake;
        } else {
            // Frees the place so a waiting location of that place can now be taken, which is why
            // the waiters are always woken here.
            m_busyPlaces.remove(placeOf(*job.location));
            wake = true;
        }
    }
    if (wake)
        m_work.notify_all();
}

// Idle threads are woken if any wait; otherwise the m_wanted callback, when set, is told more work
// exists.
void SharedCounts::wakeOrWant()
{
    if (m_idle > 0)
        m_work.notify_all();
    else if (m_wanted)
        m_wanted();
}

// m_nextLocation moves past each run of taken locations; for example, with locations 0 and 2
// taken, taking 1 moves it to 3.
std::optional<size_t> SharedCounts::takeLocation()
{
    for (size_t location = m_nextLocation; location < m_locationCount; ++location) {
        if (m_taken[location] || (!offers(location) && m_busyPlaces.contains(placeOf(location))))
            continue;
        m_taken[location] = true;
        while (m_nextLocation < m_locationCount && m_taken[m_nextLocation])
            ++m_nextLocation;
        return location;
    }
    return std::nullopt;
}

SharedCounts::Root* SharedCounts::firstFree(size_t location)
{
    auto& queue = m_offered[location];
    // Entries that are no longer free are dropped lazily from the front of the queue, and a
    // finished location's queue is emptied at once.
    if (m_done[location].load(std::memory_order_relaxed))
        queue.clear();
    while (!queue.empty()) {
        Root* branch = *queue.begin();
        if (branch->state == Root::State::free)
            return branch;
        queue.erase(queue.begin());
    }
    return nullptr;
}

// Sums the items of completed branches that come before `order` within the same top-level folder,
// stopping at the limit. A completed branch that encloses `order` returns the limit outright,
// because that point is already counted.
qint64 SharedCounts::countedBefore(size_t location, const WalkOrder& order) const
{
    qint64 before = 0;
    const auto& counts = m_complete[location];
    for (auto it = counts.lower_bound(WalkOrder{order.front()}); it != counts.end(); ++it) {
        const auto& [at, items] = *it;
        if (at.front() != order.front() || !(at < order) || before >= itemLimit)
            break;
        if (leadsTo(at, order))
            return itemLimit;
        before += items;
    }
    return before;
}

// Entries stay disjoint: nothing is added under an already recorded enclosing order, and entries
// inside the new order are removed first, so countedBefore never counts items twice.
void SharedCounts::completed(size_t location, const WalkOrder& order, qint64 items)
{
    auto& counts = m_complete[location];
    WalkOrder outer = order;
    while (!outer.empty()) {
        outer.pop_back();
        if (counts.contains(outer))
            return;
    }
    auto inside = counts.lower_bound(order);
    while (inside != counts.end() && leadsTo(order, inside->first))
        inside = counts.erase(inside);
    counts.emplace(order, items);
}

SharedCounts::Root* SharedCounts::takeBranch()
{
    for (size_t location = 0; location < m_offered.size(); ++location) {
        while (Root* branch = firstFree(location)) {
            // A barrier at the front holds back its location's later branches until pass marks it
            // left.
            if (branch->barrier)
                break;
            m_offered[location].erase(m_offered[location].begin());
            // Past what the location's measure needs: left free, for no walk comes this far.
            if (countedBefore(location, branch->order) >= itemLimit)
                continue;
            branch->state = Root::State::counting;
            return branch;
        }
    }
    return nullptr;
}

} // namespace roror::LocalCleanPreview
