#include "app/kit/GlassBackdropRegion.h"

#include "app/kit/GlassBlit.h"
#include "app/kit/GlassSource.h"
#include "app/kit/SightedUpdate.h"
#include "app/kit/SoftwareDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <mutex>
#include <utility>
#include <vector>

namespace roror {

GlassBackdropRegion::GlassBackdropRegion(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(&GlassSource::shared(), &GlassSource::changed, this, [this] { update(); });
}

void GlassBackdropRegion::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void GlassBackdropRegion::setWash(const GlassWash::Look& wash)
{
    if (wash == m_wash)
        return;
    m_wash = wash;
    emit washChanged();
    update();
}

void GlassBackdropRegion::setWashColor(const QColor& color)
{
    GlassWash::Look wash = m_wash;
    wash.color = color;
    setWash(wash);
}

void GlassBackdropRegion::setWashBorderWidth(qreal width)
{
    GlassWash::Look wash = m_wash;
    wash.borderWidth = width;
    setWash(wash);
}

void GlassBackdropRegion::setWashBorderColor(const QColor& color)
{
    GlassWash::Look wash = m_wash;
    wash.borderColor = color;
    setWash(wash);
}

GlassWash::Look GlassBackdropRegion::washLook() const
{
    GlassWash::Look wash = m_wash;
    wash.radius = m_radius;
    return wash;
}

bool GlassBackdropRegion::onOverlay() const
{
    for (const QQuickItem* up = parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickOverlay"))
            return true;
    }
    return false;
}

void GlassBackdropRegion::paintRegion(QPainter* painter, const QImage& image, QSizeF window, const QTransform& toWindow,
                                      QSizeF size, qreal radius)
{
    paintRegion(painter, image, QRectF(QPointF(0, 0), window), toWindow, size, radius);
}

void GlassBackdropRegion::paintRegion(QPainter* painter, const QImage& image, const QRectF& imageInWindow,
                                      const QTransform& toWindow, QSizeF size, qreal radius)
{
    if (image.isNull() || imageInWindow.isEmpty() || size.isEmpty())
        return;
    const qreal kx = imageInWindow.width() / image.width();
    const qreal ky = imageInWindow.height() / image.height();
    // Maps the blurred copy (the part of the window it covers, maybe reduced) onto this item.
    QBrush brush(image);
    brush.setTransform(QTransform::fromScale(kx, ky) * QTransform::fromTranslate(imageInWindow.x(), imageInWindow.y())
                       * toWindow.inverted());
    QPainterPath shape;
    const qreal r = std::min(radius, std::min(size.width(), size.height()) / 2);
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), r, r);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A copy at the window's own size is drawn pixel for pixel (a fraction of a pixel off cannot
    // be told on a blur); a reduced one is smoothed as it is scaled up.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, kx > 1.001 || ky > 1.001);
    painter->fillPath(shape, brush);
}

void GlassBackdropRegion::paint(QPainter* painter)
{
    const GlassSource& source = GlassSource::shared();
    m_paintedAt = mapToScene(QPointF(0, 0));
    // A surface inside a sheet or dialog lies on that opaque card: the window's backdrop there
    // would cut a window through the card and its dimming.
    if (!onOverlay() && source.available()) {
        ++*m_paints;
        paintRegion(painter, source.image(), source.windowSize(),
                    QTransform::fromTranslate(m_paintedAt.x(), m_paintedAt.y()), size(), m_radius);
    }
    const GlassWash::Look wash = washLook();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    GlassWash::paintWash(painter, size(), wash, GlassWash::corners(wash, size(), dpr));
}

namespace {

// A part of the blurred copy at the window's own scale, and where it lies in the window.
struct WindowPart {
    QImage image;
    QRect at;
};

// The parts that glass regions keep, for others drawn over the same place to share.
class WindowParts {
public:
    static WindowParts& shared()
    {
        static WindowParts parts;
        return parts;
    }
    void add(const void* owner, const WindowPart& part, qint64 of, QSize window)
    {
        std::lock_guard lock(m_lock);
        m_parts.push_back({owner, part, of, window, {}});
    }
    void remove(const void* owner)
    {
        std::lock_guard lock(m_lock);
        std::erase_if(m_parts, [owner](const Entry& e) { return e.owner == owner; });
    }
    // A part of blurred copy `of` for a window of `window` that holds all of `needed`.
    WindowPart find(const QRect& needed, qint64 of, QSize window) const
    {
        if (needed.isEmpty())
            return {};
        std::lock_guard lock(m_lock);
        for (const Entry& e : m_parts) {
            if (e.of == of && e.window == window && e.part.at.contains(needed))
                return e.part;
        }
        return {};
    }

