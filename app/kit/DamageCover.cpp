/*
 * Gives the software scene graph one rectangle to repaint for a whole item. touch() records that
 * this frame needs a repaint and schedules an update. updatePaintNode then marks an empty render
 * node dirty, which makes the software renderer repaint the node's bounding rectangle. follow()
 * connects notify signals to touch() so property changes drive this without script calls. Other
 * backends, and items with no size, get no node.
 */
#include "app/kit/DamageCover.h"

#include <QMetaProperty>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

namespace roror {

namespace {

class CoverNode : public QSGRenderNode {
public:
    // Renders nothing; bounded rendering with rect() set to the whole item is what makes a dirty
    // node damage its full area.
    void render(const RenderState*) override { }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return area; }

    QRectF area;
};

} // namespace

DamageCover::DamageCover(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DamageCover::touch()
{
    // Repeated touches within one frame schedule a single update.
    if (m_touched)
        return;
    m_touched = true;
    update();
}

bool DamageCover::follow(QObject* source, const QStringList& properties)
{
    if (!source)
        return false;
    const QMetaObject* meta = source->metaObject();
    // touch() is invokable, so its meta-method can be found and used as the connection's slot.
    const int touchIndex = metaObject()->indexOfMethod("touch()");
    bool all = true;
    for (const QString& name : properties) {
        const int index = meta->indexOfProperty(name.toUtf8().constData());
        const QMetaProperty property = index >= 0 ? meta->property(index) : QMetaProperty();
        // A missing property, or one without a NOTIFY signal, logs a warning, makes the result
        // false, and the remaining names are still connected.
        if (!property.hasNotifySignal()) {
            qWarning("DamageCover: %s has no notifying property %s", meta->className(), qPrintable(name));
            all = false;
            continue;
        }
        // Unique: a row reused by its view and followed again keeps one connection per property.
        QObject::connect(source, property.notifySignal(), this, metaObject()->method(touchIndex), Qt::UniqueConnection);
    }
    return all;
}

QSGNode* DamageCover::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const bool software = window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // The flag is cleared here too, so a touch after the node is dropped schedules an update
    // again.
    if (!software || width() <= 0 || height() <= 0) {
        delete old;
        m_touched = false;
        return nullptr;
    }
    auto* node = static_cast<CoverNode*>(old);
    if (!node)
        node = new CoverNode;
    node->area = boundingRect();
    // Only touched frames mark the node dirty; the flag is reset at every sync.
    if (m_touched)
        node->markDirty(QSGNode::DirtyMaterial);
    m_touched = false;
    return node;
}

} // namespace roror
