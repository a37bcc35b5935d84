#include "core/engines/clean/LocationWalk.h"

#include "base/FileInfo.h"
#include "base/Log.h"
#include "base/ProgramStop.h"
#include "base/StandardPath.h"
#include "base/WorkKind.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::LocalCleanPreview {

namespace {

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

} // namespace

bool LocationWalk::count()
{
    ++summary.items;
    if (summary.items >= itemLimit) {
        stopped = true;
        if (!branch) // the walk that offered it logs where its own count stops
            qCInfo(log::clean) << "preview: stopped counting at" << itemLimit << "items in" << root;
    }
    return stopped;
}

bool LocationWalk::isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

QString LocationWalk::pathOf(const char* name) const
{
    QString path = root;
    for (size_t i = 1; i < open.size(); ++i)
        path += QLatin1Char('/') + QFile::decodeName(open[i].name);
    return path + QLatin1Char('/') + QFile::decodeName(name);
}

const dirent64* LocationWalk::next()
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

void LocationWalk::offerFolders(Level& level, const char* buffer)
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

LocationWalk::Root* LocationWalk::offeredBranch(const char* name)
{
    Level& level = open.back();
    if (level.nextOffered >= level.offered.size())
        return nullptr;
    Root* candidate = level.offered[level.nextOffered];
    const size_t length = std::strlen(name);
    const QByteArray& path = candidate->path;
    if (static_cast<size_t>(path.size()) <= length || path.at(path.size() - static_cast<qsizetype>(length) - 1) != '/'
        || std::memcmp(path.constData() + path.size() - length, name, length) != 0)
        return nullptr;
    ++level.nextOffered;
    return candidate;
}

void LocationWalk::helpUntilCounted(Root* root)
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

void LocationWalk::push(Level&& level)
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

bool LocationWalk::reopenAbove()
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

void LocationWalk::pop()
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

int LocationWalk::nestedRoot(const char* name, std::vector<int>& onTheWay) const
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

bool LocationWalk::takeOver(const std::optional<FolderCount>& count, int childFd)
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

void LocationWalk::walk(int rootFd, const Scope& rootScope, Root* ownRoot, const QByteArray& rootPath)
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
                qCInfo(log::clean) << "preview: not counted, a mount point or on another file system:" << pathOf(name);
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

bool LocationWalk::isPackage(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name || dot[1] == 0)
        return false;
    return isPackageExtension(QString::fromUtf8(dot + 1));
}

LocationSummary summarize(const QString& path, const CleanWhitelistMatcher* matcher, SharedCounts* shared,
                          size_t location, QList<NestedCount>* countedInside, quint32 part, const QString& realPath)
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

} // namespace roror::LocalCleanPreview
