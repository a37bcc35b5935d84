#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace roror {

// A rounded rectangle of `color`, or of a gradient from `color` to `endColor` (down, or across
// when `horizontal`), drawn as a Rectangle of the same properties draws, for fills whose colour
// or size animates. The software scene graph's Rectangle rasterizes its round corners again on
// every change of colour or size; under the software scene graph this one draws with the
// renderer's painter from corners made once per radius and only recoloured. Under a GPU backend
// it is a painted item.
class RoundedFill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY lookChanged)
    Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal NOTIFY lookChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)

public:
    struct Look {
        QColor color = Qt::white;
        // Invalid: a flat fill.
        QColor endColor;
        bool horizontal = false;
        qreal radius = 0;
        bool operator==(const Look&) const = default;
    };

    explicit RoundedFill(QQuickItem* parent = nullptr);

    QColor color() const { return m_look.color; }
    void setColor(const QColor& color) { setPart(&Look::color, color); }
    QColor endColor() const { return m_look.endColor; }
    void setEndColor(const QColor& color) { setPart(&Look::endColor, color); }
    bool horizontal() const { return m_look.horizontal; }
    void setHorizontal(bool horizontal) { setPart(&Look::horizontal, horizontal); }
    qreal radius() const { return m_look.radius; }
    void setRadius(qreal radius) { setPart(&Look::radius, radius); }

    void paint(QPainter* painter) override;

    // Draws `look` over `size` (item coordinates, from 0,0) as the software scene graph draws a
    // Rectangle, with `corners` the round corners of its flat colour (tinted()).
    static void paintFill(QPainter* painter, QSizeF size, const Look& look, const QImage& corners);
    // A circle of `radius` (a corner in each quarter) in opaque white, for a device of `dpr`.
    static QImage circleMask(int radius, qreal dpr);
    // `mask` in `color`, as the raster engine draws the circle in that colour.
    static QImage tinted(const QImage& mask, const QColor& color);

signals:
    void lookChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    template <typename T>
    void setPart(T Look::*part, const T& value)
    {
        if (m_look.*part == value)
            return;
        m_look.*part = value;
        emit lookChanged();
        update();
    }

    Look m_look;
};

} // namespace roror
