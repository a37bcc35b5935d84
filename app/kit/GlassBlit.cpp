#include "app/kit/GlassBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace roror::GlassBlit {

namespace {

// Premultiplied ARGB arithmetic, two channels at a time.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// x * a + y * (256 - a) / 256, a in 0..256.
inline quint32 interpolate256(quint32 x, quint32 a, quint32 y)
{
    const quint32 b = 256 - a;
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    x &= 0xff00ff00;
    return x | t;
}

inline quint32 blend(quint32 dst, quint32 src, quint32 alpha, bool opaqueTarget)
{
    if (alpha == 255 && (src >> 24) == 0xff)
        return src;
    if (alpha < 255)
        src = byteMul(src, alpha);
    const quint32 out = src + byteMul(dst, 255 - (src >> 24));
    return opaqueTarget ? (out | 0xff000000) : out;
}

// blend() over a span at one alpha under 255 (a fading surface): without its test for a plain copy
// the loop vectorises, and every pixel comes out the same.
inline void blendSpan(quint32* out, const quint32* src, int count, quint32 alpha, bool opaqueTarget)
{
    const quint32 opaqueBits = opaqueTarget ? 0xff000000 : 0;
    for (int i = 0; i < count; ++i) {
        const quint32 s = byteMul(src[i], alpha);
        out[i] = (s + byteMul(out[i], 255 - (s >> 24))) | opaqueBits;
    }
}

// Where in the source a target pixel's centre falls, one axis: pixel for pixel at an integer offset,
// else bilinear in 16.16 fixed point with the neighbours clamped to the image.
struct Axis {
    bool direct = false;
    int offset = 0;      // direct: source index = target index - offset
    qint64 start = 0;    // bilinear: fixed-point source position of target pixel 0's centre, less 0.5
    qint64 step = 65536; // bilinear: per target pixel
    int extent = 1;

    Axis(qreal at, qreal span, int pixels)
        : extent(pixels)
    {
        const qreal scale = span / pixels;
        const qreal rounded = std::round(at);
        if (std::abs(scale - 1) < 1e-6 && std::abs(at - rounded) < 1e-3) {
            direct = true;
            offset = int(rounded);
            return;
        }
        start = qint64(std::llround(((0.5 - at) / scale - 0.5) * 65536.0));
        step = qint64(std::llround(65536.0 / scale));
    }
    qint64 position(int target) const { return start + step * target; }
    int clamp(qint64 index) const { return int(std::clamp<qint64>(index, 0, extent - 1)); }
};

struct Shape {
    qreal left, top, right, bottom, r;

    // Covered fraction of pixel (x, y): straight edges by overlap, corners by the distance of the
    // pixel's centre from the corner's circle.
    qreal coverage(int x, int y) const
    {
        const qreal cx = x + 0.5, cy = y + 0.5;
        if (r > 0) {
            const qreal kx = cx < left + r ? left + r : (cx > right - r ? right - r : cx);
            const qreal ky = cy < top + r ? top + r : (cy > bottom - r ? bottom - r : cy);
            // Distances here are a few dozen pixels, so a plain square root does: hypot guards
            // against overflow at a price paid on every edge pixel of every frame.
            if (kx != cx && ky != cy)
                return std::clamp(r - std::sqrt((cx - kx) * (cx - kx) + (cy - ky) * (cy - ky)) + 0.5, 0.0, 1.0);
        }
        const qreal hx = std::clamp(std::min<qreal>(x + 1, right) - std::max<qreal>(x, left), 0.0, 1.0);
        const qreal hy = std::clamp(std::min<qreal>(y + 1, bottom) - std::max<qreal>(y, top), 0.0, 1.0);
        return hx * hy;
    }

