#pragma once

#include <QImage>
#include <QRectF>
#include <QRegion>

namespace roror::GlassBlit {

// Fills the rounded rectangle `shape` of `target` (both in the target's pixels) with `source`,
// which covers `sourceInTarget` there: pixel for pixel when it has that size, else scaled
// bilinearly with its edges clamped. Edges and corners are antialiased; `opacity` scales it all;
// only pixels inside `clip` change.
// One pass on the calling thread with no allocation: QPainter's textured fill hands each large fill
// to the global thread pool in pieces, and on a window repainting a few glass rows per frame the
// wake-ups cost more than the fill.
// Returns false, changing nothing, for formats it does not handle (the caller then paints).
// `image` in a format without alpha when every pixel of it is opaque, so that a fill from it can
// copy pixels rather than blend them; else `image` itself.
QImage withoutAlphaWhereOpaque(QImage image);

// Given `within`, an image of the source's size and format, the pixels of `withinRect` (target
// pixels) take their colours from it instead; only where the source is drawn pixel for pixel and
// covers `withinRect`, else it returns false, changing nothing.
bool fillRoundedRect(QImage& target, const QRegion& clip, const QRectF& shape, qreal radius, const QImage& source,
                     const QRectF& sourceInTarget, qreal opacity, const QImage* within = nullptr,
                     const QRect& withinRect = QRect());

// Blends the premultiplied `color` over the pixels of `rect` inside `clip` (target pixels), with
// the arithmetic of QPainter's solid fill, so that the pixels are those it gives. The same reasons
// as above; false, changing nothing, for formats it does not handle.
bool blendColor(QImage& target, const QRegion& clip, const QRect& rect, quint32 color);

} // namespace roror::GlassBlit
