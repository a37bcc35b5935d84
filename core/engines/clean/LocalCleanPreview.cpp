#include "core/engines/clean/LocalCleanPreview.h"

#include "core/engines/clean/CleanBoundary.h"
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/model/AppLocalization.h"
#include "base/ByteCountFormat.h"
#include "base/FileInfo.h"
#include "base/FolderHandle.h"
#include "base/Log.h"
#include "base/ProgramStop.h"
#include "base/StandardPath.h"
#include "base/WorkKind.h"
#include "platform/HomeTrash.h"
#include "base/LocalMounts.h"
#include "platform/ProcessNames.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <dirent.h>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace roror::LocalCleanPreview {

namespace {

using AppLocalization::coreText;
using Entry = CleanPreviewReport::Entry;
using Status = CleanPreviewEntryStatus;

// What one location measures, or why the clean refuses it (then it is not measured).
struct Measured {
    LocationSummary summary;
    std::optional<QString> refusal;
    QList<NestedCount> countedInside; // by this location's walk, in the locations below it
    QStringList sharesInside;         // mount points of shares below it, not entered
};

// Absent: nothing exists at the path.
using Measure = std::function<std::optional<Measured>(const QString& path)>;

constexpr int kOpenDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Levels of one walk that keep their folder open while the walk is below them. Deeper, a folder is
// closed while the walk is below it, then reopened through ".." and its listing taken up where the
// walk left it: no nesting can exhaust the descriptors, and no level holds more than a buffer of
// its listing.
constexpr size_t kMaxOpenFolders = 256;

// Listing buffer of one open folder; one per held level, reused by every folder at that depth.
constexpr size_t kListingBufferSize = 32 * 1024;

// A thread helping with a branch keeps fewer folders open: deeper than this, it leaves the branch
// unfinished to the walk that offered it, so helping adds few descriptors to the walks' own.
constexpr size_t kMaxBranchOpenFolders = 64;

// Branches one snapshot makes at most; past that, walks count their folders themselves, so a home
// with a great many folders costs no more memory than that.
constexpr size_t kMaxBranches = 1 << 16;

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

bool leadsTo(const WalkOrder& outer, const WalkOrder& inner)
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
    SharedCounts(const QStringList& roots, const QStringList& places)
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

    Root* find(const QByteArray& path) const
    {
        for (const auto& root : m_roots) {
            if (root->path == path)
                return root.get();
        }
        return nullptr;
    }

    // The roots strictly below `path`, each with the names that lead to it.
    std::vector<std::pair<QList<QByteArray>, Root*>> below(const QByteArray& path) const
    {
        std::vector<std::pair<QList<QByteArray>, Root*>> found;
        const QByteArray prefix = path.endsWith('/') ? path : path + '/';
        for (const auto& root : m_roots) {
            if (root->path.size() > prefix.size() && root->path.startsWith(prefix))
                found.emplace_back(root->path.mid(prefix.size()).split('/'), root.get());
        }
        return found;
    }

    // A walk passing through `root`, or a thread taking a branch: true when it is now the one
    // counting it. The walk that offered a branch and counts it in its own walk leaves it
    // (`left`): nobody waits for that count.
    bool claim(Root* root, Root::State state = Root::State::counting)
    {
        std::lock_guard lock(m_mutex);
        if (root->state != Root::State::free)
            return false;
        root->state = state;
        return true;
    }

    // The count of `root` when one is there.
    std::optional<FolderCount> counted(Root* root)
    {
        std::lock_guard lock(m_mutex);
        if (root->state != Root::State::counted)
            return std::nullopt;
        return root->count;
    }

    bool counting(Root* root)
    {
        std::lock_guard lock(m_mutex);
        return root->state == Root::State::counting;
    }

    bool free(Root* root)
    {
        std::lock_guard lock(m_mutex);
        return root->state == Root::State::free;
    }

    // The count of a branch another thread took, once that thread is done with it.
    std::optional<FolderCount> await(Root* branch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [branch] { return branch->state != Root::State::counting; });
        if (branch->state != Root::State::counted)
            return std::nullopt;
        return branch->count;
    }

    // The root's own walk: waits while another walk counts it, then takes its count or claims it.
    std::optional<FolderCount> awaitOrClaim(Root* root)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [root] { return root->state != Root::State::counting; });
        if (root->state == Root::State::counted)
            return root->count;
        root->state = Root::State::counting;
        return std::nullopt;
    }

    // Ends a claim; an incomplete count is not handed on, and its root's own walk counts it. A
    // branch left for an earlier one (`again`) is offered again in its place.
    void publish(Root* root, const FolderCount& count, bool again = false)
    {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            root->count = count;
            if (count.complete) {
                root->state = Root::State::counted;
                if (root->branch)
                    completed(root->location, root->order, count.summary.items);
            } else if (again && root->branch && !m_done[root->location].load(std::memory_order_relaxed)) {
                root->state = Root::State::free;
                m_offered[root->location].insert(root);
                wake = true;
            } else {
                root->state = Root::State::left;
            }
        }
        m_changed.notify_all();
        if (wake)
            wakeOrWant();
    }

    // Whether the walk of the branch at `root`, now at the folder at `at`, should stop: the
    // complete counts before that folder reach the limit, or a branch earlier than its own is
    // free (its own is taken up again later, if still needed).
    bool shouldLeave(size_t location, const WalkOrder& root, const WalkOrder& at)
    {
        if (m_done[location].load(std::memory_order_relaxed))
            return true;
        std::lock_guard lock(m_mutex);
        if (countedBefore(location, at) >= itemLimit)
            return true;
        Root* first = firstFree(location);
        return first && !first->barrier && first->order < root;
    }

    // Offers folders (in listing order) met by a walk for `location`. They go before what was
    // offered earlier, so the threads follow the walks' own order, and the earliest locations
    // first: the user essentials are done before anything else is helped.
    std::vector<Root*> offer(size_t location, std::vector<Offer>&& folders, const ShareSet& shares)
    {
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
                m_branches.push_back(std::move(made[i]));
                queued.push_back(branch);
                m_branchCount.store(m_branches.size(), std::memory_order_relaxed);
            }
            m_offered[location].insert(queued.begin(), queued.end());
        }
        wakeOrWant();
        return branches;
    }

    // The walk that offered `barrier` is past it.
    void pass(Root* barrier)
    {
        {
            std::lock_guard lock(m_mutex);
            barrier->state = Root::State::left;
        }
        if (m_idle > 0)
            m_work.notify_all();
    }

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
    Job next()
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

    // A branch for a thread that is waiting on another walk, if one is offered.
    Root* branch()
    {
        std::lock_guard lock(m_mutex);
        return takeBranch();
    }

    // Ends a job handed out by `next`.
    void finished(const Job& job)
    {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            wake = --m_running == 0;
            if (job.branch || offers(*job.location)) {
                // Idle threads end once nothing is left that could offer them work.
                wake = --m_offering == 0 || wake;
            } else {
                m_busyPlaces.remove(placeOf(*job.location));
                wake = true;
            }
        }
        if (wake)
            m_work.notify_all();
    }

