/*
 * Paints a rounded panel in three layers: border strips, four corners cut from one antialiased
 * image, and the inner fill as plain rectangles. On the software renderer, GlassWashNode paints
 * straight into the renderer's painter, clipped to the frame's damage minus what alreadyWashed
 * reports, and keeps the corner image until the device pixel ratio, radius or look changes.
 * Elsewhere, the painted-item path calls paint, which builds the corners each time. paintWash
 * sends rectangles through DirectFill, which blends into the target image, when the painter draws
 * on an RGB32 or premultiplied ARGB image under a plain translation and damage is given. Otherwise
 * it uses QPainter fills split into short bands.
 */
#include "app/kit/GlassWash.h"

#include "app/kit/GlassBlit.h"
#include "app/kit/SoftwareDrawing.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace roror {

namespace {

// A fill of this many rows or fewer, even cut by a damage of a few rectangles per row, stays
// below the raster engine's threshold for splitting it across the thread pool.
constexpr qreal kBandDeviceRows = 24;

// Example: 50 rows at `rows` = 24 are filled as 24, 24 and 2.
void fillInBands(QPainter* painter, const QRectF& rect, const QColor& color, qreal rows)
{
    if (rect.width() <= 0 || rect.height() <= 0 || color.alpha() == 0)
        return;
    for (qreal top = rect.top(); top < rect.bottom(); top += rows)
        painter->fillRect(QRectF(rect.left(), top, rect.width(), std::min(rows, rect.bottom() - top)), color);
}

} // namespace

GlassWashNode::GlassWashNode(QQuickWindow* window)
    : m_window(window)
{
}

void GlassWashNode::render(const RenderState* state)
{
    QPainter* painter = rendererPainter(m_window);
    const QRegion* damage = state->clipRegion();
    if (!painter || !damage || damage->isEmpty())
        return;
    const QTransform toWindow = matrix()->toTransform();
    QRegion left;
    // alreadyWashed reports, in window terms, what other drawing has already covered; only the
    // rest of the damage is painted.
    if (alreadyWashed) {
        if (const QRegion done = alreadyWashed(toWindow); !done.isEmpty()) {
            left = *damage - done;
            if (left.isEmpty())
                return;
            damage = &left;
        }
    }
    const qreal dpr = painter->device()->devicePixelRatio();
    const int radius = pixelFrameOf(size, look.radius).radius;
    // The corner image depends on dpr, the pixel radius and the look; it is rebuilt only when one
    // of them changes.
    if (m_corners.isNull() || m_cornersDpr != dpr || m_cornersRadius != radius || !(m_cornersFor == look)) {
        m_corners = GlassWash::corners(look, size, dpr);
        m_cornersDpr = dpr;
        m_cornersRadius = radius;
        m_cornersFor = look;
    }
    // The renderer saves and restores its painter around each render node.
    painter->setClipRegion(*damage, Qt::ReplaceClip);
    // The node's matrix maps item coordinates to the window, where the damage region lives.
    painter->setTransform(toWindow);
    painter->setOpacity(inheritedOpacity());
    GlassWash::paintWash(painter, size, look, m_corners, damage);
}

QSGRenderNode::RenderingFlags GlassWashNode::flags() const
{
    // Promises the renderer that nothing is drawn outside rect().
    return BoundedRectRendering;
}

QRectF GlassWashNode::rect() const
{
    return pixelFrameOf(size, look.radius).rect;
}

