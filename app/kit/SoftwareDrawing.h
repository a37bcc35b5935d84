#pragma once

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSGNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <cmath>

namespace roror {

// What the kit's own drawings under the software scene graph share: the rectangle's pixels as that
// renderer takes them, its painter, and keeping a drawing's node in step with its item.

// An item's pixels and corner radius as the scene graph's own rectangle takes them.
struct PixelFrame {
    QRect rect;
    int radius;
};

inline PixelFrame pixelFrameOf(QSizeF size, qreal radius)
{
    const QRect rect = QRectF(QPointF(0, 0), size).toAlignedRect();
    return {rect, int(std::floor(std::min(std::min(rect.width(), rect.height()) * 0.5, radius)))};
}

// The software renderer's painter for the frame being drawn, or null.
inline QPainter* rendererPainter(QQuickWindow* window)
{
    return static_cast<QPainter*>(
        window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
}

// A drawing's node (made with the item's window; `look` and `size` its fields) for `look` over the
// item's size, marked changed only when either changed; none when `drawsNothing`.
template <typename Node, typename Look>
QSGNode* drawingNode(QQuickItem* item, QSGNode* old, const Look& look, bool drawsNothing)
{
    if (drawsNothing || item->width() <= 0 || item->height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<Node*>(old);
    if (!node)
        node = new Node(item->window());
    if (!(node->look == look) || node->size != item->size()) {
        node->look = look;
        node->size = item->size();
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }
    return node;
}

} // namespace roror