private:
    const QString& placeOf(size_t location) const { return m_places.at(static_cast<qsizetype>(location)); }

    // Without the lock.
    void wakeOrWant()
    {
        if (m_idle > 0)
            m_work.notify_all();
        else if (m_wanted)
            m_wanted();
    }

    // The first location not handed out whose share is free.
    std::optional<size_t> takeLocation()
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

    // Under the lock: the earliest branch of `location` still free (a barrier not yet passed holds
    // back what follows it); those taken meanwhile are dropped from the queue on the way.
    Root* firstFree(size_t location)
    {
        auto& queue = m_offered[location];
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

    // Under the lock: items the complete counts of `location` hold before `order`, at least; the
    // limit where a complete count holds the folder at `order`. Each walk of a location (one per
    // content folder) has the limit of its own: orders start with the walk's.
    qint64 countedBefore(size_t location, const WalkOrder& order) const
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

    // Under the lock: a complete count of a branch, kept in place of those it holds.
    void completed(size_t location, const WalkOrder& order, qint64 items)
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

    Root* takeBranch()
    {
        for (size_t location = 0; location < m_offered.size(); ++location) {
            while (Root* branch = firstFree(location)) {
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

// Counts a branch taken by this thread (defined below the walk).
void countBranch(SharedCounts::Root* branch, const CleanWhitelistMatcher* matcher, SharedCounts* shared, bool mayHelp);

// Depth-first walk that counts like the platform enumerator does: regular files (sized) and folders
// (packages counted, not entered); links and special files are neither counted nor entered. With a
// matcher, what the protection list covers is neither counted nor entered: a clean would leave it.
struct LocationWalk {
    using Scope = CleanWhitelistMatcher::Scope;
    using Root = SharedCounts::Root;
    using Nested = std::pair<QList<QByteArray>, Root*>;

    const CleanWhitelistMatcher* matcher = nullptr;
    SharedCounts* shared = nullptr;
    std::vector<Nested> nested; // other walks' roots below this one
    QString root;               // the folder walked, for the log
    ShareSet shares;            // mount points of shares below it: never looked at
    LocationSummary summary;
    bool stopped = false;
    bool unfinished = false; // left before the end (a branch no longer needed, the program stopping)
    std::optional<CleanBoundary::Device> device; // of the folder walked
    // Per root of `nested` this walk entered: what it counted inside (all of it, or the part before
    // the item limit fell inside). Its folder itself is one of this walk's items.
    std::vector<std::optional<LocationSummary>> countedInNested;

    // With the pool's threads sharing the work: the folders met are offered as branches, and the
    // items counted are added to the location's tally.
    bool offering = false;
    bool branch = false;    // counts a branch: left once its count is not needed or an earlier one is free
    bool mayHelp = true;    // counts other branches while the one it needs is being counted
    bool abandoned = false; // a branch left to be taken up again
    size_t location = 0;
    WalkOrder rootOrder; // of the folder walked, in its location's walk
    qint64 checkedAt = 0;

    struct Level {
        int fd;            // -1 while the walk is below a level past the held ones
        size_t offset = 0; // into the listing buffer of this depth, past the held levels the deep one
        size_t length = 0;
        off_t resumeAt = 0;         // past the held levels: where the listing goes on after the last name
        Scope scope;                // what the protection list says about this folder's children
        QByteArray name;            // in the folder above; empty for the root
        std::vector<int> onTheWay;  // indices into `nested` of the roots at or below this folder
        Root* claimed = nullptr;    // counted here for that root's own walk
        int nestedIndex = -1;       // the root of `nested` this folder is, if one
        Root* barrier = nullptr;    // passed when this folder is done
        QByteArray path;            // as opened, while offering
        std::vector<Root*> offered; // branches among the child folders, in listing order
        size_t nextOffered = 0;
        WalkOrder order;        // in the location's walk, while offering
        quint32 namesRead = 0;  // of its listing, "." and ".." included
        LocationSummary before; // the totals when this folder was entered
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec modified { }; // past the held levels: when it was closed
    };
    std::vector<Level> open;
    std::vector<std::unique_ptr<char[]>> buffers; // one per held level
    std::unique_ptr<char[]> deepBuffer;           // the deepest level's, past them

    bool count()
    {
        ++summary.items;
        if (summary.items >= itemLimit) {
            stopped = true;
            if (!branch) // the walk that offered it logs where its own count stops
                qCInfo(log::clean) << "preview: stopped counting at" << itemLimit << "items in" << root;
        }
        return stopped;
    }

    static bool isDotOrDotDot(const char* name)
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    // Built only when the log asks for it.
    QString pathOf(const char* name) const
    {
        QString path = root;
        for (size_t i = 1; i < open.size(); ++i)
            path += QLatin1Char('/') + QFile::decodeName(open[i].name);
        return path + QLatin1Char('/') + QFile::decodeName(name);
    }

    // The next name of the deepest open folder; nullptr at its end.
    const dirent64* next()
    {
        Level& level = open.back();
        const bool deep = open.size() > kMaxOpenFolders;
        char* buffer = deep ? deepBuffer.get() : buffers[open.size() - 1].get();
        if (level.offset >= level.length) {
            const ssize_t length = ::getdents64(level.fd, buffer, kListingBufferSize);
            if (length <= 0)
                return nullptr; // the end, or the folder became unreadable: what was read still counts
            level.offset = 0;
            level.length = static_cast<size_t>(length);
            if (offering)
                offerFolders(level, buffer);
        }
        const auto* item = reinterpret_cast<const dirent64*>(buffer + level.offset);
        level.offset += item->d_reclen;
        ++level.namesRead;
        WorkKind::step();
        if (deep)
            level.resumeAt = item->d_off;
        return item;
    }

    // Offers the child folders in a listing just read that this walk would enter; folders leading
    // to another location's root stay with this walk, which shares them as before.
    void offerFolders(Level& level, const char* buffer)
    {
        if (open.size() >= kMaxOpenFolders || shared->done(location) || shared->branchCount() >= kMaxBranches)
            return;
        const size_t depth = open.size() - 1;
        std::vector<SharedCounts::Offer> folders;
        quint32 index = level.namesRead;
        for (size_t offset = 0; offset < level.length; ++index) {
            const auto* item = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += item->d_reclen;
            const char* name = item->d_name;
            if (item->d_type != DT_DIR || isDotOrDotDot(name) || isPackage(name))
                continue;
            const CleanWhitelistMatcher::ChildName childName(name);
            if (matcher && matcher->coversChild(level.scope, childName))
                continue;
            if (!shares->isEmpty() && shares->contains(QDir::cleanPath(QFile::decodeName(level.path + '/' + name))))
                continue;
            WalkOrder order = level.order;
            order.push_back(index);
            if (std::any_of(level.onTheWay.begin(), level.onTheWay.end(), [&](int index) {
                    return nested[static_cast<size_t>(index)].first.at(static_cast<qsizetype>(depth)) == name;
                })) {
                folders.push_back({level.path + '/' + name, Scope(), true, std::move(order)});
                continue;
            }
            folders.push_back({level.path + '/' + name,
                               matcher ? matcher->childScope(level.scope, childName.composed()) : Scope(), false,
                               std::move(order)});
        }
        if (folders.empty())
            return;
        const std::vector<Root*> branches = shared->offer(location, std::move(folders), shares);
        level.offered.insert(level.offered.end(), branches.begin(), branches.end());
    }

    // The branch offered for the child folder `name` about to be entered, if it is one.
    Root* offeredBranch(const char* name)
    {
        Level& level = open.back();
        if (level.nextOffered >= level.offered.size())
            return nullptr;
        Root* candidate = level.offered[level.nextOffered];
        const size_t length = std::strlen(name);
        const QByteArray& path = candidate->path;
        if (static_cast<size_t>(path.size()) <= length
            || path.at(path.size() - static_cast<qsizetype>(length) - 1) != '/'
            || std::memcmp(path.constData() + path.size() - length, name, length) != 0)
            return nullptr;
        ++level.nextOffered;
        return candidate;
    }

    // Rather than wait for another thread to finish `root`, counts the earliest free branches
    // meanwhile (taken over in their turn); a thread switch per branch would cost more than
    // counting one.
    void helpUntilCounted(Root* root)
    {
        if (!mayHelp)
            return;
        while (shared->counting(root)) {
            Root* other = shared->branch();
            if (!other)
                return;
            countBranch(other, matcher, shared, false);
        }
    }

    // Makes `level` the deepest open folder. Past the held levels the folder above it is closed, its
    // listing read no further (the deep buffer is this level's now): the way back up is checked
    // against its device and inode.
    void push(Level&& level)
    {
        if (open.size() < kMaxOpenFolders) {
            if (buffers.size() < open.size() + 1)
                buffers.emplace_back(new char[kListingBufferSize]);
        } else {
            struct stat st { };
            if (level.device == 0 && level.inode == 0 && ::fstat(level.fd, &st) == 0) {
                level.device = st.st_dev;
                level.inode = st.st_ino;
            }
            if (!deepBuffer)
                deepBuffer.reset(new char[kListingBufferSize]);
            if (open.size() > kMaxOpenFolders) {
                Level& above = open.back();
                if (::fstat(above.fd, &st) == 0)
                    above.modified = st.st_mtim;
                ::close(above.fd);
                above.fd = -1;
                above.offset = above.length = 0;
            }
        }
        level.before = summary;
        open.push_back(std::move(level));
        // A branch looks now and then whether it is still the one to count.
        if (branch && summary.items - checkedAt >= 64) {
            checkedAt = summary.items;
            const WalkOrder& at = open.back().order.empty() ? rootOrder : open.back().order;
            abandoned = shared->shouldLeave(location, rootOrder, at);
        }
    }

    // Reopens the folder above the deepest one, closed while the walk was below it, through "..";
    // false when that is no longer the folder the walk came down from (the tree was moved).
    bool reopenAbove()
    {
        Level& up = open[open.size() - 2];
        const int parent = ::openat(open.back().fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st { };
        if (parent < 0 || ::fstat(parent, &st) != 0 || st.st_dev != up.device || st.st_ino != up.inode) {
            if (parent >= 0)
                ::close(parent);
            qCInfo(log::clean) << "preview: counting ends, a folder was moved while it was counted in" << root;
            return false;
        }
        up.fd = parent;
        // Names added, removed or renamed meanwhile move the others: taken up at the old place,
        // the listing may miss names or meet one twice (on overlayfs places are counts of names).
        if (st.st_mtim.tv_sec != up.modified.tv_sec || st.st_mtim.tv_nsec != up.modified.tv_nsec) {
            qCInfo(log::clean) << "preview: counting ends, a folder changed while it was counted in" << root;
            return false;
        }
        // Its listing goes on at the place the file system gave for the name last read.
        if (::lseek(up.fd, up.resumeAt, SEEK_SET) == up.resumeAt)
            return true;
        qCInfo(log::clean) << "preview: counting ends, a folder could not be listed on in" << root;
        return false;
    }

    // Closes the deepest folder; a root counted on another walk's behalf gets its count.
    void pop()
    {
        Level& level = open.back();
        // A walk that ends early leaves the closed levels closed.
        if (open.size() >= 2 && open[open.size() - 2].fd < 0 && !stopped && !unfinished && !abandoned && !reopenAbove())
            unfinished = true;
        if (level.fd >= 0)
            ::close(level.fd);
        if (level.barrier)
            shared->pass(level.barrier);
        if (level.nestedIndex >= 0) {
            countedInNested[static_cast<size_t>(level.nestedIndex)]
                = LocationSummary{summary.bytes - level.before.bytes, summary.items - level.before.items};
        }
        if (level.claimed) {
            FolderCount count;
            count.summary = {summary.bytes - level.before.bytes, summary.items - level.before.items};
            count.complete = !stopped && !unfinished && !abandoned;
            count.device = level.device;
            count.inode = level.inode;
            shared->publish(level.claimed, count, abandoned);
        }
        open.pop_back();
    }

    // For a child folder about to be entered: which other roots lie at or below it, and the one it is.
    int nestedRoot(const char* name, std::vector<int>& onTheWay) const
    {
        int found = -1;
        const size_t depth = open.size() - 1; // names matched so far
        for (const int index : open.back().onTheWay) {
            const QList<QByteArray>& names = nested[static_cast<size_t>(index)].first;
            if (names.at(static_cast<qsizetype>(depth)) != name)
                continue;
            if (static_cast<size_t>(names.size()) == depth + 1)
                found = index;
            else
                onTheWay.push_back(index);
        }
        return found;
    }

    // Takes over the complete count of a root met on the way, when counting it here would give the
    // same: the item limit is not reached inside it.
    bool takeOver(const std::optional<FolderCount>& count, int childFd)
    {
        if (!count || !count->complete || summary.items + count->summary.items >= itemLimit)
            return false;
        struct stat st { };
        if (::fstat(childFd, &st) != 0 || st.st_dev != count->device || st.st_ino != count->inode)
            return false;
        summary.bytes += count->summary.bytes;
        summary.items += count->summary.items;
        return true;
    }

    void walk(int rootFd, const Scope& rootScope, Root* ownRoot, const QByteArray& rootPath = {})
    {
        // Spelled as the mount table spells the shares ("R/./x" and "R//x" are "R/x").
        root = QDir::cleanPath(root);
        if (!shares) {
            const QStringList below = LocalMounts::sharesBelow(root);
            shares = std::make_shared<const QSet<QString>>(below.cbegin(), below.cend());
        }
        Level first{rootFd};
        first.scope = rootScope;
        first.claimed = ownRoot;
        first.path = rootPath;
        first.order = rootOrder;
        for (size_t i = 0; i < nested.size(); ++i)
            first.onTheWay.push_back(static_cast<int>(i));
        countedInNested.assign(nested.size(), {});
        if (ownRoot) {
            struct stat st { };
            if (::fstat(rootFd, &st) == 0) {
                first.device = st.st_dev;
                first.inode = st.st_ino;
            }
        }
        CleanBoundary::ItemStat rootStat;
        if (CleanBoundary::statItem(rootFd, "", AT_EMPTY_PATH, rootStat))
            device = CleanBoundary::Device::of(rootStat);
        push(std::move(first));
        while (!open.empty() && !stopped && !unfinished && !abandoned && !programStopping()) {
            const int fd = open.back().fd;
            const dirent64* ent = next();
            if (!ent) {
                pop();
                continue;
            }
            const char* name = ent->d_name;
            if (isDotOrDotDot(name))
                continue;
            const CleanWhitelistMatcher::ChildName childName(name);
            if (matcher && matcher->coversChild(open.back().scope, childName)) {
                qCInfo(log::clean) << "preview: not counted, protected:" << pathOf(name);
                continue;
            }
            unsigned char type = ent->d_type;
            if (!shares->isEmpty() && (type == DT_DIR || type == DT_UNKNOWN) && shares->contains(pathOf(name))) {
                // Even a look at a share's mount point may wait for ever on its server.
                qCInfo(log::clean) << "preview: not counted, a network or FUSE share:" << pathOf(name);
                continue;
            }
            CleanBoundary::ItemStat item;
            if (type == DT_REG || type == DT_DIR || type == DT_UNKNOWN) {
                if (!CleanBoundary::statItem(fd, name, 0, item)) {
                    qCInfo(log::clean) << "preview: not counted, cannot be read:" << pathOf(name);
                    continue;
                }
                // The clean never enters nor removes what lies on another file system or mount.
                if (device && !device->holds(item)) {
                    qCInfo(log::clean) << "preview: not counted, a mount point or on another file system:"
                                       << pathOf(name);
                    continue;
                }
                const mode_t mode = item.st.st_mode;
                type = S_ISREG(mode) ? DT_REG : S_ISDIR(mode) ? DT_DIR : DT_UNKNOWN;
            }
            if (type == DT_REG) {
                if (item.st.st_blocks > 0)
                    summary.bytes += static_cast<quint64>(item.st.st_blocks) * 512;
                count();
                continue;
            }
            if (type != DT_DIR) {
                qCInfo(log::clean) << "preview: not counted, a link or special file:" << pathOf(name);
                continue;
            }
            if (count())
                continue;
            if (isPackage(name)) {
                qCInfo(log::clean) << "preview: counted, not entered (a package):" << pathOf(name);
                continue;
            }
            if (branch && open.size() >= kMaxBranchOpenFolders)
                break; // unfinished: the walk that offered it goes deeper itself
            Root* offered = offering ? offeredBranch(name) : nullptr;
            Root* barrier = offered && offered->barrier ? std::exchange(offered, nullptr) : nullptr;
            const int childFd = ::openat(fd, name, kOpenDirFlags);
            if (childFd < 0) {
                qCInfo(log::clean) << "preview: counted, not entered (cannot be opened):" << pathOf(name);
                if (barrier)
                    shared->pass(barrier);
                continue;
            }
            Level child{childFd};
            child.barrier = barrier;
            if (offered) {
                // Another thread's count when it took the branch, else this walk counts it (for
                // the walks that meet it later too).
                bool own = false;
                std::optional<FolderCount> taken;
                for (;;) {
                    own = shared->claim(offered);
                    if (own)
                        break;
                    helpUntilCounted(offered);
                    taken = shared->await(offered);
                    if (taken || !shared->free(offered))
                        break; // counted, or left to the walk that offered it
                }
                if (!own && takeOver(taken, childFd)) {
                    ::close(childFd);
                    continue;
                }
                if (own) {
                    child.claimed = offered;
                    struct stat st { };
                    if (::fstat(childFd, &st) == 0) {
                        child.device = st.st_dev;
                        child.inode = st.st_ino;
                    }
                }
                child.scope = offered->scope;
                child.name = QByteArray(name);
                child.path = offered->path;
                child.order = offered->order;
                push(std::move(child));
                continue;
            }
            const int nestedIndex = open.back().onTheWay.empty() ? -1 : nestedRoot(name, child.onTheWay);
            Root* nestedHere = nestedIndex >= 0 ? nested[static_cast<size_t>(nestedIndex)].second : nullptr;
            if (nestedHere && shared->counting(nestedHere)) {
                // Another walk is inside it now, helped by the pool: its count is near, and
                // counting the folder twice would cost more.
                helpUntilCounted(nestedHere);
                shared->await(nestedHere);
            }
            const auto nestedCount = nestedHere ? shared->counted(nestedHere) : std::nullopt;
            if (nestedHere && takeOver(nestedCount, childFd)) {
                countedInNested[static_cast<size_t>(nestedIndex)] = nestedCount->summary;
                ::close(childFd);
                if (barrier)
                    shared->pass(barrier);
                continue;
            }
            if (nestedHere && shared->claim(nestedHere)) {
                child.claimed = nestedHere;
                struct stat st { };
                if (::fstat(childFd, &st) == 0) {
                    child.device = st.st_dev;
                    child.inode = st.st_ino;
                }
            }
            child.nestedIndex = nestedIndex;
            child.scope = matcher ? matcher->childScope(open.back().scope, childName.composed()) : Scope();
            child.name = QByteArray(name);
            if (offering && open.size() < kMaxOpenFolders) { // past them nothing is offered
                child.path = open.back().path + '/' + name;
                child.order = open.back().order;
                child.order.push_back(open.back().namesRead - 1);
            }
            push(std::move(child));
        }
        unfinished = unfinished || (!open.empty() && !stopped);
        while (!open.empty())
            pop();
    }

    static bool isPackage(const char* name)
    {
        const char* dot = std::strrchr(name, '.');
        if (!dot || dot == name || dot[1] == 0)
            return false;
        return isPackageExtension(QString::fromUtf8(dot + 1));
    }
};

// The user's protection list, read as a clean reads it: a list the clean would stop on stops the
// preview too (CleanFileError naming the file), so its measures never count what the user meant to
// keep, nor what the clean keeps along with it.
std::shared_ptr<const CleanWhitelistMatcher> protectionFor(const QString& home)
{
    auto matcher = std::make_shared<CleanWhitelistMatcher>(CleanWhitelistStore::loadForClean(home).patterns, home);
    // The clean keeps a Trash item and its record together, so neither counts where the other stays.
    const QString trash = standardizedPath(HomeTrash::folder(home));
    // A Trash that is a link to a folder is emptied through it, unless it leads onto a share.
    const FolderHandle::UniqueFd trashFd(
        ::open(QFile::encodeName(trash).constData(),
               LocalMounts::leadsOntoShare(trash, home) ? kOpenDirFlags : O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (trashFd.valid()) {
        QStringList paths{trash};
        if (const auto resolved = CleanBoundary::resolvedPath(trash); resolved && *resolved != trash)
            paths.append(*resolved);
        CleanBoundary::keepTrashPairsTogether(*matcher, trashFd.get(), paths);
    }
    return matcher;
}

// With `shared`, the walk is one of the snapshot's: its folders are offered to the pool's threads.
// `part` tells the walks of one location apart (one per content folder). `realPath`, when given, is
// where the path really is (its links followed as the clean follows them): the folder opened, and
// the place the protection list is matched on as well as the path.
LocationSummary summarize(const QString& path, const CleanWhitelistMatcher* matcher, SharedCounts* shared = nullptr,
                          size_t location = 0, QList<NestedCount>* countedInside = nullptr, quint32 part = 0,
                          const QString& realPath = {})
{
    LocationWalk walk;
    walk.matcher = matcher;
    walk.shared = shared;
    walk.root = path;
    walk.rootOrder = {part};
    if (shared) {
        walk.offering = shared->offers(location);
        walk.location = location;
    }
    CleanWhitelistMatcher::Scope scope;
    const QString standardized = matcher || shared ? standardizedPath(path) : QString();
    if (matcher) {
        if (matcher->covers(standardized) || (!realPath.isEmpty() && matcher->covers(realPath))) {
            qCInfo(log::clean) << "preview: not counted, protected:" << path;
            return {};
        }
        // The list's patterns through links also cover where the links lead, so the real place's
        // scope holds them as well as those written on it.
        scope = matcher->scope(realPath.isEmpty() ? standardized : realPath);
    }
    const QByteArray encoded = QFile::encodeName(path);
    const int fd
        = ::open(realPath.isEmpty() ? encoded.constData() : QFile::encodeName(realPath).constData(), kOpenDirFlags);
    if (fd >= 0) {
        SharedCounts::Root* own = nullptr;
        std::optional<FolderCount> taken;
        if (shared) {
            const QByteArray standardizedBytes = QFile::encodeName(standardized);
            own = shared->find(standardizedBytes);
            if (own)
                taken = shared->awaitOrClaim(own);
            walk.nested = shared->below(standardizedBytes);
        }
        struct stat st { };
        if (taken && ::fstat(fd, &st) == 0 && st.st_dev == taken->device && st.st_ino == taken->inode) {
            ::close(fd);
            walk.summary = taken->summary;
        } else {
            // another walk's count of another folder: counted here
            walk.walk(fd, scope, taken ? nullptr : own, encoded);
        }
        for (size_t i = 0; countedInside && i < walk.countedInNested.size(); ++i) {
            if (walk.countedInNested[i])
                countedInside->append(
                    {standardized, QFile::decodeName(walk.nested[i].second->path), *walk.countedInNested[i]});
        }
    }
    walk.summary.complete = !walk.stopped && !walk.unfinished;
    if (walk.summary.items > 0)
        return walk.summary;
    const qint64 size = fileAllocatedSize(path);
    if (size > 0)
        return {static_cast<quint64>(size), 1};
    return {};
}

// A branch taken by one of the pool's threads: counted as a walk rooted there, for the walk that
// offered it; it counts for the same location and offers its own folders in turn.
void countBranch(SharedCounts::Root* branch, const CleanWhitelistMatcher* matcher, SharedCounts* shared, bool mayHelp)
{
    LocationWalk walk;
    walk.matcher = matcher;
    walk.shared = shared;
    walk.root = QFile::decodeName(branch->path);
    walk.offering = true;
    walk.branch = true;
    walk.mayHelp = mayHelp;
    walk.location = branch->location;
    walk.rootOrder = branch->order;
    walk.shares = branch->shares;
    const int fd = ::open(branch->path.constData(), kOpenDirFlags);
    if (fd < 0) {
        shared->publish(branch, {}); // the walk that offered it finds out for itself
        return;
    }
    walk.walk(fd, branch->scope, branch, branch->path);
}

// One place to measure: a folder, or only what its content folders hold (the Trash).
struct Location {
    QString path;
    QStringList contentFolders;
};

bool existsFollowingLinks(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The clean's own checks of a place it would empty, made on the folder holding it: refused where a
// link on the way leads outside the home folder (the text names the link), and nothing to measure
// where it is a mount point or lies on another file system than that folder.
struct Judged {
    bool measurable = false;
    std::optional<QString> refusal;
    QString realPath; // where a path inside the roots really is, its links followed
};

// With `followLink`, a place that is itself a link to a folder inside the roots is judged as that
// folder, as the clean empties it. With `places` (where they are), a link leading anywhere but into
// one of them is refused, as the clean refuses it.
Judged judge(const QString& path, const CleanBoundary::Roots& roots, bool followLink,
             const QStringList* places = nullptr)
{
    const QString standardized = standardizedPath(path);
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
    const FolderHandle::UniqueFd parentFd(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return {};
    QString realPath;
    if (roots.mayBeEmptied(standardized)) {
        const auto way = roots.wayTo(parentFd.get(), standardized, followLink, places);
        if (way && !way->inside) {
            qCInfo(log::clean) << "preview: not counted, leads outside the allowed roots or to no place:" << path;
            return {false, way->refusal, {}};
        }
        if (way && way->throughLink) {
            using Problem = CleanBoundary::Roots::LinkedFolder::Problem;
            if (CleanBoundary::Roots::openLinkedFolder(parentFd.get(), *way).problem != Problem::none) {
                qCInfo(log::clean) << "preview: not counted, its link leads to a mount point, another file system "
                                      "or a folder that cannot be opened:"
                                   << path;
                return {};
            }
            return {true, std::nullopt, way->realPath};
        }
        if (way)
            realPath = way->realPath;
    }
    CleanBoundary::ItemStat item;
    CleanBoundary::ItemStat folder;
    if (!CleanBoundary::statItem(parentFd.get(), QFile::encodeName(lastPathComponent(standardized)).constData(), 0,
                                 item)
        || !CleanBoundary::statItem(parentFd.get(), "", AT_EMPTY_PATH, folder))
        return {};
    if (!CleanBoundary::Device::of(folder).holds(item)) {
        qCInfo(log::clean) << "preview: not counted, a mount point or on another file system:" << path;
        return {};
    }
    return {true, std::nullopt, realPath};
}

QString shareNote(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("已跳过：网络或 FUSE 共享"),
                                 QStringLiteral("skipped: a network or FUSE share"), language);
}

std::optional<Measured> measureIfExists(const Location& location, const CleanWhitelistMatcher* matcher,
                                        const CleanBoundary::Roots& roots, const QStringList& places,
                                        SharedCounts* shared = nullptr, size_t index = 0)
{
    // Not even a look inside a share below the home: its server may never answer.
    const QStringList shares = LocalMounts::sharesBelow(roots.home());
    // Compared as the table spells the shares: "~//.cache" is "~/.cache".
    const QString path = standardizedPath(location.path);
    Measured measured;
    const auto onShare = [&] {
        measured.refusal = shareNote(AppLocalization::currentLanguage());
        return measured;
    };
    for (const QString& share : shares) {
        if (isPathInside(path, share)) {
            qCInfo(log::clean) << "preview: not counted, on a network or FUSE share:" << location.path;
            return onShare();
        }
        const bool inside = location.contentFolders.isEmpty()
            ? isPathInside(share, path)
            : std::any_of(location.contentFolders.begin(), location.contentFolders.end(),
                          [&](const QString& content) { return isPathInside(share, joinPath(path, content)); });
        if (inside)
            measured.sharesInside.append(share);
    }
    // A link on the way (~/.npm kept on a share mounted elsewhere) is followed one step at a time:
    // the kernel, following it, would wait on the share.
    if (LocalMounts::leadsOntoShare(path, roots.home())) {
        qCInfo(log::clean) << "preview: not counted, leads onto a network or FUSE share:" << location.path;
        return onShare();
    }
    if (!existsFollowingLinks(location.path))
        return std::nullopt;
    // The Trash is the platform's own, wherever its links lead; a place of the catalogue is followed
    // only into another.
    const Judged judged = judge(location.path, roots, true, location.contentFolders.isEmpty() ? &places : nullptr);
    if (!judged.measurable) {
        measured.refusal = judged.refusal;
        return measured;
    }
    if (location.contentFolders.isEmpty()) {
        measured.summary
            = summarize(location.path, matcher, shared, index, &measured.countedInside, 0, judged.realPath);
        return measured;
    }
    for (qsizetype part = 0; part < location.contentFolders.size(); ++part) {
        const QString folder = joinPath(location.path, location.contentFolders.at(part));
        if (LocalMounts::leadsOntoShare(folder, roots.home())) {
            qCInfo(log::clean) << "preview: not counted, leads onto a network or FUSE share:" << folder;
            measured.sharesInside.append(folder);
            continue;
        }
        // The clean opens a content folder without following it.
        if (!existsFollowingLinks(folder))
            continue;
        const Judged content = judge(folder, roots, false);
        if (!content.measurable)
            continue;
        const LocationSummary counted
            = summarize(folder, matcher, shared, index, nullptr, static_cast<quint32>(part), content.realPath);
        measured.summary.bytes += counted.bytes;
        measured.summary.items += counted.items;
        measured.summary.complete = measured.summary.complete && counted.complete;
    }
    return measured;
}

// A catalogue path is relative to the home folder unless the platform gives it whole (the Trash).
QString locationPath(const QString& home, const QString& path)
{
    return path.startsWith(QLatin1Char('/')) ? path : joinPath(home, path);
}

std::pair<QString, QString> itemsUnit()
{
    return {QStringLiteral(" 项"), QStringLiteral(" items")};
}
std::pair<QString, QString> itemUnit()
{
    return {QStringLiteral(" 项"), QStringLiteral(" item")};
}

// The texts of one report are in the language of its start: reading the choice once spares a
// read of the settings per text.
QString noteText(quint64 bytes, qint64 items, AppResolvedLanguage language, bool complete = true)
{
    // The summary reads the lower-bound mark back from the notes.
    const std::pair<QString, QString> unit = items == 1 ? itemUnit() : itemsUnit();
    return formatByteCount(static_cast<qint64>(bytes), complete) + QStringLiteral(", ") + QString::number(items)
        + AppLocalization::text(unit.first, unit.second, language);
}

QString noteText(const LocationSummary& summary, AppResolvedLanguage language)
{
    return noteText(summary.bytes, summary.items, language, summary.complete);
}

// The shares a location holds are named as skipped, each once in a report.
void appendShares(QList<Entry>& entries, const QString& section, const Measured& measured, AppResolvedLanguage language)
{
    for (const QString& share : measured.sharesInside) {
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.status == Status::skipped && entry.path == share;
        });
        if (!listed)
            entries.append({QUuid::createUuid(), section, share, shareNote(language), Status::skipped});
    }
}

QList<Entry> labelledEntries(const QString& home, const QList<LabelledLocation>& rows, const QString& section,
                             const Measure& measure, AppResolvedLanguage language)
{
    QList<Entry> entries;
    for (const LabelledLocation& row : rows) {
        const QString path = locationPath(home, row.path);
        const auto measured = measure(path);
        if (!measured)
            continue;
        const QString label = AppLocalization::text(row.labelZh, row.labelEn, language);
        if (measured->refusal) {
            entries.append({QUuid::createUuid(), section, path, label + QStringLiteral(" \u00B7 ") + *measured->refusal,
                            Status::skipped});
            continue;
        }
        appendShares(entries, section, *measured, language);
        const LocationSummary& summary = measured->summary;
        if (summary.bytes == 0 && summary.items <= 0)
            continue;
        entries.append({QUuid::createUuid(), section, path,
                        label + QStringLiteral(" \u00B7 ") + noteText(summary, language), Status::cleanable});
    }
    return entries;
}

QString userEssentialsSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("用户基础项目"), QStringLiteral("User essentials"), language);
}
QString browsersSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("浏览器"), QStringLiteral("Browsers"), language);
}
QString developerSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("开发工具"), QStringLiteral("Developer tools"), language);
}
QString diagnosticsSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("诊断与崩溃报告"), QStringLiteral("Diagnostics and crash reports"),
                                 language);
}
QString trashSection(AppResolvedLanguage language)
{
    return AppLocalization::text(QStringLiteral("废纸篓"), QStringLiteral("Trash"), language);
}

