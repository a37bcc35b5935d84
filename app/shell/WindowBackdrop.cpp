#include "app/shell/WindowBackdrop.h"

#include "app/kit/GlassBlit.h"
#include "app/kit/GlassSource.h"
#include "base/WhenEnded.h"
#include "base/WorkKind.h"
#include "platform/DesktopWallpaper.h"
#include "platform/desktop/CompositorBlur.h"

#include <QQuickWindow>
#include <QPointer>
#include <QSGImageNode>
#include <QTimer>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

namespace roror {
namespace {

// Long enough for the settings tool's own time limit and for decoding a large picture.
std::chrono::milliseconds& desktopReadLimit()
{
    static std::chrono::milliseconds limit = std::chrono::seconds(10);
    return limit;
}

// Long enough for decoding a large picture.
std::chrono::milliseconds& imageReadLimit()
{
    static std::chrono::milliseconds limit = std::chrono::seconds(10);
    return limit;
}

// The picture a reading brought, or nothing when it was given up (the picture shown so far stays);
// a reading that failed gives the plain base.
std::optional<QImage> pictureRead(QFuture<QImage>& read)
{
    try {
        return read.result();
    } catch (const WorkStalled&) {
        return std::nullopt;
    } catch (...) {
        return QImage();
    }
}

} // namespace

WindowBackdrop::WindowBackdrop(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

WindowBackdrop::~WindowBackdrop()
{
    if (!m_frame.isNull())
        GlassSource::shared().clear();
    GlassSource::shared().setDesktopShown(false);
}

void WindowBackdrop::changed()
{
    emit layersChanged();
    polish();
}

void WindowBackdrop::setHasScore(bool value)
{
    if (m_hasScore == value)
        return;
    m_hasScore = value;
    emit auraChanged();
    changed();
}

void WindowBackdrop::setScore(int value)
{
    if (m_score == value)
        return;
    m_score = value;
    // The frame shows only the tone, whose colours arrive through their own setters; repainting it
    // (and every glass surface over it) for each new score of a live refresh would cost far more.
    emit auraChanged();
}

void WindowBackdrop::setBackgroundImageUrl(const QUrl& value)
{
    if (m_imageUrl == value)
        return;
    m_imageUrl = value;
    changed();
}

void WindowBackdrop::setBackgroundImageRevision(int value)
{
    if (m_imageRevision == value)
        return;
    m_imageRevision = value;
    changed();
}

void WindowBackdrop::setBaseColor(const QColor& value)
{
    if (m_base == value)
        return;
    m_base = value;
    changed();
}

void WindowBackdrop::setAuraSoftColor(const QColor& value)
{
    if (m_auraSoft == value)
        return;
    m_auraSoft = value;
    changed();
}

void WindowBackdrop::setAuraOrbColor(const QColor& value)
{
    if (m_auraOrb == value)
        return;
    m_auraOrb = value;
    changed();
}

void WindowBackdrop::setDark(bool value)
{
    if (m_dark == value)
        return;
    m_dark = value;
    changed();
}

QString WindowBackdrop::desktopLayer() const
{
    if (CompositorBlur::available())
        return QStringLiteral("blur");
    return m_desktop.isNull() ? QStringLiteral("none") : QStringLiteral("wallpaper");
}

bool WindowBackdrop::desktopReading() const
{
    return !CompositorBlur::available() && (m_desktopJob || !m_desktopRead);
}

void WindowBackdrop::publishDesktopShown()
{
    GlassSource::shared().setDesktopShown(desktopLayer() != QLatin1String("none"));
}

void WindowBackdrop::loadDesktopIfNeeded()
{
    if (CompositorBlur::available() || m_desktopJob)
        return;
    const QSize cover = size().toSize();
    if (m_desktopRead && m_desktopDark == m_dark && m_desktopCover.width() >= cover.width()
        && m_desktopCover.height() >= cover.height())
        return;
    // The settings are read (possibly through a helper program) and the picture decoded and
    // blurred off the GUI thread; the window shows its plain base until the picture arrives. The
    // job starts once this frame's own painting is done.
    m_desktopJob = true;
    const bool dark = m_dark;
    QPointer<WindowBackdrop> self(this);
    QTimer::singleShot(0, this, [self, dark, cover] { startDesktopRead(self, dark, cover); });
}

void WindowBackdrop::setDesktopReadLimit(std::chrono::milliseconds limit)
{
    desktopReadLimit() = limit;
}

void WindowBackdrop::startDesktopRead(QPointer<WindowBackdrop> self, bool dark, QSize cover)
{
    // Every window reads the same settings and picture, so they all wait on one place: while a
    // reading stays stuck there, the next is refused at once instead of taking another thread.
    const QFuture<QImage> read = desktopReadings().start<QImage>(
        QStringLiteral("desktop wallpaper"),
        [dark, cover](std::atomic<quint64>&) {
            const auto path = DesktopWallpaper::currentPath(dark);
            // The settings answered: decoding the picture gets a limit of its own.
            WorkKind::step();
            return path ? blurredDesktopImage(*path, cover) : QImage();
        },
        desktopReadLimit());
    if (!self)
        return;
    whenEnded(read, self.data(), [self, dark, cover](QFuture<QImage> ended) {
        const std::optional<QImage> picture = pictureRead(ended);
        self->m_desktopJob = false;
        self->m_desktopRead = true;
        self->m_desktopDark = dark;
        self->m_desktopCover = cover;
        if (picture)
            self->m_desktop = *picture;
        self->publishDesktopShown();
        self->polish();
    });
}

QString WindowBackdrop::auraTone() const
{
    return toRaw(roror::auraTone(m_score));
}

qreal WindowBackdrop::sheenTopOpacity() const
{
    return roror::sheenTopOpacity(m_hasScore);
}

void WindowBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void WindowBackdrop::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        polish();
}

void WindowBackdrop::loadImageIfNeeded()
{
    const QString path = m_imageUrl.isLocalFile() ? m_imageUrl.toLocalFile() : QString();
    if (path == m_imagePath && m_imageRevision == m_imageReadRevision)
        return;
    if (path.isEmpty()) {
        m_imagePath = path;
        m_imageReadRevision = m_imageRevision;
        m_image = QImage();
        return;
    }
    // The answer of the reading under way asks for this one again.
    if (m_imageJob)
        return;
    m_imagePath = path;
    m_imageReadRevision = m_imageRevision;
    // Decoded for the largest area the window can cover on its screen, so a resize never reads
    // the file again.
    QSize cover = size().toSize();
    if (window() && window()->screen())
        cover = cover.expandedTo(window()->screen()->virtualSize());
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    startImageRead(path, m_imageRevision, (QSizeF(cover) * ratio).toSize());
}

void WindowBackdrop::setImageReadLimit(std::chrono::milliseconds limit)
{
    imageReadLimit() = limit;
}

void WindowBackdrop::startImageRead(const QString& path, int revision, QSize cover)
{
    m_imageJob = true;
    ++m_imageReads;
    // The stored copy lies in the settings folder, which may be on a share that stopped answering.
    // Every window reads it at one place: while a reading stays stuck there, the next is refused at
    // once instead of taking another thread.
    QPointer<WindowBackdrop> self(this);
    const QFuture<QImage> read = backgroundReadings().start<QImage>(
        QStringLiteral("window background"),
        [path, cover](std::atomic<quint64>&) { return readBackdropImage(path, cover); }, imageReadLimit());
    whenEnded(read, this, [self, path, revision](QFuture<QImage> ended) {
        const std::optional<QImage> picture = pictureRead(ended);
        self->m_imageJob = false;
        // A picture asked for since then is read next; this one is only shown if still wanted.
        const QUrl& wanted = self->m_imageUrl;
        if (picture && wanted.isLocalFile() && wanted.toLocalFile() == path && self->m_imageRevision == revision)
            self->m_image = *picture;
        self->polish();
    });
}

void WindowBackdrop::updatePolish()
{
    if (!window() || width() <= 0 || height() <= 0)
        return;
    loadImageIfNeeded();
    if (m_imagePath.isEmpty())
        loadDesktopIfNeeded();
    const qreal ratio = window()->effectiveDevicePixelRatio();
    BackdropLayers layers;
    layers.base = m_base;
    // Over the compositor's blur the base is a veil; the window itself is translucent.
    if (CompositorBlur::available())
        layers.base.setAlphaF(float(compositorBaseOpacity));
    else
        layers.desktop = m_desktop;
    layers.image = m_image;
    if (m_hasScore)
        layers.score = m_score;
    layers.auraSoft = m_auraSoft;
    layers.auraOrb = m_auraOrb;
    // Without alpha where nothing in it is translucent (no compositor blur behind it): the renderer
    // then copies it rather than blending it over the window colour, and draws nothing under it.
    m_frame = GlassBlit::withoutAlphaWhereOpaque(renderBackdrop((size() * ratio).toSize(), ratio, layers));
    m_frameDirty = true;
    // The glass surfaces show a blurred copy of what is drawn here, kept at a fraction of the
    // window size; painting that copy small costs far less than shrinking the full frame.
    const QSize reduced(std::max(1, int(std::ceil(width() / GlassSource::reduction))),
                        std::max(1, int(std::ceil(height() / GlassSource::reduction))));
    const QImage picture = renderBackdrop(reduced, reduced.width() / width(), layers);
    const bool smooth = layers.image.isNull() && layers.desktop.isNull() && !layers.score;
    const int copy = ++m_glassCopies;
    if (smooth && copy == 1) {
        // The first frame takes the smooth start-up backdrop unblurred (the blur moves it by a few
        // colour steps at most); the blurred copy follows once that frame is up.
        GlassSource::shared().setBackdropImage(picture, size(), true);
        QTimer::singleShot(0, this, [this, picture, copy, covered = size()] {
            if (m_glassCopies == copy)
                GlassSource::shared().setBackdropImage(picture, covered);
        });
    } else {
        GlassSource::shared().setBackdropImage(picture, size());
    }
    update();
    publishDesktopShown();
    emit frameChanged();
}

QSGNode* WindowBackdrop::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_frame.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_frameDirty = true;
    }
    if (m_frameDirty) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameDirty = false;
    }
    node->setRect(boundingRect());
    node->setFiltering(QSGTexture::Linear);
    return node;
}

} // namespace roror