    // `part`'s pixels with the opaque wash `pixel` blended over them once, made when first asked
    // for and kept with the part: the rows sliding over a panel all draw their washed middles from
    // the panel's. Null for a part no region keeps.
    QImage washed(const WindowPart& part, quint32 pixel)
    {
        std::lock_guard lock(m_lock);
        for (Entry& e : m_parts) {
            if (e.part.image.cacheKey() != part.image.cacheKey())
                continue;
            for (const auto& [colour, image] : e.washed) {
                if (colour == pixel)
                    return image;
            }
            QImage image = e.part.image.copy();
            if (!GlassBlit::blendColor(image, QRegion(image.rect()), image.rect(), pixel))
                return {};
            // A theme's change of wash leaves the old one unused: a part keeps the latest two.
            if (e.washed.size() >= 2)
                e.washed.erase(e.washed.begin());
            e.washed.emplace_back(pixel, image);
            return image;
        }
        return {};
    }

private:
    struct Entry {
        const void* owner;
        WindowPart part;
        qint64 of;
        QSize window;
        std::vector<std::pair<quint32, QImage>> washed;
    };
    mutable std::mutex m_lock;
    std::vector<Entry> m_parts;
};

// Counts the frames the windows render, so the pieces of one surface drawn in the same frame count
// as one draw.
std::atomic<quint64> renderedFrames{0};

// What the pieces of one surface share: the blurred copy, the surface's size and shape, and its own
// part of the copy at the window's scale.
class DirectGlass {
public:
    ~DirectGlass() { dropRegion(); }

    QImage image;
    QSizeF windowSize;
    QSizeF size;
    qreal radius = 0;
    GlassWash::Look wash;
    std::shared_ptr<std::atomic<int>> paints;

    // The window pixels drawn this frame with the wash in, for the wash's node placed by `toWindow`
    // to leave alone; each frame's are handed out once.
    QRegion takeWashed(const QTransform& toWindow)
    {
        QRegion washed = std::exchange(m_washed, QRegion());
        return m_washedFrame == renderedFrames.load() && m_washedAt == toWindow ? washed : QRegion();
    }

    // Draws the surface within `damage` (window pixels) with the software renderer's own painter,
    // which the renderer has already placed for this frame.
    void render(QQuickWindow* window, const QRegion& damage, const QTransform& toWindow, qreal opacity)
    {
        QPainter* painter = rendererPainter(window);
        if (!painter || damage.isEmpty())
            return;
        const quint64 frame = renderedFrames.load();
        const bool newFrame = frame != m_frame || toWindow != m_frameAt;
        m_frame = frame;
        m_frameAt = toWindow;
        if (newFrame)
            ++*paints;
        // The surface's other pieces in this frame draw from the part the first one found, where it
        // holds what they draw.
        const QRect drawn = damage.boundingRect();
        if (newFrame || m_framePart.image.isNull() || !m_framePart.at.contains(drawn))
            m_framePart = regionCopy(toWindow, drawn, newFrame);
        if (newFrame)
            m_washed = QRegion();
        const WindowPart& part = m_framePart;
        const QImage& from = part.image.isNull() ? image : part.image;
        const QRectF fromInWindow = part.image.isNull() ? QRectF(QPointF(0, 0), windowSize) : QRectF(part.at);
        if (const QRect plain = washedPixels(toWindow, opacity, part); damage.intersects(plain)
            && blit(painter, damage, toWindow, from, fromInWindow, opacity, &m_washedPart, plain)) {
            m_washed += damage & plain;
            m_washedFrame = frame;
            m_washedAt = toWindow;
            return;
        }
        if (blit(painter, damage, toWindow, from, fromInWindow, opacity))
            return;
        painter->setClipRegion(damage, Qt::ReplaceClip);
        painter->setTransform(toWindow);
        painter->setOpacity(opacity);
        GlassBackdropRegion::paintRegion(painter, from, fromInWindow, toWindow, size, radius);
    }

private:
    // Straight into the window's pixels where the painter draws on an image at the window's own
    // scale and the item is only moved, not scaled or turned.
    bool blit(QPainter* painter, const QRegion& damage, const QTransform& toWindow, const QImage& from,
              const QRectF& fromInWindow, qreal opacity, const QImage* washed = nullptr, const QRect& plain = {})
    {
        if (painter->device()->devType() != QInternal::Image || toWindow.type() > QTransform::TxTranslate)
            return false;
        painter->setTransform(QTransform());
        if (!painter->deviceTransform().isIdentity())
            return false;
        auto* target = static_cast<QImage*>(painter->device());
        const QRectF shape = toWindow.mapRect(QRectF(QPointF(0, 0), size));
        return GlassBlit::fillRoundedRect(*target, damage, shape, radius, from, fromInWindow, opacity, washed, plain);
    }

