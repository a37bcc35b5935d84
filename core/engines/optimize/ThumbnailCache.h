#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The user's thumbnail cache as the freedesktop thumbnail rules lay it out: "normal", "large",
// "x-large" and "xx-large" hold one PNG per thumbnailed file, naming that file in its "Thumb::URI"
// text; "fail/<program>" holds the marks of files a thumbnailer could not draw.
namespace roror::ThumbnailCache {

struct ResetResult {
    int removed = 0;
    QStringList failures; // each a path with the system's reason; empty when every removal worked
};

// Removes the failure marks and the thumbnails of local files that are gone, keeping every other
// thumbnail. A file is gone only where its folder is there, holds other items and answers, on a file
// system the mount table lists as local, and the file is not in it: one whose folder is missing or
// empty (a stick unplugged, a share or disk not mounted), lies on a share or FUSE mount (never looked
// at) or names no local file is kept, as is one whose text cannot be read. Links are neither followed
// nor removed. `cacheHome` is the user's
// cache folder ($XDG_CACHE_HOME); a missing thumbnail folder is a reset with nothing to do.
ResetResult reset(const QString& cacheHome);

// The "Thumb::URI" of a thumbnail's PNG bytes (tEXt or uncompressed iTXt, before the image data).
std::optional<QString> thumbnailUri(const QByteArray& png);

} // namespace roror::ThumbnailCache
