/*
 * Reads a path's own metadata with lstat, so a link is described rather than followed, into a
 * FileInfo, and derives sizes from it. A path that cannot be read gives no info and a size of 0.
 * It also tells whether an extension names a folder that the macOS catalogue treats as a single
 * file.
 */
#include "base/FileInfo.h"

#include "base/StandardPath.h"
#include "base/PlaceCatalogue.h"

#include <QFile>
#include <QSet>
#include <sys/stat.h>

namespace roror {

FileInfo fileInfoFromStat(const struct stat& st)
{
    FileInfo info;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegularFile = S_ISREG(st.st_mode);
    info.isSymbolicLink = S_ISLNK(st.st_mode);
    info.logicalSize = st.st_size;
    // st_blocks counts 512-byte units whatever the file system's block size, so 8 blocks give 4096
    // bytes.
    info.allocatedSize = static_cast<qint64>(st.st_blocks) * 512;
    info.accessTime = st.st_atim.tv_sec;
    info.modificationTime = st.st_mtim.tv_sec;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

std::optional<FileInfo> fileInfo(const QString& path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return fileInfoFromStat(st);
}

qint64 sizeOnDisk(const QString& path)
{
    const auto info = fileInfo(path);
    if (!info)
        return 0;
    // A file that reports no allocated blocks falls back to its logical size, so a non-empty file
    // does not count as 0 on disk.
    return info->allocatedSize > 0 ? info->allocatedSize : info->logicalSize;
}

qint64 logicalSize(const QString& path)
{
    const auto info = fileInfo(path);
    return info ? info->logicalSize : 0;
}

bool isPackageExtension(const QString& extension)
{
    // Only macOS keeps folders that show as one file; on Linux such a name is a folder like any.
    if (placeCatalogue() != PlaceCatalogue::macOS)
        return false;
    static const QSet<QString> packages = {
        QStringLiteral("app"),           QStringLiteral("framework"),  QStringLiteral("bundle"),
        QStringLiteral("plugin"),        QStringLiteral("kext"),       QStringLiteral("xcarchive"),
        QStringLiteral("appex"),         QStringLiteral("xpc"),        QStringLiteral("prefpane"),
        QStringLiteral("qlgenerator"),   QStringLiteral("mdimporter"), QStringLiteral("saver"),
        QStringLiteral("photoslibrary"), QStringLiteral("pkg"),        QStringLiteral("mpkg"),
        QStringLiteral("rtfd"),          QStringLiteral("playground"), QStringLiteral("xcodeproj"),
        QStringLiteral("xcworkspace"),   QStringLiteral("component"),  QStringLiteral("wdgt"),
        QStringLiteral("docset"),
    };
    // Matched without regard to case, so "App" counts as "app"; an empty extension never matches.
    return !extension.isEmpty() && packages.contains(extension.toLower());
}

} // namespace roror
