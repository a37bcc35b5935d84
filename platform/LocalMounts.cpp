#include "platform/LocalMounts.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <chrono>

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
#endif

} // namespace

bool pathIsOnLocalMounts(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
#if defined(__linux__)
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!c.readAt || now - *c.readAt >= std::chrono::seconds(2)) {
        const auto text = c.reader ? c.reader() : kernelTable();
        c.mounts = text ? LinuxProcfs::parseProcMountinfo(std::string_view(text->constData(), text->size()))
                        : QList<LinuxProcfs::MountEntry>();
        c.readAt = now;
    }
    return LinuxProcfs::crossesOnlyLocalMounts(QDir::cleanPath(path), c.mounts);
#else
    // No table to judge by: nothing is taken to be local.
    return false;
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
