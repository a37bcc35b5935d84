#pragma once

#include "app/pages/common/WindowLook.h"
#include "tests/gallery/Gallery.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFuture>
#include <QThread>
#include <algorithm>
#include <QMetaObject>
#include <QPromise>
#include <QTest>
#include <memory>

namespace roror::gallery {

// The page object with this objectName in the page the window shows.
inline QObject* pageObject(test::ViewFixture& view, const char* name)
{
    QObject* page = shownPage(view);
    if (!page || page->objectName() == QLatin1String(name))
        return page;
    return page->findChild<QObject*>(QString::fromLatin1(name));
}

// Scrolls the page so that `item` starts `above` pixels below the top of the page area.
inline void scrollTo(test::ViewFixture& view, QQuickItem* item, qreal above = 24)
{
    QQuickItem* scroller = view.find(QStringLiteral("nativePageScroller"));
    if (!scroller || !item)
        return;
    auto* content = scroller->property("contentItem").value<QQuickItem*>();
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - above;
    const qreal most = scroller->property("contentHeight").toReal() - scroller->height();
    scroller->setProperty("contentY", std::max<qreal>(0, std::min(top, most)));
    view.settle();
}

// Calls a page operation by name, as the view's buttons do.
inline void call(test::ViewFixture& view, const char* page, const char* method)
{
    if (QObject* object = pageObject(view, page))
        QMetaObject::invokeMethod(object, method);
}
inline void call(test::ViewFixture& view, const char* page, const char* method, int value)
{
    if (QObject* object = pageObject(view, page))
        QMetaObject::invokeMethod(object, method, Q_ARG(int, value));
}
inline void call(test::ViewFixture& view, const char* page, const char* method, const QString& value)
{
    if (QObject* object = pageObject(view, page))
        QMetaObject::invokeMethod(object, method, Q_ARG(QString, value));
}

// Holds what the page looks for off the window thread (its pending state is pictured); released
// after the picture.
inline void holdLooks()
{
    holdWindowLooks(true);
}
inline void releaseLooks(test::ViewFixture&)
{
    holdWindowLooks(false);
}

// Puts the pointer over the first of the items named `name` (top to bottom) and lets its hover
// help show.
inline void hoverFirst(test::ViewFixture& view, const QString& name)
{
    view.grab();
    QList<QQuickItem*> items = view.findAll(name);
    std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    if (!items.isEmpty())
        view.hover(items.first());
    QDeadlineTimer until(1200);
    while (!until.hasExpired())
        view.settle(1);
    finishTransitions(view);
}

// Lets queued requests start and finished ones land, then the scene settle.
inline void settleRuns(test::ViewFixture& view)
{
    view.settle();
    QDeadlineTimer deadline(10000);
    while (view.model().isRunning() && !deadline.hasExpired()) {
        view.settle(5);
        QThread::msleep(2);
    }
    view.settle();
}

// The shown item with this objectName nearest the top of the window.
inline QQuickItem* topmostShown(test::ViewFixture& view, const QString& name)
{
    QQuickItem* top = nullptr;
    for (QQuickItem* item : view.findAll(name)) {
        if (!item->isVisible())
            continue;
        if (!top || item->mapToScene(QPointF(0, 0)).y() < top->mapToScene(QPointF(0, 0)).y())
            top = item;
    }
    return top;
}

// Rests the pointer on `item` until its hover help has shown (after its delay and fade).
inline void restPointerOn(test::ViewFixture& view, QQuickItem* item)
{
    if (!item)
        return;
    // Rows that are still sliding into place would move away from under the pointer.
    finishTransitions(view);
    // From elsewhere first: a move to where the pointer already is (the state before hovered the
    // same place) is no move at all.
    QTest::mouseMove(&view.window(), QPoint(1, 1));
    view.hover(item);
    QDeadlineTimer until(2000);
    while (!until.hasExpired()) {
        view.settle(1);
        QObject* help = item->findChild<QObject*>(QStringLiteral("hoverHelp"));
        if (help && help->property("visible").toBool() && help->property("opacity").toReal() >= 1)
            break;
        QThread::msleep(10);
    }
    view.settle();
}

// The fixture's folder outside the home, reached from the home through the link ~/External Disk.
inline QString linkedOutsideFolder(const test::TestEnv& env)
{
    const QString outside = env.outside() + QStringLiteral("/External Disk");
    env.writeFile(outside + QStringLiteral("/Footage/clip-01.mov"), QByteArray(2'400'000, 'v'));
    env.writeFile(outside + QStringLiteral("/Footage/clip-02.mov"), QByteArray(1'300'000, 'v'));
    env.writeFile(outside + QStringLiteral("/site/node_modules/left-pad/index.js"), QByteArray(90'000, 'j'));
    env.writeFile(outside + QStringLiteral("/site/package.json"), QByteArray("{}"));
    env.writeFile(outside + QStringLiteral("/notes.txt"), QByteArray(40'000, 'n'));
    const QString link = env.home() + QStringLiteral("/External Disk");
    QFile::link(outside, link);
    return link;
}

// A result that never comes, so the page stays busy for its picture. The promise lives as long
// as the program.
template <typename T>
QFuture<T> neverFinishing()
{
    static QList<std::shared_ptr<QPromise<T>>> promises;
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    promises.append(promise);
    return promise->future();
}

} // namespace roror::gallery
