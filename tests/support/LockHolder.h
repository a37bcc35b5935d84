#pragma once

#include <QString>
#include <memory>

class QProcess;

namespace roror::test {

// Another Roror process holding a file's save lock (the QLockFile beside it) for a while: a child
// of this test program, run for the current test only.
class LockHolder {
public:
    // Starts the child and returns once it holds `lockPath`; held() says whether it does.
    LockHolder(const QString& lockPath, int holdMs);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return m_held; }
    // Waits for the child to let go and end.
    bool waitForEnd(int timeoutMs);

    // Called first in a test that starts one: in the child, holds the lock and ends the process.
    static void actIfChild();

private:
    std::unique_ptr<QProcess> m_child;
    bool m_held = false;
};

} // namespace roror::test
