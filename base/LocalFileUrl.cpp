#include "base/LocalFileUrl.h"
#include "base/LocalMounts.h"

#include <QFile>
#include <dirent.h>
#include <memory>

namespace roror {

namespace {

// The one entry of `folder` whose name reads as `name`.
std::optional<QByteArray> entryReadingAs(const QByteArray& folder, const QString& name)
{
    // Listed on the window thread: never a folder on a share, which may not answer, nor one reached
    // through a link into a share, so each step is looked at before the kernel goes through it.
    const QByteArray at = folder.isEmpty() ? QByteArray("/") : folder;
    if (!LocalMounts::existsOnLocalMounts(at))
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(at.constData()), ::closedir);
    if (!dir)
        return std::nullopt;
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray entryName(entry->d_name);
        if (QFile::decodeName(entryName) != name)
            continue;
        if (found)
            return std::nullopt;
        found = entryName;
    }
    return found;
}

} // namespace

std::optional<QByteArray> pathOnDisk(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return QFile::encodeName(path);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QByteArray resolved;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!part.contains(QChar::ReplacementCharacter)) {
            resolved += '/' + QFile::encodeName(part);
            continue;
        }
        const std::optional<QByteArray> name = entryReadingAs(resolved, part);
        if (!name)
            return std::nullopt;
        resolved += '/' + *name;
    }
    return resolved;
}

std::optional<QUrl> localFileUrl(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return QUrl::fromLocalFile(path);
    const std::optional<QByteArray> bytes = pathOnDisk(path);
    if (!bytes)
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded("file://" + bytes->toPercentEncoding("/"), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace roror
