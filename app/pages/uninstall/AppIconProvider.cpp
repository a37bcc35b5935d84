#include "app/pages/uninstall/AppIconProvider.h"

#include "app/pages/uninstall/AppIconCache.h"

#include "base/WorkKinds.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QUrl>
#include <memory>
#include <mutex>

namespace roror {

namespace {

// A read longer than this waits on a file system that stopped answering: its thread leaves the
// icon readings' count and later icons go on.
constexpr std::chrono::seconds iconReadLimit{5};

class AppIconResponse : public QQuickImageResponse {
public:
    // What a reading that outlives its response (the image asked for was let go while the read
    // waited on a share) finds: no response, so it touches nothing freed.
    struct Link {
        explicit Link(AppIconResponse* r)
            : response(r)
        {
        }
        std::mutex mutex;
        AppIconResponse* response;
    };

    AppIconResponse(QString path, QSize size)
        : m_path(std::move(path))
        , m_size(size)
        , m_link(std::make_shared<Link>(this))
    {
    }

    ~AppIconResponse() override
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    // Runs on an icon reading's thread, whatever became of the response meanwhile.
    static void run(const std::shared_ptr<Link>& link, const QString& path, QSize size)
    {
        const QImage image = AppIconCache::shared().image(path, size);
        const std::lock_guard lock(link->mutex);
        if (!link->response)
            return;
        link->response->m_image = image;
        emit link->response->finished();
    }

    const QString& path() const { return m_path; }
    QSize size() const { return m_size; }
    const std::shared_ptr<Link>& link() const { return m_link; }

private:
    QString m_path;
    QSize m_size;
    QImage m_image;
    std::shared_ptr<Link> m_link;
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
    // scans and analyses; each waits in line on the share its app lies on, so icons of apps on a
    // share that stopped answering never hold those of local apps.
    const QString& path = response->path();
    iconReadings().start<bool>(
        QDir::isAbsolutePath(path) ? placeOfPath(path) : WorkPlace(QString()),
        [link = response->link(), path = response->path(), size = response->size()](std::atomic<quint64>&) {
            AppIconResponse::run(link, path, size);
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