GlassWash::GlassWash(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlassWash::setLook(const Look& look)
{
    // Equal looks emit nothing and schedule no repaint.
    if (look == m_look)
        return;
    m_look = look;
    emit lookChanged();
    update();
}

void GlassWash::setRadius(qreal radius)
{
    setPart(&Look::radius, radius);
}

void GlassWash::setColor(const QColor& color)
{
    setPart(&Look::color, color);
}

void GlassWash::setBorderWidth(qreal width)
{
    setPart(&Look::borderWidth, width);
}

void GlassWash::setBorderColor(const QColor& color)
{
    setPart(&Look::borderColor, color);
}

QImage GlassWash::corners(const Look& look, QSizeF size, qreal dpr)
{
    const int radius = std::max(0, pixelFrameOf(size, look.radius).radius);
    // A 2r square at dpr: radius 8 at dpr 2 gives 32×32 pixels, holding all four quarters.
    const int side = int(std::lround(radius * 2 * dpr));
    if (side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode makes the inner circle replace the border pixels under it instead of blending
    // over them, so a translucent fill does not show the border through it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    const QRectF circle(0, 0, radius * 2, radius * 2);
    if (look.borderWidth > 0) {
        painter.setBrush(look.borderColor);
        painter.drawRoundedRect(circle, radius, radius);
    }
    // When the border is at least as wide as the radius, the corners are all border colour.
    if (radius > look.borderWidth) {
        const qreal b = std::max<qreal>(0, look.borderWidth);
        painter.setBrush(look.color);
        painter.drawRoundedRect(circle.marginsRemoved(QMarginsF(b, b, b, b)), radius, radius);
    }
    return image;
}

namespace {

// The premultiplied pixel QPainter's solid fill of `color` at `opacity` blends: taken from the
// painter itself, so fills made without it match it to the bit.
quint32 solidColorOf(const QColor& color, qreal opacity)
{
    // A ring of 8 per thread, replaced in turn. A zero pixel counts as not cached, so empty slots
    // never match.
    struct Made {
        quint64 color;
        qreal opacity;
        quint32 pixel;
    };
    // A handful of surfaces' colours, each drawn again every frame.
    thread_local std::array<Made, 8> made{};
    thread_local size_t next = 0;
    const quint64 key = color.rgba64();
    for (const Made& m : made) {
        if (m.color == key && m.opacity == opacity && m.pixel != 0)
            return m.pixel;
    }
    // One pixel painted by QPainter over transparent gives exactly the premultiplied pixel it
    // would blend.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setOpacity(opacity);
        painter.fillRect(QRectF(0, 0, 1, 1), color);
    }
    const quint32 pixel = *reinterpret_cast<const quint32*>(probe.constScanLine(0));
    made[next] = {key, opacity, pixel};
    next = (next + 1) % made.size();
    return pixel;
}

// The pixels QPainter fills for `rect` moved by `dx`, `dy` without antialiasing.
QRect filledPixels(const QRectF& rect, qreal dx, qreal dy)
{
    // Each edge is rounded on its own: left 10.4 and right 20.6 give pixels 10 to 20, width 11.
    // Swaps handle flipped rectangles.
    int x1 = qRound(rect.left() + dx), x2 = qRound(rect.right() + dx);
    int y1 = qRound(rect.top() + dy), y2 = qRound(rect.bottom() + dy);
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// The middle of the inner fill: the round corners' columns left out, the rim's rows included.
QRectF innerMiddle(QSizeF size, const GlassWash::Look& look)
{
    // Example: a 100-wide frame with radius 10 and border 1 gives an inner width of 98, inner
    // radius 9 and a middle 80 wide.
    const auto [rect, radius] = pixelFrameOf(size, look.radius);
    const qreal border = look.borderWidth;
    QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(border, border, border, border));
    inner.setWidth(std::max<qreal>(0, inner.width()));
    inner.setHeight(std::max<qreal>(0, inner.height()));
    const qreal innerRadius = std::max<qreal>(0, radius - border);
    if (innerRadius > 0)
        return QRectF(QPointF(inner.left() + innerRadius, inner.top()),
                      QPointF(inner.right() - innerRadius, inner.bottom()));
    return inner;
}

// The fills of a wash drawn straight into the image the painter draws on, within the damage of
// the frame: the painter's fill sets up spans and clipping for each rectangle, which on a panel
// repainted between sliding rows every frame costs more than the blend.
class DirectFill {
public:
    DirectFill(QPainter* painter, const QRegion* damage)
    {
        // Needs the damage, an image device, SourceOver, and a transform that is only a
        // translation and equal to the device transform; anything else leaves it off.
        if (!damage || !painter->device() || painter->device()->devType() != QInternal::Image
            || painter->compositionMode() != QPainter::CompositionMode_SourceOver
            || painter->deviceTransform().type() > QTransform::TxTranslate
            || painter->deviceTransform() != painter->transform())
            return;
        auto* image = static_cast<QImage*>(painter->device());
        if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
            return;
        m_image = image;
        m_damage = damage;
        m_dx = painter->transform().dx();
        m_dy = painter->transform().dy();
        m_opacity = painter->opacity();
    }

    // Off unless the constructor accepted the painter and the image format.
    explicit operator bool() const { return m_image; }

    QRect pixels(const QRectF& rect) const { return filledPixels(rect, m_dx, m_dy); }

    bool fill(const QRectF& rect, const QColor& color) const
    {
        // Nothing to draw counts as done, so the caller never falls back for it.
        if (rect.width() <= 0 || rect.height() <= 0 || color.alpha() == 0)
            return true;
        return GlassBlit::blendColor(*m_image, *m_damage, pixels(rect), solidColorOf(color, m_opacity));
    }

    // Whether drawing over `rect` can change a pixel of the damage.
    bool touches(const QRectF& rect) const { return m_damage->intersects(rect.translated(m_dx, m_dy).toAlignedRect()); }

private:
    QImage* m_image = nullptr;
    const QRegion* m_damage = nullptr;
    qreal m_dx = 0, m_dy = 0, m_opacity = 1;
};

} // namespace

void GlassWash::paintWash(QPainter* painter, QSizeF size, const Look& look, const QImage& corners,
                          const QRegion* damage)
{
    const auto [rect, radius] = pixelFrameOf(size, look.radius);
    if (rect.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    // Bands of about 24 device pixels: 12 logical rows at dpr 2, 16 at dpr 1.5, and at least one
    // row.
    const qreal rows = std::max<qreal>(1, std::floor(kBandDeviceRows / dpr));
    // Without antialiasing for whatever the painter draws: set only when it draws (a frame's
    // damage often misses the corners and every fill goes straight in).
    const QPainter::RenderHints hints = painter->renderHints();
    bool painting = false;
    // Antialiasing is switched off once, on the first painter draw.
    const auto painterReady = [&] {
        if (!std::exchange(painting, true))
            painter->setRenderHint(QPainter::Antialiasing, false);
    };
    const DirectFill direct(painter, damage);
    const auto fill = [&](const QRectF& r, const QColor& c) {
        // A false from blendColor, for an unhandled format, falls back to banded painter fills.
        if (!direct || !direct.fill(r, c)) {
            painterReady();
            fillInBands(painter, r, c, rows);
        }
    };
    const auto corner = [&](const QRectF& to, const QRectF& from) {
        // Without direct fills, every corner is drawn; with them, only corners that meet the
        // damage.
        if (!direct || direct.touches(to)) {
            painterReady();
            painter->drawImage(to, corners, from);
        }
    };
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();

    const qreal border = look.borderWidth;
    if (border > 0) {
        // Clamped to half the size, so opposite borders never cross.
        const qreal bx = std::min(border, w * 0.5), by = std::min(border, h * 0.5);
        const QColor& c = look.borderColor;
        // A border thicker than the radius also covers rows below the corners: one strip between
        // the corners down to the radius, then a strip between the side borders down to the border
        // width.
        if (bx > radius) {
            fill(QRectF(QPointF(x + radius, y), QPointF(x + w - radius, y + radius)), c);
            fill(QRectF(QPointF(x + bx, y + radius), QPointF(x + w - bx, y + by)).normalized(), c);
            fill(QRectF(QPointF(x + radius, y + h - radius), QPointF(x + w - radius, y + h)), c);
            fill(QRectF(QPointF(x + bx, y + h - by), QPointF(x + w - bx, y + h - radius)).normalized(), c);
        } else {
            // Otherwise each top and bottom strip spans only between the corner images.
            fill(QRectF(QPointF(x + radius, y), QPointF(x + w - radius, y + by)), c);
            fill(QRectF(QPointF(x + radius, y + h - by), QPointF(x + w - radius, y + h)), c);
        }
        fill(QRectF(QPointF(x, y + radius), QPointF(x + bx, y + h - radius)), c);
        fill(QRectF(QPointF(x + w - bx, y + radius), QPointF(x + w, y + h - radius)), c);
    }

    if (radius > 0 && !corners.isNull()) {
        // A radius covering both sides, as on a pill or circle, stretches the whole corner image
        // over the frame.
        if (radius * 2 >= w && radius * 2 >= h) {
            corner(QRectF(rect), QRectF(corners.rect()));
        } else {
            // Half the corner image in its own pixels; each quarter goes into an r×r square.
            const qreal s = corners.width() / 2.0;
            const qreal r = radius;
            corner(QRectF(x, y, r, r), QRectF(0, 0, s, s));
            corner(QRectF(x + w - r, y, r, r), QRectF(s, 0, s, s));
            corner(QRectF(x, y + h - r, r, r), QRectF(0, s, s, s));
            corner(QRectF(x + w - r, y + h - r, r, r), QRectF(s, s, s, s));
        }
    }

    QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(border, border, border, border));
    inner.setWidth(std::max<qreal>(0, inner.width()));
    inner.setHeight(std::max<qreal>(0, inner.height()));
    const qreal innerRadius = std::max<qreal>(0, radius - border);
    // With an inner radius, the inner corners come from the corner image, so the fill is the
    // middle column plus two side columns between those corners.
    if (innerRadius > 0) {
        const qreal l = inner.left(), t = inner.top(), r = inner.right(), b = inner.bottom();
        fill(innerMiddle(size, look), look.color);
        fill(QRectF(QPointF(l, t + innerRadius), QPointF(l + innerRadius, b - innerRadius)), look.color);
        fill(QRectF(QPointF(r - innerRadius, t + innerRadius), QPointF(r, b - innerRadius)), look.color);
    } else {
        fill(inner, look.color);
    }
    // Hints are restored only if the painter was used.
    if (painting)
        painter->setRenderHints(hints);
}

quint32 GlassWash::solidColor(const QColor& color, qreal opacity)
{
    return solidColorOf(color, opacity);
}

QRect GlassWash::plainPixels(QSizeF size, const Look& look, QPointF at)
{
    // The plain middle fill's device pixels at offset `at`; empty when the fill is transparent or
    // has no area.
    if (look.color.alpha() == 0)
        return {};
    const QRectF middle = innerMiddle(size, look);
    if (middle.width() <= 0 || middle.height() <= 0)
        return {};
    return filledPixels(middle, at.x(), at.y());
}

void GlassWash::paint(QPainter* painter)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    // No damage is passed, so DirectFill stays off and every fill goes through the painter.
    paintWash(painter, size(), m_look, corners(m_look, size(), dpr));
}

QSGNode* GlassWash::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    // Other scene graph backends use the painted item's own texture path.
    if (!window() || window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    return drawingNode<GlassWashNode>(this, old, m_look, false);
}

void GlassWash::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item does not repaint it; only a change of size does.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace roror