QList<Entry> browserEntriesWith(const QString& home, const QList<BrowserLocations>& browsers,
                                const QSet<QString>& runningApps, const Measure& measure, AppResolvedLanguage language)
{
    QList<Entry> entries;
    const QString section = browsersSection(language);
    for (const BrowserLocations& browser : browsers) {
        QList<std::pair<QString, Measured>> existing;
        for (const QString& url : browser.urls) {
            const QString path = locationPath(home, url);
            if (const auto measured = measure(path))
                existing.append({path, *measured});
        }
        if (existing.isEmpty())
            continue;
        if (isRunning(browser, runningApps)) {
            LocationSummary total;
            for (const auto& [path, measured] : existing) {
                total.bytes += measured.summary.bytes;
                total.items += measured.summary.items;
                total.complete = total.complete && measured.summary.complete;
            }
            entries.append({QUuid::createUuid(), section,
                            browser.name
                                + AppLocalization::text(QStringLiteral(" 正在运行，缓存清理已跳过"),
                                                        QStringLiteral(" is running, cache cleanup skipped"), language),
                            noteText(total, language), Status::skipped});
            continue;
        }
        for (const auto& [path, measured] : existing)
            appendShares(entries, section, measured, language);
        for (const auto& [path, measured] : existing) {
            if (measured.refusal)
                entries.append({QUuid::createUuid(), section, path, measured.refusal, Status::skipped});
            else
                entries.append(
                    {QUuid::createUuid(), section, path, noteText(measured.summary, language), Status::cleanable});
        }
    }
    return entries;
}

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

