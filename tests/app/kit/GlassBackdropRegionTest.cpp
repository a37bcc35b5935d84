#include "app/kit/GlassBackdropRegion.h"
#include "app/kit/GlassSource.h"
#include "app/kit/GlassWash.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/ViewFixture.h"

#include <QColor>
#include <QImage>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace roror::test {
namespace {

// The window's backdrop, red on the left half and blue on the right.
class GlassOverBackdrop : public ViewTest {
protected:
    void SetUp() override
    {
        qmlRegisterType<GlassBackdropRegion>("RororTest.Glass", 1, 0, "Glass");
        QImage backdrop(1180, 780, QImage::Format_ARGB32_Premultiplied);
        backdrop.fill(Qt::blue);
        for (int y = 0; y < backdrop.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(backdrop.scanLine(y)), backdrop.width() / 2, qRgb(255, 0, 0));
        GlassSource::shared().setBackdropImage(backdrop, QSizeF(1180, 780));
    }
    void TearDown() override
    {
        GlassSource::shared().clear();
        ViewTest::TearDown();
    }
};

// Each picture has exactly the pixels of the same picture of `expected`.
void expectSamePictures(const QList<QImage>& pictures, const QList<QImage>& expected)
{
    ASSERT_EQ(pictures.size(), expected.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QImage a = pictures[i].convertToFormat(QImage::Format_RGB32);
        const QImage b = expected[i].convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(a.size(), b.size());
        const auto [worst, at] = largestDifference(a, b);
        EXPECT_EQ(worst, 0) << "picture " << i << ", at " << at.x() << "," << at.y();
    }
}

class GlassRegionPlace : public GlassOverBackdrop {
protected:
    // A frame passes: a painted glass checks its place after the animations of a frame, and
    // paints in the next one.
    void frame()
    {
        view().settle();
        view().grab();
        view().grab();
    }
};

// A live page moves rows that lie below the window's lower edge on every refresh; painting them
// there would cost a repaint per frame for nothing on screen.
TEST_F(GlassRegionPlace, RepaintsWhenMovedInViewOnlyAndCatchesUpWhenItComesIntoView)
{
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Glass
Item {
    Item {
        objectName: "mover"
        Glass { objectName: "glass"; width: 200; height: 50; radius: 10 }
    }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    QQuickItem* mover = view().find(QStringLiteral("mover"));
    auto* glass = static_cast<GlassBackdropRegion*>(view().find(QStringLiteral("glass")));
    frame();
    ASSERT_GT(glass->paints(), 0);

    int before = glass->paints();
    mover->setY(100);
    frame();
    EXPECT_GT(glass->paints(), before) << "moved within the window";

    mover->setY(900);
    frame();
    before = glass->paints();
    for (const qreal y : {950.0, 1000.0, 1200.0}) {
        mover->setY(y);
        frame();
    }
    EXPECT_EQ(glass->paints(), before) << "moved below the window";

    mover->setY(300);
    frame();
    EXPECT_GT(glass->paints(), before) << "back in view";
}

TEST_F(GlassRegionPlace, RowsBeyondAClippingListEdgeDoNotRepaint)
{
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Glass
Item {
    Item {
        objectName: "list"
        width: 400; height: 200
        clip: true
        Item {
            objectName: "mover"
            Glass { objectName: "glass"; width: 200; height: 50 }
        }
    }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    QQuickItem* mover = view().find(QStringLiteral("mover"));
    auto* glass = static_cast<GlassBackdropRegion*>(view().find(QStringLiteral("glass")));
    mover->setY(250);
    frame();
    const int before = glass->paints();
    mover->setY(300);
    frame();
    EXPECT_EQ(glass->paints(), before) << "moved below the list's edge, inside the window";
    mover->setY(120);
    frame();
    EXPECT_GT(glass->paints(), before) << "partly inside the list again";
}

// Under a green page, a glass surface shows the part of the backdrop under it, with its corners
// cut round, drawn straight into the window by the software renderer.
using GlassRegionPixels = GlassOverBackdrop;

// Each channel within 2 of `expected`: the blurred copy is drawn scaled up and smoothed.
::testing::AssertionResult near(QRgb actual, QRgb expected)
{
    for (const int shift : {16, 8, 0}) {
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > 2)
            return ::testing::AssertionFailure()
                << QColor(actual).name().toStdString() << " instead of " << QColor(expected).name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GlassRegionPixels, ShowsTheBackdropUnderItsPlaceWithRoundCornersAndFollowsAMove)
{
    // 400 x 200 across the middle of the window (x 590), far wider than the blur's reach.
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#00ff00"
    Glass { objectName: "glass"; x: 390; y: 100; width: 400; height: 200; radius: 24 }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    view().settle();
    QImage shot = view().grab().convertToFormat(QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    EXPECT_TRUE(near(shot.pixel(420, 200), red)) << "left part";
    EXPECT_TRUE(near(shot.pixel(760, 200), blue)) << "right part";
    EXPECT_TRUE(near(shot.pixel(420, 102), red)) << "top edge, clear of the corners";
    // Pixels inside the bounding rectangle but outside the round corners.
    for (const QPoint corner : {QPoint(391, 101), QPoint(788, 101), QPoint(391, 298), QPoint(788, 298)})
        EXPECT_TRUE(near(shot.pixel(corner), green)) << "corner at " << corner.x() << "," << corner.y();
    EXPECT_TRUE(near(shot.pixel(380, 200), green)) << "outside the surface";

    // Moved right by 300 px: its left part now lies over the blue half.
    view().find(QStringLiteral("glass"))->setX(690);
    view().settle();
    shot = view().grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(shot.pixel(760, 200), blue)) << "left part after the move";
    EXPECT_TRUE(near(shot.pixel(420, 200), green)) << "where it was";
}

// A row half beyond a list's edge: only the part inside the list shows.
TEST_F(GlassRegionPixels, StaysInsideAClippingParent)
{
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#00ff00"
    Item {
        x: 100; y: 100; width: 300; height: 100
        clip: true
        Glass { y: 50; width: 300; height: 200; radius: 24 }
    }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    view().settle();
    const QImage shot = view().grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(shot.pixel(250, 190), qRgb(255, 0, 0))) << "inside the list";
    EXPECT_TRUE(near(shot.pixel(250, 210), qRgb(0, 255, 0))) << "beyond the list's edge";
}

TEST_F(GlassRegionPixels, FollowsTheInheritedOpacity)
{
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#00ff00"
    Item {
        opacity: 0.5
        Glass { x: 100; y: 100; width: 300; height: 200; radius: 24 }
    }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    view().settle();
    const QImage shot = view().grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(near(shot.pixel(250, 200), qRgb(128, 128, 0)));
}

// Drawn together, the glass and its wash give the pixels of the glass under a separate wash: as a
// whole, and where rows passing over it have only parts of it repainted frame by frame (which draw
// the wash's middle from a copy of the glass with the wash blended in).
TEST_F(GlassRegionPixels, WithItsWashLooksAsUnderASeparateWash)
{
    qmlRegisterType<GlassWash>("RororTest.Glass", 1, 0, "Wash");
    QImage backdrop(1180, 780, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < backdrop.height(); ++y) {
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y, qRgb(x * 255 / 1179, y * 255 / 779, (x / 40 + y / 40) % 2 ? 230 : 20));
    }
    GlassSource::shared().setBackdropImage(backdrop, QSizeF(1180, 780));
    const auto shots = [&](bool together) {
        const QString surface = together
            ? QStringLiteral("Glass { x: 100; y: 60; width: 848; height: 385; radius: 26; washColor: \"#57ffffff\"; "
                             "washBorderWidth: 0.8; washBorderColor: \"#8cffffff\" }")
            : QStringLiteral("Glass { x: 100; y: 60; width: 848; height: 385; radius: 26 }\n"
                             "Wash { x: 100; y: 60; width: 848; height: 385; radius: 26; color: \"#57ffffff\"; "
                             "borderWidth: 0.8; borderColor: \"#8cffffff\" }");
        QQuickItem* root = view().loadText(QStringLiteral(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#406080"
    %1
    Rectangle { objectName: "row"; x: 80; y: 30; width: 700; height: 40; color: "#80ff00ff" }
}
)")
                                               .arg(surface)
                                               .toUtf8());
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        QList<QImage> pictures{view().onScreen()};
        QQuickItem* row = view().find(QStringLiteral("row"));
        for (const QPointF at : {QPointF(80, 30), QPointF(120, 110), QPointF(120, 170), QPointF(60, 400)}) {
            row->setPosition(at);
            pictures << view().onScreen();
        }
        pictures << view().grab();
        return pictures;
    };
    const QList<QImage> separate = shots(false);
    expectSamePictures(shots(true), separate);
}

