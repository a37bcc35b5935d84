/*
 * Test helpers for deep and wide folder trees and for the resources a walk of them uses.
 * makeFolderChain and removeDeepTree move through open folder descriptors with the *at calls, one
 * level at a time, so no path string grows with the depth and only a few descriptors are open at
 * once. makeWideFolder and listingOrder build a broad folder and read it back. PeakMemory,
 * TemporaryInMemory and OpenFileLimit change process state when they are made and read it or undo
 * it later, so each must live across the test work it measures or enables. onSmallStack blocks
 * until its work ends.
 */
#include "tests/support/DeepTree.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace roror::test {

namespace {

// Each level must be a folder. With O_NOFOLLOW, a link standing in place of a level makes the open
// fail rather than leave the tree.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

// Also false when `top` cannot be opened. When a level fails, the levels made so far stay in place
// for removeDeepTree.
bool makeFolderChain(const QString& top, int levels, qint64 bottomBytes)
{
    int fd = ::open(QFile::encodeName(top).constData(), kFolderFlags);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // mkdirat fails when "d" already exists, so the chain must start in a folder that has
        // none. The child is opened before the parent is closed, so each step holds only those
        // two.
        const int child = ::mkdirat(fd, "d", 0700) == 0 ? ::openat(fd, "d", kFolderFlags) : -1;
        ::close(fd);
        fd = child;
    }
    if (fd < 0)
        return false;
    // O_EXCL makes a second call on the same chain fail instead of writing into an older bottom
    // file.
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = file >= 0;
    // Written rather than truncated, so the file takes room on the disk.
    const std::string block(4096, 'b');
    // The file is written in 4096-byte blocks with a short last one: 10000 bytes go as 4096, 4096
    // and 1808. A short or failed write ends the loop with false. With 0 or fewer bytes the file
    // stays empty, and the result is true if the file was created.
    for (qint64 left = bottomBytes; written && left > 0; left -= qint64(block.size())) {
        const size_t size = size_t(std::min<qint64>(left, qint64(block.size())));
        written = ::write(file, block.data(), size) == ssize_t(size);
    }
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return written;
}

// Goes down by entering the first subfolder a listing finds, unlinking the non-folder entries read
// before it. When a folder has no subfolder left, it climbs back and removes that folder from its
// parent by the last name in `names`.
void removeDeepTree(const QString& top)
{
    int fd = ::open(QFile::encodeName(top).constData(), kFolderFlags);
    std::vector<std::string> names; // from `top` down to the open folder
    while (fd >= 0) {
        std::string folder;
        // A listing of its own, so each pass reads the folder from its start.
        if (DIR* dir = ::fdopendir(::openat(fd, ".", kFolderFlags))) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                if (entry->d_type == DT_DIR) {
                    folder = name;
                    break;
                }
                ::unlinkat(fd, name.c_str(), 0);
            }
            ::closedir(dir);
        }
        if (!folder.empty()) {
            // If a subfolder cannot be opened, the walk stops with the tree partly removed.
            const int child = ::openat(fd, folder.c_str(), kFolderFlags);
            if (child < 0)
                break;
            ::close(fd);
            fd = child;
            names.push_back(folder);
            continue;
        }
        // Back at `top` with nothing left below it. `top` itself is removed by its path after the
        // loop.
        if (names.empty())
            break;
        // Opening ".." of the open folder reaches the parent without any stored path. Only each
        // entered name is kept, to remove that folder from its parent.
        const int parent = ::openat(fd, "..", kFolderFlags);
        ::close(fd);
        fd = parent;
        // A folder that stays would be entered again and again.
        if (fd < 0 || ::unlinkat(fd, names.back().c_str(), AT_REMOVEDIR) != 0)
            break;
        names.pop_back();
    }
    if (fd >= 0)
        ::close(fd);
    ::rmdir(QFile::encodeName(top).constData());
}

