#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace roror::test {

// The chains the deep-tree tests walk: thousands of levels under the usual limit of 1,024 open files,
// and tens of thousands under a raised one.
struct DeepChain {
    int levels;
    rlim_t openFiles;
};
inline constexpr DeepChain kDeepChains[] = {{3000, 1024}, {25000, 30000}};

// A chain of `levels` folders named "d" below the existing folder `top`, made one level at a time
// through open folders (its paths pass the longest the kernel takes whole), with a file "bottom" of
// `bottomBytes` at its end. False when a level could not be made.
bool makeFolderChain(const QString& top, int levels, qint64 bottomBytes);

// Removes `top` and everything below it, however deep, holding one folder open at a time and
// without recursion (QDir::removeRecursively cannot reach past the longest path).
void removeDeepTree(const QString& top);

// Folders the process has open now (/proc/self/fd).
int openDescriptors();

// A folder as wide as a cache gets: `names` items below the existing folder `folder`, each name
// `nameLength` characters or a few more; every `folderEvery`th is a folder holding one empty file
// "inside", the others empty files. False when one could not be made.
bool makeWideFolder(const QString& folder, int names, int nameLength, int folderEvery);

// The names of a folder in the order the file system lists them.
std::vector<std::string> listingOrder(const QString& folder);

// The process's peak resident memory counted from now (/proc/self/clear_refs starts it afresh,
// after the memory freed so far is handed back): grownKiB() is how far above the resident memory
// of that moment it went. Meant for a process of
// its own (a test run in private mounts), where nothing else runs meanwhile.
class PeakMemory {
public:
    PeakMemory();
    // -1 where the kernel's figures cannot be read or the peak not started afresh.
    qint64 grownKiB() const;

private:
    qint64 m_start = -1;
};

// Runs `work` on a thread with a small stack, as pool threads have on some platforms: a walk whose
// stack grows with the depth of the tree crashes there.
void onSmallStack(const std::function<void()>& work);

// While it lives, temporary folders (a TestEnv made meanwhile) go to a file system in memory where
// there is one: removing thousands of folders from a disk that discards each freed block takes
// minutes rather than a moment.
class TemporaryInMemory {
public:
    TemporaryInMemory();
    ~TemporaryInMemory();
    TemporaryInMemory(const TemporaryInMemory&) = delete;
    TemporaryInMemory& operator=(const TemporaryInMemory&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet = false;
};

// Sets the soft limit of open files while it lives: past the hard limit where the process may raise
// it, else up to it.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t soft);
    ~OpenFileLimit();
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace roror::test