    // The pixels of row y that are wholly covered, [from, to); empty when none is.
    std::pair<int, int> fullSpan(int y) const
    {
        if (y < top || y + 1 > bottom)
            return {0, 0};
        int from = int(std::ceil(left)), to = int(std::floor(right));
        const qreal cy = y + 0.5;
        if (r > 0 && (cy < top + r || cy > bottom - r)) {
            const qreal dy = cy < top + r ? top + r - cy : cy - (bottom - r);
            const qreal inner = r - 0.5;
            if (inner <= dy)
                return {0, 0};
            const qreal half = std::sqrt(inner * inner - dy * dy);
            from = std::max(from, int(std::ceil(left + r - half - 0.5)));
            to = std::min(to, int(std::floor(right - r + half - 0.5)) + 1);
        }
        return {from, std::max(from, to)};
    }
};

// A shape's rim, by pixel row of its bounds: the wholly covered span and the coverage of the pixels
// on either side of it. Rows sliding over a panel repaint all their corners at every step, always
// the same pixels of the same shape: a rim row is worked out when first drawn and kept, with the
// rims of the latest few shapes.
class Rim {
public:
    struct Row {
        bool made = false;
        int from = 0;
        int to = 0;
        std::vector<qreal> coverage; // [0, from), then [to, columns)
    };

    // The rim of `shape`, kept for it by this thread, with the pixel its bounds start at.
    static Rim& of(const Shape& shape, QPoint& origin)
    {
        origin = QPoint(int(std::floor(shape.left)), int(std::floor(shape.top)));
        const Shape local{shape.left - origin.x(), shape.top - origin.y(), shape.right - origin.x(),
                          shape.bottom - origin.y(), shape.r};
        thread_local std::vector<Rim> kept;
        const auto same = [&local](const Rim& rim) {
            return rim.m_shape.left == local.left && rim.m_shape.top == local.top && rim.m_shape.right == local.right
                && rim.m_shape.bottom == local.bottom && rim.m_shape.r == local.r;
        };
        if (auto found = std::find_if(kept.begin(), kept.end(), same); found != kept.end()) {
            std::rotate(kept.begin(), found, found + 1);
            return kept.front();
        }
        if (kept.size() >= 8)
            kept.pop_back();
        kept.insert(kept.begin(), Rim(local));
        return kept.front();
    }

    // Row `y` of the bounds, from 0.
    const Row& row(int y)
    {
        Row& row = m_rows[size_t(y)];
        if (!row.made) {
            const int columns = int(std::ceil(m_shape.right));
            auto [from, to] = m_shape.fullSpan(y);
            row.from = std::clamp(from, 0, columns);
            row.to = std::clamp(to, row.from, columns);
            row.coverage.reserve(size_t(row.from + columns - row.to));
            for (int x = 0; x < row.from; ++x)
                row.coverage.push_back(m_shape.coverage(x, y));
            for (int x = row.to; x < columns; ++x)
                row.coverage.push_back(m_shape.coverage(x, y));
            row.made = true;
        }
        return row;
    }
    static qreal coverage(const Row& row, int x)
    {
        return row.coverage[size_t(x < row.from ? x : row.from + (x - row.to))];
    }

private:
    explicit Rim(const Shape& local)
        : m_shape(local)
        , m_rows(size_t(std::max(0, int(std::ceil(local.bottom)))))
    {
    }

    Shape m_shape;
    std::vector<Row> m_rows;
};

} // namespace

QImage withoutAlphaWhereOpaque(QImage image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return image;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32 all = 0xff000000;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if ((all >> 24) != 0xff)
            return image;
    }
    return std::move(image).convertToFormat(QImage::Format_RGB32);
}

