#pragma once

#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/LocalCleanPreview.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace roror::LocalCleanPreview {

// What a walk found below one folder, handed to the walks that would meet the same folder. A walk
// rooted at a folder and a walk passing through it count exactly the same items there (the same
// listing order, the same protection scope, worked out from the same path), so a complete count is
// taken over instead of walked again.
struct FolderCount {
    LocationSummary summary;
    bool complete = false; // not stopped at the item limit nor left unfinished
    dev_t device = 0;
    ino_t inode = 0;
};

// Where a folder comes in its location's walk: the places in the listings on the way to it from
// the location's root. Compared as they are, they put folders in the order the walk meets them.
using WalkOrder = std::vector<quint32>;

inline bool leadsTo(const WalkOrder& outer, const WalkOrder& inner)
{
    return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// Shares below a location, found once for it and handed to every walk counting there.
using ShareSet = std::shared_ptr<const QSet<QString>>;

// The walk roots of one snapshot and the work its threads share. A location's root (or a folder
// that is one location's root and lies inside another) is claimed by the first walk to reach it;
// the others take its count once it is there. A walk also offers the folders it is about to meet
// to idle threads (branches): a thread counts a branch as a walk of its own, and the walk that
// offered it takes that count over when it gets there, so one large location is counted by many
// threads. Where the count cannot stand in for its own (the item limit falls inside it, it was
// left unfinished) the walk counts the branch itself, so every measure stays what one walk in
// listing order gives. The threads take branches in that order, the earliest first, and leave
// one (for taking up again) once an earlier one is free; a branch is let go only once the complete
// counts before it in that order reach the item limit, so what lies past the limit is not counted
// while what comes before it waits. Waits never go round in a circle: a walk waits only on its own
// root or on a folder below the one it is in, and while it waits its thread counts other branches
// (a branch never leads to a location's root).
//
// How the threads hand work over. The locations' roots are made before any thread starts, and every
// root and branch lives as long as the counts, so the pointers handed out stay valid; what changes is
// read and written under `m_mutex`, but for the flags named below.
// - The snapshot's thread makes the counts and starts the first worker, waits (measureAll's latch)
//   for the first locations, runs what comes after them (the snapshot reads the process table) while
//   the rest go on, then joins every worker. Each location's result is written by the one worker that
//   measured it; once every worker has ended, the results and all counts are final.
// - A worker asks `next` for a job: a branch, else a location not handed out whose share no other
//   worker is in. With neither, it waits on `m_work` while a job that may still offer runs, and ends
//   once none does. `offer`, `pass`, `publish` (a branch freed again), `finished` and `next` (more
//   locations left) wake the waiting workers; with none waiting, the call set by `onWorkWaiting`
//   starts another.
// - A root (a location's root or a branch) has one writer at a time: the thread that claimed it
//   (free -> counting), be it the walk that offered it, a walk passing through or a worker; it alone
//   publishes the count. `counted` is final. `left` hands nothing on (the count fell short, or a
//   barrier was passed); a branch a worker left for an earlier one is free again.
// - A walk that meets a root another thread counts waits on `m_changed` (await, awaitOrClaim) until
//   that thread publishes, counting free branches meanwhile; a count it cannot use (short, or of
//   another folder) it makes again itself.
// - Once a location is measured its thread marks it (`measured`): its unused branches are dropped,
//   and a worker still counting one for it leaves it at its next look (`shouldLeave`). `m_done` and
//   `m_branchCount` are read without the lock: a late read costs at most a branch counted for
//   nothing, never a different measure. `m_idle` changes under the lock; read without it, it only
//   tells whether to wake a worker or start one.
class SharedCounts {
public:
    struct Root {
        QByteArray path; // standardized for a location's root; as opened for a branch
        enum class State { free, counting, counted, left } state = State::free;
        FolderCount count;
        CleanWhitelistMatcher::Scope scope; // a branch's, worked out by the walk that offered it
        size_t location = 0;                // the location a branch is counted for
        // A folder leading to another location's root, which its walk keeps: the threads take
        // nothing offered after it until the walk is past it (free until then), so they do not
        // count what lies beyond the item limit while the walk is inside it.
        bool barrier = false;
        bool branch = false;
        WalkOrder order; // a branch's place in its location's walk
        ShareSet shares; // a branch's location's
    };

    struct Offer {
        QByteArray path;
        CleanWhitelistMatcher::Scope scope;
        bool barrier = false;
        WalkOrder order;
    };

    // Free branches of one location, the earliest in its walk first.
    struct Earlier {
        bool operator()(const Root* a, const Root* b) const
        {
            return a->order != b->order ? a->order < b->order : std::less<const Root*>()(a, b);
        }
    };

    // What a thread of the pool does next: count a branch, measure a location, or nothing (done).
    struct Job {
        Root* branch = nullptr;
        std::optional<size_t> location;
    };

    // `places` names each location's share (LocalMounts::shareOf), empty on local disks.
    SharedCounts(const QStringList& roots, const QStringList& places);

    Root* find(const QByteArray& path) const;

    // The roots strictly below `path`, each with the names that lead to it.
    std::vector<std::pair<QList<QByteArray>, Root*>> below(const QByteArray& path) const;

    // A walk passing through `root`, or a thread taking a branch: true when it is now the one
    // counting it. The walk that offered a branch and counts it in its own walk leaves it
    // (`left`): nobody waits for that count.
    bool claim(Root* root, Root::State state = Root::State::counting);

    // The count of `root` when one is there.
    std::optional<FolderCount> counted(Root* root);

    bool counting(Root* root);
    bool free(Root* root);

    // The count of a branch another thread took, once that thread is done with it.
    std::optional<FolderCount> await(Root* branch);

    // The root's own walk: waits while another walk counts it, then takes its count or claims it.
    std::optional<FolderCount> awaitOrClaim(Root* root);

    // Ends a claim; an incomplete count is not handed on, and its root's own walk counts it. A
    // branch left for an earlier one (`again`) is offered again in its place.
    void publish(Root* root, const FolderCount& count, bool again = false);

    // Whether the walk of the branch at `root`, now at the folder at `at`, should stop: the
    // complete counts before that folder reach the limit, or a branch earlier than its own is
    // free (its own is taken up again later, if still needed).
    bool shouldLeave(size_t location, const WalkOrder& root, const WalkOrder& at);

    // Offers folders (in listing order) met by a walk for `location`. They go before what was
    // offered earlier, so the threads follow the walks' own order, and the earliest locations
    // first: the user essentials are done before anything else is helped.
    std::vector<Root*> offer(size_t location, std::vector<Offer>&& folders, const ShareSet& shares);

    // The walk that offered `barrier` is past it.
    void pass(Root* barrier);

    size_t branchCount() const { return m_branchCount.load(std::memory_order_relaxed); }

    // Called, without the lock, when work waits and no thread is idle to take it.
    void onWorkWaiting(std::function<void()> wanted) { m_wanted = std::move(wanted); }

    // A measured location needs nothing more: what it offered and did not use is dropped.
    void measured(size_t location) { m_done[location].store(true, std::memory_order_relaxed); }
    bool done(size_t location) const { return m_done[location].load(std::memory_order_relaxed); }

    // Whether the walks of `location` offer their folders to the other threads: not on a share,
    // where one thread at a time waits on it.
    bool offers(size_t location) const { return placeOf(location).isEmpty(); }

    // Branches first, then the next location whose share no other thread is in; waits while walks
    // that may still offer are going. Nothing (done) once only locations on shares held by other
    // threads are left: those threads take them in turn.
    Job next();

    // A branch for a thread that is waiting on another walk, if one is offered.
    Root* branch();

    // Ends a job handed out by `next`.
    void finished(const Job& job);

private:
    const QString& placeOf(size_t location) const { return m_places.at(static_cast<qsizetype>(location)); }

    // Without the lock.
    void wakeOrWant();

    // The first location not handed out whose share is free.
    std::optional<size_t> takeLocation();

    // Under the lock: the earliest branch of `location` still free (a barrier not yet passed holds
    // back what follows it); those taken meanwhile are dropped from the queue on the way.
    Root* firstFree(size_t location);

    // Under the lock: items the complete counts of `location` hold before `order`, at least; the
    // limit where a complete count holds the folder at `order`. Each walk of a location (one per
    // content folder) has the limit of its own: orders start with the walk's.
    qint64 countedBefore(size_t location, const WalkOrder& order) const;

    // Under the lock: a complete count of a branch, kept in place of those it holds.
    void completed(size_t location, const WalkOrder& order, qint64 items);

    Root* takeBranch();

    std::vector<std::unique_ptr<Root>> m_roots;
    std::vector<std::unique_ptr<Root>> m_branches;
    QHash<QByteArray, Root*> m_branchAt; // by path
    std::atomic<size_t> m_branchCount{0};
    std::vector<std::set<Root*, Earlier>> m_offered;     // per location: the free branches
    std::vector<std::map<WalkOrder, qint64>> m_complete; // per location: complete counts, none inside another
    std::unique_ptr<std::atomic<bool>[]> m_done;         // per location: measured
    size_t m_locationCount = 0;
    QStringList m_places;       // per location
    std::vector<bool> m_taken;  // per location: handed out
    size_t m_nextLocation = 0;  // none before it is left
    QSet<QString> m_busyPlaces; // shares a thread measures a location on
    int m_running = 0;
    int m_offering = 0; // jobs running whose walks may offer branches
    std::atomic<int> m_idle{0};
    std::function<void()> m_wanted;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::condition_variable m_work;
};

} // namespace roror::LocalCleanPreview
