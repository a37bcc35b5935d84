#include "base/LocalMounts.h"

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
#include "base/MountTable.h"
#include "base/MountProbes.h"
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

// Never destroyed: the kinds' threads find places with it while the program ends.
Cache& cache()
{
    static Cache* const instance = new Cache;
    return *instance;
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
// `reached`, when given, is set to the path with the links of the steps gone through resolved, the
// rest as written: where the last step taken or refused lies.
std::optional<struct stat> stepByStep(const QByteArray& path, const std::function<bool(const QByteArray&)>& mayEnter,
                                      const std::function<QByteArray(const QByteArray&)>& onDisk,
                                      QByteArray* reached = nullptr)
{
    if (reached)
        *reached = path;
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
    const auto stopAt = [&](const QByteArray& step) -> std::optional<struct stat>
    {
        if (reached) {
            *reached = step;
            for (const QByteArray& part : std::as_const(pending))
                *reached += '/' + part;
        }
        return std::nullopt;
    };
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
            return stopAt(next);
        if (S_ISLNK(found->st_mode)) {
            // Read here and followed step by step, never by the kernel.
            char target[PATH_MAX];
            const QByteArray link = onDisk ? onDisk(next) : next;
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || ++links > kMaxLinks)
                return stopAt(next);
            const QByteArray to(target, length);
            if (to.startsWith('/'))
                at.clear();
            pending = parts(to) + pending;
            found.reset();
            continue;
        }
        if (!pending.isEmpty() && !S_ISDIR(found->st_mode))
            return stopAt(next);
        at = next;
    }
    if (reached)
        *reached = at.isEmpty() ? QByteArray("/") : at;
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

namespace {

#if defined(__linux__)
bool atOrAbove(const QString& mount, const QString& step)
{
    return mount == QLatin1String("/") || step == mount || step.startsWith(mount + QLatin1Char('/'));
}

// The mount `step` lies on: the one mounted deepest above it.
const LinuxProcfs::MountEntry* innermost(const QList<LinuxProcfs::MountEntry>& mounts, const QString& step)
{
    const LinuxProcfs::MountEntry* found = nullptr;
    for (const LinuxProcfs::MountEntry& mount : mounts) {
        if (atOrAbove(mount.mountPath, step) && (!found || mount.mountPath.size() >= found->mountPath.size()))
            found = &mount;
    }
    return found;
}

// Where following `path` (absolute) step by step, its links too, leads without entering a share.
struct Followed {
    QString reached; // the links of the steps gone through resolved, the rest as written, cleaned
    std::optional<LinuxProcfs::MountEntry> share; // the first share a step would enter; not looked at
};

// Absent when the mount table cannot be read: then nothing is looked at either.
std::optional<Followed> follow(const QString& path)
{
    Cache& c = cache();
    {
        const QMutexLocker lock(&c.mutex);
        if (currentMounts(c).isEmpty())
            return std::nullopt;
    }
    Followed followed;
    QByteArray reached;
    stepByStep(
        QFile::encodeName(QDir::cleanPath(path)),
        [&](const QByteArray& step) {
            const QMutexLocker lock(&c.mutex);
            const LinuxProcfs::MountEntry* mount = innermost(currentMounts(c), QFile::decodeName(step));
            if (!mount || LinuxProcfs::isLocalFileSystem(mount->fstype))
                return true;
            followed.share = *mount;
            return false;
        },
        {}, &reached);
    followed.reached = QDir::cleanPath(QFile::decodeName(reached));
    return followed;
}
#endif

} // namespace

bool leadsOntoShare(const QString& path, const QString& root)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(root))
        return false;
#if defined(__linux__)
    if (!anyShareMounted())
        return false;
    // The table names mounts where they really are.
    const std::optional<Followed> followedRoot = follow(root);
    if (!followedRoot)
        return false;
    const QString& realRoot = followedRoot->reached;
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
    // The table names mounts where they really are; the folder is what the walk spells. Found as
    // shareOf finds the folder's share: nothing on a share is looked at, so a link in one is not
    // followed.
    const std::optional<Followed> followed = follow(written);
    if (!followed)
        return {};
    const QString& real = followed->reached;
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
    {
        Cache& c = cache();
        const QMutexLocker lock(&c.mutex);
        if (currentMounts(c).isEmpty())
            return QDir::cleanPath(path);
        if (!c.anyShare)
            return {};
    }
    const std::optional<Followed> followed = follow(path);
    if (!followed)
        return QDir::cleanPath(path);
    return followed->share ? shareName(followed->share->device, followed->share->deviceNumber, followed->share->fstype)
                           : QString();
#else
    return path;
#endif
}

std::optional<QString> shareOfByTable(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return path;
#if defined(__linux__)
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    const QList<LinuxProcfs::MountEntry>& mounts = currentMounts(c);
    if (mounts.isEmpty())
        return QDir::cleanPath(path);
    if (!c.anyShare)
        return QString();
    // The first step whose mount is a share is that mount's own point, a path the kernel wrote with
    // every link resolved: each step up to it is a plain folder, which shareOf would go through.
    QString step;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt; // taken back from where a link led: only a look tells
        if (part == QLatin1String("."))
            continue;
        step += QLatin1Char('/') + part;
        const LinuxProcfs::MountEntry* mount = innermost(mounts, step);
        if (mount && !LinuxProcfs::isLocalFileSystem(mount->fstype))
            return shareName(mount->device, mount->deviceNumber, mount->fstype);
    }
    return std::nullopt;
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
