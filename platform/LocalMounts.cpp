#include "platform/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <chrono>
#include <climits>
#include <cstdlib>

#if defined(__linux__)
#include "platform/linux/LinuxProcfs.h"
#endif

namespace roror::LocalMounts {

namespace {

#if defined(__linux__)
struct Cache {
    QMutex mutex;
    std::function<std::optional<QByteArray>()> reader;
    std::optional<std::chrono::steady_clock::time_point> readAt;
    QList<LinuxProcfs::MountEntry> mounts;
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
        c.readAt = now;
    }
    return c.mounts;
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

QStringList sharesBelow(const QString& folder)
{
    if (!QDir::isAbsolutePath(folder))
        return {};
#if defined(__linux__)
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

} // namespace roror::LocalMounts