// Measures every location on its own thread pool of plain threads; `afterFirst` runs on the calling
// thread once the first `firstCount` locations are measured, while the rest go on. A thread helps
// with the folders that walks already going have offered before it starts another location, the
// earliest locations first, so one large location does not hold up the first ones, nor a late one
// the end.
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

// The catalogue's places below `home` (the Trash left out: it is the platform's own).
QStringList cataloguePlaces(const QString& home, const QStringList& allowedRoots)
{
    QStringList places;
    for (const auto* rows : {&userEssentialLocations(), &developerLocations(), &diagnosticsLocations()}) {
        for (const LabelledLocation& row : CleanPlaces::resolvedRows(home, *rows, allowedRoots))
            places.append(locationPath(home, row.path));
    }
    for (const BrowserLocations& browser : CleanPlaces::resolvedBrowsers(home, browserLocations(), allowedRoots)) {
        for (const QString& url : browser.urls)
            places.append(locationPath(home, url));
    }
    return places;
}

Measure directMeasure(const QString& home, const QStringList& contentFolders = {})
{
    const auto protection = protectionFor(home);
    const QStringList allowedRoots = CleanPlaces::allowedRoots(home);
    const auto roots = std::make_shared<const CleanBoundary::Roots>(allowedRoots);
    const QStringList places = roots->placesWhereTheyAre(cataloguePlaces(home, allowedRoots));
    return [protection, roots, places, contentFolders](const QString& path) {
        return measureIfExists({path, contentFolders}, protection.get(), *roots, places);
    };
}

} // namespace