    // A region drawn again where it stood (rows moving over a panel damage it every frame) is drawn
    // from a part of the blurred copy scaled to the window's size: a plain copy of pixels, where
    // scaling the reduced copy up made each such frame dearer. A region makes its own part on its
    // second frame at one place, so one drawn once, or while it scrolls, keeps no copy; until then,
    // and while it moves, it draws from any other region's part that holds what it draws (rows
    // sliding over their panel draw from the panel's).
    WindowPart regionCopy(const QTransform& toWindow, const QRect& drawn, bool newFrame)
    {
        const QSize window = windowSize.toSize();
        const QRect at = toWindow.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect();
        if (image.isNull() || window.isEmpty() || toWindow.isScaling() || toWindow.isRotating()) {
            dropRegion();
            m_drawsAtPlace = 0;
            return {};
        }
        if (at != m_regionAt || image.cacheKey() != m_regionOf || window != m_regionWindow) {
            m_regionAt = at;
            m_regionOf = image.cacheKey();
            m_regionWindow = window;
            m_drawsAtPlace = 0;
            dropRegion();
        }
        if (!m_region.image.isNull())
            return m_region;
        // A row resting on its panel draws from the panel's part and keeps no copy of its own.
        const QRect shown = at & QRect(QPoint(0, 0), window);
        if (WindowPart whole = WindowParts::shared().find(shown, m_regionOf, window); !whole.image.isNull())
            return whole;
        if (newFrame)
            ++m_drawsAtPlace;
        if (m_drawsAtPlace >= 2) {
            m_region = windowPart(at, window);
            if (!m_region.image.isNull())
                WindowParts::shared().add(this, m_region, m_regionOf, window);
            return m_region;
        }
        return WindowParts::shared().find(drawn & at & QRect(QPoint(0, 0), window), m_regionOf, window);
    }

    // Where this frame's pixels are drawn with the wash's plain middle already in, from a copy of
    // the part drawn from (its own, or the panel's under a sliding row) with the wash blended over
    // it once: wholly covered pixels between the round corners, on a surface at whole pixels and
    // full opacity drawn from an opaque part. Empty where the wash must be drawn over the glass.
    QRect washedPixels(const QTransform& toWindow, qreal opacity, const WindowPart& part)
    {
        if (opacity < 1 || wash.color.alpha() == 0 || part.image.isNull() || part.image.format() != QImage::Format_RGB32
            || toWindow.type() > QTransform::TxTranslate || toWindow.dx() != std::floor(toWindow.dx())
            || toWindow.dy() != std::floor(toWindow.dy()))
            return {};
        const QRectF shape = toWindow.mapRect(QRectF(QPointF(0, 0), size));
        const qreal r = std::max<qreal>(0, std::min({radius, shape.width() / 2, shape.height() / 2}));
        const QRect whole(QPoint(int(std::ceil(shape.left() + r)), int(std::ceil(shape.top()))),
                          QPoint(int(std::floor(shape.right() - r)) - 1, int(std::floor(shape.bottom())) - 1));
        const QRect plain = whole & part.at & GlassWash::plainPixels(size, wash, QPointF(toWindow.dx(), toWindow.dy()));
        if (plain.isEmpty())
            return {};
        // Asked of the shared parts only when the part or the wash changed: each piece of each
        // surface asks at every frame.
        const quint32 pixel = GlassWash::solidColor(wash.color, 1);
        if (m_washedPart.isNull() || m_washedFrom != part.image.cacheKey() || m_washedPixel != pixel) {
            m_washedPart = WindowParts::shared().washed(part, pixel);
            m_washedFrom = part.image.cacheKey();
            m_washedPixel = pixel;
        }
        return m_washedPart.isNull() ? QRect() : plain;
    }

