#include "core/support/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror {

namespace {

// Where a chain of links at `path` ends; the path itself when it is no link (or not there yet).
QString followLinks(const QString& path)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = target;
    }
    return current;
}

} // namespace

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
    if (m_error.isEmpty())
        m_error = QString::fromLocal8Bit(std::strerror(error));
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
}

bool AtomicFile::open()
{
    if (!m_error.isEmpty() || m_fd >= 0)
        return false;
    m_target = followLinks(m_path);
    const QFileInfo target(m_target);
    m_folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return fail(errno);

    struct stat existing { };
    const QByteArray name = QFile::encodeName(target.fileName());
    const bool exists = ::fstatat(m_folder, name.constData(), &existing, 0) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
            + QByteArrayLiteral(".tmp");
        m_fd = ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        m_newFileMode);
        if (m_fd >= 0) {
            m_tempName = candidate;
            break;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0)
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
    const QByteArray name = QFile::encodeName(QFileInfo(m_target).fileName());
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
