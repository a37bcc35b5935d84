#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace roror {

// Whether the pointer rests over `item`, read from the pointer events its window receives. Qt
// Quick's hover can drop while the pointer stays where it is (seen when a click's grab ends on a
// control that is disabled by that very click) and comes back only when the pointer moves: what
// holds things still under the pointer must not let go then.
class PointerOver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool over READ over NOTIFY overChanged)
    // How long the pointer must be still over the item before it counts as resting (ms).
    Q_PROPERTY(int restAfter READ restAfter WRITE setRestAfter NOTIFY restAfterChanged)
    // The pointer moved, pressed or turned the wheel over the item less than `restAfter` ago.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit PointerOver(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    bool over() const { return m_over; }
    int restAfter() const { return m_restAfter; }
    void setRestAfter(int ms);
    bool busy() const { return m_busy; }

    // Test seam: the time in ms that rests are measured in (a steady clock by default). After
    // moving it on, call checkRest(): the timer that does it in the program follows the wall clock.
    // An empty function brings the steady clock back.
    void setClock(std::function<qint64()> now);
    void checkRest();

signals:
    void itemChanged();
    void overChanged();
    void restAfterChanged();
    void busyChanged();
    // The pointer came to another place over the item (not a press, a wheel turn or a repeat of
    // the place it was at).
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void update();
    // The pointer is at `at` in the window; `stirred`: it did something there.
    void pointAt(std::optional<QPointF> at, bool stirred);

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_shownWatch;
    // Where the window last saw the pointer, in its own coordinates; none once it left the window.
    std::optional<QPointF> m_at;
    bool m_over = false;
    int m_restAfter = 0;
    bool m_busy = false;
    // When the pointer last did something over the item.
    qint64 m_stirredAt = 0;
    std::function<qint64()> m_now;
    QTimer m_rest;
};

} // namespace roror