const QList<LabelledLocation>& userEssentialLocations()
{
    return CleanPlaces::chosen().userEssentials;
}

const QList<BrowserLocations>& browserLocations()
{
    return CleanPlaces::chosen().browsers;
}

namespace {

bool runsOneOf(const QString& program, const QStringList& patterns)
{
    // A process table holds hundreds of programs: each pattern is made into an expression once.
    thread_local QHash<QString, QRegularExpression> expressions;
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        auto found = expressions.find(pattern);
        if (found == expressions.end())
            found = expressions.insert(pattern,
                                       QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
        return found->match(program).hasMatch();
    });
}

// Names as the kernel keeps them: at most 15 bytes.
bool namedAsOneOf(const QString& name, const QStringList& names)
{
    return names.contains(name) || names.contains(QString::fromUtf8(name.toUtf8().left(15)));
}

} // namespace

bool isRunning(const BrowserLocations& browser, const QSet<QString>& runningApps)
{
    const QList<BrowserLocations>& catalogue = browserLocations();
    return std::any_of(runningApps.begin(), runningApps.end(), [&](const QString& process) {
        if (!process.startsWith(QLatin1Char('/')))
            return namedAsOneOf(process, browser.processNames);
        if (runsOneOf(process, browser.programs))
            return true;
        const bool claimed = std::any_of(catalogue.begin(), catalogue.end(), [&](const BrowserLocations& other) {
            return runsOneOf(process, other.programs);
        });
        return !claimed && namedAsOneOf(lastPathComponent(process), browser.processNames);
    });
}

