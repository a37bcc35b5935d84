#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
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

public:
    explicit PointerOver(QObject* parent = nullptr);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    bool over() const { return m_over; }

signals:
    void itemChanged();
    void overChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void update();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_shownWatch;
    // Where the window last saw the pointer, in its own coordinates; none once it left the window.
    std::optional<QPointF> m_at;
    bool m_over = false;
};

} // namespace roror
