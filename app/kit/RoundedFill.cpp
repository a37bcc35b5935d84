/*
 * Fills an item's rectangle with rounded corners, either in one colour or with a two-colour linear
 * gradient. Under the software renderer, `updatePaintNode` gives a `FillNode` to `drawingNode`.
 * That node paints straight into the renderer's painter and keeps a tinted corner image per
 * radius, pixel ratio and colour. Any other renderer uses `QQuickPaintedItem`'s own path, whose
 * `paint` builds the corner image anew each time. Both paths end in `paintFill`. A flat fill there
 * is four corner copies of one tinted circle plus three rectangles, drawn without antialiasing so
 * the pieces meet edge to edge.
 */
#include "app/kit/RoundedFill.h"

#include "app/kit/SoftwareDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace roror {

namespace {

// An invalid `endColor` means a single-colour fill; any valid one makes it a gradient.
bool flat(const RoundedFill::Look& look)
{
    return !look.endColor.isValid();
}

// The raster engine's product of a channel and a coverage, rounded as it rounds.
uint scaled(uint channel, uint coverage)
{
    const uint t = channel * coverage;
    // This approximates t / 255 rounded. Channel 255 at coverage 255 gives (65025 + 254 + 128) >>
    // 8 = 255, and 200 at 128 gives (25600 + 100 + 128) >> 8 = 100.
    return (t + (t >> 8) + 0x80) >> 8;
}

class FillNode : public QSGRenderNode {
public:
    explicit FillNode(QQuickWindow* window)
        : m_window(window)
    {
    }

    void render(const RenderState* state) override
    {
        QPainter* painter = rendererPainter(m_window);
        const QRegion* damage = state->clipRegion();
        // Nothing is drawn without a painter or with an empty damage region.
        if (!painter || !damage || damage->isEmpty())
            return;
        if (flat(look)) {
            const qreal dpr = painter->device()->devicePixelRatio();
            const int radius = pixelFrameOf(size, look.radius).radius;
            // A new radius or pixel ratio rebuilds the mask and drops the tinted corners, so the
            // next check tints them again.
            if (m_maskRadius != radius || m_maskDpr != dpr) {
                m_mask = radius > 0 ? RoundedFill::circleMask(radius, dpr) : QImage();
                m_maskRadius = radius;
                m_maskDpr = dpr;
                m_corners = QImage();
            }
            // With a zero radius both images stay null, so only a colour change reaches `tinted`,
            // which returns null for a null mask.
            if (m_corners.isNull() != m_mask.isNull() || m_cornersColor != look.color) {
                m_corners = RoundedFill::tinted(m_mask, look.color);
                m_cornersColor = look.color;
            }
        }
        // The renderer saves and restores its painter around each render node.
        painter->setClipRegion(*damage, Qt::ReplaceClip);
        // The node's matrix places item coordinates on the painter, and the inherited opacity
        // carries the item tree's fading.
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        RoundedFill::paintFill(painter, size, look, m_corners);
    }

    StateFlags changedStates() const override { return {}; }
    // Drawing is promised to stay inside `rect()`, which is the same pixel frame `paintFill`
    // fills.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return pixelFrameOf(size, look.radius).rect; }

    // Read on every render; the cached images below follow them.
    RoundedFill::Look look;
    QSizeF size;

private:
    QQuickWindow* m_window;
    QImage m_mask;
    // Start values that a built mask does not carry, so the first flat render builds the mask.
    int m_maskRadius = -1;
    qreal m_maskDpr = 0;
    QImage m_corners;
    QColor m_cornersColor;
};

} // namespace

