/*
 * Test helpers for FUSE shares whose servers never answer. FakeMountTable hands LocalMounts a
 * made-up mount table, while DeadShare and DeadShares start Python FUSE servers and wait until
 * their mount points show in /proc/self/mountinfo. mountTableSpelling is used both to build the
 * fake table and to search the real one, so paths with spaces match either way. The waits poll
 * against generous deadlines because only whether something happens at all counts. Work that stays
 * stuck on a share ends the whole process, since its thread can be neither joined nor abandoned.
 */
#include "tests/support/Shares.h"

#include "base/LocalMounts.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <thread>

namespace roror::test {

namespace {

// As the kernel's tables write a path: a space, tab, newline or backslash as an octal escape.
QByteArray mountTableSpelling(const QString& path)
{
    QByteArray escaped;
    // QFile::encodeName gives the path's local 8-bit bytes, so escaping works on bytes, as the
    // kernel writes them.
    for (const char c : QFile::encodeName(path)) {
        // Example: "/mnt/my share" becomes "/mnt/my\040share", since a space is 32, which is octal
        // 40, padded to three digits.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            escaped += '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

FakeMountTable::FakeMountTable(const QList<std::pair<QString, QString>>& mounts)
{
    // The root line takes mount id 1, so every added line names 1 as its parent. Fields follow
    // mountinfo's order: id, parent, major:minor, root, mount point, options, "-", type, source,
    // super options.
    QByteArray table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id = 2;
    for (const auto& [at, type] : mounts) {
        // Ids start at 2. Example: two mounts get ids 2 and 3 and devices 0:42 and 0:43, so each
        // mount has its own device number.
        const int mount = id++;
        table += QByteArray::number(mount) + " 1 0:" + QByteArray::number(40 + mount) + " / " + mountTableSpelling(at)
            + " rw - " + type.toUtf8() + " server:/export rw\n";
    }
    // The table is captured by value, so the reader outlives the constructor's locals and returns
    // the same bytes on every read.
    LocalMounts::setMountTableReader([table] { return table; });
}

FakeMountTable::~FakeMountTable()
{
    // Clears the reader set by the constructor.
    LocalMounts::setMountTableReader({});
}

QString deadShareUnavailable()
{
    // The cheaper check comes first, and the first missing piece is the reason given.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse here");
    // Any nonzero result counts as missing, including a python3 that cannot start.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import fusepy")})
        != 0)
        return QStringLiteral("python3-fusepy is not installed (scripts/setup installs it)");
    return {};
}

bool mounted(const QString& folder)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable table counts as not mounted.
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The spaces around the path keep "/a/b" from matching a mount at "/a/bc". The kernel's
    // spelling lets paths with spaces match.
    return table.readAll().contains(" " + mountTableSpelling(folder) + " ");
}

bool eventually(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(10);
    // Checked again after the loop, so a condition that came true during the last sleep still
    // counts.
    return done();
}

DeadShares::DeadShares(QStringList folders)
    : m_folders(std::move(folders))
{
    // Each mount point must exist before the server can mount on it.
    for (const QString& folder : m_folders)
        QDir().mkpath(folder);
    // Merging the channels lets the failure message below carry both stdout and stderr.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{fixturePath(QStringLiteral("status/fuse-shares.py")), QStringLiteral("never"), QStringLiteral("-")}
            + m_folders);
    if (!m_server.waitForStarted(10000)) {
        m_problem = QStringLiteral("the FUSE server did not start");
        return;
    }
    for (const QString& folder : m_folders) {
        // The wait also ends when the server exits, and mounted is then checked again, so an
        // exited server counts as a failure. The first folder that fails stops the loop.
        if (!eventually([&] { return mounted(folder) || m_server.state() == QProcess::NotRunning; })
            || !mounted(folder)) {
            m_problem = QStringLiteral("the share was not mounted: ") + QString::fromLocal8Bit(m_server.readAll());
            return;
        }
    }
}

DeadShares::~DeadShares()
{
    // MNT_DETACH detaches each mount at once, even though its server never answers. Unmounting
    // comes before the kill.
    for (const QString& folder : m_folders)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    m_server.kill();
    m_server.waitForFinished(10000);
}

// Uses the never-answering server, with no extra arguments and the mount point first.
DeadShare::DeadShare(QString folder)
    : DeadShare(std::move(folder), QStringLiteral("never-answering-fuse.py"), {})
{
}

DeadShare::DeadShare(QString folder, const QString& server, const QStringList& arguments, MountPoint given)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = fixturePath(QStringLiteral("status/") + server);
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   given == MountPoint::first ? QStringList{script, m_folder} + arguments
                                              : QStringList{script} + arguments + QStringList{m_folder});
    if (!m_server.waitForStarted(10000)) {
        m_problem = QStringLiteral("the FUSE server did not start");
        return;
    }
    // Not a timing check: only a server that never mounts ends here.
    const QDeadlineTimer deadline(60000);
    while (!mounted(m_folder)) {
        // Checked on every 50 ms round, so a server that exits ends the wait at once rather than
        // at the deadline.
        if (deadline.hasExpired() || m_server.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("the share was not mounted: ") + QString::fromLocal8Bit(m_server.readAll());
            return;
        }
        QThread::msleep(50);
    }
}

DeadShare::~DeadShare()
{
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    m_server.kill();
    m_server.waitForFinished(10000);
}

QString stoppedAnswering(const QString& folder)
{
    // shownPath writes a folder inside the fake home from "~".
    return QStringLiteral("The folder “%1” couldn’t be read. It stopped answering.").arg(shownPath(folder));
}

::testing::AssertionResult globalPoolRunsAJob()
{
    // Not a timing check of the machine: a pool filled by the share never runs it at all.
    QFuture<int> job = QtConcurrent::run(QThreadPool::globalInstance(), [] { return 7; });
    const QDeadlineTimer deadline(1000);
    while (!job.isFinished() && !deadline.hasExpired())
        QThread::msleep(10);
    if (!job.isFinished())
        return ::testing::AssertionFailure() << "a global pool job did not run: the pool is held by the share";
    // The 7 the job returns shows that this job itself ran.
    if (job.result() != 7)
        return ::testing::AssertionFailure() << "a global pool job gave " << job.result() << ", not 7";
    return ::testing::AssertionSuccess();
}

namespace detail {

void startDetached(std::function<void()> work)
{
    // Detached, so no handle is kept. Results reach the caller only through the shared state that
    // `work` captures.
    std::thread(std::move(work)).detach();
}

void awaitOrEnd(const std::function<bool()>& done, const char* what)
{
    // Not a timing check: the work only has to end at all.
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << what << " did not end: it waits on the share";
            // std::_Exit neither flushes stdio nor runs static destructors, so this line is
            // flushed by hand. Statics the stuck thread may still reach are left intact.
            std::printf("FAILED: %s did not end\n", what);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        QThread::msleep(20);
    }
}

} // namespace detail

} // namespace roror::test
