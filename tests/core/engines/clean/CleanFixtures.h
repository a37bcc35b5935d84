#pragma once

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::test {

// Makes a named pipe at `path`; false when this file system cannot hold one.
inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `work` on a thread of its own while a writer keeps opening and closing the pipe at `fifo`,
// so work that waits on the pipe sees it end at once instead of hanging the test; work that never
// opens the pipe is not disturbed (a writer cannot open a pipe nobody reads). Returns what `work`
// returns, or throws what it throws.
template <class Work>
auto withFifoUnblocked(const QString& fifo, Work work) -> decltype(work())
{
    auto result = std::async(std::launch::async, std::move(work));
    const QByteArray encoded = QFile::encodeName(fifo);
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return result.get();
}

// Folders bound into the cache from elsewhere, undone whatever the test's outcome. Where it can, the
// test thread gets a mount namespace of its own first, so no other process ever sees the mounts.
class CleanAcrossMounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "bind mounts need root";
        m_hostNamespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_hostNamespace >= 0 && ::unshare(CLONE_NEWNS) == 0) {
            m_private = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            if (!m_private)
                leaveNamespace();
        }
    }
    void TearDown() override
    {
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            ::umount2(QFile::encodeName(*it).constData(), MNT_DETACH);
        m_mounts.clear();
        if (m_private)
            leaveNamespace();
        if (m_hostNamespace >= 0)
            ::close(m_hostNamespace);
    }
    // False when this system does not allow the mount (a container without the right).
    bool bind(const QString& from, const QString& onto)
    {
        if (!QFileInfo::exists(from))
            QDir().mkpath(from);
        if (!QFileInfo::exists(onto))
            QDir().mkpath(onto);
        if (::mount(QFile::encodeName(from).constData(), QFile::encodeName(onto).constData(), nullptr, MS_BIND, nullptr)
            != 0)
            return false;
        m_mounts.append(onto);
        return true;
    }
    QString why() const
    {
        return QStringLiteral("bind mounts are not allowed here (%1, %2 mount namespace)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)), m_private ? "private" : "shared");
    }

    TestEnv env;
    QStringList m_mounts;

private:
    void leaveNamespace()
    {
        ::setns(m_hostNamespace, CLONE_NEWNS);
        m_private = false;
    }
    int m_hostNamespace = -1;
    bool m_private = false;
};

} // namespace roror::test