// Glass rows with their washes sliding over a glass panel (a process list's rows) give the pixels
// of the same rows under separate washes, at every step: where a row stands at whole pixels over
// the panel its wash's middle is copied from the panel's glass washed once, and elsewhere (between
// pixels, reaching past the panel, faded) the wash is drawn over the glass.
TEST_F(GlassRegionPixels, RowsSlidingOverAPanelLookAsUnderSeparateWashes)
{
    qmlRegisterType<GlassWash>("RororTest.Glass", 1, 0, "Wash");
    QImage backdrop(1180, 780, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < backdrop.height(); ++y) {
        for (int x = 0; x < backdrop.width(); ++x)
            backdrop.setPixel(x, y, qRgb(x * 255 / 1179, 255 - y * 255 / 779, (x / 30 + y / 30) % 2 ? 210 : 40));
    }
    GlassSource::shared().setBackdropImage(backdrop, QSizeF(1180, 780));
    const QString wash = QStringLiteral("color: \"#57ffffff\"; borderWidth: 0.8; borderColor: \"#8cffffff\"");
    const auto shots = [&](bool together) {
        const auto surface = [&](const QString& place, qreal radius) {
            return together ? QStringLiteral("Glass { %1; radius: %2; washColor: \"#57ffffff\"; washBorderWidth: 0.8; "
                                             "washBorderColor: \"#8cffffff\" }")
                                  .arg(place)
                                  .arg(radius)
                            : QStringLiteral("Glass { %1; radius: %2 }\nWash { %1; radius: %2; %3 }")
                                  .arg(place)
                                  .arg(radius)
                                  .arg(wash);
        };
        QQuickItem* root
            = view().loadText(QStringLiteral(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#406080"
    %1
    Item {
        objectName: "row"; x: 120; y: 90; width: 700; height: 49
        %2
    }
    Item {
        objectName: "second"; x: 120; y: 300; width: 700; height: 49
        %2
    }
}
)")
                                  .arg(surface(QStringLiteral("x: 100; y: 60; width: 848; height: 385"), 26),
                                       surface(QStringLiteral("anchors.fill: parent"), 18))
                                  .toUtf8());
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        QList<QImage> pictures{view().onScreen()};
        QQuickItem* row = view().find(QStringLiteral("row"));
        QQuickItem* second = view().find(QStringLiteral("second"));
        struct Step {
            QPointF row;
            QPointF second;
            qreal opacity;
        };
        const Step steps[] = {
            {{120, 97}, {120, 290}, 1},    // both slide, at whole pixels
            {{120, 104}, {120, 281}, 1},   // one over the other's old place
            {{120, 110.5}, {120, 270}, 1}, // between pixels
            {{120, 420}, {480, 270}, 1},   // past the panel's lower edge; arriving from the side
            {{120, 150}, {300, 270}, 0.6}, // faded as it arrives
            {{120, 150}, {120, 204}, 1},
        };
        for (const Step& step : steps) {
            row->setPosition(step.row);
            second->setPosition(step.second);
            second->setOpacity(step.opacity);
            pictures << view().onScreen();
        }
        pictures << view().grab();
        return pictures;
    };
    const QList<QImage> separate = shots(false);
    expectSamePictures(shots(true), separate);
}

