/*
 * Keeps one application-wide flag for whether focus rings show. An event filter on the application
 * object sees the events of every object before they arrive: a Tab or Backtab key press, or a
 * focus change caused by one, turns the flag on, and a mouse, touch or tablet press turns it off.
 * QML gets this same instance through create().
 */
#include "app/kit/KeyboardFocus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QQmlEngine>

namespace roror {

KeyboardFocus::KeyboardFocus()
{
    // A filter on the application object sees events for every object in the program, so a
    // QCoreApplication must already exist when this runs.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardFocus& KeyboardFocus::shared()
{
    // Made on first use, after the application object, and kept while it lives.
    static auto* instance = [] {
        auto* focus = new KeyboardFocus;
        focus->setParent(QCoreApplication::instance());
        return focus;
    }();
    return *instance;
}

KeyboardFocus* KeyboardFocus::create(QQmlEngine*, QJSEngine*)
{
    KeyboardFocus* focus = &shared();
    // CppOwnership stops the QML engine from deleting the shared instance; its parent, the
    // application object, owns it.
    QQmlEngine::setObjectOwnership(focus, QQmlEngine::CppOwnership);
    return focus;
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            setShown(true);
        break;
    }
    case QEvent::KeyPress: {
        // Tab where the focus has nowhere else to go still asks to see it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            setShown(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setShown(false);
        break;
    default:
        break;
    }
    // Events are only watched, never consumed: the base filter returns false, so every event still
    // reaches its target.
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setShown(bool shown)
{
    // Emits only on a real change, so repeated Tab presses or clicks don't re-evaluate bindings.
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace roror
