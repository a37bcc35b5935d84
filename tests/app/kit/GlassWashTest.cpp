#include "app/kit/GlassWash.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/ViewFixture.h"

#include <QImage>
#include <QPainter>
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

struct DirectCase {
    const char* name;
    QImage::Format format;
    QPointF at;
    QSizeF size;
    GlassWash::Look look;
    qreal opacity;
};

void PrintTo(const DirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlassWashDirect : public ::testing::TestWithParam<DirectCase> {
protected:
    // A page whose colour changes across and down, the given part of it washed over with the
    // painter's clip set to `damage`, as the window's renderer hands the wash a frame.
    static QImage washed(const DirectCase& c, const QRegion& damage, bool giveDamage)
    {
        QImage image(420, 320, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x * 255 / 419, y * 255 / 319, 255 - (x + y) % 256, 255));
        }
        image = image.convertToFormat(c.format);
        QPainter painter(&image);
        painter.setClipRegion(damage);
        painter.setTransform(QTransform::fromTranslate(c.at.x(), c.at.y()));
        painter.setOpacity(c.opacity);
        GlassWash::paintWash(&painter, c.size, c.look, GlassWash::corners(c.look, c.size, 1),
                             giveDamage ? &damage : nullptr);
        return image;
    }
};

// Given the frame's damage, the flat parts are blended into the image by the wash itself: the
// pixels are those the painter's own fills give, inside the damage, and nothing changes outside it.
TEST_P(GlassWashDirect, BlendsThePixelsThePainterWould)
{
    const DirectCase& c = GetParam();
    // Bands across and down, and a block that takes in a round corner of each surface.
    QRegion damage(QRect(0, 44, 420, 31));
    damage += QRect(18, 110, 140, 97);
    damage += QRect(251, 0, 37, 320);
    damage += QRect(QPoint(int(c.at.x()) - 3, int(c.at.y()) - 3), QSize(20, 20));
    const QImage painted = washed(c, damage, false);
    const QImage direct = washed(c, damage, true);
    ASSERT_EQ(direct.format(), painted.format());
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(painted.constScanLine(y))[x];
            const QRgb d = reinterpret_cast<const QRgb*>(direct.constScanLine(y))[x];
            ASSERT_EQ(d, p) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlassWashDirect,
                         ::testing::Values(DirectCase{"Panel",
                                                      QImage::Format_ARGB32_Premultiplied,
                                                      {10, 20},
                                                      {380, 260},
                                                      {26, QColor(255, 255, 255, 87), 0.8, QColor(255, 255, 255, 140)},
                                                      1},
                                           DirectCase{"FadedBetweenPixels",
                                                      QImage::Format_ARGB32_Premultiplied,
                                                      {20.5, 30.25},
                                                      {300, 160.6},
                                                      {18, QColor(255, 255, 255, 87), 0.8, QColor(255, 255, 255, 140)},
                                                      0.45},
                                           DirectCase{"OpaqueRimOnOpaqueImage",
                                                      QImage::Format_RGB32,
                                                      {12, 40},
                                                      {360, 200},
                                                      {16, QColor(46, 46, 46, 46), 0.8, QColor(20, 90, 200)},
                                                      1},
                                           DirectCase{"BorderWiderThanRadius",
                                                      QImage::Format_RGB32,
                                                      {40, 30.5},
                                                      {200, 120},
                                                      {2, QColor(255, 0, 0, 64), 4, QColor(0, 0, 255, 192)},
                                                      1},
                                           DirectCase{"SquareTint",
                                                      QImage::Format_ARGB32_Premultiplied,
                                                      {5, 5},
                                                      {300, 300},
                                                      {0, QColor::fromRgbF(0, 0.66f, 1, 0.2f), 0, Qt::transparent},
                                                      0.7},
                                           DirectCase{"RadiusBeyondHalfTheHeight",
                                                      QImage::Format_RGB32,
                                                      {30, 100},
                                                      {160, 30},
                                                      {24, QColor(255, 255, 255, 87), 0.8, QColor(255, 255, 255, 140)},
                                                      1}),
                         [](const ::testing::TestParamInfo<DirectCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace roror::test
