#include "app/kit/PointerOver.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

namespace roror {

PointerOver::PointerOver(QObject* parent)
    : QObject(parent)
{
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

void PointerOver::watchWindow()
{
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_at.reset();
    if (m_window)
        m_window->installEventFilter(this);
    update();
}

bool PointerOver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_at = static_cast<QMouseEvent*>(event)->scenePosition();
        update();
        break;
    case QEvent::Wheel:
        m_at = static_cast<QWheelEvent*>(event)->scenePosition();
        update();
        break;
    case QEvent::Enter:
        m_at = static_cast<QEnterEvent*>(event)->scenePosition();
        update();
        break;
    case QEvent::Leave:
        m_at.reset();
        update();
        break;
    default:
        break;
    }
    return false;
}

void PointerOver::update()
{
    const bool over
        = m_at && m_item && m_window && m_item->isVisible() && m_item->contains(m_item->mapFromScene(*m_at));
    if (over == m_over)
        return;
    m_over = over;
    emit overChanged();
}

} // namespace roror