QStringList runningBrowserCaches(const QString& home, const QSet<QString>& runningApps)
{
    QStringList folders;
    for (const BrowserLocations& browser : browserLocations()) {
        if (!isRunning(browser, runningApps))
            continue;
        for (const QString& url : browser.urls)
            folders += CleanPlaces::resolved(home, url, CleanPlaces::allowedRoots(home));
    }
    return folders;
}

const QList<LabelledLocation>& developerLocations()
{
    return CleanPlaces::chosen().developer;
}

const QList<LabelledLocation>& diagnosticsLocations()
{
    return CleanPlaces::chosen().diagnostics;
}

QList<LabelledLocation> trashLocations(const QString& home)
{
    return {{QStringLiteral("用户废纸篓"), QStringLiteral("User Trash"), HomeTrash::folder(home),
             HomeTrash::contentFolders()}};
}

ReportTexts reportTexts()
{
    using Language = AppResolvedLanguage;
    const auto inBoth = [](auto write) { return std::pair(write(Language::chinese), write(Language::english)); };
    ReportTexts texts;
    for (const auto section :
         {&userEssentialsSection, &browsersSection, &developerSection, &diagnosticsSection, &trashSection})
        texts.phrases.append(inBoth(section));
    texts.phrases.append(inBoth(&shareNote));
    // Labels do not depend on where the home lies.
    const QList<LabelledLocation> trash = trashLocations(QString());
    for (const auto* rows : {&userEssentialLocations(), &developerLocations(), &diagnosticsLocations(), &trash}) {
        for (const LabelledLocation& row : *rows)
            texts.phrases.append({AppLocalization::text(row.labelZh, row.labelEn, Language::chinese), row.labelEn});
    }
    texts.itemsUnit = itemsUnit();
    texts.itemUnit = itemUnit();
    texts.runningBrowser
        = {QStringLiteral(" 正在运行，缓存清理已跳过"), QStringLiteral(" is running, cache cleanup skipped")};
    return texts;
}

