/*
 * Pure string handling of absolute slash-separated paths: it standardizes, tests containment,
 * joins and takes apart names, and the disk is only consulted for the current folder.
 */
#include "base/StandardPath.h"

#include <QDir>
#include <QStringList>

namespace roror {

QString standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString absolute = path;
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;

    QStringList parts;
    // SkipEmptyParts folds "//" and a trailing "/" away, so "/a//b/" gives "/a/b".
    const auto components = QStringView(absolute).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const auto& component : components) {
        if (component == QLatin1String("."))
            continue;
        // A ".." at the root stays at the root: "/../a" gives "/a".
        if (component == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(component.toString());
    }
    // When no components remain, joining them gives an empty string, so the result is "/".
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool isPathInside(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    // The root contains every absolute path.
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The check for a "/" right after the prefix keeps "/ab" from counting as inside "/a".
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // Trailing slashes are stripped, but a lone "/" is kept so that it can be answered with "".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return QString();
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString pathExtension(const QString& path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the start gives no extension, as in ".bashrc", and neither does a dot at the end;
    // "archive.tar.gz" gives "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

} // namespace roror
