#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace roror {

// The name on disk of `path`, an absolute path as QFile::decodeName reads it. A name that is not
// UTF-8 reads with replacement marks, and QFile::encodeName would give the marks' bytes rather than
// the name's, so a part holding a mark is looked up among its folder's entries: it is found when
// exactly one of them reads as it. Nothing when none or several do, for several are told apart by
// nothing left in the text. Folders are listed only for such parts, and only where every step to
// them, a link's target's too, stays on local mounts: nothing when one would enter a share.
std::optional<QByteArray> pathOnDisk(const QString& path);

// A file URL naming the bytes of pathOnDisk(path), percent-encoded, for a file manager or an opener:
// QUrl::fromLocalFile's own for any other path. Nothing when pathOnDisk finds nothing.
std::optional<QUrl> localFileUrl(const QString& path);

} // namespace roror
