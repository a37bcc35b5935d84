#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace roror {

// Whether any part of `item` can be seen: inside its window and inside every clipping ancestor
// (a scrolled page, a list).
bool inSight(const QQuickItem* item);

// The same for QML, asked at the moment of a change (`Sight.shows(item)`): a figure that changes
// where nobody sees it (a page scrolled away from it) takes its new value at once, since each
// frame of its motion would cost as much as one in sight.
class Sight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE bool shows(const QQuickItem* item) const { return item && inSight(item); }
};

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
