#pragma once

#include "core/engines/clean/CleanPreviewReport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace roror::LocalCleanPreview {

// The measurement of one location: bytes of its regular files and the files and folders counted.
struct LocationSummary {
    quint64 bytes = 0;
    qint64 items = 0;
    bool complete = true; // false when the walk stopped at the item limit or before its end

    bool operator==(const LocationSummary&) const = default;
};

// A catalogue row with a bilingual label (user essentials, diagnostics, Trash) or a fixed one
// (developer tools, where both texts are the same). `path` is relative to the home folder.
struct LabelledLocation {
    QString labelZh;
    QString labelEn;
    QString path;                    // relative to the home folder, or absolute where the platform places it
    QStringList contentFolders = {}; // when set, only what these folders hold is measured and cleaned
    bool ownFilesOnly = false;       // in a folder all users share: only the user's own files are listed
};

struct BrowserLocations {
    QString name;
    QStringList processNames;
    QStringList urls; // relative to the home folder, in order
    // The programs of each way the browser is installed, as absolute paths where a component may
    // hold wildcards ("/snap/chromium/*/usr/lib/chromium-browser/*"): a process running one of them
    // is this browser's, whatever its name.
    QStringList programs = {};
};

// The rows of the catalogue chosen for the engines (CleanPlaces::chosen()), their paths as the table
// writes them.
const QList<LabelledLocation>& userEssentialLocations();
const QList<BrowserLocations>& browserLocations();
// Whether one of the browser's processes is among the running ones. A process known by its program
// (an absolute path) is the browser's when the program is one of the browser's; one no browser of
// the catalogue claims, or known only by its name (its program could not be read), is judged by
// that name against the browser's process names, so an unknown program never lets a cache go.
bool isRunning(const BrowserLocations& browser, const QSet<QString>& runningApps);
// The caches of the browsers that run, found below `home`: the clean keeps them, so the preview
// leaves them out of the locations that hold them.
QStringList runningBrowserCaches(const QString& home, const QSet<QString>& runningApps);
const QList<LabelledLocation>& developerLocations();
const QList<LabelledLocation>& diagnosticsLocations();
// The platform's own Trash of the home volume (on Linux the freedesktop Trash), measured by what its
// content folders hold.
QList<LabelledLocation> trashLocations(const QString& home);

// A walk stops counting at this many items.
inline constexpr qint64 itemLimit = 20000;

// What the walk of one location (`outer`) counted inside another location below it (`nested`)
// that it entered: all of it, or the part before the item limit. A location below that the walk
// never entered (the limit came first) has none. Paths are standardized.
struct NestedCount {
    QString outer;
    QString nested;
    LocationSummary counted;

    bool operator==(const NestedCount&) const = default;
};

using RunningAppsSource = std::function<QSet<QString>()>;

// The dry run over the catalogue below `home`. The process table is read (through `runningApps`)
// after the user essentials have been measured. Measures are what the clean would remove: they leave
// out a running browser's caches, mount points and what lies on another file system, and a location
// whose way leads outside the home folder through a link is not measured but listed as skipped,
// its note naming the link. Measures leave out what the protection list covers, and what the clean
// keeps with it: a Trash item whose record stays, a record whose item stays. A list the clean
// would stop on (one that cannot be reached or read, or holds a line that can never match) stops the
// preview: these and the per-section functions below throw CleanFileError naming the file (and the
// line). What a walk leaves out is logged (roror.clean, info).
CleanPreviewReport snapshot(const QString& home);
CleanPreviewReport snapshot(const QString& home, const RunningAppsSource& runningApps);

QList<CleanPreviewReport::Entry> userEssentialEntries(const QString& home);
QList<CleanPreviewReport::Entry> browserEntries(const QString& home, const QSet<QString>& runningApps);
QList<CleanPreviewReport::Entry> developerEntries(const QString& home);
QList<CleanPreviewReport::Entry> diagnosticsEntries(const QString& home);
QList<CleanPreviewReport::Entry> trashEntries(const QString& home);

// Nothing when nothing exists at `path` (a final link is followed for this test), else the path and
// its measurement.
std::optional<std::pair<QString, LocationSummary>> existingSummary(const QString& path);

// Regular files and folders below `path`, hidden ones included, package contents and links never
// entered; stops at `itemLimit` items. A location that is not a readable folder measures itself.
LocationSummary directorySummary(const QString& path);

// Allocated size of a regular file (links not followed), 0 for anything else.
qint64 fileAllocatedSize(const QString& path);

// "<size>, <n> items" / "<size>, 1 item" / "<size>, <n> 项" in the current language.
QString noteText(quint64 bytes, qint64 items);
// The same for a measure; one that stopped short shows its size as a lower bound ("≥ <size>").
QString noteText(const LocationSummary& summary);

// The first size written in `text` ("1.5 MB"), read back in the decimal units it was written in.
std::optional<quint64> byteCount(const std::optional<QString>& text);

// The summary line over the cleanable entries; its size is a lower bound when a note's is. A location inside another
// cleanable location adds only what that location's walk did not count there (`countedInside`); listed twice, it counts
// once.
QString summaryText(const QList<CleanPreviewReport::Entry>& entries, const QList<NestedCount>& countedInside = {});

// The fixed texts a report is written with, each in both languages (Chinese first): the section
// names, the catalogue's labels, the notes that hold no figure, the count's unit and the end of a
// running browser's row. A report made in one language is shown in the other through them.
struct ReportTexts {
    QList<std::pair<QString, QString>> phrases; // sections, labels and figureless notes
    std::pair<QString, QString> itemsUnit;      // " 项" / " items"
    std::pair<QString, QString> itemUnit;       // the same after a count of one: " 项" / " item"
    std::pair<QString, QString> runningBrowser; // what follows a running browser's name
};
ReportTexts reportTexts();

// What runs: the kernel's process table where it is shown (/proc), each process by its program
// where that can be read, else by its name (ProcessNames::programs); else the names /bin/ps gives
// (empty when the tool is absent or fails).
QSet<QString> runningProcessNames();
// The last path component of each non-empty line of the tool's output.
QSet<QString> processNames(const QString& psOutput);
// The same for names read one by one.
QSet<QString> processNames(const QStringList& commands);

// Standard output of a tool run (absolute path, argument vector), or nothing when it cannot start,
// exits non-zero or prints something that is not UTF-8.
std::optional<QString> runCommand(const QString& program, const QStringList& arguments);

} // namespace roror::LocalCleanPreview
