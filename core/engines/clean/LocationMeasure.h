#pragma once

#include "core/engines/clean/CleanBoundary.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/engines/clean/LocalCleanPreview.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace roror::LocalCleanPreview {

class SharedCounts;

// What one location measures, or why the clean refuses it (then it is not measured).
struct Measured {
    LocationSummary summary;
    std::optional<QString> refusal;
    QList<NestedCount> countedInside; // by this location's walk, in the locations below it
    QStringList sharesInside;         // mount points of shares below it, not entered
};

// Absent: nothing exists at the path.
using Measure = std::function<std::optional<Measured>(const QString& path)>;

// One place to measure: a folder, or only what its content folders hold (the Trash).
struct Location {
    QString path;
    QStringList contentFolders;
};

// The user's protection list, read as a clean reads it: a list the clean would stop on stops the
// preview too (CleanFileError naming the file), so its measures never count what the user meant to
// keep, nor what the clean keeps along with it.
std::shared_ptr<const CleanWhitelistMatcher> protectionFor(const QString& home);

bool existsFollowingLinks(const QString& path);

// The clean's own checks of a place it would empty, made on the folder holding it: refused where a
// link on the way leads outside the home folder (the text names the link), and nothing to measure
// where it is a mount point or lies on another file system than that folder.
struct Judged {
    bool measurable = false;
    std::optional<QString> refusal;
    QString realPath; // where a path inside the roots really is, its links followed
};

// With `followLink`, a place that is itself a link to a folder inside the roots is judged as that
// folder, as the clean empties it. With `places` (where they are), a link leading anywhere but into
// one of them is refused, as the clean refuses it.
Judged judge(const QString& path, const CleanBoundary::Roots& roots, bool followLink,
             const QStringList* places = nullptr);

// Nothing when nothing exists at the location; a location on a share, or one the clean refuses, is
// not measured. With `shared`, its walks are the snapshot's (`index` is its place there).
std::optional<Measured> measureIfExists(const Location& location, const CleanWhitelistMatcher* matcher,
                                        const CleanBoundary::Roots& roots, const QStringList& places,
                                        SharedCounts* shared = nullptr, size_t index = 0);

// Measures every location on its own thread pool of plain threads; `afterFirst` runs on the calling
// thread once the first `firstCount` locations are measured, while the rest go on. A thread helps
// with the folders that walks already going have offered before it starts another location, the
// earliest locations first, so one large location does not hold up the first ones, nor a late one
// the end.
std::vector<std::optional<Measured>> measureAll(const QList<Location>& paths, qsizetype firstCount,
                                                const CleanWhitelistMatcher* matcher,
                                                const CleanBoundary::Roots& allowedRoots,
                                                const std::function<void()>& afterFirst);

} // namespace roror::LocalCleanPreview