CleanPreviewReport snapshot(const QString& home)
{
    return snapshot(home, &runningProcessNames);
}

CleanPreviewReport snapshot(const QString& home, const RunningAppsSource& runningApps)
{
    // Every location is measured once, the locations in parallel; the entries are then built in
    // catalogue order, so the report does not depend on which walk finished first.
    const QStringList allowedRoots = CleanPlaces::allowedRoots(home);
    const QList<LabelledLocation> userEssentials
        = CleanPlaces::resolvedRows(home, userEssentialLocations(), allowedRoots);
    const QList<BrowserLocations> browsers = CleanPlaces::resolvedBrowsers(home, browserLocations(), allowedRoots);
    const QList<LabelledLocation> developer = CleanPlaces::resolvedRows(home, developerLocations(), allowedRoots);
    const QList<LabelledLocation> diagnostics = CleanPlaces::resolvedRows(home, diagnosticsLocations(), allowedRoots);
    const QList<LabelledLocation> trash = trashLocations(home);
    QList<Location> locations;
    for (const LabelledLocation& row : userEssentials)
        locations.append({locationPath(home, row.path), {}});
    const qsizetype userEssentialCount = locations.size();
    for (const BrowserLocations& browser : browsers) {
        for (const QString& url : browser.urls)
            locations.append({locationPath(home, url), {}});
    }
    for (const auto* rows : {&developer, &diagnostics, &trash}) {
        for (const LabelledLocation& row : *rows)
            locations.append({locationPath(home, row.path), row.contentFolders});
    }

    // What the protection list covers is left out of every measure: the clean would not remove it.
    const auto protection = protectionFor(home);
    const CleanBoundary::Roots roots(allowedRoots);
    QSet<QString> running;
    auto results = measureAll(locations, userEssentialCount, protection.get(), roots, [&] {
        if (runningApps)
            running = runningApps();
    });
    // A running browser's caches stay at the clean: a location holding them (the user caches)
    // measures without what its walk counted there, the cache's own folder included.
    QSet<QString> kept;
    for (const QString& folder : runningBrowserCaches(home, running))
        kept.insert(standardizedPath(folder));
    QList<NestedCount> nestedCounts;
    QHash<QString, std::optional<Measured>> measured;
    for (qsizetype i = 0; i < locations.size(); ++i) {
        std::optional<Measured>& result = results[static_cast<size_t>(i)];
        for (const NestedCount& nested : result ? result->countedInside : QList<NestedCount>{}) {
            if (kept.contains(nested.nested)) {
                result->summary.bytes -= std::min(result->summary.bytes, nested.counted.bytes);
                result->summary.items -= std::min(result->summary.items, nested.counted.items + 1);
            } else {
                nestedCounts.append(nested);
            }
        }
        measured.insert(locations.at(i).path, result);
    }
    const Measure lookup = [&measured](const QString& path) { return measured.value(path); };

    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    QList<Entry> entries;
    entries += labelledEntries(home, userEssentials, userEssentialsSection(language), lookup, language);
    entries += browserEntriesWith(home, browsers, running, lookup, language);
    entries += labelledEntries(home, developer, developerSection(language), lookup, language);
    entries += labelledEntries(home, diagnostics, diagnosticsSection(language), lookup, language);
    entries += labelledEntries(home, trash, trashSection(language), lookup, language);

    // A share inside locations of two sections is named in the first.
    QSet<QString> sharesNamed;
    entries.removeIf([&](const Entry& entry) {
        if (entry.status != Status::skipped || !entry.note || *entry.note != shareNote(language))
            return false;
        if (sharesNamed.contains(entry.path))
            return true;
        sharesNamed.insert(entry.path);
        return false;
    });

    const QDateTime generatedAt = QDateTime::currentDateTime();
    return {entries, generatedAt, summaryText(entries, nestedCounts)};
}

