#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace roror {

// Draws nothing. Under the software scene graph, a frame in which `touch()` was called repaints
// the whole item's area as one rectangle: where many small pieces move at once (rows sliding in a
// list), the renderer otherwise works out and clips to a region of dozens of fragments for every
// node it draws, which costs more than repainting the few pixels between them.
class DamageCover : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DamageCover(QQuickItem* parent = nullptr);

    Q_INVOKABLE void touch();
    // Touches the cover whenever one of `properties` of `source` changes, through a connection made
    // once: a handler calling touch() from QML at every step of a motion costs a script call and a
    // garbage-collected method object per step. False when a name is not a notifying property.
    Q_INVOKABLE bool follow(QObject* source, const QStringList& properties);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    bool m_touched = false;
};

} // namespace roror
