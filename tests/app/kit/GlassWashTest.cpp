#include "app/kit/GlassWash.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/ViewFixture.h"

#include <QImage>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace roror::test {
namespace {

struct WashCase {
    const char* name;
    const char* geometry; // x, y, width, height of the surface
    qreal radius;
    const char* color;
    qreal borderWidth;
    const char* borderColor;
    qreal opacity;
};

void PrintTo(const WashCase& c, std::ostream* os)
{
    *os << c.name;
}

// The surface over a page whose colour changes across and down, so every blend shows.
QByteArray scene(const QString& type, const WashCase& c)
{
    const QStringList at = QString::fromLatin1(c.geometry).split(QLatin1Char(','));
    const QString rim = type == QLatin1String("Rectangle") ? QStringLiteral("border.width: %1; border.color: \"%2\"")
                                                           : QStringLiteral("borderWidth: %1; borderColor: \"%2\"");
    return QStringLiteral(R"(
import QtQuick
import RororTest.Wash
Rectangle {
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#203050" }
        GradientStop { position: 1; color: "#c08040" }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#00ffffff" }
            GradientStop { position: 1; color: "#80002010" }
        }
    }
    %1 {
        objectName: "wash"
        x: %2; y: %3; width: %4; height: %5
        radius: %6; color: "%7"; opacity: %8
        %9
    }
    Rectangle { objectName: "mover"; width: 40; height: 40; color: "#80ff00ff" }
}
)")
        .arg(type, at.value(0), at.value(1), at.value(2), at.value(3), QString::number(c.radius),
             QString::fromLatin1(c.color), QString::number(c.opacity),
             rim.arg(c.borderWidth).arg(QString::fromLatin1(c.borderColor)))
        .toUtf8();
}

class GlassWashLook : public ViewTest, public ::testing::WithParamInterface<WashCase> {
protected:
    void SetUp() override { qmlRegisterType<GlassWash>("RororTest.Wash", 1, 0, "GlassWash"); }

    QImage shot(const QString& type, bool onScreen)
    {
        QQuickItem* root = view().loadText(scene(type, GetParam()));
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        view().settle();
        if (!onScreen)
            return view().grab().convertToFormat(QImage::Format_RGB32);
        // A small item then passes over the surface, so the next frames repaint only parts of it.
        view().onScreen();
        QQuickItem* wash = view().find(QStringLiteral("wash"));
        QQuickItem* mover = view().find(QStringLiteral("mover"));
        mover->setPosition(wash->position() + QPointF(wash->width() / 2, -10));
        view().onScreen();
        mover->setPosition(wash->position() + QPointF(-10, wash->height() / 2));
        return view().onScreen().convertToFormat(QImage::Format_RGB32);
    }

    // Within one step of the scene graph's own rectangle, in every pixel of the window.
    void expectSameLook(bool onScreen)
    {
        const QImage expected = shot(QStringLiteral("Rectangle"), onScreen);
        const QImage actual = shot(QStringLiteral("GlassWash"), onScreen);
        ASSERT_EQ(actual.size(), expected.size());
        const auto [worst, at] = largestDifference(actual, expected);
        EXPECT_LE(worst, 1) << "at " << at.x() << "," << at.y();
    }
};

// Drawn in bands by its own node, the wash looks as the scene graph's rectangle of the same
// properties: rim, round corners, a surface taller than the raster engine's threaded fills, a
// place between pixels and a faded surface.
TEST_P(GlassWashLook, MatchesTheRectangleItStandsFor)
{
    expectSameLook(false);
}

// Drawn by the window's own render loop, which repaints only the damaged parts of it as an item
// passes over, it still matches.
TEST_P(GlassWashLook, MatchesOnScreen)
{
    expectSameLook(true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlassWashLook,
    ::testing::Values(WashCase{"Row", "100,60,848,49", 18, "#57ffffff", 0.8, "#8cffffff", 1},
                      WashCase{"TallPanel", "60,120.4,888,385", 26, "#57ffffff", 0.8, "#8cffffff", 1},
                      WashCase{"Capsule", "300,20,120,30", 15, "#6bffffff", 0.8, "#1f000000", 1},
                      WashCase{"FadedBetweenPixels", "200.5,300.25,400,160", 18, "#57ffffff", 0.8, "#8cffffff", 0.45},
                      WashCase{"BorderWiderThanRadius", "500,40,200,120", 2, "#40ff0000", 4, "#c00000ff", 1},
                      WashCase{"SquareTint", "20,20,300,500", 0, "#3300aaff", 0, "transparent", 1},
                      WashCase{"DarkRim", "640,500,300,200", 16, "#2e000000", 0.8, "#1fffffff", 1},
                      WashCase{"RadiusBeyondHalfTheHeight", "700,640,160,30", 24, "#57ffffff", 0.8, "#8cffffff", 1}),
    [](const ::testing::TestParamInfo<WashCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace roror::test
