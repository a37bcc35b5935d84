#include "app/kit/GlassWash.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace roror {

namespace {

// A fill of this many rows or fewer, even cut by a damage of a few rectangles per row, stays
// below the raster engine's threshold for splitting it across the thread pool.
constexpr qreal kBandDeviceRows = 24;

void fillInBands(QPainter* painter, const QRectF& rect, const QColor& color, qreal rows)
{
    if (rect.width() <= 0 || rect.height() <= 0 || color.alpha() == 0)
        return;
    for (qreal top = rect.top(); top < rect.bottom(); top += rows)
        painter->fillRect(QRectF(rect.left(), top, rect.width(), std::min(rows, rect.bottom() - top)), color);
}

// The item's pixels and corner radius as the scene graph's own rectangle takes them.
struct Frame {
    QRect rect;
    int radius;
};

Frame frameOf(QSizeF size, qreal radius)
{
    const QRect rect = QRectF(QPointF(0, 0), size).toAlignedRect();
    return {rect, int(std::floor(std::min(std::min(rect.width(), rect.height()) * 0.5, radius)))};
}

class WashNode : public QSGRenderNode {
public:
    explicit WashNode(QQuickWindow* window)
        : m_window(window)
    {
    }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        const QRegion* damage = state->clipRegion();
        if (!painter || !damage || damage->isEmpty())
            return;
        const qreal dpr = painter->device()->devicePixelRatio();
        const int radius = frameOf(size, look.radius).radius;
        if (m_corners.isNull() || m_cornersDpr != dpr || m_cornersRadius != radius || !(m_cornersFor == look)) {
            m_corners = GlassWash::corners(look, size, dpr);
            m_cornersDpr = dpr;
            m_cornersRadius = radius;
            m_cornersFor = look;
        }
        // The renderer saves and restores its painter around each render node.
        painter->setClipRegion(*damage, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        GlassWash::paintWash(painter, size, look, m_corners);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return frameOf(size, look.radius).rect; }

    GlassWash::Look look;
    QSizeF size;

private:
    QQuickWindow* m_window;
    QImage m_corners;
    qreal m_cornersDpr = 0;
    int m_cornersRadius = -1;
    GlassWash::Look m_cornersFor;
};

} // namespace

GlassWash::GlassWash(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlassWash::setLook(const Look& look)
{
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
    const int radius = std::max(0, frameOf(size, look.radius).radius);
    const int side = int(std::lround(radius * 2 * dpr));
    if (side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    const QRectF circle(0, 0, radius * 2, radius * 2);
    if (look.borderWidth > 0) {
        painter.setBrush(look.borderColor);
        painter.drawRoundedRect(circle, radius, radius);
    }
    if (radius > look.borderWidth) {
        const qreal b = std::max<qreal>(0, look.borderWidth);
        painter.setBrush(look.color);
        painter.drawRoundedRect(circle.marginsRemoved(QMarginsF(b, b, b, b)), radius, radius);
    }
    return image;
}

void GlassWash::paintWash(QPainter* painter, QSizeF size, const Look& look, const QImage& corners)
{
    const auto [rect, radius] = frameOf(size, look.radius);
    if (rect.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    const qreal rows = std::max<qreal>(1, std::floor(kBandDeviceRows / dpr));
    const QPainter::RenderHints hints = painter->renderHints();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();

    const qreal border = look.borderWidth;
    if (border > 0) {
        const qreal bx = std::min(border, w * 0.5), by = std::min(border, h * 0.5);
        const QColor& c = look.borderColor;
        if (bx > radius) {
            fillInBands(painter, QRectF(QPointF(x + radius, y), QPointF(x + w - radius, y + radius)), c, rows);
            fillInBands(painter, QRectF(QPointF(x + bx, y + radius), QPointF(x + w - bx, y + by)).normalized(), c,
                        rows);
            fillInBands(painter, QRectF(QPointF(x + radius, y + h - radius), QPointF(x + w - radius, y + h)), c, rows);
            fillInBands(painter, QRectF(QPointF(x + bx, y + h - by), QPointF(x + w - bx, y + h - radius)).normalized(),
                        c, rows);
        } else {
            fillInBands(painter, QRectF(QPointF(x + radius, y), QPointF(x + w - radius, y + by)), c, rows);
            fillInBands(painter, QRectF(QPointF(x + radius, y + h - by), QPointF(x + w - radius, y + h)), c, rows);
        }
        fillInBands(painter, QRectF(QPointF(x, y + radius), QPointF(x + bx, y + h - radius)), c, rows);
        fillInBands(painter, QRectF(QPointF(x + w - bx, y + radius), QPointF(x + w, y + h - radius)), c, rows);
    }

    if (radius > 0 && !corners.isNull()) {
        if (radius * 2 >= w && radius * 2 >= h) {
            painter->drawImage(QRectF(rect), corners, QRectF(corners.rect()));
        } else {
            const qreal s = corners.width() / 2.0;
            const qreal r = radius;
            painter->drawImage(QRectF(x, y, r, r), corners, QRectF(0, 0, s, s));
            painter->drawImage(QRectF(x + w - r, y, r, r), corners, QRectF(s, 0, s, s));
            painter->drawImage(QRectF(x, y + h - r, r, r), corners, QRectF(0, s, s, s));
            painter->drawImage(QRectF(x + w - r, y + h - r, r, r), corners, QRectF(s, s, s, s));
        }
    }

    QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(border, border, border, border));
    inner.setWidth(std::max<qreal>(0, inner.width()));
    inner.setHeight(std::max<qreal>(0, inner.height()));
    const qreal innerRadius = std::max<qreal>(0, radius - border);
    if (innerRadius > 0) {
        const qreal l = inner.left(), t = inner.top(), r = inner.right(), b = inner.bottom();
        fillInBands(painter, QRectF(QPointF(l + innerRadius, t), QPointF(r - innerRadius, b)), look.color, rows);
        fillInBands(painter, QRectF(QPointF(l, t + innerRadius), QPointF(l + innerRadius, b - innerRadius)), look.color,
                    rows);
        fillInBands(painter, QRectF(QPointF(r - innerRadius, t + innerRadius), QPointF(r, b - innerRadius)), look.color,
                    rows);
    } else {
        fillInBands(painter, inner, look.color, rows);
    }
    painter->setRenderHints(hints);
}

void GlassWash::paint(QPainter* painter)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    paintWash(painter, size(), m_look, corners(m_look, size(), dpr));
}

QSGNode* GlassWash::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    if (!window() || window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<WashNode*>(old);
    if (!node)
        node = new WashNode(window());
    if (node->look != m_look || node->size != size()) {
        node->look = m_look;
        node->size = size();
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }
    return node;
}

void GlassWash::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace roror