// Built for AVX2 as well where the compiler can pick the processor's version at load time: the blends
// of a fading row are twice as wide there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
bool fillRoundedRect(QImage& target, const QRegion& clip, const QRectF& shape, qreal radius, const QImage& source,
                     const QRectF& sourceInTarget, qreal opacity, const QImage* within, const QRect& withinRect)
{
    const QImage::Format tf = target.format();
    const QImage::Format sf = source.format();
    if ((tf != QImage::Format_RGB32 && tf != QImage::Format_ARGB32_Premultiplied)
        || (sf != QImage::Format_RGB32 && sf != QImage::Format_ARGB32_Premultiplied) || source.isNull()
        || !target.isDetached() || sourceInTarget.width() <= 0 || sourceInTarget.height() <= 0)
        return false;
    if (shape.isEmpty() || opacity <= 0)
        return true;
    const bool opaqueTarget = tf == QImage::Format_RGB32;
    const bool opaqueSource = sf == QImage::Format_RGB32;
    const quint32 sourceMask = sf == QImage::Format_RGB32 ? 0xff000000 : 0;
    const int alphaAll = std::clamp(int(std::lround(opacity * 255)), 0, 255);
    const Shape s{shape.left(), shape.top(), shape.right(), shape.bottom(),
                  std::max<qreal>(0, std::min({radius, shape.width() / 2, shape.height() / 2}))};
    const Axis ax(sourceInTarget.x(), sourceInTarget.width(), source.width());
    const Axis ay(sourceInTarget.y(), sourceInTarget.height(), source.height());
    if (within && !withinRect.isEmpty()
        && (within->size() != source.size() || within->format() != sf || !ax.direct || !ay.direct
            || !QRect(ax.offset, ay.offset, source.width(), source.height()).contains(withinRect)))
        return false;
    const bool replaces = within && !withinRect.isEmpty();
    uchar* targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    const QRect bounds = shape.toAlignedRect().intersected(target.rect());
    QPoint rimAt;
    Rim& rim = Rim::of(s, rimAt);
    const uchar* srcBits = source.constBits();
    const qsizetype srcStride = source.bytesPerLine();
    const int srcWidth = source.width();

    // One target row's source colours, then its blend: each loop stays simple enough to vectorise.
    thread_local std::vector<quint32> line, columns;
    for (const QRect& part : clip.intersected(bounds)) {
        const int width = part.width();
        if (line.size() < size_t(width))
            line.resize(width);
        // The source columns the row samples, for the bilinear case: those of the part's ends.
        const qint64 u0 = ax.direct ? 0 : ax.position(part.left()) >> 16;
        const qint64 u1 = ax.direct ? 0 : (ax.position(part.right()) >> 16) + 1;
        if (!ax.direct && columns.size() < size_t(u1 - u0 + 1))
            columns.resize(u1 - u0 + 1);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const quint32* row0;
            const quint32* row1;
            quint32 wy = 0;
            if (ay.direct) {
                row0 = row1 = reinterpret_cast<const quint32*>(srcBits + srcStride * ay.clamp(y - ay.offset));
            } else {
                const qint64 v = ay.position(y);
                wy = quint32((v >> 8) & 0xff);
                row0 = reinterpret_cast<const quint32*>(srcBits + srcStride * ay.clamp(v >> 16));
                row1 = reinterpret_cast<const quint32*>(srcBits + srcStride * ay.clamp((v >> 16) + 1));
            }
            const quint32* colours = line.data();
            const int first = part.left() - ax.offset;
            if (ax.direct && (ay.direct || wy == 0) && first >= 0 && first + width <= srcWidth) {
                // Pixel for pixel from inside the source: its row is the row's colours.
                colours = row0 + first;
            } else if (ax.direct) {
                quint32* fill = line.data();
                for (int i = 0; i < width; ++i) {
                    const int u = std::clamp(first + i, 0, srcWidth - 1);
                    fill[i] = (ay.direct || wy == 0 ? row0[u] : interpolate256(row1[u], wy, row0[u])) | sourceMask;
                }
            } else {
                // Down first, once per source column, then across per target pixel.
                quint32* across = columns.data();
                for (qint64 u = u0; u <= u1; ++u) {
                    const int c = ax.clamp(u);
                    across[u - u0] = ay.direct || wy == 0 ? row0[c] : interpolate256(row1[c], wy, row0[c]);
                }
                quint32* fill = line.data();
                qint64 at = ax.position(part.left());
                for (int i = 0; i < width; ++i, at += ax.step) {
                    const qint64 c = (at >> 16) - u0;
                    fill[i] = interpolate256(across[c + 1], quint32((at >> 8) & 0xff), across[c]) | sourceMask;
                }
            }

            auto* out = reinterpret_cast<quint32*>(targetBits + targetStride * y) + part.left();
            const int left = part.left();
            // The row's pixels in `withinRect`, [a, b) from the part's left, and their colours.
            const quint32* replaced = nullptr;
            int a = 0, b = 0;
            if (replaces && y >= withinRect.top() && y <= withinRect.bottom()) {
                a = std::clamp(withinRect.left() - left, 0, width);
                b = std::clamp(withinRect.right() + 1 - left, a, width);
                if (a < b)
                    replaced
                        = reinterpret_cast<const quint32*>(within->constScanLine(y - ay.offset)) + left - ax.offset;
            }
            const Rim::Row& rimRow = rim.row(y - rimAt.y());
            const auto edge = [&](int i) {
                // both factors >= 0
                const int alpha = int(Rim::coverage(rimRow, left + i - rimAt.x()) * alphaAll + 0.5);
                if (alpha > 0)
                    out[i] = blend(out[i], colours[i], quint32(alpha), opaqueTarget);
            };
            const int from = std::clamp(rimRow.from + rimAt.x() - left, 0, width);
            const int to = std::clamp(rimRow.to + rimAt.x() - left, from, width);
            if (replaced && (a < from || b > to || alphaAll != 255 || !opaqueSource)) {
                // Not all of them in the copied span: the row's colours with them put in.
                if (colours != line.data())
                    std::memcpy(line.data(), colours, sizeof(quint32) * size_t(width));
                std::memcpy(line.data() + a, replaced + a, sizeof(quint32) * size_t(b - a));
                colours = line.data();
                replaced = nullptr;
            }
            for (int i = 0; i < from; ++i)
                edge(i);
            if (alphaAll == 255 && opaqueSource && replaced) {
                std::memcpy(out + from, colours + from, sizeof(quint32) * size_t(a - from));
                std::memcpy(out + a, replaced + a, sizeof(quint32) * size_t(b - a));
                std::memcpy(out + b, colours + b, sizeof(quint32) * size_t(to - b));
            } else if (alphaAll == 255 && opaqueSource) {
                std::memcpy(out + from, colours + from, sizeof(quint32) * size_t(to - from));
            } else if (alphaAll < 255) {
                blendSpan(out + from, colours + from, to - from, quint32(alphaAll), opaqueTarget);
            } else {
                for (int i = from; i < to; ++i)
                    out[i] = blend(out[i], colours[i], quint32(alphaAll), opaqueTarget);
            }
            for (int i = to; i < width; ++i)
                edge(i);
        }
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
bool blendColor(QImage& target, const QRegion& clip, const QRect& rect, quint32 color)
{
    const QImage::Format tf = target.format();
    if ((tf != QImage::Format_RGB32 && tf != QImage::Format_ARGB32_Premultiplied) || !target.isDetached())
        return false;
    const QRect bounds = rect & target.rect();
    if (bounds.isEmpty() || (color >> 24) == 0)
        return true;
    const quint32 rest = 255 - (color >> 24);
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (const QRect& r : clip) {
        const QRect part = r & bounds;
        if (part.isEmpty())
            continue;
        const int width = part.width();
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* out = reinterpret_cast<quint32*>(bits + stride * y) + part.left();
            if (rest == 0) {
                std::fill_n(out, width, color);
            } else {
                for (int i = 0; i < width; ++i)
                    out[i] = color + byteMul(out[i], rest);
            }
        }
    }
    return true;
}

} // namespace roror::GlassBlit