// A surface shown before its glass can be drawn (the blurred copy of a chosen picture comes a moment
// later), or given its wash or round corners later, draws what it gains where it stands, faded and
// clipped as it is: the pixels of a separate glass and wash made that way from the start.
TEST_F(GlassRegionPixels, ChangedAfterItIsShownLooksAsMadeThatWay)
{
    qmlRegisterType<GlassWash>("RororTest.Glass", 1, 0, "Wash");
    QImage picture(1180, 780, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 180 / 1179, 90 + y * 120 / 779, (x / 60 + y / 60) % 2 ? 220 : 160));
    }
    const QColor washColor(255, 255, 255, 0x57), washBorder(255, 255, 255, 0x8c);
    const QString plainPlace = QStringLiteral("%1");
    const QString fadedPlace
        = QStringLiteral("Item { x: 40; y: 30; width: 700; height: 300; clip: true; opacity: 0.6\n%1\n}");
    // The surface as first shown: without its blurred copy, its round corners or its wash.
    struct Case {
        const char* what;
        QString place;
        bool backdropLater;
        qreal radiusBefore;
        bool washLater;
    };
    const Case cases[] = {
        {"the blurred picture comes after the surface is shown", plainPlace, true, 26, false},
        {"the same in a faded, clipping parent", fadedPlace, true, 26, false},
        {"the round corners come later", plainPlace, false, 0, false},
        {"the wash comes later", fadedPlace, false, 26, true},
    };
    const auto load = [&](const QString& place, const QString& surface) {
        const QQuickItem* root = view().loadText(QStringLiteral(R"(
import QtQuick
import RororTest.Glass
Rectangle {
    color: "#406080"
    Rectangle { x: 20; y: 10; width: 300; height: 40; color: "#202020" } // a title, top left
    %1
}
)")
                                                     .arg(place.arg(surface))
                                                     .toUtf8());
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    };
    const QString shape = QStringLiteral("x: 100; y: 60; width: 848; height: 385; radius: 26");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlassSource::shared().setBackdropImage(picture, QSizeF(1180, 780));
        load(c.place,
             QStringLiteral("Glass { %1 }\n"
                            "Wash { %1; color: \"#57ffffff\"; borderWidth: 0.8; borderColor: \"#8cffffff\" }")
                 .arg(shape));
        const QList<QImage> separate{view().onScreen(), view().grab()};

        if (c.backdropLater)
            GlassSource::shared().clear();
        load(c.place, QStringLiteral("Glass { objectName: \"glass\"; %1; washBorderWidth: 0.8 }").arg(shape));
        QQuickItem* glass = view().find(QStringLiteral("glass"));
        ASSERT_NE(glass, nullptr);
        const auto wash = [glass](const QColor& color, const QColor& border) {
            glass->setProperty("washColor", color);
            glass->setProperty("washBorderColor", border);
        };
        glass->setProperty("radius", c.radiusBefore);
        if (!c.washLater)
            wash(washColor, washBorder);
        view().grab();
        if (c.backdropLater)
            GlassSource::shared().setBackdropImage(picture, QSizeF(1180, 780));
        glass->setProperty("radius", 26);
        wash(washColor, washBorder);
        const QList<QImage> together{view().onScreen(), view().grab()};

        for (qsizetype i = 0; i < together.size(); ++i) {
            const QImage a = together[i].convertToFormat(QImage::Format_RGB32);
            const QImage b = separate[i].convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(a.size(), b.size());
            const auto [worst, at] = largestDifference(a, b);
            EXPECT_EQ(worst, 0) << (i == 0 ? "on screen" : "grabbed") << ", at " << at.x() << "," << at.y();
        }
    }
}

} // namespace
} // namespace roror::test
