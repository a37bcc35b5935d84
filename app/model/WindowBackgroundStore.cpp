/*
 * Keeps window background pictures in a per-user data folder. `copyImage` opens the source without
 * blocking, checks that it is a regular file that decodes, and streams it through `AtomicFile`
 * under a fresh UUID name. `installImage` then deletes every other "wallpaper" entry there, and it
 * removes the new copy if that deletion fails. `removeEntry` deletes files, links and whole folder
 * trees with `nftw`. Failures go into an optional `QString*` as localized text or as a path
 * followed by the `strerror` message.
 */
#include "app/model/WindowBackgroundStore.h"

#include "core/model/LocalizationSettings.h"
#include "base/AtomicFile.h"
#include "base/FileInfo.h"
#include "base/StandardPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::WindowBackgroundStore {

namespace {

// A null `error` means the caller does not want a message.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

QString text(const QString& zh, const QString& en)
{
    return LocalizationSettings::shared().text(zh, en);
}

// Reads `errno`, so it must run before any other call can change it.
QString errnoText(const QString& path)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Callback for `nftw`. With `FTW_DEPTH`, folders arrive as `FTW_DP` after their contents and are
// removed with `rmdir`, while every other entry is unlinked. A nonzero return, the `errno`, stops
// the walk.
int removeOne(const char* path, const struct stat*, int typeflag, struct FTW*)
{
    const int rc = (typeflag == FTW_DP) ? ::rmdir(path) : ::unlink(path);
    return rc == 0 ? 0 : errno;
}

// Removes a file, a link (as a link) or a folder tree; never follows a link.
bool removeEntry(const QString& path, QString* error)
{
    const auto info = fileInfo(path);
    if (!info) {
        setError(error, errnoText(path));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    if (info->isDirectory && !info->isSymbolicLink) {
        // `FTW_PHYS` keeps links from being followed, `FTW_DEPTH` empties each folder before it is
        // removed, and `FTW_MOUNT` stays on one file system. 16 caps the descriptors `nftw` holds
        // open.
        const int rc = ::nftw(native.constData(), removeOne, 16, FTW_PHYS | FTW_DEPTH | FTW_MOUNT);
        if (rc != 0) {
            // `nftw` returns -1 with `errno` set for its own failures, or the callback's positive
            // `errno`, which is put back so `errnoText` reports it.
            if (rc > 0)
                errno = rc;
            setError(error, errnoText(path));
            return false;
        }
        return true;
    }
    if (::unlink(native.constData()) != 0) {
        setError(error, errnoText(path));
        return false;
    }
    return true;
}

// Whether the open file `fd` decodes as a picture, read the way the window reads its background:
// turned upright and no larger than it needs. Leaves the file's offset where it was.
bool decodes(int fd)
{
    // The offset is saved because `copyImage` later copies from this same descriptor, so the copy
    // must start where decoding began.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    bool ok = false;
    {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            // For example, a 4000×3000 picture is decoded as 1024×768, while a 800×600 one is read
            // at full size.
            constexpr int decodeLimit = 1024;
            const QSize full = reader.size();
            if (full.isValid() && std::max(full.width(), full.height()) > decodeLimit)
                reader.setScaledSize(full.scaled(decodeLimit, decodeLimit, Qt::KeepAspectRatio));
            ok = !reader.read().isNull();
        }
    }
    // A seek back that fails counts as a failure even when decoding succeeded, since the copy
    // would otherwise start partway through.
    return ::lseek(fd, start, SEEK_SET) == start && ok;
}

} // namespace

QStringList offeredExtensions()
{
    // The result keeps this order and holds only the names `QImageReader` lists as readable.
    static const char* const extensions[] = {"png", "jpg", "jpeg", "heic", "tif", "tiff", "gif", "bmp", "webp"};
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList offered;
    for (const char* extension : extensions) {
        if (readable.contains(QByteArray(extension)))
            offered.append(QString::fromLatin1(extension));
    }
    return offered;
}

