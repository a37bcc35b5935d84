#include "base/AtomicFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace roror {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What names our temporaries of `fileName`: ".<name>.roror-<pid>-<random>.tmp" (and what a
// writer of ours derives from one, such as QSettings's own copy).
QByteArray temporaryPrefix(const QByteArray& fileName)
{
    return '.' + fileName + QByteArrayLiteral(".roror-");
}

QString fileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

QByteArray readLink(const QByteArray& path, int* error)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t size = ::readlink(path.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (size < 0) {
            *error = errno;
            return {};
        }
        if (size < buffer.size()) {
            buffer.truncate(size);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the process that named a temporary `pid` may still write it: not once it is gone, nor
// once it is a zombie (killed, not yet reaped by its parent), nor when the number now belongs to
// a process started after the temporary last changed.
bool writerMayLive(pid_t pid, const struct stat& temporary)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it are the state, then numbers.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.isEmpty() || fields.at(0) == "Z" || fields.at(0) == "X")
        return false;
    // The start time, in clock ticks since the boot (the 22nd field, the 20th after the name).
    bool known = false;
    const qint64 startTicks = fields.value(19).toLongLong(&known);
    QFile machine(QStringLiteral("/proc/stat"));
    if (!known || !machine.open(QIODevice::ReadOnly))
        return true;
    qint64 bootTime = 0;
    for (const QByteArray& entry : machine.readAll().split('\n')) {
        if (entry.startsWith("btime "))
            bootTime = entry.mid(6).trimmed().toLongLong();
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (bootTime <= 0 || ticks <= 0)
        return true;
    // A second's grace either way for the boot time's rounding.
    return bootTime + startTicks / ticks <= temporary.st_mtim.tv_sec + 1;
}

} // namespace

QString saveTarget(const QString& path, int* error)
{
    QByteArray current = QFile::encodeName(path);
    if (!current.startsWith('/')) {
        char* here = ::getcwd(nullptr, 0);
        if (!here) {
            *error = errno;
            return {};
        }
        current = QByteArray(here) + '/' + current;
        std::free(here);
    }
    // As the kernel's own lookup: each folder is resolved by the file system, then the last part
    // is followed while it is a link.
    for (int hop = 0; hop <= 40; ++hop) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArrayLiteral("/") : current.left(slash);
        const QByteArray name = current.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..") {
            *error = EISDIR;
            return {};
        }
        char* real = ::realpath(folder.constData(), nullptr);
        if (!real) {
            *error = errno;
            return {};
        }
        const QByteArray realFolder(real);
        std::free(real);
        const QByteArray full = (realFolder == "/" ? QByteArray() : realFolder) + '/' + name;
        struct stat st { };
        if (::lstat(full.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return QFile::decodeName(full);
        const QByteArray link = readLink(full, error);
        if (link.isEmpty()) {
            if (*error == 0)
                *error = ENOENT;
            return {};
        }
        current = link.startsWith('/') ? link : realFolder + '/' + link;
    }
    *error = ELOOP;
    return {};
}

SaveLock::SaveLock(const QString& target)
    : m_target(target)
    , m_lock(std::make_unique<QLockFile>(target + QStringLiteral(".lock")))
{
}

SaveLock::~SaveLock() = default;

std::optional<QString> SaveLock::acquire(int timeoutMs)
{
    // QLockFile reads a lock file it finds to judge whether its owner still lives, and opening a
    // pipe there waits for a writer that may never come.
    struct stat st { };
    if (::lstat(QFile::encodeName(m_lock->fileName()).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("its lock file %1 is %2, not a regular file, so no save can take its turn")
            .arg(m_lock->fileName(), fileKind(st.st_mode));
    // QLockFile waits for a lock to grow old (30 s) where its holder died in a way it does not
    // tell: killed before it wrote its number in the lock, or not yet reaped by its parent. Such a
    // lock is taken over here; removeStaleLockFile() still leaves one whose holder lives, which
    // keeps a lock of the system on it.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_lock->tryLock(0))
            return std::nullopt;
        if (m_lock->error() != QLockFile::LockFailedError)
            break;
        if (holderIsGone() && m_lock->removeStaleLockFile())
            continue;
        if (deadline.hasExpired())
            break;
        QThread::msleep(static_cast<unsigned long>(qBound(qint64(1), deadline.remainingTime(), qint64(50))));
    }
    const int saved = errno;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another save of this file did not end in time (its lock %1 is held)")
            .arg(m_lock->fileName());
    case QLockFile::PermissionError:
        return systemText(EACCES);
    default:
        break;
    }
    // Qt gives no reason for a lock file it could not write; a full disk is the usual one.
    const int slash = m_target.lastIndexOf(QLatin1Char('/'));
    struct statvfs room { };
    if (::statvfs(QFile::encodeName(m_target.left(qMax(slash, 1))).constData(), &room) == 0
        && (room.f_bavail == 0 || room.f_favail == 0))
        return systemText(ENOSPC);
    return systemText(saved ? saved : EIO);
}