    void dropRegion()
    {
        if (!m_region.image.isNull())
            WindowParts::shared().remove(this);
        m_region = {};
    }

    // The part of the window-sized copy under `at`, made from the reduced copy with a margin so the
    // smoothing at its edges is that of the whole, with where it lies in the window.
    WindowPart windowPart(const QRect& at, const QSize& window)
    {
        const QRect part = at.intersected(QRect(QPoint(0, 0), window));
        if (part.isEmpty())
            return {};
        const qreal sx = image.width() / qreal(window.width());
        const qreal sy = image.height() / qreal(window.height());
        const QRect reduced
            = QRectF(part.x() * sx - 2, part.y() * sy - 2, part.width() * sx + 4, part.height() * sy + 4)
                  .toAlignedRect()
                  .intersected(image.rect());
        const QRectF reducedInWindow(reduced.x() / sx, reduced.y() / sy, reduced.width() / sx, reduced.height() / sy);
        const QImage scaled = image.copy(reduced).scaled(reducedInWindow.size().toSize().expandedTo(QSize(1, 1)),
                                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {GlassBlit::withoutAlphaWhereOpaque(scaled), QRect(reducedInWindow.topLeft().toPoint(), scaled.size())};
    }

    WindowPart m_region;
    QRect m_regionAt;
    qint64 m_regionOf = 0;
    QSize m_regionWindow;
    int m_drawsAtPlace = 0;
    quint64 m_frame = ~quint64(0);
    QTransform m_frameAt;
    WindowPart m_framePart;
    QImage m_washedPart;
    qint64 m_washedFrom = 0;
    quint32 m_washedPixel = 0;
    QRegion m_washed;
    quint64 m_washedFrame = ~quint64(0);
    QTransform m_washedAt;
};

// One piece of a surface's rectangle. The pieces clear of the round corners are drawn opaque
// wherever the copy is, so the renderer leaves out whatever lies under them (the panel under a
// list's rows) instead of drawing it only to draw over it.
class DirectGlassNode : public QSGRenderNode {
public:
    DirectGlassNode(QQuickWindow* window, std::shared_ptr<DirectGlass> glass)
        : m_window(window)
        , m_glass(std::move(glass))
    {
    }

    void render(const RenderState* state) override
    {
        // The damage of this frame that the piece covers, in window pixels (none where a clipping
        // parent hides it), cut to the pixels whose centres the piece holds: neighbouring pieces at a
        // fraction of a pixel share a pixel's row or column, and a translucent surface must not be
        // drawn twice there.
        const QRegion* damage = state->clipRegion();
        if (!damage)
            return;
        const QTransform toWindow = matrix()->toTransform();
        const QRectF at = toWindow.mapRect(piece);
        const QRect owned(QPoint(qRound(at.left()), qRound(at.top())),
                          QPoint(qRound(at.right()) - 1, qRound(at.bottom()) - 1));
        m_glass->render(m_window, damage->intersected(owned), toWindow, inheritedOpacity());
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        // The renderer itself treats a piece drawn at less than full opacity as translucent.
        return opaque && m_glass->image.format() == QImage::Format_RGB32 ? BoundedRectRendering | OpaqueRendering
                                                                         : BoundedRectRendering;
    }
    QRectF rect() const override { return piece; }

