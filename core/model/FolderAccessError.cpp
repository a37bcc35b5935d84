/*
 * Builds the error shown when a folder a scan should start from cannot be used, and checks a path
 * for that case. The sentence is picked from the error's kind in the core language of the moment.
 * check() looks at the path in two steps, stat and then an open as a folder, and throws at the
 * first one that fails.
 */
#include "core/model/FolderAccessError.h"

#include "core/model/AppLocalization.h"
#include "core/model/SystemReason.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror {

namespace {

// The unreadable kind breaks out of the switch to the last return, which also takes any value
// outside the enum.
QString message(FolderAccessError::Kind kind)
{
    using AppLocalization::coreText;
    switch (kind) {
    case FolderAccessError::Kind::missing:
        return coreText(QStringLiteral("文件夹“%1”不存在。"), QStringLiteral("The folder “%1” doesn’t exist."));
    case FolderAccessError::Kind::notFolder:
        return coreText(QStringLiteral("“%1”不是文件夹。"), QStringLiteral("“%1” isn’t a folder."));
    case FolderAccessError::Kind::unreadable:
        break;
    }
    return coreText(QStringLiteral("无法读取文件夹“%1”。"), QStringLiteral("The folder “%1” couldn’t be read."));
}

} // namespace

FolderAccessError::FolderAccessError(Kind kind, const QString& path, const QString& reason)
    : PathError(path, message(kind), reason)
    , m_kind(kind)
{
}

FolderAccessError FolderAccessError::stoppedAnswering(const QString& path)
{
    return FolderAccessError(
        Kind::unreadable, path,
        AppLocalization::coreText(QStringLiteral("它已停止响应。"), QStringLiteral("It stopped answering.")));
}

void FolderAccessError::check(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info { };
    // An empty path counts as missing, and errno is not looked at. stat follows links, so a link
    // to a folder passes.
    if (path.isEmpty() || ::stat(encoded.constData(), &info) != 0) {
        // errno is saved at once, since the calls that build the error could overwrite it.
        const int error = errno;
        // ENOTDIR here means some component of the path is not a folder, so the path as a whole
        // does not exist.
        if (path.isEmpty() || error == ENOENT || error == ENOTDIR)
            throw FolderAccessError(Kind::missing, path);
        throw FolderAccessError(Kind::unreadable, path, SystemReason::text(error));
    }
    if (!S_ISDIR(info.st_mode))
        throw FolderAccessError(Kind::notFolder, path);
    // stat alone does not show that the folder can be listed, so opening it with O_DIRECTORY tests
    // read access. The descriptor is closed right away.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FolderAccessError(Kind::unreadable, path, SystemReason::text(errno));
    ::close(fd);
}

} // namespace roror
