#pragma once

#include "core/engines/clean/LocalCleanPreview.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace roror::CleanPlaces {

// One platform's places for Smart Clean, in the order the preview lists them. A path is relative to
// the home folder, or absolute, or starts with a variable of the user's environment ("$XDG_CACHE_HOME/pip",
// its default used where it is unset or not absolute). A component may hold wildcards ("*", "?",
// "[...]"): it stands for each real file or folder of that name, links never counted as a match.
struct Catalogue {
    QList<LocalCleanPreview::LabelledLocation> userEssentials;
    QList<LocalCleanPreview::BrowserLocations> browsers;
    QList<LocalCleanPreview::LabelledLocation> developer;
    QList<LocalCleanPreview::LabelledLocation> diagnostics;
    // Folders outside the home that rows name and the clean may act in (only on what the rows list).
    QStringList outsideHome;
};

// Where a Mac keeps these things.
const Catalogue& mac();
// Where a Linux desktop keeps them.
const Catalogue& linuxDesktop();

// The catalogue of the platform chosen for the engines (placeCatalogue()).
const Catalogue& chosen();

// The folders the clean may act in: the home, then the chosen catalogue's folders outside it.
QStringList allowedRoots(const QString& home);

// The existing places a catalogue path names below `home`, in name order; only what lies inside
// `roots` (a home-relative path always does). A folder on a network or FUSE share is not listed: the
// path is given as it is, and the preview names it as a share it skipped. `ownFilesOnly` keeps only
// regular files of the user's own.
QStringList resolved(const QString& home, const QString& path, const QStringList& roots, bool ownFilesOnly = false);

// The rows with each path resolved: a row per place found.
QList<LocalCleanPreview::LabelledLocation> resolvedRows(const QString& home,
                                                        const QList<LocalCleanPreview::LabelledLocation>& rows,
                                                        const QStringList& roots);
QList<LocalCleanPreview::BrowserLocations> resolvedBrowsers(const QString& home,
                                                            const QList<LocalCleanPreview::BrowserLocations>& browsers,
                                                            const QStringList& roots);

} // namespace roror::CleanPlaces
