#pragma once

#include <QString>
#include <QStringList>

namespace roror::UserDirs {

// The base directories of the XDG rules below `home`: the variable's value (standardized) when it
// is an absolute path, else the default below the home.
QString configHome(const QString& home); // $XDG_CONFIG_HOME, else ~/.config
QString dataHome(const QString& home);   // $XDG_DATA_HOME, else ~/.local/share
QString stateHome(const QString& home);  // $XDG_STATE_HOME, else ~/.local/state
QString cacheHome(const QString& home);  // $XDG_CACHE_HOME, else ~/.cache

// A user folder as ~/.config/user-dirs.dirs names it ("DOWNLOAD", "DESKTOP", "DOCUMENTS", ...), in
// the user's language ("$HOME/下载"); `fallback` below the home when the file does not name it.
// Empty (no such folder is used) when the file names the home itself (the desktop's way to turn it
// off), a folder above it or "/", also where a link or bind mount on the way leads there; when the
// value is relative or holds "." or ".."; and when the way to it enters a share the home does not lie
// on, or the home cannot be looked at, so that where it leads cannot be told.
QString userDir(const QString& home, const QString& name, const QString& fallback);

} // namespace roror::UserDirs

namespace roror::UserDirs {

// Every user folder ~/.config/user-dirs.dirs names (each XDG_*_DIR key, whatever language the
// folders were named in), standardized; the English defaults (Desktop, Documents, Downloads, ...)
// when the file is absent or unreadable. A value that is the home itself or outside it is left out.
QStringList allUserDirs(const QString& home);

} // namespace roror::UserDirs
