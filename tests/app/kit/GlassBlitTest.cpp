#include "app/kit/GlassBlit.h"
#include "app/kit/GlassBackdropRegion.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace roror::test {
namespace {

// A smooth picture whose every pixel tells where it came from: red across, green down, and blue
// going the other way, so a sample taken one pixel off or from the wrong image shows.
QImage gradient(QSize size, QImage::Format format, bool translucent)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int r = 255 * x / std::max(1, size.width() - 1);
            const int g = 255 * y / std::max(1, size.height() - 1);
            image.setPixel(x, y, qRgba(r, g, 255 - (r + g) / 2, translucent ? 160 + (x + y) % 64 : 255));
        }
    }
    return image.convertToFormat(format);
}

QImage backdrop(QImage::Format format)
{
    QImage image(320, 220, format);
    image.fill(QColor(30, 200, 90));
    return image;
}

struct Case {
    const char* name;
    QImage::Format target;
    QImage::Format source;
    bool translucent;
    QRectF shape;
    qreal radius;
    qreal opacity;
    int reduction; // 1: the source is at the target's scale
    QPointF sourceAt;
};

const Case cases[] = {
    {"opaque_direct_whole_pixels",
     QImage::Format_RGB32,
     QImage::Format_RGB32,
     false,
     {20, 30, 240, 120},
     18,
     1,
     1,
     {0, 0}},
    {"fractional_place_reduced",
     QImage::Format_RGB32,
     QImage::Format_ARGB32_Premultiplied,
     false,
     {20.4, 30.7, 240, 46},
     18,
     1,
     4,
     {0, 0}},
    {"fading_row",
     QImage::Format_ARGB32_Premultiplied,
     QImage::Format_ARGB32_Premultiplied,
     false,
     {12.25, 8.5, 200, 52},
     18,
     0.45,
     4,
     {0, 0}},
    {"translucent_source",
     QImage::Format_ARGB32_Premultiplied,
     QImage::Format_ARGB32_Premultiplied,
     true,
     {40, 40, 180, 120},
     26,
     1,
     1,
     {-3, 5}},
    {"radius_past_half_is_a_capsule",
     QImage::Format_RGB32,
     QImage::Format_ARGB32_Premultiplied,
     false,
     {30, 50, 200, 40},
     60,
     1,
     4,
     {0, 0}},
    {"square_corners", QImage::Format_RGB32, QImage::Format_RGB32, false, {10.5, 10.5, 100, 60}, 0, 0.8, 1, {7, -2}},
    {"source_offset_reduced",
     QImage::Format_RGB32,
     QImage::Format_ARGB32_Premultiplied,
     false,
     {60, 60, 150, 90},
     12,
     1,
     4,
     {-20, 8}},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// What QPainter draws for the same fill: the reference the blit stands in for.
QImage painted(const Case& c, const QImage& source, const QRectF& sourceInTarget, const QRegion& clip)
{
    QImage reference = backdrop(c.target);
    QPainter painter(&reference);
    painter.setClipRegion(clip);
    painter.setOpacity(c.opacity);
    const QTransform toTarget = QTransform::fromTranslate(c.shape.x(), c.shape.y());
    painter.setTransform(toTarget);
    GlassBackdropRegion::paintRegion(&painter, source, sourceInTarget, toTarget, c.shape.size(), c.radius);
    return reference;
}

int channelGap(QRgb a, QRgb b)
{
    int gap = 0;
    for (const int shift : {24, 16, 8, 0})
        gap = std::max(gap, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return gap;
}

class GlassBlitCase : public ::testing::TestWithParam<Case> { };

// Inside the shape each pixel is what QPainter's fill gives; on the antialiased rim it is close;
// outside the shape or the clip nothing changes.
TEST_P(GlassBlitCase, MatchesThePaintersFillAndTouchesNothingOutsideShapeAndClip)
{
    const Case& c = GetParam();
    const QSize window(320, 220);
    const QImage source = gradient(window / c.reduction, c.source, c.translucent);
    const QRectF sourceInTarget(c.sourceAt, QSizeF(window.width() + 0.0, window.height() + 0.0));
    // Two pieces of damage, as a frame with two moving rows gives; the second cuts the shape.
    const QRegion clip = QRegion(0, 0, 320, 90) + QRegion(150, 110, 60, 100);

    QImage blitted = backdrop(c.target);
    ASSERT_TRUE(GlassBlit::fillRoundedRect(blitted, clip, c.shape, c.radius, source, sourceInTarget, c.opacity));
    const QImage reference = painted(c, source, sourceInTarget, clip);
    const QImage untouched = backdrop(c.target);

    const qreal r = std::min({c.radius, c.shape.width() / 2, c.shape.height() / 2});
    QPainterPath inner, outer;
    inner.addRoundedRect(c.shape.adjusted(1.5, 1.5, -1.5, -1.5), std::max<qreal>(0, r - 1.5),
                         std::max<qreal>(0, r - 1.5));
    outer.addRoundedRect(c.shape.adjusted(-1, -1, 1, 1), r + 1, r + 1);
    int worstInside = 0, worstRim = 0;
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const QRgb got = blitted.pixel(x, y);
            if (!clip.contains(QPoint(x, y)) || !outer.contains(centre)) {
                ASSERT_EQ(got, untouched.pixel(x, y)) << "changed outside at " << x << "," << y;
                continue;
            }
            const int gap = channelGap(got, reference.pixel(x, y));
            (inner.contains(centre) ? worstInside : worstRim)
                = std::max(inner.contains(centre) ? worstInside : worstRim, gap);
        }
    }
    EXPECT_LE(worstInside, 3) << "inside the shape";
    EXPECT_LE(worstRim, 24) << "on the antialiased rim";
}

