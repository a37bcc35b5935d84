#pragma once

// The places the Linux app scan reads in the home, and the careful reads it makes there; internal
// to core/engines/uninstall.

#include "base/FolderWalker.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace roror::LinuxAppScan {

struct Places {
    QString home;
    QString config, data, state, cache;
    QString applications, autostart, flatpakApps, flatpakExports, varApps, recentList;
    QStringList iconFolders;
    QStringList appImageFolders;
    QStringList appsRoots; // folders where an unpacked app gets a folder of its own
    QStringList toolHomes; // folders a tool manages
    QStringList shared;    // folders that are never an app's own
    QStringList documents; // the user's folders, in whatever language user-dirs.dirs names them
    QStringList structure; // what no leftover may be or hold

    explicit Places(const QString& h);
};

// Reads a regular file (never a pipe or a link) up to `limit` bytes; nothing when it is larger.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit);

QString parentOf(const QString& path);

// Direct children of a real folder (a folder reached through a link is not searched), hidden ones
// left out unless asked for.
QList<WalkEntry> children(const QString& folder, bool hidden = false);

// Whether every folder from `path`'s parent up to (and with) `top` is a real folder, not a link.
bool reachedWithoutLinks(const QString& path, const QString& top);

} // namespace roror::LinuxAppScan