RoundedFill::RoundedFill(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QImage RoundedFill::circleMask(int radius, qreal dpr)
{
    // Side in device pixels: radius 8 at ratio 1.5 gives 24 pixels. The alpha of each pixel
    // becomes the coverage that `tinted` reads.
    const int side = int(std::lround(radius * 2 * dpr));
    if (side <= 0)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode writes the white coverage as it is, rather than blending it over the cleared
    // pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, radius * 2, radius * 2), radius, radius);
    return image;
}

QImage RoundedFill::tinted(const QImage& mask, const QColor& color)
{
    if (mask.isNull())
        return {};
    // Each pixel as the raster engine leaves it when it fills the circle in `color` over clear:
    // the premultiplied colour times the pixel's coverage.
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(mask.devicePixelRatio());
    const QRgb paint = qPremultiply(color.rgba());
    for (int y = 0; y < mask.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const uint coverage = qAlpha(in[x]);
            // Full coverage copies the premultiplied colour exactly; partial coverage scales all
            // four channels alike.
            out[x] = coverage == 255 ? paint
                                     : qRgba(int(scaled(qRed(paint), coverage)), int(scaled(qGreen(paint), coverage)),
                                             int(scaled(qBlue(paint), coverage)), int(scaled(qAlpha(paint), coverage)));
        }
    }
    return image;
}

void RoundedFill::paintFill(QPainter* painter, QSizeF size, const Look& look, const QImage& corners)
{
    const auto [rect, radius] = pixelFrameOf(size, look.radius);
    if (rect.isEmpty())
        return;
    const QPainter::RenderHints hints = painter->renderHints();
    // Antialiasing stays off so the corner copies and rectangles abut without seams; the caller's
    // hints come back at the end.
    painter->setRenderHint(QPainter::Antialiasing, false);
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (!flat(look)) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(look.horizontal ? w : 0, look.horizontal ? 0 : h));
        gradient.setColorAt(0, look.color);
        gradient.setColorAt(1, look.endColor);
        if (radius > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(gradient);
            painter->drawRoundedRect(QRectF(rect), radius, radius);
        } else {
            painter->fillRect(QRectF(rect), gradient);
        }
    } else if (radius > 0) {
        if (!corners.isNull()) {
            // When the radius reaches across both sides, the whole circle image is stretched over
            // the rectangle.
            if (radius * 2 >= w && radius * 2 >= h) {
                painter->drawImage(QRectF(rect), corners, QRectF(corners.rect()));
            } else {
                // `s` is half the image in its own pixels, 12 for a 24-pixel image; each quadrant
                // lands on an r × r corner in item units.
                const qreal s = corners.width() / 2.0;
                const qreal r = radius;
                painter->drawImage(QRectF(x, y, r, r), corners, QRectF(0, 0, s, s));
                painter->drawImage(QRectF(x + w - r, y, r, r), corners, QRectF(s, 0, s, s));
                painter->drawImage(QRectF(x, y + h - r, r, r), corners, QRectF(0, s, s, s));
                painter->drawImage(QRectF(x + w - r, y + h - r, r, r), corners, QRectF(s, s, s, s));
            }
        }
        // A full-height middle band between the corner columns, then the left and right strips
        // between the corners. A fully transparent colour draws none of them.
        if (look.color.alpha() > 0) {
            painter->fillRect(QRectF(QPointF(x + radius, y), QPointF(x + w - radius, y + h)), look.color);
            painter->fillRect(QRectF(QPointF(x, y + radius), QPointF(x + radius, y + h - radius)), look.color);
            painter->fillRect(QRectF(QPointF(x + w - radius, y + radius), QPointF(x + w, y + h - radius)), look.color);
        }
    } else if (look.color.alpha() > 0) {
        painter->fillRect(QRectF(rect), look.color);
    }
    painter->setRenderHints(hints);
}

void RoundedFill::paint(QPainter* painter)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
    const int radius = pixelFrameOf(size(), m_look.radius).radius;
    // This path keeps no cache: the mask and its tint are made for every paint, and a gradient
    // passes a null image.
    paintFill(painter, size(), m_look, flat(m_look) ? tinted(circleMask(radius, dpr), m_look.color) : QImage());
}

QSGNode* RoundedFill::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    // Without a window, or on any renderer but the software one, the base class renders through
    // `paint`.
    if (!window() || window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    return drawingNode<FillNode>(this, old, m_look, flat(m_look) && m_look.color.alpha() == 0);
}

void RoundedFill::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size redraws, since the fill depends on size and not on position.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace roror
