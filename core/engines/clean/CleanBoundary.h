#pragma once

#include "base/FolderHandle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace roror {
class CleanWhitelistMatcher;
}

namespace roror::CleanBoundary {

// What the Smart Clean may reach, decided once for the clean and for the preview that says what the
// clean would remove: the allowed roots, where their links lead, and the file system an item lies on.

// The lstat record of an item and the mount it lies on: a folder mounted inside a cache (a bind
// mount of the same file system too) has its own mount, though it may share the device number.
struct ItemStat {
    struct stat st { };
    std::optional<quint64> mountId;
};

// `name` in the open folder `dirFd` (links not followed); `flags` may add AT_EMPTY_PATH.
bool statItem(int dirFd, const char* name, int flags, ItemStat& out);

// The file system (device and mount) of a folder being emptied or measured; nothing on another
// one is entered, removed or counted.
struct Device {
    dev_t dev;
    std::optional<quint64> mountId;

    static Device of(const ItemStat& item) { return {item.st.st_dev, item.mountId}; }
    bool holds(const ItemStat& item) const
    {
        return item.st.st_dev == dev && (!mountId || !item.mountId || *mountId == *item.mountId);
    }
};

// The names in the open folder `dirFd` ("." and ".." left out), read through a separate open so
// `dirFd` keeps its place; nothing when it cannot be listed.
std::optional<std::vector<QByteArray>> namesIn(int dirFd);

// The item of the Trash that a record of its info folder describes ("<name>.trashinfo" for "<name>").
std::optional<QByteArray> itemOfRecord(const QByteArray& record);

// An item of the Trash and its record stay or go together: an item without its record can no longer
// be restored, a record without its item restores nothing. Adds to `matcher` the item of every record
// it covers, and the record of every item that stays: one it covers, a folder or link on the way to
// a path it covers, one on another file system; every record when the items folder itself stays.
// The clean applies this before it empties the Trash and the preview before it measures it, so the
// preview counts what the clean removes. `trashFd` is the open Trash, `paths` the Trash as written
// and where its links lead.
void keepTrashPairsTogether(CleanWhitelistMatcher& matcher, int trashFd, const QStringList& paths);

// Where a path really is, every link on the way followed; nothing when it cannot be resolved.
std::optional<QString> resolvedPath(const QString& path);

// Where an open folder really is, whatever links the path that opened it went through.
std::optional<QString> resolvedPathOfFolder(int fd, const QString& openedPath);

// The allowed roots of a clean: absolute, never the file system root, standardized as written and
// also where their links lead. A root, its Library and its Applications folder are never emptied.
class Roots {
public:
    explicit Roots(const QStringList& allowedRoots);

    // The roots taken, standardized as written.
    const QStringList& paths() const { return m_paths; }
    // The first root taken (whose protection list applies), else the user's home folder.
    QString home() const;
    // Strictly inside a root as written, and none of the places never emptied.
    bool mayBeEmptied(const QString& path) const;

    struct Way {
        bool inside = false;      // also where the links on the way lead
        QString realPath;         // where the path really is
        QString refusal;          // when not inside: for the user, naming the link and where it leads
        bool throughLink = false; // the path is itself a link, followed: realPath is the folder it leads to
    };
    // The places of a run (standardized, inside the roots as written), each where it is once the
    // roots' own links are resolved: what wayTo compares where a place's links lead.
    QStringList placesWhereTheyAre(const QStringList& places) const;
    // For a path that mayBeEmptied() as written, held by the open folder `parentFd` (opened through
    // the links on the way): whether it still lies inside the roots where those links lead. Nothing
    // when the folder's place cannot be told. With `followLink`, a path that is itself a link to a
    // folder is judged where it leads, as a link on the way is; a link that leads nowhere, onto a
    // share, to no folder, to a root or to a folder holding the link is not followed (realPath is
    // then the link's own). With `places` (from placesWhereTheyAre), a path that a link (its own or
    // one on the way) leads elsewhere is inside only where it leads into one of those places: a
    // place is emptied because it is shown to be one, so a link into the user's folders is refused.
    std::optional<Way> wayTo(int parentFd, const QString& path, bool followLink = false,
                             const QStringList* places = nullptr) const;

    // The folder a way through a link leads to, opened from the folder it really lies in without
    // following links from there on, for the clean to empty and the preview to measure: only where
    // it lies on the file system and mount of `parentFd`, the folder holding the link.
    struct LinkedFolder {
        enum class Problem { none, cannotOpen, moved, otherFileSystem } problem = Problem::none;
        int error = 0; // for cannotOpen
        FolderHandle::UniqueFd fd;
        ItemStat stat; // of the folder opened
    };
    static LinkedFolder openLinkedFolder(int parentFd, const Way& way);

private:
    // `path` (inside a root as written) below that root's resolved path; empty where the root has none.
    QString whereRootsLead(const QString& path) const;
    // The first link on the way to `path` below its root, the path itself included.
    QString firstLinkOnTheWay(const QString& path, bool withPathItself) const;

    QStringList m_paths;
    QStringList m_resolved;
    QList<std::pair<QString, QString>> m_rootsResolved; // as written, where it leads
    QStringList m_neverEmptied;
    QStringList m_neverEmptiedResolved;
};

} // namespace roror::CleanBoundary
