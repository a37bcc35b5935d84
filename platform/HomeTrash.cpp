/*
 * Picks the home Trash folder and the subfolders that hold trashed items: on macOS ~/.Trash holds
 * them itself; elsewhere they go in the freedesktop files and info folders below the data home.
 */
#include "platform/HomeTrash.h"

#include "platform/UserDirs.h"

#include <QtGlobal>

namespace roror::HomeTrash {

QString folder(const QString& home)
{
#ifdef Q_OS_MACOS
    return home + QStringLiteral("/.Trash");
#else
    return UserDirs::dataHome(home) + QStringLiteral("/Trash");
#endif
}

QStringList contentFolders()
{
#ifdef Q_OS_MACOS
    return {};
#else
    return {QStringLiteral("files"), QStringLiteral("info")};
#endif
}

} // namespace roror::HomeTrash
