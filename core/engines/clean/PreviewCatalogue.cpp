// The preview's rows of the catalogue, and whether a browser among them runs.
#include "core/engines/clean/LocalCleanPreview.h"

#include "core/engines/clean/CleanPlaces.h"
#include "base/StandardPath.h"
#include "platform/HomeTrash.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace roror::LocalCleanPreview {

// Returns the catalogue's user-essential rows from the location set CleanPlaces has chosen; the
// list is read there on each call.
const QList<LabelledLocation>& userEssentialLocations()
{
    return CleanPlaces::chosen().userEssentials;
}

const QList<BrowserLocations>& browserLocations()
{
    return CleanPlaces::chosen().browsers;
}

namespace {

// Wildcard match of a full program path against each pattern; each thread keeps its own cache
// keyed by pattern, so a pattern is compiled once per thread and the cache needs no lock.
bool runsOneOf(const QString& program, const QStringList& patterns)
{
    // A process table holds hundreds of programs: each pattern is made into an expression once.
    thread_local QHash<QString, QRegularExpression> expressions;
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
        auto found = expressions.find(pattern);
        if (found == expressions.end())
            found = expressions.insert(pattern,
                                       QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
        return found->match(program).hasMatch();
    });
}

// Names as the kernel keeps them: at most 15 bytes.
bool namedAsOneOf(const QString& name, const QStringList& names)
{
    // A name matches if it is listed as given or if its first 15 UTF-8 bytes are; for a 20-byte
    // name, the listed entry must equal those first 15 bytes.
    return names.contains(name) || names.contains(QString::fromUtf8(name.toUtf8().left(15)));
}

} // namespace

bool isRunning(const BrowserLocations& browser, const QSet<QString>& runningApps)
{
    const QList<BrowserLocations>& catalogue = browserLocations();
    // A bare process name (no leading slash) is matched by name only; a full path is first matched
    // against this browser's program patterns.
    return std::any_of(runningApps.begin(), runningApps.end(), [&](const QString& process) {
        if (!process.startsWith(QLatin1Char('/')))
            return namedAsOneOf(process, browser.processNames);
        if (runsOneOf(process, browser.programs))
            return true;
        // If any browser in the catalogue claims the path by its programs, it is not matched by
        // its last component, so another browser's program that shares a process name is never
        // taken for this one.
        const bool claimed = std::any_of(catalogue.begin(), catalogue.end(), [&](const BrowserLocations& other) {
            return runsOneOf(process, other.programs);
        });
        return !claimed && namedAsOneOf(lastPathComponent(process), browser.processNames);
    });
}

// Each running browser contributes each of its URLs resolved against the home, limited to the
// allowed roots under it.
QStringList runningBrowserCaches(const QString& home, const QSet<QString>& runningApps)
{
    QStringList folders;
    for (const BrowserLocations& browser : browserLocations()) {
        if (!isRunning(browser, runningApps))
            continue;
        for (const QString& url : browser.urls)
            folders += CleanPlaces::resolved(home, url, CleanPlaces::allowedRoots(home));
    }
    return folders;
}

const QList<LabelledLocation>& developerLocations()
{
    return CleanPlaces::chosen().developer;
}

const QList<LabelledLocation>& diagnosticsLocations()
{
    return CleanPlaces::chosen().diagnostics;
}

QList<LabelledLocation> trashLocations(const QString& home)
{
    // A single row whose folder is the home's trash and whose content folders are those HomeTrash
    // gives.
    return {{QStringLiteral("用户废纸篓"), QStringLiteral("User Trash"), HomeTrash::folder(home),
             HomeTrash::contentFolders()}};
}

} // namespace roror::LocalCleanPreview