bool SaveLock::holderIsGone() const
{
    struct stat lock { };
    if (::stat(QFile::encodeName(m_lock->fileName()).constData(), &lock) != 0)
        return false;
    qint64 holder = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&holder, &host, &application)) {
        // A holder writes its lock at once; one that says nothing after a second never will.
        struct timespec now { };
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec > lock.st_mtim.tv_sec + 1;
    }
    return host == QSysInfo::machineHostName() && holder > 0 && holder != ::getpid()
        && !writerMayLive(static_cast<pid_t>(holder), lock);
}

void SaveLock::removeStaleTemporaries() const
{
    const int slash = m_target.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = QFile::encodeName(m_target.left(qMax(slash, 1)));
    const QByteArray prefix = temporaryPrefix(QFile::encodeName(m_target.mid(slash + 1)));
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int folderFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        // A writer still alive keeps its own: only one whose lock outlived it could still write.
        bool numbered = false;
        const pid_t pid = static_cast<pid_t>(name.mid(prefix.size()).split('-').value(0).toLongLong(&numbered));
        if (!numbered || pid <= 0)
            continue;
        struct stat st { };
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (pid != ::getpid() && writerMayLive(pid, st))
            continue;
        ::unlinkat(folderFd, name.constData(), 0);
    }
    ::closedir(dir);
}

QByteArray SaveLock::temporaryName(const QByteArray& fileName)
{
    return temporaryPrefix(fileName) + QByteArray::number(::getpid()) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + QByteArrayLiteral(".tmp");
}

bool keepFileSetup(int fd, const QString& path, const struct stat& existing)
{
    // Where this user may not give the file away, it stays theirs.
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    // Every attribute the file system lets this user set, the access ACL among them.
    const QByteArray source = QFile::encodeName(path);
    const ssize_t listSize = ::llistxattr(source.constData(), nullptr, 0);
    if (listSize > 0) {
        QByteArray names(listSize, '\0');
        const ssize_t got = ::llistxattr(source.constData(), names.data(), static_cast<size_t>(names.size()));
        for (const QByteArray& name : names.left(qMax<ssize_t>(got, 0)).split('\0')) {
            if (name.isEmpty())
                continue;
            const ssize_t valueSize = ::lgetxattr(source.constData(), name.constData(), nullptr, 0);
            if (valueSize < 0)
                continue;
            QByteArray value(valueSize, '\0');
            const ssize_t read
                = ::lgetxattr(source.constData(), name.constData(), value.data(), static_cast<size_t>(value.size()));
            if (read >= 0)
                (void)::fsetxattr(fd, name.constData(), value.constData(), static_cast<size_t>(read), 0);
        }
    }
    // Last: the mode also sets an ACL's mask, which it then equals.
    return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

AtomicFile::AtomicFile(const QString& path, mode_t newFileMode)
    : m_path(path)
    , m_newFileMode(newFileMode)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(int error)
{
    return fail(systemText(error));
}

bool AtomicFile::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
    discard();
    return false;
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folder >= 0) {
        if (!m_tempName.isEmpty())
            ::unlinkat(m_folder, m_tempName.constData(), 0);
        ::close(m_folder);
        m_folder = -1;
    }
    m_tempName.clear();
    m_lock.reset();
}

bool AtomicFile::open()
{
    if (!m_error.isEmpty() || m_fd >= 0)
        return false;
    int error = 0;
    m_target = saveTarget(m_path, &error);
    if (m_target.isEmpty())
        return fail(error);
    const int slash = m_target.lastIndexOf(QLatin1Char('/'));
    m_folder = ::open(QFile::encodeName(m_target.left(qMax(slash, 1))).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return fail(errno);
    const QByteArray name = QFile::encodeName(m_target.mid(slash + 1));
    struct stat existing { };
    if (::fstatat(m_folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        return fail(EISDIR);

    m_lock = std::make_unique<SaveLock>(m_target);
    if (const auto notLocked = m_lock->acquire())
        return fail(*notLocked);
    m_lock->removeStaleTemporaries();
    // Read again under the lock: the file as the last writer left it.
    const bool exists = ::fstatat(m_folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = SaveLock::temporaryName(name);
        // Readable by no one else until it has the file's own mode.
        m_fd = ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        exists ? 0600 : m_newFileMode);
        if (m_fd >= 0) {
            m_tempName = candidate;
            break;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (exists && !keepFileSetup(m_fd, m_target, existing))
        return fail(errno);
    return true;
}

bool AtomicFile::write(const char* data, qint64 size)
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(errno);
        // A write that takes nothing without saying why would loop for ever.
        if (written == 0)
            return fail(ENOSPC);
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    // A file system that cannot flush a plain file (EINVAL) has nothing more to give.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    // Some file systems (NFS) report a lost write only when the file is closed.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    const QByteArray name = QFile::encodeName(m_target.mid(m_target.lastIndexOf(QLatin1Char('/')) + 1));
    if (::renameat(m_folder, m_tempName.constData(), m_folder, name.constData()) != 0)
        return fail(errno);
    m_tempName.clear();
    // The new name is in place; flushing the folder only makes it last through a power cut.
    ::fsync(m_folder);
    discard();
    return true;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& content, mode_t newFileMode)
{
    AtomicFile file(path, newFileMode);
    if (file.open() && file.write(content) && file.commit())
        return std::nullopt;
    return file.errorString();
}

} // namespace roror
