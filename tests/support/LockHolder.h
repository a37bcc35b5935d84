#pragma once

#include <QList>
#include <QString>
#include <functional>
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

// Something the window reads while saves wait for another process: what it is, how it is read,
// and what it must give.
struct WindowRead {
    const char* what;
    std::function<QString()> read;
    QString expected;
};

// Each read gives what it must at once (well within the other process's hold), not after the saves.
void expectReadsAtOnce(const QList<WindowRead>& reads);

} // namespace roror::test
