#include "app/kit/RoundedFill.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/ViewFixture.h"

#include <QImage>
#include <QJSValue>
#include <QQmlListReference>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace roror::test {
namespace {

struct FillCase {
    const char* name;
    const char* geometry; // x, y, width, height of the fill as first drawn
    qreal radius;
    const char* color;
    const char* endColor; // empty: a flat fill
    bool horizontal;
    qreal opacity;
    // Changed once the first frame is drawn: a new colour (and end colour) and width.
    const char* nextColor;
    const char* nextEndColor;
    qreal nextWidth;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

QString fillOf(const QString& type, const FillCase& c)
{
    const QStringList at = QString::fromLatin1(c.geometry).split(QLatin1Char(','));
    const bool gradient = *c.endColor != 0;
    QString look;
    if (!gradient)
        look = QStringLiteral("color: \"%1\"").arg(QString::fromLatin1(c.color));
    else if (type == QLatin1String("Rectangle"))
        look = QStringLiteral("gradient: Gradient { orientation: %1; GradientStop { position: 0; color: \"%2\" } "
                              "GradientStop { position: 1; color: \"%3\" } }")
                   .arg(c.horizontal ? QStringLiteral("Gradient.Horizontal") : QStringLiteral("Gradient.Vertical"),
                        QString::fromLatin1(c.color), QString::fromLatin1(c.endColor));
    else
        look = QStringLiteral("horizontal: %1; color: \"%2\"; endColor: \"%3\"")
                   .arg(c.horizontal ? QStringLiteral("true") : QStringLiteral("false"), QString::fromLatin1(c.color),
                        QString::fromLatin1(c.endColor));
    return QStringLiteral("%1 { objectName: \"fill\"; x: %2; y: %3; width: %4; height: %5; radius: %6; "
                          "opacity: %7; %8 }")
        .arg(type, at.value(0), at.value(1), at.value(2), at.value(3), QString::number(c.radius),
             QString::number(c.opacity), look);
}

// The fill over a page whose colour changes across, so every blend shows.
QByteArray scene(const QString& type, const FillCase& c)
{
    return QStringLiteral(R"(
import QtQuick
import RororTest.Fill
Rectangle {
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#203050" }
        GradientStop { position: 1; color: "#c08040" }
    }
    %1
}
)")
        .arg(fillOf(type, c))
        .toUtf8();
}

class RoundedFillLook : public ViewTest, public ::testing::WithParamInterface<FillCase> {
protected:
    void SetUp() override { qmlRegisterType<RoundedFill>("RororTest.Fill", 1, 0, "RoundedFill"); }

    // The window once the fill has been drawn, recoloured and resized, as the window's render
    // loop repaints only what changed.
    QImage shot(const QString& type)
    {
        const FillCase& c = GetParam();
        QQuickItem* root = view().loadText(scene(type, c));
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        view().settle();
        view().onScreen();
        QQuickItem* fill = view().find(QStringLiteral("fill"));
        const bool gradient = *c.endColor != 0;
        if (gradient && type == QLatin1String("Rectangle")) {
            QObject* stops = fill->property("gradient").value<QJSValue>().toQObject();
            QQmlListReference list(stops, "stops");
            list.at(0)->setProperty("color", QColor(QString::fromLatin1(c.nextColor)));
            list.at(1)->setProperty("color", QColor(QString::fromLatin1(c.nextEndColor)));
        } else {
            fill->setProperty("color", QColor(QString::fromLatin1(c.nextColor)));
            if (gradient)
                fill->setProperty("endColor", QColor(QString::fromLatin1(c.nextEndColor)));
        }
        fill->setWidth(c.nextWidth);
        return view().onScreen().convertToFormat(QImage::Format_RGB32);
    }
};

// Drawn by its own node from corners made once and recoloured, the fill looks as the scene
// graph's rectangle of the same properties after each change of colour and size: a capsule bar
// (also faded and between pixels), one narrower than its height, corners with a vertical or a
// horizontal gradient, and a fill that shrinks to nothing.
TEST_P(RoundedFillLook, MatchesTheRectangleItStandsFor)
{
    const QImage expected = shot(QStringLiteral("Rectangle"));
    const QImage actual = shot(QStringLiteral("RoundedFill"));
    ASSERT_EQ(actual.size(), expected.size());
    const auto [worst, at] = largestDifference(actual, expected);
    EXPECT_LE(worst, 1) << "at " << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundedFillLook,
    ::testing::Values(FillCase{"Capsule", "100,60,300,6", 3, "#4c8a6e", "", false, 0.84, "#c4665a", "", 180},
                      FillCase{"WideCapsule", "100,160,500,12", 6, "#8090ff", "", false, 1, "#d0a040", "", 520},
                      FillCase{"FadedBetweenPixels", "200.5,300.25,240,5", 2.5, "#c4665a", "", false, 0.84, "#4c8a6e",
                               "", 90},
                      FillCase{"NarrowerThanHigh", "40,400,30,8", 4, "#4c8a6e", "", false, 0.84, "#c4665a", "", 5},
                      FillCase{"Shrinks", "40,500,30,8", 4, "#4c8a6e", "", false, 0.84, "#c4665a", "", 0},
                      FillCase{"VerticalGradient", "600,300,48,34", 3, "#8c4c8a6e", "#d94c8a6e", false, 1, "#8cc4665a",
                               "#d9c4665a", 48},
                      FillCase{"HorizontalGradient", "600,400,260,8", 4, "#a64c8a6e", "#f24c8a6e", true, 1, "#a6c4665a",
                               "#f2c4665a", 120}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace roror::test
