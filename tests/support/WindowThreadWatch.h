#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <thread>

namespace roror::test {

// Watches from a thread of its own that the window thread keeps serving its events while the test
// asks for work on shares that stopped answering. A window thread held by a share would never come
// back, nor could the process end while a call of it waits on the share: once it has served nothing
// for 5 s, the shares' servers are ended, which lets that call fail, and held() says so.
class WindowThreadWatch {
public:
    explicit WindowThreadWatch(QList<qint64> servers)
    {
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { ++m_ticks; });
        m_tick.start();
        m_watchdog = std::thread([this, servers = std::move(servers)] {
            int seen = -1;
            QElapsedTimer still;
            still.start();
            while (!m_finished.load()) {
                const int now = m_ticks.load();
                if (now != seen) {
                    seen = now;
                    still.restart();
                } else if (still.hasExpired(5000)) {
                    std::printf("the window thread waits on the dead share: its server is ended\n");
                    std::fflush(nullptr);
                    m_held.store(true);
                    for (const qint64 server : servers)
                        ::kill(static_cast<pid_t>(server), SIGKILL);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~WindowThreadWatch() { stop(); }
    WindowThreadWatch(const WindowThreadWatch&) = delete;
    WindowThreadWatch& operator=(const WindowThreadWatch&) = delete;

    // Whether the window thread gets back to its events within a generous budget: a window held by
    // a share never does, one that is not does at once.
    bool servesAgain(int budgetMs = 5000)
    {
        const int before = m_ticks.load();
        const QDeadlineTimer deadline(budgetMs);
        while (m_ticks.load() <= before) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Whether the watchdog found the window thread held and ended the servers.
    bool held() const { return m_held.load(); }

    // Stops watching; true when the window thread never stood still.
    bool stop()
    {
        m_finished.store(true);
        if (m_watchdog.joinable())
            m_watchdog.join();
        m_tick.stop();
        return !m_held.load();
    }

private:
    QTimer m_tick;
    std::atomic<int> m_ticks{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_held{false};
    std::thread m_watchdog;
};

} // namespace roror::test
