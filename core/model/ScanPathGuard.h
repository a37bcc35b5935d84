#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace roror::ScanPathGuard {

// The four Trash roots for a home folder: home, "/Applications", home + "/Applications",
// home + "/Library" (home standardized).
QStringList allowedTrashRoots(const QString& home);

// True when `path` may be moved to the Trash: an absolute path already in standard form (no "."
// or ".." component, no repeated or trailing "/") that lies strictly inside a root (a root itself
// is refused), and whose parent folder, with links resolved, still lies inside a root without the
// item landing on a root. The item itself is not resolved, so trashing a link moves the link. A
// home folder that is "/" allows nothing. Nothing in the home Trash (HomeTrash::folder), the Trash's
// own folders, nor a folder holding the Trash is allowed, as written or with links resolved.
bool isTrashAllowed(const QString& path, const QString& home);

// The home Trash (HomeTrash::folder) as written and, when it differs, with its links resolved.
QStringList trashFolders(const QString& home);

// trashFolders(home), plus the Trash as spelled below `folder` where `folder` leads through a link
// into the Trash or to a folder holding it; one look at the disk, for `folder` alone. Paths found
// below `folder` (by a walk that follows no links) are judged by their text against these.
QStringList trashFoldersSeenFrom(const QString& folder, const QString& home);

// True for the home Trash and anything in it, as written or with the links of its folder resolved:
// what no page offers to move to the Trash.
bool isTrashOrInIt(const QString& path, const QString& home);

// The folder an allowed path's item really lies in: its parent with links resolved, the folder the
// rule above judged. A Trash move acts on exactly this folder. None when the path is refused.
std::optional<QString> allowedParentFolder(const QString& path, const QString& home);

struct Scope;

// isTrashAllowed for the paths a walk that follows no links found below `folder` (named from
// `folder` as given or with its links resolved): the disk is looked at once, for `folder`, the
// roots and the Trash, not for each path. A path elsewhere is judged in full.
class BelowFolder {
public:
    BelowFolder(const QString& folder, const QString& home);
    bool allows(const QString& path) const;

private:
    QString m_home;
    QString m_folder;
    QString m_resolvedFolder;
    std::shared_ptr<const Scope> m_scope;
};

} // namespace roror::ScanPathGuard
