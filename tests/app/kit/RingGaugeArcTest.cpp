#include "app/kit/RingGaugeArc.h"
#include "tests/support/ViewFixture.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

class CountingArc : public RingGaugeArc {
public:
    void paint(QPainter* painter) override
    {
        ++paints;
        RingGaugeArc::paint(painter);
    }
    int paints = 0;
};

class RingSweep : public ViewTest {
protected:
    void SetUp() override { qmlRegisterType<CountingArc>("RororTest.Ring", 1, 0, "CountingArc"); }
    CountingArc* load()
    {
        QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Ring
Item {
    CountingArc { objectName: "arc"; width: 100; height: 100; lineWidth: 10; color: "#ff0000"; trackColor: "#20000000" }
}
)");
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return static_cast<CountingArc*>(view().find(QStringLiteral("arc")));
    }
    // Steps the arc as an animation would, one frame per step.
    void sweep(CountingArc* arc, qreal from, qreal to, int steps)
    {
        arc->setTargetProgress(to);
        for (int i = 1; i <= steps; ++i) {
            arc->setProgress(from + (to - from) * i / steps);
            view().grab();
        }
    }
};

} // namespace

// A live figure sweeps the ring over about thirty frames at every refresh; steps that move the
// arc by less than a pixel are not drawn, and the sweep's end always is.
TEST_F(RingSweep, DrawsAboutOnceAPixelAndAlwaysTheEnd)
{
    CountingArc* arc = load();
    ASSERT_NE(arc, nullptr);
    sweep(arc, 0, 0.5, 1);
    view().grab();

    // 2 % of a 100-pixel ring is about 6 pixels along it, in 33 steps.
    const int before = arc->paints;
    sweep(arc, 0.5, 0.52, 33);
    EXPECT_LE(arc->paints - before, 8);
    EXPECT_GE(arc->paints - before, 5);

    // A sweep smaller than a pixel still ends on its value, drawn.
    const int beforeSmall = arc->paints;
    sweep(arc, 0.52, 0.521, 3);
    EXPECT_EQ(arc->paints - beforeSmall, 1);
}

// The track is copied from a picture drawn once: the ring looks as when both were stroked anew.
TEST_F(RingSweep, TrackAndArcLookTheSameAfterManySteps)
{
    CountingArc* arc = load();
    ASSERT_NE(arc, nullptr);
    sweep(arc, 0, 0.3, 1);
    const QImage direct = view().grab();
    sweep(arc, 0.3, 0.9, 40);
    sweep(arc, 0.9, 0.3, 40);
    EXPECT_EQ(view().grab(), direct);
}

// A ring scrolled out of its page (a clipping Flickable) draws none of a sweep while out of sight,
// and the frame that brings it back shows its last value, not the one it had when it left.
TEST_F(RingSweep, OutOfSightItWaitsAndComesBackWithItsLastValue)
{
    QQuickItem* root = view().loadText(R"(
import QtQuick
import RororTest.Ring
Flickable {
    objectName: "page"
    width: 200; height: 200
    clip: true
    contentHeight: 1000
    CountingArc { objectName: "arc"; width: 100; height: 100; lineWidth: 10; color: "#ff0000"; trackColor: "#20000000" }
}
)");
    ASSERT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
    auto* arc = static_cast<CountingArc*>(view().find(QStringLiteral("arc")));
    ASSERT_NE(arc, nullptr);
    sweep(arc, 0, 0.25, 1);
    view().settle();
    root->setProperty("contentY", 500);
    view().settle();

    const int before = arc->paints;
    sweep(arc, 0.25, 0.75, 30);
    EXPECT_EQ(arc->paints, before) << "painted while out of sight";

    root->setProperty("contentY", 0);
    view().settle();
    view().grab();
    // 6 o'clock lies on the arc only when it reaches past a half.
    const QImage shot = view().grab().convertToFormat(QImage::Format_RGB32);
    const QRgb bottom = shot.pixel(50, 95);
    EXPECT_GT(qRed(bottom), 180) << "the arc's last value is not shown";
    EXPECT_LT(qGreen(bottom), 120);
}

