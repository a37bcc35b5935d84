#include "platform/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include "platform/linux/LinuxProcfs.h"
#include "platform/linux/MountProbes.h"
#endif

namespace roror::LocalMounts {

namespace {

#if defined(__linux__)
struct Cache {
    QMutex mutex;
    std::function<std::optional<QByteArray>()> reader;
    std::optional<std::chrono::steady_clock::time_point> readAt;
    QList<LinuxProcfs::MountEntry> mounts;
    bool anyShare = false; // a mount in the table that is not known to be local
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

std::optional<QByteArray> kernelTable()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The table, read afresh when the last reading is two seconds old. Called with the mutex held.
const QList<LinuxProcfs::MountEntry>& currentMounts(Cache& c)
{
    const auto now = std::chrono::steady_clock::now();
    if (!c.readAt || now - *c.readAt >= std::chrono::seconds(2)) {
        const auto text = c.reader ? c.reader() : kernelTable();
        c.mounts = text ? LinuxProcfs::parseProcMountinfo(std::string_view(text->constData(), text->size()))
                        : QList<LinuxProcfs::MountEntry>();
        c.anyShare = std::any_of(c.mounts.cbegin(), c.mounts.cend(), [](const LinuxProcfs::MountEntry& mount) {
            return !LinuxProcfs::isLocalFileSystem(mount.fstype);
        });
        c.readAt = now;
    }
    return c.mounts;
}

// Whether the table lists any share at all: without one, no way can lead onto one, and the
// step-by-step looks are spared. Called without the mutex.
bool anyShareMounted()
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    currentMounts(c);
    return c.anyShare;
}
#endif

} // namespace

bool pathIsOnLocalMounts(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
#if defined(__linux__)
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    return LinuxProcfs::crossesOnlyLocalMounts(QDir::cleanPath(path), currentMounts(c));
#else
    // No table to judge by: nothing is taken to be local.
    return false;
#endif
}

namespace {

// statStepByStep on the bytes of a path, so that a name that is not UTF-8 is looked at as it is.
std::optional<struct stat> stepByStep(const QByteArray& path, const std::function<bool(const QByteArray&)>& mayEnter,
                                      const std::function<QByteArray(const QByteArray&)>& onDisk)
{
    if (!path.startsWith('/'))
        return std::nullopt;
    constexpr int kMaxLinks = 40;
    const auto look = [&](const QByteArray& step) -> std::optional<struct stat>
    {
        struct stat st { };
        if (!mayEnter(step) || ::lstat((onDisk ? onDisk(step) : step).constData(), &st) != 0)
            return std::nullopt;
        return st;
    };
    const auto parts = [](const QByteArray& text) {
        QList<QByteArray> found = text.split('/');
        found.removeAll(QByteArray());
        return found;
    };
    QList<QByteArray> pending = parts(path);
    QByteArray at; // the folders gone through, links resolved; empty for the root
    std::optional<struct stat> found;
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        found.reset();
        if (part == ".")
            continue;
        if (part == "..") {
            at.truncate(std::max<qsizetype>(0, at.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = at + '/' + part;
        found = look(next);
        if (!found)
            return std::nullopt;
        if (S_ISLNK(found->st_mode)) {
            // Read here and followed step by step, never by the kernel.
            char target[PATH_MAX];
            const QByteArray link = onDisk ? onDisk(next) : next;
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || ++links > kMaxLinks)
                return std::nullopt;
            const QByteArray to(target, length);
            if (to.startsWith('/'))
                at.clear();
            pending = parts(to) + pending;
            found.reset();
            continue;
        }
        if (!pending.isEmpty() && !S_ISDIR(found->st_mode))
            return std::nullopt;
        at = next;
    }
    // Ended on a folder gone through already ("..", ".", a link to it, or the root).
    return found ? found : look(at.isEmpty() ? QByteArray("/") : at);
}

} // namespace

std::optional<struct stat> statStepByStep(const QString& path, const std::function<bool(const QString&)>& mayEnter,
                                          const std::function<QString(const QString&)>& onDisk)
{
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    std::function<QByteArray(const QByteArray&)> bytesOnDisk;
    if (onDisk)
        bytesOnDisk = [&](const QByteArray& step) { return QFile::encodeName(onDisk(QFile::decodeName(step))); };
    return stepByStep(
        QFile::encodeName(path), [&](const QByteArray& step) { return mayEnter(QFile::decodeName(step)); },
        bytesOnDisk);
}

bool existsOnLocalMounts(const QString& path)
{
    return QDir::isAbsolutePath(path) && existsOnLocalMounts(QFile::encodeName(QDir::cleanPath(path)));
}

bool existsOnLocalMounts(const QByteArray& path)
{
    // A link may lead anywhere, into a share too: so each step, a link's target's too. The mount
    // table is read as text, where a name that is not UTF-8 reads with marks: such a step is then
    // taken for a share wherever its text meets one, never for local where it is not.
    return stepByStep(path, [](const QByteArray& step) { return pathIsOnLocalMounts(QFile::decodeName(step)); }, {})
        .has_value();
}

bool leadsOntoShare(const QString& path, const QString& root)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(root))
        return false;
#if defined(__linux__)
    if (!anyShareMounted())
        return false;
    // The table names mounts where they really are.
    QString realRoot = QDir::cleanPath(root);
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(realRoot).constData(), resolved))
        realRoot = QFile::decodeName(resolved);
    const auto atOrAbove = [](const QString& mount, const QString& step) {
        return mount == QLatin1String("/") || step == mount || step.startsWith(mount + QLatin1Char('/'));
    };
    bool share = false;
    statStepByStep(QDir::cleanPath(path), [&](const QString& step) {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        for (const LinuxProcfs::MountEntry& mount : currentMounts(c)) {
            if (atOrAbove(mount.mountPath, step) && !LinuxProcfs::isLocalFileSystem(mount.fstype)
                && !atOrAbove(mount.mountPath, realRoot)) {
                share = true;
                return false;
            }
        }
        return true;
    });
    return share;
