#include "platform/UserDirs.h"

#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "base/LocalMounts.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace roror::UserDirs {

namespace {

QString baseDirectory(const char* variable, const QString& home, const QString& fallback)
{
    // A relative value is invalid by the base directory rules and is ignored.
    const QString value = qEnvironmentVariable(variable);
    return value.startsWith(QLatin1Char('/')) ? standardizedPath(value) : joinPath(home, fallback);
}

// The value of `key` in user-dirs.dirs, written as the desktop writes it: KEY="$HOME/name" or
// KEY="/absolute/path", with backslash escapes inside the quotes.
std::optional<QString> lookUp(const QString& text, const QString& key)
{
    std::optional<QString> found;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('#')) || !line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
            continue;
        value = value.mid(1, value.size() - 2);
        QString unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            unescaped.append(value.at(i));
        }
        found = unescaped; // the last line for a key holds, as for the shell that reads the file
    }
    return found;
}

// A step of the way may be looked at unless it would enter a share the home does not lie on, whose
// server may never answer.
bool mayEnter(const QString& step, const QString& home)
{
    return LocalMounts::pathIsOnLocalMounts(step) || !LocalMounts::leadsOntoShare(step, home);
}

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identity(const QString& path, const QString& home)
{
    const auto st = LocalMounts::statStepByStep(path, [&](const QString& step) { return mayEnter(step, home); });
    if (!st)
        return std::nullopt;
    return Identity{st->st_dev, st->st_ino};
}

// Whether `path` (absolute, standardized) leads, through links or bind mounts, to the home or to a
// folder above it. True too where that cannot be told: the home or a folder above it cannot be
// looked at, or the way to `path` enters a share the home does not lie on. A missing folder leads
// nowhere.
bool leadsToHomeOrAbove(const QString& path, const QString& home)
{
    // The home and the folders above it as they are on disk: ".." is taken after the links.
    QList<Identity> homeAndAbove;
    QString up = home;
    for (int depth = 0; depth < 256; ++depth, up += QLatin1String("/..")) {
        const std::optional<Identity> folder = identity(up, home);
        if (!folder)
            return true;
        if (homeAndAbove.contains(*folder))
            break; // the root's ".." is the root
        homeAndAbove.append(*folder);
    }
    bool refused = false;
    const auto st = LocalMounts::statStepByStep(path, [&](const QString& step) {
        refused = !mayEnter(step, home);
        return !refused;
    });
    if (!st)
        return refused;
    return homeAndAbove.contains(Identity{st->st_dev, st->st_ino});
}

} // namespace

QString configHome(const QString& home)
{
    return baseDirectory("XDG_CONFIG_HOME", home, QStringLiteral(".config"));
}

QString dataHome(const QString& home)
{
    return baseDirectory("XDG_DATA_HOME", home, QStringLiteral(".local/share"));
}

QString stateHome(const QString& home)
{
    return baseDirectory("XDG_STATE_HOME", home, QStringLiteral(".local/state"));
}

QString cacheHome(const QString& home)
{
    return baseDirectory("XDG_CACHE_HOME", home, QStringLiteral(".cache"));
}

QString userDir(const QString& home, const QString& name, const QString& fallback)
{
    const QString defaultPath = joinPath(home, fallback);
    const RegularFileRead read
        = readRegularFile(joinPath(configHome(home), QStringLiteral("user-dirs.dirs")), 64 * 1024);
    if (read.failure != RegularFileRead::Failure::none)
        return defaultPath;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return defaultPath;
    const std::optional<QString> value = lookUp(text, QStringLiteral("XDG_%1_DIR").arg(name));
    if (!value)
        return defaultPath;
    QString path;
    if (*value == QLatin1String("$HOME") || value->startsWith(QLatin1String("$HOME/")))
        path = home + value->mid(5);
    else if (value->startsWith(QLatin1Char('/')))
        path = *value;
    else
        return {}; // not a form the rules allow: where the user meant cannot be told
    // A ".." may climb out through a link that the text does not show.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QLatin1String("..")) || parts.contains(QLatin1String(".")))
        return {};
    path = standardizedPath(path);
    const QString standardHome = standardizedPath(home);
    if (isPathInside(standardHome, path))
        return {}; // the home itself (the desktop's way to turn the folder off), above it, or "/"
    return leadsToHomeOrAbove(path, standardHome) ? QString() : path;
}

} // namespace roror::UserDirs

namespace roror::UserDirs {

QStringList allUserDirs(const QString& homeFolder)
{
    const QString home = standardizedPath(homeFolder);
    QStringList folders;
    const auto add = [&](const QString& path) {
        const QString folder = standardizedPath(path);
        if (folder != home && isPathInside(folder, home) && !folders.contains(folder))
            folders.append(folder);
    };
    const RegularFileRead read
        = readRegularFile(joinPath(configHome(home), QStringLiteral("user-dirs.dirs")), 64 * 1024);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = read.failure == RegularFileRead::Failure::none ? decoder.decode(read.bytes) : QString();
    if (text.isEmpty() || decoder.hasError()) {
        for (const char* name :
             {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates", "Public"})
            add(joinPath(home, QString::fromLatin1(name)));
        return folders;
    }
    static const QRegularExpression keyPattern(QStringLiteral("^\\s*(XDG_[A-Za-z0-9_]+_DIR)\\s*="));
    QStringList keys;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto match = keyPattern.match(line);
        if (match.hasMatch() && !keys.contains(match.captured(1)))
            keys.append(match.captured(1));
    }
    for (const QString& key : keys) {
        const std::optional<QString> value = lookUp(text, key);
        if (!value)
            continue;
        if (*value == QLatin1String("$HOME") || value->startsWith(QLatin1String("$HOME/")))
            add(home + value->mid(5));
        else if (value->startsWith(QLatin1Char('/')))
            add(*value);
    }
    return folders;
}

} // namespace roror::UserDirs
