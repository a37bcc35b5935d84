#include "core/engines/optimize/ThumbnailCache.h"

#include "core/model/SystemReason.h"
#include "base/FolderHandle.h"
#include "base/Log.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "base/LocalMounts.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::ThumbnailCache {

namespace {

using FolderHandle::UniqueFd;

// A thumbnail is small; its text chunks come before the image data.
constexpr qint64 thumbnailReadLimit = 4 * 1024 * 1024;
constexpr int openFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Folder {
    UniqueFd fd;
    QString path;
};

std::optional<Folder> openBelowFolder(int at, const QString& atPath, const QString& name)
{
    UniqueFd fd(FolderHandle::openBelow(at, QFile::encodeName(name), openFlags));
    if (!fd.valid())
        return std::nullopt;
    return Folder{std::move(fd), joinPath(atPath, name)};
}

struct Item {
    QByteArray name;
    bool regular = false;
    bool folder = false;
};

// Hands `take` the names in the folder, "." and ".." left out, until it returns false.
void readNames(int folderFd, const std::function<bool(const QByteArray&)>& take)
{
    const int fd = ::dup(folderFd);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    ::rewinddir(dir); // the copy shares its place with the folder's descriptor, read before
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && !take(name))
            break;
    }
    ::closedir(dir);
}

// The folder's items by lstat.
QList<Item> listItems(int folderFd)
{
    QList<Item> items;
    readNames(folderFd, [&](const QByteArray& name) {
        struct stat st { };
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            items.append({name, S_ISREG(st.st_mode), S_ISDIR(st.st_mode)});
        return true;
    });
    return items;
}

void remove(const Folder& folder, const QByteArray& name, ResetResult& result)
{
    if (::unlinkat(folder.fd.get(), name.constData(), 0) == 0) {
        ++result.removed;
        return;
    }
    const int error = errno;
    const QString failure
        = joinPath(folder.path, QFile::decodeName(name)) + QStringLiteral(": ") + SystemReason::text(error);
    qCWarning(log::optimize) << "thumbnail not removed:" << failure;
    result.failures.append(failure);
}

// Whether the folder open at `fd` holds an item.
bool holdsAnItem(int fd)
{
    bool found = false;
    readNames(fd, [&](const QByteArray&) {
        found = true;
        return false;
    });
    return found;
}

// Whether the local file a thumbnail names is certainly gone: its folder is there and answers on a
// file system the mount table lists as local, and the file is not in it. Anything not known for
// sure keeps the thumbnail: a share or FUSE mount on the way (never looked at), a missing folder (a
// stick unplugged, a share not mounted), an empty one (a mount point whose device is not mounted),
// a mount table that cannot be read, a folder that cannot be read, a path with "." or "..".
bool sourceIsGone(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.startsWith(QLatin1Char('/')) || steps.isEmpty() || steps.contains(QLatin1String("."))
        || steps.contains(QLatin1String("..")) || !LocalMounts::pathIsOnLocalMounts(QStringLiteral("/")))
        return false;
    const QString folder = QLatin1Char('/') + steps.first(steps.size() - 1).join(QLatin1Char('/'));
    // Each step of the way, a link's target's too, is on a local file system before it is looked at.
    const auto there = LocalMounts::statStepByStep(folder, &LocalMounts::pathIsOnLocalMounts);
    if (!there || !S_ISDIR(there->st_mode))
        return false;
    const UniqueFd folderFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid() || !holdsAnItem(folderFd.get()))
        return false;
    struct stat st { };
    if (::fstatat(folderFd.get(), QFile::encodeName(steps.last()).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    return errno == ENOENT;
}

void resetSizeFolder(const Folder& folder, ResetResult& result)
{
    for (const Item& item : listItems(folder.fd.get())) {
        if (!item.regular || !item.name.endsWith(".png"))
            continue;
        const RegularFileRead read
            = readRegularFile(joinPath(folder.path, QFile::decodeName(item.name)), thumbnailReadLimit);
        if (read.failure != RegularFileRead::Failure::none)
            continue;
        const std::optional<QString> uri = thumbnailUri(read.bytes);
        if (uri && sourceIsGone(*uri))
            remove(folder, item.name, result);
    }
}

void removeFiles(const Folder& folder, ResetResult& result)
{
    for (const Item& item : listItems(folder.fd.get())) {
        if (item.regular)
            remove(folder, item.name, result);
    }
}

quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

std::optional<QString> thumbnailUri(const QByteArray& png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return std::nullopt;
    static const QByteArray keyword("Thumb::URI");
    qsizetype at = signature.size();
    while (at + 8 <= png.size()) {
        const quint32 length = bigEndian(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (length > quint32(png.size() - at - 8))
            return std::nullopt;
        const QByteArray data = png.mid(at + 8, length);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        const qsizetype end = data.indexOf('\0');
        if (end >= 0 && data.left(end) == keyword) {
            if (type == "tEXt") // Latin-1 by the PNG rules; a URI is ASCII
                return QString::fromLatin1(data.mid(end + 1));
            if (type == "iTXt" && data.size() > end + 2 && data.at(end + 1) == 0) {
                // keyword, compression flag 0, method, language tag, translated keyword, text
                const qsizetype language = data.indexOf('\0', end + 3);
                const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
                if (translated < 0)
                    return std::nullopt;
                QStringDecoder decoder(QStringDecoder::Utf8);
                const QString text = decoder.decode(data.mid(translated + 1));
                return decoder.hasError() ? std::nullopt : std::optional<QString>(text);
            }
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

ResetResult reset(const QString& cacheHome)
{
    ResetResult result;
    const QByteArray base = QFile::encodeName(cacheHome);
    UniqueFd cacheFd(::open(base.constData(), openFlags & ~O_NOFOLLOW));
    if (!cacheFd.valid())
        return result; // no cache folder: nothing was ever thumbnailed
    const std::optional<Folder> thumbnails = openBelowFolder(cacheFd.get(), cacheHome, QStringLiteral("thumbnails"));
    if (!thumbnails) {
        if (const int error = errno; error != ENOENT)
            result.failures.append(joinPath(cacheHome, QStringLiteral("thumbnails")) + QStringLiteral(": ")
                                   + SystemReason::text(error));
        return result;
    }
    for (const char* size : {"normal", "large", "x-large", "xx-large"}) {
        if (const auto folder = openBelowFolder(thumbnails->fd.get(), thumbnails->path, QString::fromLatin1(size)))
            resetSizeFolder(*folder, result);
    }
    if (const auto fail = openBelowFolder(thumbnails->fd.get(), thumbnails->path, QStringLiteral("fail"))) {
        removeFiles(*fail, result);
        for (const Item& item : listItems(fail->fd.get())) {
            if (!item.folder)
                continue;
            if (const auto program = openBelowFolder(fail->fd.get(), fail->path, QFile::decodeName(item.name)))
                removeFiles(*program, result);
        }
    }
    return result;
}

} // namespace roror::ThumbnailCache
