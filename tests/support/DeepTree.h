#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/resource.h>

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
