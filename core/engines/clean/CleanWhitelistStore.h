#pragma once

#include "core/engines/clean/CleanWhitelistState.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace roror::CleanWhitelistStore {

// The fixed list used whenever no list file exists or the file holds no pattern: the one of the
// catalogue chosen for the engines (placeCatalogue()).
const QStringList& defaultPatterns();
// What a Mac user keeps in the caches and elsewhere; what a Linux desktop user keeps.
const QStringList& macDefaultPatterns();
const QStringList& linuxDefaultPatterns();

// ~/.config/roror/whitelist, and the legacy ~/.config/zida/whitelist (read, never written).
QString configURL(const QString& home);
QString legacyConfigURL(const QString& home);

// Reads the current file, else the legacy one, else gives the defaults; the legacy file and the
// defaults count only where the current file is really absent (CleanListText::readListFile). Throws
// CleanFileError when the way to the file is blocked (a link that leads nowhere, a folder that cannot
// be searched), or the file is not a regular file, is larger than 1 MiB or cannot be read as UTF-8
// text.
CleanWhitelistState load(const QString& home);

// The list as `load` reads it, for a run that relies on it (the clean and its preview): also throws
// CleanFileError, naming the file and the line, when a line can never cover any path (a relative
// path, or a line holding a control character). The editor still loads such a list, so the line can
// be put right there. A default of the Linux list that names a folder of ~/.cache (as the list
// holds it, from the defaults or saved with them) also protects that folder in the cache of each
// Flatpak app and snap below `home` (defaultsAtEveryCacheRoot): their apps keep the same caches there.
CleanWhitelistState loadForClean(const QString& home);

// For the lines of `patterns` that are Linux defaults naming a folder of ~/.cache: the same folder
// in each Flatpak app's cache (~/.var/app/<id>/cache) and each snap's (~/snap/<name>/<rev or
// common>/.cache) that exists below `home`. Nothing for the Mac catalogue.
QStringList defaultsAtEveryCacheRoot(const QStringList& patterns, const QString& home);

// Writes the list atomically to the current location (header, blank line, one pattern per line).
// With `loaded`, the list the editor started from, the file is read again under the save's lock
// and, where another window or process saved it since, what they saved is kept
// (CleanListText::mergeLines). Throws CleanFileError when the folder cannot be created, the file
// cannot be read again or cannot be written.
void save(const CleanWhitelistState& state, const QString& home,
          const std::optional<CleanWhitelistState>& loaded = std::nullopt);

} // namespace roror::CleanWhitelistStore
