#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace roror {

// An install of Roror as `cmake --install` lays it out under a prefix (/usr, /usr/local, ~/.local,
// or the folder an update archive was unpacked in): bin/roror, the helper in libexec/roror, the
// desktop entry, icons, metainfo and documents under share/. The prefix may hold other programs'
// files (~/.local does): an update writes Roror's own files only.
namespace InstallTree {

// Who may replace an install: the user running it, the system's package manager (dpkg lists its
// files), or someone else (root or another user, without the package manager).
enum class Owner { user, packageManager, someoneElse };

// Whether dpkg lists `path` as a file of an installed package. A run that does not answer counts
// as listed; a system without dpkg lists nothing.
bool dpkgLists(const QString& path);

// Who owns the install holding the program at `program`: a program that is not the running user's,
// or that the package manager lists, is never replaced by Roror.
Owner ownerOf(const QString& program, const std::function<bool(const QString&)>& listed = dpkgLists);

// What the update button's place says for an install the user may not replace (packageManager or
// someoneElse): who installs the new version instead.
QString ownerWords(Owner owner, bool chinese);

// Whether `relative` (below the prefix) names one of Roror's own files, the only ones an update
// may write.
bool isOwnFile(const QString& relative);

// The folder below the prefix holding the helper, and the file recording an update under way.
QString helperFolder();
QString journalPath(const QString& root);

// Why the unpacked update at `tree` cannot be installed (in the user's language), or nothing: it
// must hold only folders and regular files, every file one of Roror's own, the program and its
// helper executable.
std::optional<QString> problemWith(const QString& tree);

// What a step of replace() is told to do; tests end it there as a failure would, or as the end of
// the process would (nothing more done, not even undone).
enum class Interruption { none, fail, kill };
using StepHook = std::function<Interruption(const QString& step)>;

// Replaces Roror's files under `root` with those of `tree` (checked by problemWith), whole or not
// at all: each new file is copied beside the one it replaces, then the old ones are renamed aside
// and the new ones into place, all recorded first in the journal. A failure undoes what was done;
// an install the end of the process cut in two is finished or undone by recover(). The failure to
// show, or nothing.
std::optional<QString> replace(const QString& root, const QString& tree, const StepHook& before = {});

// Undoes an update of `root` cut short before all its files were in place, or removes what is left
// of one that completed; nothing when no update was under way. True when there was one.
bool recover(const QString& root);

} // namespace InstallTree

} // namespace roror