INSTANTIATE_TEST_SUITE_P(Fills, GlassBlitCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Pixels of a given rectangle taken from a second image are that image's, within the clip; every
// other pixel is what the fill from the source alone gives, on the rounded rim and at a fade too.
TEST(GlassBlit, TakesTheGivenRectangleFromTheOtherImage)
{
    const QImage source = gradient(QSize(320, 220), QImage::Format_RGB32, false);
    QImage other = source;
    other.invertPixels();
    const QRectF shape(20, 30, 240, 120);
    // Between the round corners, from the shape's top row down.
    const QRect taken(38, 30, 204, 100);
    const QRegion clip = QRegion(0, 0, 320, 40) + QRegion(150, 20, 60, 180) + QRegion(0, 120, 40, 40);
    for (const qreal opacity : {1.0, 0.6}) {
        QImage expected = backdrop(QImage::Format_RGB32);
        ASSERT_TRUE(GlassBlit::fillRoundedRect(expected, clip, shape, 18, source, QRectF(source.rect()), opacity));
        QImage fromOther = backdrop(QImage::Format_RGB32);
        ASSERT_TRUE(GlassBlit::fillRoundedRect(fromOther, clip, shape, 18, other, QRectF(source.rect()), opacity));
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (taken.contains(x, y))
                    expected.setPixel(x, y, fromOther.pixel(x, y));
            }
        }
        QImage both = backdrop(QImage::Format_RGB32);
        ASSERT_TRUE(
            GlassBlit::fillRoundedRect(both, clip, shape, 18, source, QRectF(source.rect()), opacity, &other, taken));
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x)
                ASSERT_EQ(both.pixel(x, y), expected.pixel(x, y)) << "opacity " << opacity << " at " << x << "," << y;
        }
    }
    // Not drawn pixel for pixel, it refuses.
    QImage target = backdrop(QImage::Format_RGB32);
    const QImage before = target;
    EXPECT_FALSE(GlassBlit::fillRoundedRect(target, clip, shape, 18, source, QRectF(0, 0, 640, 440), 1, &other, taken));
    EXPECT_EQ(target, before);
}

// A thread keeps the rims of the shapes it filled lately. Each fill, one after another on a thread,
// gives the pixels of the same fill done first on a thread of its own: shapes of one size with
// another radius or between other pixels, and the same shape moved by whole pixels (whose rim is
// the one kept) or cut by another clip.
TEST(GlassBlit, ShapesFilledOneAfterAnotherAreEachFilledAsIfFirst)
{
    const QImage source = gradient(QSize(320, 220), QImage::Format_RGB32, false);
    struct Fill {
        QRectF shape;
        qreal radius;
        qreal opacity;
        QRegion clip;
    };
    const QRegion all(0, 0, 320, 220);
    const QRegion cut = QRegion(0, 0, 320, 60) + QRegion(100, 0, 40, 220);
    const Fill fills[] = {
        {{20, 30, 240, 49}, 18, 1, all},      // the first
        {{20, 30, 240, 49}, 12, 1, all},      // another radius
        {{20.5, 30, 240, 49}, 18, 1, all},    // between pixels across
        {{20, 30.25, 240, 49}, 18, 0.6, all}, // and down, faded
        {{35, 100, 240, 49}, 18, 1, all},     // the first moved by whole pixels
        {{35, 100, 240, 49}, 18, 0.6, cut},   // cut by another clip, faded
        {{20, 30, 240, 49}, 24.5, 1, all},    // the first's place, a capsule
        {{20, 30, 240, 49}, 18, 1, all},      // the first again
    };
    const auto fill = [&](const Fill& f) {
        QImage target = backdrop(QImage::Format_RGB32);
        EXPECT_TRUE(
            GlassBlit::fillRoundedRect(target, f.clip, f.shape, f.radius, source, QRectF(source.rect()), f.opacity));
        return target;
    };
    for (size_t i = 0; i < std::size(fills); ++i) {
        const QImage inTurn = fill(fills[i]);
        QImage first;
        std::thread([&] { first = fill(fills[i]); }).join();
        ASSERT_EQ(inTurn, first) << "fill " << i;
    }
}

// Formats it cannot write leave the target alone and say so, so the caller paints instead.
TEST(GlassBlit, RefusesFormatsItDoesNotWriteAndAnImageItWouldHaveToCopy)
{
    const QImage source = gradient(QSize(80, 55), QImage::Format_ARGB32_Premultiplied, false);
    const QRectF sourceInTarget(0, 0, 320, 220);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_RGB16}) {
        QImage target(320, 220, format);
        target.fill(Qt::black);
        const QImage before = target;
        EXPECT_FALSE(GlassBlit::fillRoundedRect(target, QRegion(target.rect()), QRectF(10, 10, 100, 50), 8, source,
                                                sourceInTarget, 1))
            << "format " << int(format);
        EXPECT_EQ(target, before);
    }
    QImage target = backdrop(QImage::Format_RGB32);
    const QImage shared = target; // a second reference: writing would detach a copy the painter never sees
    EXPECT_FALSE(GlassBlit::fillRoundedRect(target, QRegion(target.rect()), QRectF(10, 10, 100, 50), 8, source,
                                            sourceInTarget, 1));
    EXPECT_EQ(target, shared);
}

} // namespace
} // namespace roror::test