    QRectF piece;
    bool opaque = false;

private:
    QQuickWindow* m_window;
    std::shared_ptr<DirectGlass> m_glass;
};

// The pieces of one surface, under the node its item hands the scene graph, and its wash over them.
class GlassPieces : public QSGNode {
public:
    std::shared_ptr<DirectGlass> glass = std::make_shared<DirectGlass>();
    GlassWashNode* wash = nullptr;
};

} // namespace

bool GlassBackdropRegion::drawsDirectly() const
{
    return window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

QSGNode* GlassBackdropRegion::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    if (!drawsDirectly())
        return QQuickPaintedItem::updatePaintNode(old, data);
    const GlassSource& source = GlassSource::shared();
    const GlassWash::Look wash = washLook();
    const bool glassShown = !onOverlay() && source.available();
    const bool washShown = wash.color.alpha() > 0 || (wash.borderWidth > 0 && wash.borderColor.alpha() > 0);
    if ((!glassShown && !washShown) || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    // Four corners, the band across between them, and the top and bottom between the corners:
    // only the corners have translucent round edges.
    const qreal w = width(), h = height();
    const qreal r = std::max<qreal>(0, std::min({m_radius, w / 2, h / 2}));
    QList<QPair<QRectF, bool>> pieces;
    if (glassShown) {
        if (r > 0) {
            pieces = {{QRectF(0, 0, r, r), false},
                      {QRectF(w - r, 0, r, r), false},
                      {QRectF(0, h - r, r, r), false},
                      {QRectF(w - r, h - r, r, r), false}};
        }
        pieces.append({QRectF(0, r, w, h - 2 * r), true});
        pieces.append({QRectF(r, 0, w - 2 * r, r), true});
        pieces.append({QRectF(r, h - r, w - 2 * r, r), true});
        pieces.removeIf([](const QPair<QRectF, bool>& p) { return p.first.isEmpty(); });
    }

    auto* node = static_cast<GlassPieces*>(old);
    // The software renderer places a node by the transform, opacity and clip of its parent as it
    // last went over them, and it keeps none for a plain node like this one: a piece or wash added
    // under it later would be drawn at the window's origin, unfaded and unclipped. A surface that
    // gains one (the blurred copy arriving after it was first shown) is built anew, all in one go.
    if (node && (node->childCount() - (node->wash ? 1 : 0) < pieces.size() || (washShown && !node->wash))) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new GlassPieces;
        node->glass->paints = m_paints;
        for (qsizetype i = 0; i < pieces.size(); ++i)
            node->appendChildNode(new DirectGlassNode(window(), node->glass));
        // The wash goes last, over the pieces.
        if (washShown) {
            node->wash = new GlassWashNode(window());
            node->wash->alreadyWashed
                = [glass = node->glass](const QTransform& toWindow) { return glass->takeWashed(toWindow); };
            node->appendChildNode(node->wash);
        }
    }
    DirectGlass& glass = *node->glass;
    glass.image = source.image();
    glass.windowSize = source.windowSize();
    glass.size = size();
    glass.radius = m_radius;
    glass.wash = wash;
    for (qsizetype shown = node->childCount() - (node->wash ? 1 : 0); shown > pieces.size(); --shown) {
        QSGNode* last = node->wash ? node->wash->previousSibling() : node->lastChild();
        node->removeChildNode(last);
        delete last;
    }
    QSGNode* child = node->firstChild();
    for (const auto& [rect, opaque] : pieces) {
        auto* piece = static_cast<DirectGlassNode*>(child);
        piece->piece = rect;
        piece->opaque = opaque;
        piece->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
        child = child->nextSibling();
    }
    if (!washShown) {
        if (node->wash) {
            node->removeChildNode(node->wash);
            delete node->wash;
            node->wash = nullptr;
        }
        return node;
    }
    node->wash->look = wash;
    node->wash->size = size();
    node->wash->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

void GlassBackdropRegion::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemSceneChange)
        follow(data.window);
}

void GlassBackdropRegion::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void GlassBackdropRegion::follow(QQuickWindow* window)
{
    disconnect(m_frames);
    if (!window)
        return;
    m_frames = connect(window, &QQuickWindow::afterAnimating, this, &GlassBackdropRegion::checkPlace);
    static constexpr const char* counted = "rororGlassFramesCounted";
    if (!window->property(counted).toBool()) {
        window->setProperty(counted, true);
        connect(
            window, &QQuickWindow::beforeRendering, window, [] { ++renderedFrames; }, Qt::DirectConnection);
    }
}

void GlassBackdropRegion::checkPlace()
{
    // Drawn directly, the region is taken at whatever place each frame gives it. Which backend
    // draws is only sure once frames are drawn.
    if (drawsDirectly()) {
        disconnect(m_frames);
        return;
    }
    // Runs only when a frame is drawn anyway; a surface whose place in the window moved with
    // that frame paints its region again.
    if (!isVisible() || !GlassSource::shared().available())
        return;
    if (mapToScene(QPointF(0, 0)) == m_paintedAt)
        return;
    // Outside the window or a clipping parent (a list's rows kept beyond its edge) nothing of it
    // shows; it paints when it moves into view, since its place then differs from the one painted.
    if (!inSight(this))
        return;
    update();
}

} // namespace roror
