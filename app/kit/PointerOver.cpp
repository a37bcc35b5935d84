/*
 * Tracks the pointer over one item by filtering its window's events instead of relying on Qt Quick
 * hover. Each pointer event stores its scene position in m_at; update() recomputes `over` from
 * that position, the item's visibility and its shape. checkRest() then derives `busy` from the
 * time since the pointer last stirred over the item. The watched window follows the item through
 * windowChanged, and a single-shot timer fires when the rest period would end, so `busy` drops
 * without further events.
 */
#include "app/kit/PointerOver.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>
#include <chrono>

namespace roror {

namespace {

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

PointerOver::PointerOver(QObject* parent)
    : QObject(parent)
    , m_now(steadyNow)
{
    m_rest.setSingleShot(true);
    connect(&m_rest, &QTimer::timeout, this, &PointerOver::checkRest);
}

void PointerOver::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    disconnect(m_windowWatch);
    disconnect(m_shownWatch);
    m_item = item;
    if (m_item) {
        m_windowWatch = connect(m_item, &QQuickItem::windowChanged, this, &PointerOver::watchWindow);
        m_shownWatch = connect(m_item, &QQuickItem::visibleChanged, this, &PointerOver::update);
    }
    watchWindow();
    emit itemChanged();
}

void PointerOver::setRestAfter(int ms)
{
    if (ms == m_restAfter)
        return;
    m_restAfter = ms;
    emit restAfterChanged();
    checkRest();
}

void PointerOver::setClock(std::function<qint64()> now)
{
    // Resetting m_stirredAt to the new clock's time keeps times from two different clocks from
    // ever being subtracted.
    m_now = now ? std::move(now) : steadyNow;
    m_stirredAt = m_now();
    checkRest();
}

void PointerOver::watchWindow()
{
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // A position seen by the old window is in its scene coordinates, so it is dropped until the
    // new window reports one.
    m_at.reset();
    if (m_window)
        m_window->installEventFilter(this);
    update();
}

bool PointerOver::eventFilter(QObject* watched, QEvent* event)
{
    // Only the current window's events count; returning false lets the item and every other
    // receiver still get each event.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        // A move to where the pointer already is (a window's repeat) is not the user's.
        const QPointF at = static_cast<QMouseEvent*>(event)->scenePosition();
        pointAt(at, at != m_at);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        pointAt(static_cast<QMouseEvent*>(event)->scenePosition(), true);
        break;
    case QEvent::Wheel:
        pointAt(static_cast<QWheelEvent*>(event)->scenePosition(), true);
        break;
    case QEvent::Enter:
        pointAt(static_cast<QEnterEvent*>(event)->scenePosition(), true);
        break;
    case QEvent::Leave:
        // Leaving the window clears the position without stirring, so `over` and then `busy` turn
        // false.
        pointAt(std::nullopt, false);
        break;
    default:
        break;
    }
    return false;
}

void PointerOver::pointAt(std::optional<QPointF> at, bool stirred)
{
    const bool elsewhere = at != m_at;
    m_at = at;
    update();
    // The position is recorded even when it lies off the item, so a later visibility or window
    // change can use it; stirring and moved() only count while over.
    if (!m_over)
        return;
    if (stirred) {
        m_stirredAt = m_now();
        checkRest();
    }
    if (elsewhere)
        emit moved();
}

void PointerOver::update()
{
    const bool over
        = m_at && m_item && m_window && m_item->isVisible() && m_item->contains(m_item->mapFromScene(*m_at));
    if (over != m_over) {
        m_over = over;
        emit overChanged();
    }
    checkRest();
}

void PointerOver::checkRest()
{
    // Example: restAfter 300, stirred 120 ms ago: still is 120, so busy, and the timer is set for
    // 180 ms. When it fires, still is 300 and busy drops. With restAfter 0, busy is never true.
    const qint64 still = m_now() - m_stirredAt;
    const bool busy = m_over && still < m_restAfter;
    if (busy)
        m_rest.start(static_cast<int>(m_restAfter - still));
    else
        m_rest.stop();
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace roror
