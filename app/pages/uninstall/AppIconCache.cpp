/*
 * Keeps decoded app icons in a QCache bounded by byte cost, keyed by size and bundle path and
 * guarded by one mutex across threads. shared returns a single instance for the whole process.
 */
#include "app/pages/uninstall/AppIconCache.h"

#include "app/pages/uninstall/AppIcon.h"

namespace roror {

AppIconCache::AppIconCache(qsizetype maxBytes)
    : m_images(maxBytes)
{
}

QString AppIconCache::key(const QString& bundlePath, const QSize& size)
{
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(':')
        + bundlePath;
}

QImage AppIconCache::image(const QString& bundlePath, const QSize& size)
{
    const QString k = key(bundlePath, size);
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage* cached = m_images.object(k))
            return *cached;
    }
    // Decoding runs outside the lock so a slow read blocks no other lookup; two threads missing
    // the same key both decode, and the later insert replaces the earlier one.
    const QImage decoded = AppIcon::load(bundlePath, size);
    QMutexLocker lock(&m_mutex);
    // The cost is at least 1, so a null image still counts against the limit.
    m_images.insert(k, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes()));
    return decoded;
}

bool AppIconCache::contains(const QString& bundlePath, const QSize& size) const
{
    QMutexLocker lock(&m_mutex);
    return m_images.contains(key(bundlePath, size));
}

void AppIconCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_images.clear();
}

AppIconCache& AppIconCache::shared()
{
    // Never destroyed: a reading that returns from a share as the program ends still stores here.
    static AppIconCache* const cache = new AppIconCache;
    return *cache;
}

} // namespace roror
