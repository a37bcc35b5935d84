#pragma once

#include <QMetaObject>

class QQuickItem;

namespace roror {

// Whether any part of `item` can be seen: inside its window and inside every clipping ancestor
// (a scrolled page, a list).
bool inSight(const QQuickItem* item);

// Repaints an item now when it can be seen, else once a frame shows it (the page scrolled back to
// it): a drawing scrolled out of a live page does not redraw every step of its animations.
class SightedUpdate {
public:
    explicit SightedUpdate(QQuickItem* item);
    ~SightedUpdate();
    SightedUpdate(const SightedUpdate&) = delete;
    SightedUpdate& operator=(const SightedUpdate&) = delete;

    void request();

private:
    QQuickItem* m_item;
    QMetaObject::Connection m_watch;
};

} // namespace roror
