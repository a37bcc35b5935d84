#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSGRenderNode>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace roror {

// The flat colour of a glass surface over its backdrop: a rounded rectangle of `color` inside a
// `borderWidth` rim of `borderColor`, drawn as a Rectangle of the same properties draws.
// Under the software scene graph it draws with the renderer's painter in bands of at most a few
// dozen rows: the raster engine hands a translucent fill of more rows to the global thread pool in
// pieces, and on a window repainting a panel between sliding rows on every frame, waking the pool
// costs more than the fill; on the window's own image, with the item only moved, its flat parts are
// blended straight in, to the pixels the painter gives. Under a GPU backend it is a painted item.
class GlassWash : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY lookChanged)

public:
    struct Look {
        qreal radius = 0;
        QColor color = Qt::transparent;
        qreal borderWidth = 0;
        QColor borderColor = Qt::transparent;
        bool operator==(const Look&) const = default;
    };

    explicit GlassWash(QQuickItem* parent = nullptr);

    qreal radius() const { return m_look.radius; }
    void setRadius(qreal radius);
    QColor color() const { return m_look.color; }
    void setColor(const QColor& color);
    qreal borderWidth() const { return m_look.borderWidth; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return m_look.borderColor; }
    void setBorderColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The round corners of `look` drawn over `size`, for a device of `dpr`, all four in one picture
    // as wide as two radii (the radius as far as the size allows): made once and kept by whoever
    // draws.
    static QImage corners(const Look& look, QSizeF size, qreal dpr);
    // Draws `look` over `size` (item coordinates, from 0,0) with `corners` made for it. Given the
    // frame's `damage` (device pixels, the painter's clip), a painter on an image that only moves
    // the item has the flat parts blended straight into the image, to the same pixels.
    static void paintWash(QPainter* painter, QSizeF size, const Look& look, const QImage& corners,
                          const QRegion* damage = nullptr);
    // The premultiplied pixel that QPainter's fill of `color` at `opacity` blends over each pixel.
    static quint32 solidColor(const QColor& color, qreal opacity);
    // The pixels, for `look` over `size` placed at `at` (device pixels), where the wash is its plain
    // fill of `color` and nothing else: the middle of the inner fill, between the round corners.
    static QRect plainPixels(QSizeF size, const Look& look, QPointF at);

signals:
    void lookChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void setLook(const Look& look);
    template <typename T>
    void setPart(T Look::*part, const T& value)
    {
        Look look = m_look;
        look.*part = value;
        setLook(look);
    }

    Look m_look;
};

// A wash drawn by the software scene graph with the renderer's painter, in bands or straight into
// the window's image.
class GlassWashNode : public QSGRenderNode {
public:
    explicit GlassWashNode(QQuickWindow* window);

    void render(const RenderState* state) override;
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override;
    QRectF rect() const override;

    GlassWash::Look look;
    QSizeF size;
    // The window pixels that were already given this wash in this frame by what lies under it, for
    // the node placed by `toWindow`; those it leaves alone.
    std::function<QRegion(const QTransform& toWindow)> alreadyWashed;

private:
    QQuickWindow* m_window;
    QImage m_corners;
    qreal m_cornersDpr = 0;
    int m_cornersRadius = -1;
    GlassWash::Look m_cornersFor;
};

} // namespace roror