QList<Entry> userEssentialEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home,
                           CleanPlaces::resolvedRows(home, userEssentialLocations(), CleanPlaces::allowedRoots(home)),
                           userEssentialsSection(language), directMeasure(home), language);
}

QList<Entry> browserEntries(const QString& home, const QSet<QString>& runningApps)
{
    return browserEntriesWith(home,
                              CleanPlaces::resolvedBrowsers(home, browserLocations(), CleanPlaces::allowedRoots(home)),
                              runningApps, directMeasure(home), AppLocalization::currentLanguage());
}

QList<Entry> developerEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home, CleanPlaces::resolvedRows(home, developerLocations(), CleanPlaces::allowedRoots(home)),
                           developerSection(language), directMeasure(home), language);
}

QList<Entry> diagnosticsEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home,
                           CleanPlaces::resolvedRows(home, diagnosticsLocations(), CleanPlaces::allowedRoots(home)),
                           diagnosticsSection(language), directMeasure(home), language);
}

QList<Entry> trashEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home, trashLocations(home), trashSection(language),
                           directMeasure(home, HomeTrash::contentFolders()), language);
}

std::optional<std::pair<QString, LocationSummary>> existingSummary(const QString& path)
{
    if (!existsFollowingLinks(path))
        return std::nullopt;
    return std::make_pair(path, directorySummary(path));
}

LocationSummary directorySummary(const QString& path)
{
    return summarize(path, nullptr);
}

qint64 fileAllocatedSize(const QString& path)
{
    const auto info = fileInfo(path);
    if (!info || !info->isRegularFile)
        return 0;
    return info->allocatedSize;
}

QString noteText(quint64 bytes, qint64 items)
{
    return noteText(bytes, items, AppLocalization::currentLanguage());
}

QString noteText(const LocationSummary& summary)
{
    return noteText(summary, AppLocalization::currentLanguage());
}

std::optional<quint64> byteCount(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression sizeExpression(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)\\s*(KB|MB|GB|TB|bytes)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    if (!sizeExpression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = sizeExpression.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The notes are written in decimal units; read back in binary ones, every size would grow by up
    // to a tenth and the summary would promise more than the entries hold.
    const QString unit = match.captured(2).toLower();
    double multiplier = 1;
    if (unit == QLatin1String("tb"))
        multiplier = 1e12;
    else if (unit == QLatin1String("gb"))
        multiplier = 1e9;
    else if (unit == QLatin1String("mb"))
        multiplier = 1e6;
    else if (unit == QLatin1String("kb"))
        multiplier = 1e3;
    const double bytes = number * multiplier;
    if (!(bytes < 18446744073709551616.0))
        return std::nullopt; // beyond what a byte count can hold; converting it would be undefined
    return static_cast<quint64>(bytes);
}

QString summaryText(const QList<Entry>& entries, const QList<NestedCount>& countedInside)
{
    static const QRegularExpression itemExpression(QStringLiteral("([0-9]+)\\s*(项|items?\\b)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QList<const Entry*> cleanable;
    QStringList paths; // standardized, as the walks name them
    for (const Entry& entry : entries) {
        if (entry.status == Status::cleanable) {
            cleanable.append(&entry);
            paths.append(entry.path.startsWith(QLatin1Char('/')) ? standardizedPath(entry.path) : entry.path);
        }
    }

    // What the walks of the cleanable locations holding this one counted inside it (the most any
    // of them did); nothing when the same location is listed earlier, so it is never counted twice.
    auto countedElsewhere = [&](qsizetype index) -> std::optional<LocationSummary> {
        const QString& path = paths.at(index);
        LocationSummary most;
        for (qsizetype other = 0; other < cleanable.size(); ++other) {
            const QString& outer = paths.at(other);
            if (other == index || !isPathInside(path, outer))
                continue;
            if (path == outer) {
                if (other < index)
                    return std::nullopt;
                continue;
            }
            for (const NestedCount& count : countedInside) {
                if (count.outer == outer && count.nested == path && count.counted.items > most.items)
                    most = count.counted;
            }
        }
        return most;
    };

    quint64 potentialBytes = 0;
    qint64 items = 0;
    bool complete = true;
    QSet<QString> sections;
    for (qsizetype i = 0; i < cleanable.size(); ++i) {
        const Entry& entry = *cleanable.at(i);
        sections.insert(entry.section);
        complete = complete && !(entry.note && entry.note->contains(lowerBoundMark()));
        const auto counted = countedElsewhere(i);
        if (!counted)
            continue;
        qint64 entryItems = 0;
        if (entry.note && itemExpression.isValid()) {
            const QRegularExpressionMatch match = itemExpression.match(*entry.note);
            if (match.hasMatch()) {
                bool ok = false;
                const qint64 count = match.captured(1).toLongLong(&ok);
                if (ok)
                    entryItems = count;
            }
        }
        // A location that a walk holding it counted whole adds nothing; one it counted in part (the
        // item limit fell inside) or never reached (the limit came first) adds what was left.
        if (counted->items > 0 && counted->items >= entryItems)
            continue;
        const quint64 entryBytes = byteCount(entry.note).value_or(0);
        potentialBytes += entryBytes - std::min(entryBytes, counted->bytes);
        items += entryItems - counted->items;
    }

    const QString size = formatByteCount(static_cast<qint64>(potentialBytes), complete);
    const QString zh = QStringLiteral("预计可清理：") + size + QStringLiteral(" | 项目：") + QString::number(items)
        + QStringLiteral(" | 分类：") + QString::number(sections.size());
    const QString en = QStringLiteral("Potential space: ") + size + QStringLiteral(" | Items: ")
        + QString::number(items) + QStringLiteral(" | Categories: ") + QString::number(sections.size());
    return coreText(zh, en);
}

QSet<QString> runningProcessNames()
{
    // Where the kernel shows its process table, the names are read there: starting the tool would
    // cost more than the whole read, on the path from the user essentials to the finished preview.
    if (const auto programs = ProcessNames::programs())
        return QSet<QString>(programs->begin(), programs->end());
    const auto output = runCommand(QStringLiteral("/bin/ps"), {QStringLiteral("-axo"), QStringLiteral("comm=")});
    if (!output)
        return {};
    return processNames(*output);
}

QSet<QString> processNames(const QString& psOutput)
{
    return processNames(psOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

QSet<QString> processNames(const QStringList& commands)
{
    QSet<QString> names;
    for (const QString& command : commands) {
        if (command.isEmpty())
            continue;
        const QString name = lastPathComponent(command);
        names.insert(name.isEmpty() ? command : name);
    }
    return names;
}

std::optional<QString> runCommand(const QString& program, const QStringList& arguments)
{
    const ToolRunResult result = runTool(program, arguments);
    if (!result.succeeded())
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(result.standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace roror::LocalCleanPreview
