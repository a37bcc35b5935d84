#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace roror {

// Whether the focus rings show (`KeyboardFocus.shown`): from the moment Tab or Backtab is pressed or
// moves the focus until the next pointer press anywhere in the program. A control focused by Tab keeps its
// focus after the user goes on with the mouse, but no longer looks focused.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static KeyboardFocus& shared();
    static KeyboardFocus* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    bool shown() const { return m_shown; }

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocus();
    void setShown(bool shown);

    bool m_shown = false;
};

} // namespace roror
