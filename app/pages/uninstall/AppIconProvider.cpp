#include "app/pages/uninstall/AppIconProvider.h"

#include "app/pages/uninstall/AppIconCache.h"

#include "core/support/WorkKinds.h"

#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QUrl>

namespace roror {

namespace {

// A read longer than this waits on a file system that stopped answering: its thread leaves the
// icon readings' count and later icons go on.
constexpr std::chrono::seconds iconReadLimit{5};

class AppIconResponse : public QQuickImageResponse {
public:
    AppIconResponse(QString path, QSize size)
        : m_path(std::move(path))
        , m_size(size)
    {
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    void run()
    {
        m_image = AppIconCache::shared().image(m_path, m_size);
        emit finished();
    }

private:
    QString m_path;
    QSize m_size;
    QImage m_image;
};

} // namespace

QQuickImageResponse* AppIconProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    QSize size = requestedSize;
    if (size.width() <= 0 && size.height() <= 0)
        size = QSize(defaultSide, defaultSide);
    else if (size.width() <= 0)
        size.setWidth(size.height());
    else if (size.height() <= 0)
        size.setHeight(size.width());
    auto* response = new AppIconResponse(QUrl::fromPercentEncoding(id.toUtf8()), size);
    // Icons decode on the icon readings, so a table full of icons never holds up the pool that
    // scans and analyses.
    iconReadings().start<bool>(
        QString(),
        [response](std::atomic<quint64>&) {
            response->run();
            return true;
        },
        iconReadLimit);
    return response;
}

void AppIconProvider::install(QQmlEngine* engine)
{
    if (engine && !engine->imageProvider(id))
        engine->addImageProvider(id, new AppIconProvider);
}

} // namespace roror
