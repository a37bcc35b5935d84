#pragma once

#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <cstdlib>
#include <utility>

namespace roror::test {

// What a painted item draws, on a clear image of its size.
inline QImage paintedImage(QQuickPaintedItem& item)
{
    QImage image(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

// Largest difference of any channel between two pictures of the same size, with where it is.
inline std::pair<int, QPoint> largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    QPoint at;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int shift : {16, 8, 0}) {
                const int d = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                if (d > worst) {
                    worst = d;
                    at = {x, y};
                }
            }
        }
    }
    return {worst, at};
}

} // namespace roror::test
