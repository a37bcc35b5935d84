#pragma once

#include "core/engines/clean/CleanBoundary.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/LocalCleanPreview.h"
#include "core/engines/clean/SharedCounts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <time.h>
#include <utility>
#include <vector>

namespace roror::LocalCleanPreview {

inline constexpr int kOpenDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Counts a branch taken by this thread.
void countBranch(SharedCounts::Root* branch, const CleanWhitelistMatcher* matcher, SharedCounts* shared, bool mayHelp);

// Depth-first walk that counts like the platform enumerator does: regular files (sized) and folders
// (packages counted, not entered); links and special files are neither counted nor entered. With a
// matcher, what the protection list covers is neither counted nor entered: a clean would leave it.
struct LocationWalk {
    using Scope = CleanWhitelistMatcher::Scope;
    using Root = SharedCounts::Root;
    using Nested = std::pair<QList<QByteArray>, Root*>;

    const CleanWhitelistMatcher* matcher = nullptr;
    SharedCounts* shared = nullptr;
    std::vector<Nested> nested; // other walks' roots below this one
    QString root;               // the folder walked, for the log
    ShareSet shares;            // mount points of shares below it: never looked at
    LocationSummary summary;
    bool stopped = false;
    bool unfinished = false; // left before the end (a branch no longer needed, the program stopping)
    std::optional<CleanBoundary::Device> device; // of the folder walked
    // Per root of `nested` this walk entered: what it counted inside (all of it, or the part before
    // the item limit fell inside). Its folder itself is one of this walk's items.
    std::vector<std::optional<LocationSummary>> countedInNested;

    // With the pool's threads sharing the work: the folders met are offered as branches, and the
    // items counted are added to the location's tally.
    bool offering = false;
    bool branch = false;    // counts a branch: left once its count is not needed or an earlier one is free
    bool mayHelp = true;    // counts other branches while the one it needs is being counted
    bool abandoned = false; // a branch left to be taken up again
    size_t location = 0;
    WalkOrder rootOrder; // of the folder walked, in its location's walk
    qint64 checkedAt = 0;

    struct Level {
        int fd;            // -1 while the walk is below a level past the held ones
        size_t offset = 0; // into the listing buffer of this depth, past the held levels the deep one
        size_t length = 0;
        off_t resumeAt = 0;         // past the held levels: where the listing goes on after the last name
        Scope scope;                // what the protection list says about this folder's children
        QByteArray name;            // in the folder above; empty for the root
        std::vector<int> onTheWay;  // indices into `nested` of the roots at or below this folder
        Root* claimed = nullptr;    // counted here for that root's own walk
        int nestedIndex = -1;       // the root of `nested` this folder is, if one
        Root* barrier = nullptr;    // passed when this folder is done
        QByteArray path;            // as opened, while offering
        std::vector<Root*> offered; // branches among the child folders, in listing order
        size_t nextOffered = 0;
        WalkOrder order;        // in the location's walk, while offering
        quint32 namesRead = 0;  // of its listing, "." and ".." included
        LocationSummary before; // the totals when this folder was entered
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec modified { }; // past the held levels: when it was closed
    };
    std::vector<Level> open;
    std::vector<std::unique_ptr<char[]>> buffers; // one per held level
    std::unique_ptr<char[]> deepBuffer;           // the deepest level's, past them

    bool count();

    static bool isDotOrDotDot(const char* name);

    // Built only when the log asks for it.
    QString pathOf(const char* name) const;

    // The next name of the deepest open folder; nullptr at its end.
    const dirent64* next();

    // Offers the child folders in a listing just read that this walk would enter; folders leading
    // to another location's root stay with this walk, which shares them as before.
    void offerFolders(Level& level, const char* buffer);

    // The branch offered for the child folder `name` about to be entered, if it is one.
    Root* offeredBranch(const char* name);

    // Rather than wait for another thread to finish `root`, counts the earliest free branches
    // meanwhile (taken over in their turn); a thread switch per branch would cost more than
    // counting one.
    void helpUntilCounted(Root* root);

    // Makes `level` the deepest open folder. Past the held levels the folder above it is closed, its
    // listing read no further (the deep buffer is this level's now): the way back up is checked
    // against its device and inode.
    void push(Level&& level);

    // Reopens the folder above the deepest one, closed while the walk was below it, through "..";
    // false when that is no longer the folder the walk came down from (the tree was moved).
    bool reopenAbove();

    // Closes the deepest folder; a root counted on another walk's behalf gets its count.
    void pop();

    // For a child folder about to be entered: which other roots lie at or below it, and the one it is.
    int nestedRoot(const char* name, std::vector<int>& onTheWay) const;

    // Takes over the complete count of a root met on the way, when counting it here would give the
    // same: the item limit is not reached inside it.
    bool takeOver(const std::optional<FolderCount>& count, int childFd);

    void walk(int rootFd, const Scope& rootScope, Root* ownRoot, const QByteArray& rootPath = {});

    static bool isPackage(const char* name);
};

// With `shared`, the walk is one of the snapshot's: its folders are offered to the pool's threads.
// `part` tells the walks of one location apart (one per content folder). `realPath`, when given, is
// where the path really is (its links followed as the clean follows them): the folder opened, and
// the place the protection list is matched on as well as the path.
LocationSummary summarize(const QString& path, const CleanWhitelistMatcher* matcher, SharedCounts* shared = nullptr,
                          size_t location = 0, QList<NestedCount>* countedInside = nullptr, quint32 part = 0,
                          const QString& realPath = {});

} // namespace roror::LocalCleanPreview
