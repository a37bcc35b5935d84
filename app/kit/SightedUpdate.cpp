/*
 * Tests whether an item overlaps its window's area narrowed by each clipping ancestor, and puts
 * off a repaint asked for out of sight until a frame after animating finds the item in sight,
 * through the one connection held in m_watch.
 */
#include "app/kit/SightedUpdate.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace roror {

bool inSight(const QQuickItem* item)
{
    const QQuickWindow* window = item->window();
    if (!window)
        return false;
    QRectF shown(0, 0, window->width(), window->height());
    // The climb stops once the area is empty, since nothing can intersect it after that.
    for (const QQuickItem* up = item->parentItem(); up && !shown.isEmpty(); up = up->parentItem()) {
        if (up->clip())
            shown &= up->mapRectToScene(up->clipRect());
    }
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(shown);
}

SightedUpdate::SightedUpdate(QQuickItem* item)
    : m_item(item)
{
}

SightedUpdate::~SightedUpdate()
{
    QObject::disconnect(m_watch);
}

void SightedUpdate::request()
{
    QQuickWindow* window = m_item->window();
    // Hidden items repaint when shown anyway; an item on no window has nothing to wait for.
    if (!window || !m_item->isVisible() || inSight(m_item)) {
        QObject::disconnect(m_watch);
        m_item->update();
        return;
    }
    // A watch is already waiting, so further requests made out of sight add no second connection.
    if (m_watch)
        return;
    m_watch = QObject::connect(window, &QQuickWindow::afterAnimating, m_item, [this] {
        // An item that lost its window is repainted at once and the watch ends, rather than
        // waiting on it forever.
        if (m_item->window() && !inSight(m_item))
            return;
        QObject::disconnect(m_watch);
        m_item->update();
    });
}

} // namespace roror
