#include "app/kit/PointerOver.h"
#include "tests/support/ViewFixture.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace roror::test {
namespace {

class PointerOverView : public ViewTest {
protected:
    QObject* load()
    {
        m_root = view().loadText(R"(
import QtQuick
import Roror.App
Item {
    width: 300; height: 200
    property alias area: area
    property PointerOver watch: PointerOver { item: area }
    Rectangle {
        id: area
        x: 50; y: 50; width: 100; height: 60
        // A control under the pointer that a click disables, as a row's quit button is.
        Rectangle {
            objectName: "control"
            anchors.fill: parent
            HoverHandler {}
            TapHandler { onTapped: parent.enabled = false }
        }
    }
}
)");
        EXPECT_NE(m_root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return m_root ? m_root->property("watch").value<QObject*>() : nullptr;
    }
    void send(QEvent* event)
    {
        QCoreApplication::sendEvent(&view().window(), event);
        view().settle();
    }
    QQuickItem* m_root = nullptr;
};

} // namespace

// The pointer's place comes from the window's pointer events, whatever Qt Quick's hover makes of
// them: a click that disables the control under the pointer leaves it over the item.
TEST_F(PointerOverView, FollowsThePointerThroughMovesClicksWheelsAndTheWindowsEdges)
{
    QObject* watch = load();
    ASSERT_NE(watch, nullptr);
    auto over = [&] { return watch->property("over").toBool(); };
    EXPECT_FALSE(over()) << "no pointer seen yet";

    QTest::mouseMove(&view().window(), QPoint(10, 10));
    view().settle();
    EXPECT_FALSE(over()) << "outside";
    QTest::mouseMove(&view().window(), QPoint(80, 70));
    view().settle();
    EXPECT_TRUE(over()) << "inside";
    QTest::mouseClick(&view().window(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    view().settle();
    ASSERT_FALSE(view().find(QStringLiteral("control"))->isEnabled()) << "the click did not land";
    EXPECT_TRUE(over()) << "the click disabled the control under the resting pointer";

    QWheelEvent wheelOut(QPointF(20, 150), QPointF(20, 150), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    send(&wheelOut);
    EXPECT_FALSE(over()) << "a wheel turned outside";
    QWheelEvent wheelIn(QPointF(60, 100), QPointF(60, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    send(&wheelIn);
    EXPECT_TRUE(over()) << "a wheel turned inside";

    QEvent leave(QEvent::Leave);
    send(&leave);
    EXPECT_FALSE(over()) << "the pointer left the window";
    QEnterEvent enter(QPointF(90, 90), QPointF(90, 90), QPointF(90, 90));
    send(&enter);
    EXPECT_TRUE(over()) << "it came back over the item";

    auto* area = m_root->property("area").value<QQuickItem*>();
    area->setVisible(false);
    EXPECT_FALSE(over()) << "hidden";
    area->setVisible(true);
    EXPECT_TRUE(over()) << "shown again under the resting pointer";
}

// The pointer is busy over the item from each move, press or wheel turn there until it has rested
// `restAfter`; a repeat of its place does not stir it, and it rests at once when it leaves the item.
// Only a change of place over the item is a move.
TEST_F(PointerOverView, IsBusyUntilThePointerHasRestedAWhile)
{
    auto* watch = qobject_cast<PointerOver*>(load());
    ASSERT_NE(watch, nullptr);
    // Shared, not borrowed: the watch still reads its clock while the view is torn down.
    const auto now = std::make_shared<qint64>(0);
    watch->setClock([now] { return *now; });
    watch->setRestAfter(1000);
    QSignalSpy moved(watch, &PointerOver::moved);
    const auto at = [&](QPoint point) {
        QTest::mouseMove(&view().window(), point);
        view().settle();
    };
    const auto pass = [&](int ms) {
        *now += ms;
        watch->checkRest();
    };

    at({10, 10});
    EXPECT_FALSE(watch->busy()) << "outside";
    at({80, 70});
    EXPECT_TRUE(watch->busy());
    EXPECT_EQ(moved.size(), 1);
    pass(999);
    EXPECT_TRUE(watch->busy());
    at({80, 70});
    pass(1);
    EXPECT_FALSE(watch->busy()) << "a repeat of the place it rests at stirred it";
    EXPECT_TRUE(watch->over());

    QTest::mouseClick(&view().window(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    view().settle();
    EXPECT_TRUE(watch->busy()) << "a click";
    pass(1000);
    EXPECT_FALSE(watch->busy());
    QWheelEvent wheel(QPointF(80, 70), QPointF(80, 70), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    send(&wheel);
    EXPECT_TRUE(watch->busy()) << "a wheel turn";
    EXPECT_EQ(moved.size(), 1) << "clicks and wheel turns where the pointer rests are no moves";

    at({82, 71});
    EXPECT_EQ(moved.size(), 2);
    at({10, 10});
    EXPECT_FALSE(watch->busy()) << "left the item";
    at({20, 10});
    pass(10);
    at({60, 60});
    EXPECT_TRUE(watch->busy()) << "came back";
    EXPECT_EQ(moved.size(), 3) << "moves outside the item";
    pass(1000);
    EXPECT_FALSE(watch->busy());
}

} // namespace roror::test
