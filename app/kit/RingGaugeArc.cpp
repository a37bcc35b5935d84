#include "app/kit/RingGaugeArc.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace roror {

RingGaugeArc::RingGaugeArc(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

qreal RingGaugeArc::clamped(qreal value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    return value >= 1 ? 1 : value;
}

void RingGaugeArc::setProgress(qreal progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
    const qreal before = clamped(m_paintedProgress);
    const qreal after = clamped(progress);
    const qreal circumference = M_PI * std::min(width(), height());
    // A pixel along the ring is the least a repaint can show; an animation's steps in between
    // draw nothing. Reaching the end of a sweep, or leaving or reaching an empty ring, always shows.
    if (std::abs(after - before) * circumference < 1 && (before == 0) == (after == 0) && progress != m_targetProgress)
        return;
    m_paintedProgress = progress;
    m_repaint.request();
}

void RingGaugeArc::setTargetProgress(qreal progress)
{
    if (progress == m_targetProgress)
        return;
    m_targetProgress = progress;
    emit targetProgressChanged();
}

void RingGaugeArc::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    m_repaint.request();
}

void RingGaugeArc::setTrackColor(const QColor& color)
{
    if (color == m_trackColor)
        return;
    m_trackColor = color;
    m_track = QImage();
    emit trackColorChanged();
    m_repaint.request();
}

void RingGaugeArc::setLineWidth(qreal width)
{
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    m_track = QImage();
    emit lineWidthChanged();
    m_repaint.request();
}

namespace {

QRectF ringRect(QSizeF size, qreal lineWidth)
{
    const qreal side = std::min(size.width(), size.height());
    const qreal inset = lineWidth / 2;
    return QRectF(QPointF((size.width() - side) / 2 + inset, (size.height() - side) / 2 + inset),
                  QSizeF(side - lineWidth, side - lineWidth));
}

// Clockwise from 9 o'clock: 0.45 there, 0.82 at 3 o'clock, 0.68 back at 9 o'clock.
qreal gradientOpacity(qreal clockwiseFromTwelve)
{
    qreal u = (clockwiseFromTwelve - 1.5 * M_PI) / (2 * M_PI);
    u -= std::floor(u);
    return u <= 0.5 ? 0.45 + (0.82 - 0.45) * (u / 0.5) : 0.82 + (0.68 - 0.82) * ((u - 0.5) / 0.5);
}

} // namespace

const QImage& RingGaugeArc::track()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (m_track.size() == pixels && m_track.devicePixelRatio() == ratio)
        return m_track;
    m_track = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_track.setDevicePixelRatio(ratio);
    m_track.fill(Qt::transparent);
    QPainter painter(&m_track);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(m_trackColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ringRect(size(), m_lineWidth));
    return m_track;
}

void RingGaugeArc::drawArc(QImage& target, QPointF center, qreal radius, qreal lineWidth, qreal progress,
                           const QColor& color)
{
    const qreal p = clamped(progress);
    if (p <= 0 || lineWidth <= 0 || target.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const qreal half = lineWidth / 2;
    const qreal sweep = p * 2 * M_PI;
    // The arc's ends, on the ring's middle line: 12 o'clock and where the sweep stops.
    const QPointF start(0, -radius);
    const QPointF end(radius * std::sin(sweep), -radius * std::cos(sweep));
    const qreal reach = radius + half + 1;
    const int left = std::max(0, int(std::floor(center.x() - reach)));
    const int right = std::min(target.width() - 1, int(std::ceil(center.x() + reach)));
    const int top = std::max(0, int(std::floor(center.y() - reach)));
    const int bottom = std::min(target.height() - 1, int(std::ceil(center.y() + reach)));
    const QRgb rgb = color.rgb();
    const qreal alpha = color.alphaF();
    // Only the band can be covered: per row, the span inside the outer circle less the one inside
    // the inner circle.
    const qreal outer = radius + half + 0.5;
    const qreal inner = radius - half - 0.5;
    for (int y = top; y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        const qreal dy = y + 0.5 - center.y();
        if (std::abs(dy) >= outer)
            continue;
        const qreal reachX = std::sqrt(outer * outer - dy * dy);
        const qreal holeX = inner > 0 && std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : -1;
        const int from = std::max(left, int(std::floor(center.x() - reachX - 0.5)));
        const int to = std::min(right, int(std::ceil(center.x() + reachX - 0.5)));
        for (int x = from; x <= to; ++x) {
            const qreal dx = x + 0.5 - center.x();
            if (std::abs(dx) < holeX - 1)
                continue;
            // Distances are at most a few hundred pixels: a plain square root does.
            const qreal d = std::sqrt(dx * dx + dy * dy);
            // Nothing of the stroke lies further than half its width from the middle line.
            if (std::abs(d - radius) >= half + 0.5)
                continue;
            qreal angle = std::atan2(dx, -dy);
            if (angle < 0)
                angle += 2 * M_PI;
            // Distance to the arc: across the ring within the sweep, else to the nearer end, which
            // rounds both ends.
            qreal distance = std::abs(d - radius);
            if (p < 1 && angle > sweep) {
                const qreal sx = dx - start.x(), sy = dy - start.y();
                const qreal ex = dx - end.x(), ey = dy - end.y();
                distance = std::sqrt(std::min(sx * sx + sy * sy, ex * ex + ey * ey));
            }
            const qreal coverage = std::clamp(half + 0.5 - distance, 0.0, 1.0);
            if (coverage <= 0)
                continue;
            const int a = int(std::lround(255 * alpha * gradientOpacity(angle) * coverage));
            if (a <= 0)
                continue;
            line[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
        }
    }
}

void RingGaugeArc::paint(QPainter* painter)
{
    if (std::min(width(), height()) <= 0)
        return;
    // Stroking the full circle anew for each step of a sweep cost more than the arc itself.
    painter->drawImage(QPointF(0, 0), track());

    const qreal p = clamped(m_progress);
    if (p <= 0)
        return;
    // The arc is drawn into a picture of its own and laid over the track in one copy: Qt's stroke
    // of a gradient arc handed each frame's spans to its thread pool and waited for them.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (m_arc.size() != pixels)
        m_arc = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_arc.setDevicePixelRatio(1);
    m_arc.fill(Qt::transparent);
    const QRectF ring = ringRect(size(), m_lineWidth);
    drawArc(m_arc, ring.center() * ratio, ring.width() / 2 * ratio, m_lineWidth * ratio, p, m_color);
    m_arc.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(0, 0), m_arc);
}

} // namespace roror
