#include "base/FolderWalker.h"

#include "base/ProgramStop.h"
#include "base/StandardPath.h"
#include "base/WorkKind.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace roror {

namespace {

constexpr int kOpenDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The first levels keep their folders open while the walk is below them, so a tree of usual depth
// never climbs through ".."; deeper, only the folder being listed is open, so the descriptors a walk
// holds stay bounded whatever the depth.
constexpr size_t kHeldLevels = 32;

// A folder is listed a buffer at a time, as the walk goes, so a level holds at most one buffer's
// worth of names however many the folder has.
constexpr size_t kListingBufferSize = 32 * 1024;

// Listing a folder must not move its access time: the uninstall scan reads it as "last opened".
// O_NOATIME is refused for folders we do not own, so fall back to a plain open.
int openFolderAt(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, kOpenDirFlags | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return ::openat(parentFd, name, kOpenDirFlags);
}

bool isDotOrDotDot(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// overlayfs: a reopened folder's places are counts of names and its time is the upper layer's,
// so neither tells whether its listing changed.
constexpr decltype(statfs::f_type) kOverlayMagic = 0x794c7630;

size_t nameHash(const char* name)
{
    return std::hash<std::string_view>{}(std::string_view(name));
}

// What a level past the held ones has walked, 8 bytes a value: those of the passes before, sorted,
// and those of the pass under way, sorted in with them once the level is taken up again (a name
// comes once in one pass).
class WalkedSet {
public:
    void add(size_t value) { m_recent.push_back(value); }
    bool hadBefore(size_t value) const { return std::binary_search(m_sorted.begin(), m_sorted.end(), value); }
    void settle()
    {
        std::sort(m_recent.begin(), m_recent.end());
        const size_t middle = m_sorted.size();
        m_sorted.insert(m_sorted.end(), m_recent.begin(), m_recent.end());
        std::inplace_merge(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(middle), m_sorted.end());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
        std::vector<size_t>().swap(m_recent);
    }

private:
    std::vector<size_t> m_sorted;
    std::vector<size_t> m_recent;
};

// What a whole listing holds, whatever its order: the same names and types give the same figure.
struct ListingDigest {
    size_t names = 0;
    size_t sum = 0;

    void add(const char* name, unsigned char type)
    {
        size_t h = nameHash(name) ^ (static_cast<size_t>(type) * 0x9e3779b97f4a7c15ULL);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        sum += h;
        ++names;
    }
    bool operator==(const ListingDigest&) const = default;
};

struct Child {
    std::string name;
    unsigned char type;
    off_t after; // where the listing goes on past this name
    ino_t inode;
};

// One folder the walk is in, with the part of its listing read and not yet walked.
struct Frame {
    int fd = -1; // closed while the walk is below a level past the held ones
    std::vector<Child> children;
    size_t next = 0;
    bool listed = false;      // the listing has been read to its end
    off_t resumeAt = 0;       // where to go on with the listing once the folder is reopened
    qsizetype pathLength = 0; // of its path, the start of the walk's current path
    dev_t device = 0;         // checked when the walk climbs back to a folder it closed
    ino_t inode = 0;
    struct timespec modified { }; // when it was closed: a name added, removed or renamed since moves it
    // Past the held levels, what the walk needs to take the level up again by name once its
    // place cannot be trusted: the names walked (hashed), and on overlayfs, where the listing is
    // read again from its start each time, what the whole listing held when it was closed.
    WalkedSet walked;
    WalkedSet walkedFolders; // by inode: a folder renamed meanwhile is not walked again
    bool closedBefore = false;
    bool byName = false;       // read from the start again: names walked are passed over
    bool judgedByList = false; // overlayfs: changes are found by what the listing holds
    ListingDigest whenClosed;
    ListingDigest pass;   // of the listing read since its start, while judged by it
    bool changed = false; // said once
};

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class Walker {
public:
    Walker(const WalkOptions& options, const WalkVisitor& visitor, const QStringList& shares)
        : m_options(options)
        , m_visitor(visitor)
        , m_buffer(new char[kListingBufferSize])
        , m_shares(shares.cbegin(), shares.cend())
    {
    }

    ~Walker()
    {
        for (const Frame& frame : m_frames) {
            if (frame.fd >= 0)
                ::close(frame.fd);
        }
    }

    // Walks the open folder `rootFd` (taken over). Depth-first, each folder's listing in the file
    // system's order, with the heap rather than the call stack keeping the place.
    void run(int rootFd, const QString& rootPath)
    {
        enter(rootFd, rootPath);
        while (!m_frames.empty() && !programStopping()) {
            Frame& top = m_frames.back();
            if (top.next >= top.children.size() && !readMore(top)) {
                if (!climb())
                    return;
                continue;
            }
            const Child child = std::move(top.children[top.next++]);
            if (m_frames.size() > kHeldLevels) {
                // Only levels past the held ones are ever closed and taken up again.
                const size_t name = nameHash(child.name.c_str());
                // overlayfs may give two layers' items one number: there names alone decide.
                const bool folder = !top.judgedByList && (child.type == DT_DIR || child.type == DT_UNKNOWN);
                if (top.byName && (top.walked.hadBefore(name) || (folder && top.walkedFolders.hadBefore(child.inode))))
                    continue;
                top.walked.add(name);
                if (folder)
                    top.walkedFolders.add(child.inode);
            }
            if (m_options.skipHidden && child.name[0] == '.')
                continue;
            const int depth = static_cast<int>(m_frames.size());
            WalkEntry entry;
            entry.name = QFile::decodeName(child.name.c_str());
            entry.path = joinPath(m_path, entry.name);
            entry.depth = depth;
            if (isShare(entry.path))
                continue;
            bool typeKnown = false;
            if (m_options.statItems || child.type == DT_UNKNOWN) {
                struct stat st { };
                if (::fstatat(top.fd, child.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // vanished between listing and stat
                entry.info = fileInfoFromStat(st);
                typeKnown = true;
            }
            if (!typeKnown) {
                entry.info.isDirectory = child.type == DT_DIR;
                entry.info.isRegularFile = child.type == DT_REG;
                entry.info.isSymbolicLink = child.type == DT_LNK;
            }
            WorkKind::step();
            const WalkAction action = m_visitor(entry);
            if (action == WalkAction::Stop)
                return;
            if (action == WalkAction::SkipDescendants || !entry.info.isDirectory)
                continue;
            if (m_options.maxDepth >= 0 && depth >= m_options.maxDepth)
                continue;
            if (m_options.skipPackageDescendants && isPackageExtension(pathExtension(entry.name)))
                continue;
            const int childFd = openFolderAt(top.fd, child.name.c_str());
            if (childFd < 0) {
                // Reported already as an item; passed over.
                if (m_options.onUnreadable)
                    m_options.onUnreadable(entry.path, errno);
                continue;
            }
            enter(childFd, std::move(entry.path));
        }
    }

private:
    // Even a stat of a share's mount point waits on its server.
    bool isShare(const QString& path) const
    {
        if (m_shares.isEmpty() || !m_shares.contains(path))
            return false;
        if (m_options.onShare)
            m_options.onShare(path);
        return true;
    }

    // Makes the open folder `fd` (taken over) the walk's current level; its listing is read as the
    // walk goes.
    void enter(int fd, QString path)
    {
        Frame frame;
        frame.fd = fd;
        if (m_frames.size() >= kHeldLevels) {
            struct stat st { };
            if (::fstat(fd, &st) != 0) {
                if (m_options.onUnreadable)
                    m_options.onUnreadable(path, errno);
                ::close(fd);
                return;
            }
            frame.device = st.st_dev;
            frame.inode = st.st_ino;
            struct statfs fs { };
            frame.judgedByList = ::fstatfs(fd, &fs) == 0 && fs.f_type == kOverlayMagic;
        }
        // A level past the held ones is closed while the walk is below it; what it had read and
        // not walked is let go, and read again from where the walk left it (on overlayfs, from
        // its start, once the rest was read to know later whether it changed).
        if (m_frames.size() > kHeldLevels) {
            Frame& above = m_frames.back();
            struct stat st { };
            if (::fstat(above.fd, &st) == 0)
                above.modified = st.st_mtim;
            above.resumeAt = above.children[above.next - 1].after;
            if (above.judgedByList) {
                // The rest of the listing, read now, tells later whether it changed meanwhile.
                while (readMore(above)) { }
                above.whenClosed = above.pass;
            }
            above.closedBefore = true;
            ::close(above.fd);
            above.fd = -1;
            std::vector<Child>().swap(above.children);
            above.next = 0;
        }
        // One path for all levels, cut back on the way up: a path per level would take memory
        // growing with the square of the depth.
        m_path = std::move(path);
        frame.pathLength = m_path.size();
        m_frames.push_back(std::move(frame));
    }

    // Reads the next part of a level's listing in place of the part walked; false at its end, or
    // where the folder became unreadable (what was read is walked).
    bool readMore(Frame& frame)
    {
        frame.children.clear();
        frame.next = 0;
        while (!frame.listed && frame.children.empty()) {
            const ssize_t length = ::getdents64(frame.fd, m_buffer.get(), kListingBufferSize);
            if (length <= 0) {
                frame.listed = true;
                if (frame.judgedByList && frame.closedBefore && !(frame.pass == frame.whenClosed))
                    sayChanged(frame);
                break;
            }
            for (ssize_t offset = 0; offset < length;) {
                const auto* item = reinterpret_cast<const dirent64*>(m_buffer.get() + offset);
                offset += item->d_reclen;
                if (isDotOrDotDot(item->d_name))
                    continue;
                frame.children.push_back({item->d_name, item->d_type, item->d_off, item->d_ino});
                if (frame.judgedByList)
                    frame.pass.add(item->d_name, item->d_type);
            }
        }
        return !frame.children.empty();
    }

    // Once per level: its listing changed while the walk was below it.
    void sayChanged(Frame& frame)
    {
        if (std::exchange(frame.changed, true))
            return;
        if (m_options.onUnreadable)
            m_options.onUnreadable(m_path.left(frame.pathLength), ESTALE);
    }

    // Leaves the current level. A folder above that was closed is reopened through ".." and must
    // be the one the walk came down from; if the tree was moved meanwhile, the walk ends there.
    bool climb()
    {
        Frame done = std::move(m_frames.back());
        m_frames.pop_back();
        if (!m_frames.empty() && m_frames.back().fd < 0) {
            Frame& up = m_frames.back();
            const int parent = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st { };
            if (parent < 0 || ::fstat(parent, &st) != 0 || st.st_dev != up.device || st.st_ino != up.inode) {
                if (parent >= 0)
                    ::close(parent);
                ::close(done.fd);
                if (m_options.onUnreadable)
                    m_options.onUnreadable(m_path.left(up.pathLength), parent < 0 ? errno : ESTALE);
                return false;
            }
            // Names added, removed or renamed (the folder being walked too) meanwhile move the
            // others: a listing taken up at the old place may miss names or meet one twice, so it
            // is read again from its start, the names walked passed over, and the figure said to
            // be short. On overlayfs places are counts of names and the time is not the listing's:
            // it is read from its start every time and judged by what it holds.
            const bool moved = !sameTime(st.st_mtim, up.modified);
            if (moved)
                sayChanged(up);
            up.byName = up.byName || moved || up.judgedByList;
            const off_t resumeAt = up.byName ? 0 : up.resumeAt;
            if (::lseek(parent, resumeAt, SEEK_SET) != resumeAt) {
                const int error = errno;
                ::close(parent);
                ::close(done.fd);
                if (m_options.onUnreadable)
                    m_options.onUnreadable(m_path.left(up.pathLength), error);
                return false;
            }
            up.fd = parent;
            up.listed = false;
            up.pass = {};
            up.walked.settle();
            up.walkedFolders.settle();
        }
        ::close(done.fd);
        if (!m_frames.empty())
            m_path.truncate(m_frames.back().pathLength);
        return true;
    }

    const WalkOptions& m_options;
    const WalkVisitor& m_visitor;
    std::unique_ptr<char[]> m_buffer;
    std::vector<Frame> m_frames;
    QString m_path; // of the current level
    QSet<QString> m_shares;
};

} // namespace

bool walkFolder(const QString& root, const WalkOptions& options, const WalkVisitor& visitor)
{
    // One spelling for every path the walk names, the mount table's: a share below "R/." or
    // "R//" must be known as the share below "R".
    const QString rootPath = QDir::cleanPath(root);
    const int fd = openFolderAt(AT_FDCWD, QFile::encodeName(rootPath).constData());
    if (fd < 0)
        return false;
    Walker walker(options, visitor, LocalMounts::sharesBelow(rootPath));
    walker.run(fd, rootPath);
    return true;
}

TreeSize measureTree(const QString& root, qint64 itemLimit)
{
    TreeSize result;
    const QByteArray path = QFile::encodeName(root);
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0)
        return result;
    if (S_ISREG(st.st_mode)) {
        result.allocatedBytes = static_cast<qint64>(st.st_blocks) * 512;
        result.logicalBytes = st.st_size;
        result.fileCount = 1;
        return result;
    }
    if (!S_ISDIR(st.st_mode))
        return result;
    qint64 items = 0;
    WalkOptions options;
    options.onUnreadable = [&result](const QString&, int) { result.complete = false; };
    options.onShare = [&result](const QString&) { result.complete = false; };
    walkFolder(root, options, [&](const WalkEntry& item) {
        if (itemLimit > 0 && items >= itemLimit) {
            result.complete = false;
            return WalkAction::Stop;
        }
        ++items;
        if (item.info.isRegularFile) {
            result.allocatedBytes += item.info.allocatedSize;
            result.logicalBytes += item.info.logicalSize;
            ++result.fileCount;
        }
        return WalkAction::Continue;
    });
    return result;
}

} // namespace roror
