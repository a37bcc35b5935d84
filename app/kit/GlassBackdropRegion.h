#pragma once

#include "app/kit/GlassWash.h"

#include <QMetaObject>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

namespace roror {

// Paints the region of the blurred backdrop (GlassSource) that lies under this item, in a
// rounded rectangle of `radius`, and over it the wash `washColor` within a `washBorderWidth` rim of
// `washBorderColor` (as GlassWash draws it). Inside a popup, or while there is no blurred copy, it
// paints the wash alone: the popup's own card is the surface there.
// Drawn together, the plain middle of the wash is blended once into the surface's own copy of the
// backdrop, and rows sliding over a panel repaint it as a copy of pixels.
// Under the software scene graph it draws straight into the window with the renderer's painter,
// at whatever place the frame puts it: no picture of its own and no copy per repaint. Under a
// GPU backend it is a painted item that follows its own place in the window: when a frame moves
// it (scrolling, layout), it paints again; while nothing moves it never repaints.
class GlassBackdropRegion : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor washColor READ washColor WRITE setWashColor NOTIFY washChanged)
    Q_PROPERTY(qreal washBorderWidth READ washBorderWidth WRITE setWashBorderWidth NOTIFY washChanged)
    Q_PROPERTY(QColor washBorderColor READ washBorderColor WRITE setWashBorderColor NOTIFY washChanged)

public:
    explicit GlassBackdropRegion(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor washColor() const { return m_wash.color; }
    void setWashColor(const QColor& color);
    qreal washBorderWidth() const { return m_wash.borderWidth; }
    void setWashBorderWidth(qreal width);
    QColor washBorderColor() const { return m_wash.borderColor; }
    void setWashBorderColor(const QColor& color);

    // How often its region was drawn, on either path: what a moving page costs per frame.
    int paints() const { return m_paints->load(); }

    void paint(QPainter* painter) override;

    // Fills the rounded rectangle `size` x `radius` (item coordinates) with the blurred `image`
    // of a window of `window` size, `toWindow` mapping the item into the window.
    static void paintRegion(QPainter* painter, const QImage& image, QSizeF window, const QTransform& toWindow,
                            QSizeF size, qreal radius);
    // The same with `image` covering `imageInWindow` (window coordinates), e.g. one part of the copy.
    static void paintRegion(QPainter* painter, const QImage& image, const QRectF& imageInWindow,
                            const QTransform& toWindow, QSizeF size, qreal radius);

signals:
    void radiusChanged();
    void washChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // Inside a popup (sheet, dialog) placed on the window's overlay.
    bool onOverlay() const;
    bool drawsDirectly() const;
    void follow(QQuickWindow* window);
    void checkPlace();

    GlassWash::Look washLook() const;
    void setWash(const GlassWash::Look& wash);

    qreal m_radius = 0;
    // Its radius is the region's.
    GlassWash::Look m_wash;
    QPointF m_paintedAt;
    QMetaObject::Connection m_frames;
    // Shared with the render node, which may outlive the item.
    std::shared_ptr<std::atomic<int>> m_paints = std::make_shared<std::atomic<int>>(0);
};

} // namespace roror