std::optional<QString> storageDirectory(QString* error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        setError(
            error,
            text(QStringLiteral("找不到应用数据文件夹。"), QStringLiteral("No application data folder is available.")));
        return std::nullopt;
    }
    // For example, "<data>/Roror/WindowBackground".
    const QString folder = joinPath(joinPath(base, QStringLiteral("Roror")), QStringLiteral("WindowBackground"));
    // Old images are removed from this folder, so it must be a real folder, never a link to elsewhere.
    const auto existing = fileInfo(folder);
    if (existing && !existing->isDirectory) {
        setError(error, text(QStringLiteral("%1 不是文件夹。"), QStringLiteral("%1 is not a folder.")).arg(folder));
        return std::nullopt;
    }
    // `mkpath` also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        setError(
            error,
            text(QStringLiteral("无法创建文件夹 %1。"), QStringLiteral("Could not create the folder %1.")).arg(folder));
        return std::nullopt;
    }
    return folder;
}

bool removeInstalledImages(const QString& folder, QString* error, const QString& keep)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        setError(
            error,
            text(QStringLiteral("文件夹 %1 不存在。"), QStringLiteral("The folder %1 does not exist.")).arg(folder));
        return false;
    }
    // `Hidden` and `System` are included so such "wallpaper" entries are removed too. The order
    // does not matter, but with it unsorted, which entries are already gone at a failure is not
    // fixed.
    const QStringList names
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1String("wallpaper")))
            continue;
        const QString path = joinPath(folder, name);
        // An empty `keep` means every matching entry is removed.
        if (!keep.isEmpty() && path == keep)
            continue;
        if (!removeEntry(path, error))
            return false;
    }
    return true;
}

std::optional<QString> copyImage(const QString& source, QString* error)
{
    // Without O_NONBLOCK a pipe named like a picture would hold the window until a writer came.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0) {
        setError(error, errnoText(source));
        return std::nullopt;
    }
    // Closes the source descriptor on every return path.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st { };
    if (::fstat(in, &st) != 0) {
        setError(error, errnoText(source));
        return std::nullopt;
    }
    // Folders, devices and pipes are refused before anything is read.
    if (!S_ISREG(st.st_mode)) {
        setError(error,
                 text(QStringLiteral("%1 不是普通文件。"), QStringLiteral("%1 is not a regular file.")).arg(source));
        return std::nullopt;
    }
    if (!decodes(in)) {
        setError(error,
                 text(QStringLiteral("无法把 %1 读取为图片。"), QStringLiteral("%1 could not be read as an image."))
                     .arg(QFileInfo(source).fileName()));
        return std::nullopt;
    }
    // Only a picture that decodes gets as far as the storage folder.
    const auto folder = storageDirectory(error);
    if (!folder)
        return std::nullopt;
    // For example, "Photo.PNG" becomes "wallpaper-<UUID>.png", and a source with no extension gets
    // "jpg".
    QString extension = pathExtension(source).toLower();
    if (extension.isEmpty())
        extension = QStringLiteral("jpg");
    const QString name = QStringLiteral("wallpaper-%1.%2")
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), extension);
    const QString destination = joinPath(*folder, name);
    AtomicFile copy(destination);
    if (!copy.open()) {
        setError(error, copy.errorString());
        return std::nullopt;
    }
    char buffer[65536];
    for (;;) {
        // Reads interrupted by a signal are retried, and 0 means the end of the file.
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            setError(error, errnoText(source));
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (!copy.write(buffer, got)) {
            setError(error, copy.errorString());
            return std::nullopt;
        }
    }
    if (!copy.commit()) {
        setError(error, copy.errorString());
        return std::nullopt;
    }
    return destination;
}

std::optional<QString> installImage(const QString& source, QString* error)
{
    const auto copied = copyImage(source, error);
    if (!copied)
        return std::nullopt;
    // The folder is taken from the copy's own path, and the new copy is passed as `keep` so it
    // survives.
    if (!removeInstalledImages(QFileInfo(*copied).path(), error, *copied)) {
        // Entries already removed before the failure stay removed, and only the new copy is taken
        // back.
        QFile::remove(*copied);
        return std::nullopt;
    }
    return copied;
}

} // namespace roror::WindowBackgroundStore