// Counts every entry of /proc/self/fd, which includes files and sockets as well as folders. Only a
// difference between two counts taken the same way is meaningful.
int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Each name is the stem plus its index; nameLength 3 gives "nnn0", "nnn1" and so on, all distinct.
// Item 0 and every folderEvery-th item after it become folders: with folderEvery 4, that is items
// 0, 4 and 8. folderEvery must not be 0.
bool makeWideFolder(const QString& folder, int names, int nameLength, int folderEvery)
{
    const int top = ::open(QFile::encodeName(folder).constData(), kFolderFlags);
    if (top < 0)
        return false;
    const std::string stem(static_cast<size_t>(nameLength), 'n');
    bool made = true;
    for (int i = 0; i < names && made; ++i) {
        const std::string name = stem + std::to_string(i);
        if (i % folderEvery == 0) {
            // The subfolder is opened only to create "inside" through it. A failure at mkdirat,
            // openat or the file clears `made` and ends the loop.
            const int sub = ::mkdirat(top, name.c_str(), 0700) == 0 ? ::openat(top, name.c_str(), kFolderFlags) : -1;
            const int file = sub >= 0 ? ::openat(sub, "inside", O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
            made = file >= 0;
            if (file >= 0)
                ::close(file);
            if (sub >= 0)
                ::close(sub);
            continue;
        }
        // Without O_EXCL an existing file is simply opened again. A rerun into the same folder
        // therefore fails only at the first folder, where mkdirat finds the name taken.
        const int file = ::openat(top, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        made = file >= 0;
        if (file >= 0)
            ::close(file);
    }
    ::close(top);
    return made;
}

// Names come in readdir order, unsorted. A folder that cannot be opened gives an empty list, the
// same as an empty folder.
std::vector<std::string> listingOrder(const QString& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

namespace {

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 where it cannot be read.
qint64 statusKiB(const QByteArray& field)
{
    // A line such as "VmRSS:   1234 kB" yields 1234: the text after the colon is trimmed and its
    // first word parsed. The colon keeps one field name from matching a longer name. A number that
    // fails to parse gives 0, not -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// m_start stays -1 unless the write that restarts the peak succeeded, and then grownKiB reports
// -1.
PeakMemory::PeakMemory()
{
    ::malloc_trim(0); // what earlier work freed goes back, so that using it again counts
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1) {
        // QFile buffers writes, so the file is closed before VmRSS is read to make sure the write
        // has reached the kernel.
        clear.close();
        m_start = statusKiB("VmRSS");
    }
}

// Example: 100000 KiB resident at construction and a peak of 160000 KiB later give 60000. The peak
// covers the whole process, so other threads' allocations count as well.
qint64 PeakMemory::grownKiB() const
{
    const qint64 peak = statusKiB("VmHWM");
    return m_start < 0 || peak < 0 ? -1 : peak - m_start;
}

// The thread is joined before the call returns, so `work` and what it captures only need to live
// for the call. A stack overflow brings down the whole process.
void onSmallStack(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Must be set before start() to take effect for this thread.
    thread->setStackSize(512 * 1024);
    thread->start();
    thread->wait();
}

// TMPDIR moves to /dev/shm only when it is a tmpfs the process can write; otherwise it stays as it
// was. Only what reads TMPDIR afterwards is affected.
TemporaryInMemory::TemporaryInMemory()
    : m_saved(qgetenv("TMPDIR"))
    , m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
{
    struct statfs fs { };
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK) == 0)
        qputenv("TMPDIR", "/dev/shm");
}

// An originally unset variable is removed again rather than set to an empty value.
TemporaryInMemory::~TemporaryInMemory()
{
    if (m_wasSet)
        qputenv("TMPDIR", m_saved);
    else
        qunsetenv("TMPDIR");
}

// The first attempt raises the hard limit to at least `soft`, which only a privileged process may
// do. If that fails, the soft limit becomes `soft` capped at the hard limit: with a hard limit of
// 4096, asking for 30000 gives 4096. The destructor puts back both saved limits.
OpenFileLimit::OpenFileLimit(rlim_t soft)
{
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    // Past the hard limit where the process may raise it (as root), else up to it.
    rlimit raised{soft, std::max(soft, m_saved.rlim_max)};
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
        return;
    rlimit changed = m_saved;
    changed.rlim_cur = std::min(soft, m_saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &changed);
}

OpenFileLimit::~OpenFileLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &m_saved);
}

} // namespace roror::test
