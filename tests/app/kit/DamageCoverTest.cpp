#include "app/kit/DamageCover.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/ViewFixture.h"

#include <QSGRenderNode>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Draws nothing; keeps the region the renderer handed it in the last frame it was drawn.
class RegionProbe : public QQuickItem {
public:
    RegionProbe() { setFlag(ItemHasContents); }
    QRegion lastRegion;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<Node*>(old);
        if (!node)
            node = new Node(this);
        node->area = boundingRect();
        return node;
    }

private:
    struct Node : QSGRenderNode {
        explicit Node(RegionProbe* probe)
            : probe(probe)
        {
        }
        void render(const RenderState* state) override
        {
            if (state->clipRegion())
                probe->lastRegion = *state->clipRegion();
        }
        StateFlags changedStates() const override { return {}; }
        RenderingFlags flags() const override { return BoundedRectRendering; }
        QRectF rect() const override { return area; }
        RegionProbe* probe;
        QRectF area;
    };
};

constexpr char kScene[] = R"(
import QtQuick
import RororTest.Cover
Rectangle {
    color: "#e8eef5"
    RegionProbe { objectName: "probe"; anchors.fill: parent }
    // Translucent, as the list's rows are: nothing under them is left out of a repaint.
    Rectangle { objectName: "first"; x: 120; y: 100; width: 30; height: 12; color: "#80205080" }
    Rectangle { objectName: "second"; x: 400; y: 260; width: 50; height: 10; color: "#80802050" }
    DamageCover { objectName: "cover"; x: 100; y: 80; width: 500; height: 240 }
}
)";

class DamageCoverView : public ViewTest {
protected:
    void SetUp() override
    {
        qmlRegisterType<DamageCover>("RororTest.Cover", 1, 0, "DamageCover");
        qmlRegisterType<RegionProbe>("RororTest.Cover", 1, 0, "RegionProbe");
        ASSERT_NE(view().loadText(kScene), nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        view().settle();
        view().onScreen();
        probe = static_cast<RegionProbe*>(view().find(QStringLiteral("probe")));
        cover = qobject_cast<DamageCover*>(view().find(QStringLiteral("cover")));
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(cover, nullptr);
    }

    // Both small items move a few pixels, as rows do in one frame of a slide.
    QImage step(int dy, bool touch)
    {
        for (const char* name : {"first", "second"}) {
            QQuickItem* item = view().find(QString::fromLatin1(name));
            item->setY(item->y() + dy);
        }
        if (touch)
            cover->touch();
        return view().onScreen();
    }

    RegionProbe* probe = nullptr;
    DamageCover* cover = nullptr;
};

// Untouched, the frame repaints only the moved pieces; touched, the cover's whole area as one
// rectangle, and the picture is the same either way: the cover itself draws nothing.
TEST_F(DamageCoverView, ATouchedFrameRepaintsTheCoverAsOneRectangleAndDrawsNothing)
{
    step(7, false);
    EXPECT_GT(probe->lastRegion.rectCount(), 1);
    EXPECT_FALSE(probe->lastRegion.contains(QRect(300, 150, 10, 10)));

    const QImage touched = step(7, true);
    EXPECT_EQ(probe->lastRegion, QRegion(QRect(100, 80, 500, 240)));

    const QImage whole = view().grab();
    ASSERT_EQ(touched.size(), whole.size());
    const auto [worst, at]
        = largestDifference(touched.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(worst, 0) << "at " << at.x() << "," << at.y();

    // The next frame without a touch is back to the moved pieces.
    step(7, false);
    EXPECT_GT(probe->lastRegion.rectCount(), 1);
}

// Followed properties touch the cover on every change, the frame repainting as one rectangle with
// no call from the scene; a name that is not a notifying property is refused.
TEST_F(DamageCoverView, AFollowedPropertyTouchesTheCoverAtEachChange)
{
    QQuickItem* first = view().find(QStringLiteral("first"));
    EXPECT_FALSE(cover->follow(first, {QStringLiteral("y"), QStringLiteral("noSuchProperty")}));
    EXPECT_TRUE(cover->follow(first, {QStringLiteral("y")}));

    step(7, false);
    EXPECT_EQ(probe->lastRegion, QRegion(QRect(100, 80, 500, 240)));
    step(7, false);
    EXPECT_EQ(probe->lastRegion, QRegion(QRect(100, 80, 500, 240)));

    // A frame in which nothing followed changed is back to the changed pieces.
    view().find(QStringLiteral("second"))->setX(410);
    view().onScreen();
    EXPECT_FALSE(probe->lastRegion.contains(QRect(300, 150, 10, 10)));
}

} // namespace
} // namespace roror::test