// The arc is drawn pixel by pixel; Qt's own stroke of the same arc (a pen with the conical
// gradient, round caps) is the look it keeps: where it starts and stops, its ends, its edges and
// the gradient's opacity around the ring.
TEST(RingArcDrawing, LooksAsQtsGradientStroke)
{
    struct Case {
        int side;
        qreal lineWidth;
        qreal progress;
    };
    const Case cases[] = {{100, 10, 0.004}, {100, 10, 0.25}, {100, 10, 0.5}, {100, 10, 0.73}, {100, 10, 0.999},
                          {100, 10, 1.0},   {84, 8, 0.96},   {40, 5, 0.12},  {168, 16, 0.61}};
    const QColor color(40, 140, 90, 230);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "side " << c.side << ", width " << c.lineWidth << ", progress " << c.progress);
        const qreal inset = c.lineWidth / 2;
        const QRectF ring(inset, inset, c.side - c.lineWidth, c.side - c.lineWidth);

        QImage expected(c.side, c.side, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QConicalGradient gradient(ring.center(), 180);
            auto faded = [&](qreal opacity) {
                QColor f = color;
                f.setAlphaF(color.alphaF() * opacity);
                return f;
            };
            gradient.setColorAt(0, faded(0.68));
            gradient.setColorAt(0.5, faded(0.82));
            gradient.setColorAt(1, faded(0.45));
            painter.setPen(QPen(QBrush(gradient), c.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            painter.drawArc(ring, 90 * 16, -int(std::lround(c.progress * 360 * 16)));
        }
        QImage drawn(c.side, c.side, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        RingGaugeArc::drawArc(drawn, ring.center(), ring.width() / 2, c.lineWidth, c.progress, color);

        int covered = 0;
        int far = 0;
        qint64 difference = 0;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                const int a = qAlpha(expected.pixel(x, y));
                const int b = qAlpha(drawn.pixel(x, y));
                if (a == 0 && b == 0)
                    continue;
                ++covered;
                difference += std::abs(a - b);
                // Edges may differ by a share of a pixel's coverage; a pixel wholly in one and
                // out of the other is a shape apart.
                if (std::abs(a - b) > 100)
                    ++far;
            }
        }
        ASSERT_GT(covered, 0);
        EXPECT_EQ(far, 0) << "pixels drawn where Qt leaves none, or the other way round";
        EXPECT_LT(double(difference) / covered, 8.0) << "mean opacity apart over the ring";
    }
}

// Nothing to draw leaves the picture as it was.
TEST(RingArcDrawing, EmptyArcsAndOtherFormatsLeaveThePictureAlone)
{
    QImage picture(60, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QImage clear = picture;
    for (const qreal progress : {0.0, -0.5, std::nan("")}) {
        RingGaugeArc::drawArc(picture, QPointF(30, 30), 25, 6, progress, Qt::red);
        EXPECT_EQ(picture, clear) << "progress " << progress;
    }
    RingGaugeArc::drawArc(picture, QPointF(30, 30), 25, 0, 0.5, Qt::red);
    EXPECT_EQ(picture, clear) << "no line width";
    QImage other(60, 60, QImage::Format_RGB32);
    other.fill(Qt::white);
    const QImage white = other;
    RingGaugeArc::drawArc(other, QPointF(30, 30), 25, 6, 0.5, Qt::red);
    EXPECT_EQ(other, white);
    // A ring larger than the picture draws the part inside it.
    RingGaugeArc::drawArc(picture, QPointF(0, 0), 50, 6, 1, Qt::red);
    EXPECT_GT(qAlpha(picture.pixel(35, 35)), 0);
}

} // namespace roror::test