#else
    return false;
#endif
}

QStringList sharesBelow(const QString& folder)
{
    if (!QDir::isAbsolutePath(folder))
        return {};
#if defined(__linux__)
    if (!anyShareMounted())
        return {};
    const QString written = QDir::cleanPath(folder);
    // The table names mounts where they really are; the folder is what the walk spells.
    QString real = written;
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(written).constData(), resolved))
        real = QFile::decodeName(resolved);
    QStringList found;
    {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        found = LinuxProcfs::nonLocalMountsBelow(real, currentMounts(c));
    }
    if (real != written) {
        const QString base = written == QLatin1String("/") ? QString() : written;
        for (QString& path : found)
            path = base + path.mid(real == QLatin1String("/") ? 0 : real.size());
    }
    return found;
#else
    return {};
#endif
}

QString shareName(const QString& device, const QString& deviceNumber, const QString& fstype)
{
    return deviceNumber.isEmpty() ? fstype + QLatin1Char(' ') + device : QStringLiteral("dev ") + deviceNumber;
}

QString shareOf(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return path;
#if defined(__linux__)
    const auto innermost = [](const QList<LinuxProcfs::MountEntry>& mounts, const QString& step) {
        const LinuxProcfs::MountEntry* found = nullptr;
        for (const LinuxProcfs::MountEntry& mount : mounts) {
            const QString& at = mount.mountPath;
            const bool above = at == QLatin1String("/") || step == at || step.startsWith(at + QLatin1Char('/'));
            if (above && (!found || at.size() >= found->mountPath.size()))
                found = &mount;
        }
        return found;
    };
    {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        if (currentMounts(c).isEmpty())
            return QDir::cleanPath(path);
        if (!c.anyShare)
            return {};
    }
    QString share;
    statStepByStep(QDir::cleanPath(path), [&](const QString& step) {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        const LinuxProcfs::MountEntry* mount = innermost(currentMounts(c), step);
        if (!mount || LinuxProcfs::isLocalFileSystem(mount->fstype))
            return true;
        share = shareName(mount->device, mount->deviceNumber, mount->fstype);
        return false;
    });
    return share;
#else
    return path;
#endif
}

void setMountTableReader(std::function<std::optional<QByteArray>()> reader)
{
#if defined(__linux__)
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    c.reader = std::move(reader);
    c.readAt.reset();
#else
    Q_UNUSED(reader);
#endif
}

void lookAtShare(const QString& share, std::function<void(bool answered)> answered)
{
#if defined(__linux__)
    QString mountPoint = share;
    if (!share.startsWith(QLatin1Char('/'))) {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        mountPoint.clear();
        for (const LinuxProcfs::MountEntry& mount : currentMounts(c)) {
            if (shareName(mount.device, mount.deviceNumber, mount.fstype) == share) {
                mountPoint = mount.mountPath;
                break;
            }
        }
    }
    if (mountPoint.isEmpty()) {
        answered(false); // gone from the table
        return;
    }
    lookInHelper(
        QFile::encodeName(mountPoint),
        [answered = std::move(answered)](const std::optional<MountAnswer>& answer) { answered(answer.has_value()); });
#else
    Q_UNUSED(share);
    answered(false);
#endif
}

} // namespace roror::LocalMounts
