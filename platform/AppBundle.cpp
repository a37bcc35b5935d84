/*
 * Gives the build-time name, version and feed address, and finds the install layout: the
 * executable's real path must lie in a folder named bin, with the mount-look helper at the
 * build-set place from there.
 */
#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace roror::AppBundle {

QString name()
{
    return QStringLiteral("Roror");
}

QString shortVersion()
{
    return QStringLiteral(ROROR_VERSION);
}

std::optional<QString> buildVersion()
{
    return std::nullopt;
}

QString feedURL()
{
    return QStringLiteral(ROROR_BUILD_FEED_URL);
}

std::optional<Location> locate(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return std::nullopt;
    // Links are resolved, and a missing file gives an empty path.
    const QString executable = QFileInfo(executablePath).canonicalFilePath();
    if (executable.isEmpty())
        return std::nullopt;
    const QString bin = QFileInfo(executable).absolutePath();
    if (QFileInfo(bin).fileName() != QLatin1String("bin"))
        return std::nullopt;
    const QString root = QFileInfo(bin).absolutePath();
    const QString helper = QDir::cleanPath(bin + QLatin1Char('/') + QStringLiteral(ROROR_HELPER_FROM_PROGRAM)
                                           + QStringLiteral("/roror-mount-look"));
    if (!QFileInfo(helper).isFile())
        return std::nullopt;
    // For example, /usr/bin/roror gives rootPath /usr and executablePath bin/roror.
    return Location{root, QDir(root).relativeFilePath(executable)};
}

std::optional<Location> current()
{
    return locate(QCoreApplication::applicationFilePath());
}

} // namespace roror::AppBundle
