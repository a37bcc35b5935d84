/*
 * Turns catalogue paths of the chosen platform into the places a preview lists. allowedRoots
 * gathers the home and the catalogue's outside-home folders with their variables put in. resolved
 * expands a path's leading variable, drops it when it lies outside those roots, and otherwise
 * walks its wildcard components with match, reading each folder's names in sorted order and
 * judging each candidate with lstat, so a link is never taken as a match. resolvedRows and
 * resolvedBrowsers apply resolved to each row, or to each of a browser's urls. A folder on a share
 * is never read: the rest of the pattern is handed back unexpanded as a single path.
 */
#include "core/engines/clean/CleanPlaces.h"

#include "base/Log.h"
#include "base/StandardPath.h"
#include "base/LocalMounts.h"
#include "base/PlaceCatalogue.h"
#include "platform/UserDirs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::CleanPlaces {

namespace {

using LocalCleanPreview::BrowserLocations;
using LocalCleanPreview::LabelledLocation;

// The variables a catalogue path may start with, and where each points when the environment does
// not say (the XDG base directories, and the folder apport writes crash reports to).
QString variableValue(const QString& name, const QString& home)
{
    // Names are compared exactly; the three XDG names take UserDirs' answer for this home, which
    // already covers an unset or relative variable.
    if (name == QLatin1String("XDG_CACHE_HOME"))
        return UserDirs::cacheHome(home);
    if (name == QLatin1String("XDG_DATA_HOME"))
        return UserDirs::dataHome(home);
    if (name == QLatin1String("XDG_CONFIG_HOME"))
        return UserDirs::configHome(home);
    if (name == QLatin1String("APPORT_REPORT_DIR")) {
        const QString set = qEnvironmentVariable("APPORT_REPORT_DIR");
        // An unset, empty or relative APPORT_REPORT_DIR falls back to /var/crash: "reports" gives
        // "/var/crash", while "/tmp/r/" is kept in its standardized form.
        return set.startsWith(QLatin1Char('/')) ? standardizedPath(set) : QStringLiteral("/var/crash");
    }
    // Any other name gives empty, which expanded passes on, so resolved and allowedRoots drop that
    // path.
    return {};
}

// The path with its variable put in; empty when the variable is not one of ours.
QString expanded(const QString& home, const QString& path)
{
    // With no leading '$' the path is used as given when absolute, else joined to the home.
    if (!path.startsWith(QLatin1Char('$')))
        return path.startsWith(QLatin1Char('/')) ? path : joinPath(home, path);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // The name runs from after '$' up to the first slash: for "$XDG_CACHE_HOME/pip" the slash is
    // at 15, mid(1, 14) gives "XDG_CACHE_HOME", and the value is joined with "pip". With no slash
    // the whole rest is the name and its value is the result.
    const QString value = variableValue(path.mid(1, slash < 0 ? -1 : slash - 1), home);
    if (value.isEmpty())
        return {};
    return slash < 0 ? value : joinPath(value, path.mid(slash + 1));
}

// A lone '[' is enough, so a name holding a literal bracket is treated as a pattern.
bool hasWildcard(QStringView component)
{
    return component.contains(QLatin1Char('*')) || component.contains(QLatin1Char('?'))
        || component.contains(QLatin1Char('['));
}

// lstat describes a link itself, not its target; found is false whenever lstat fails (absent or
// not searchable), and st then stays zeroed.
struct stat linkStat(const QString& path, bool& found)
{
    struct stat st { };
    found = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    return st;
}

// Matches of `components` from `index` on, below the real folder `folder`.
void match(const QString& home, const QString& folder, const QStringList& components, qsizetype index,
           bool ownFilesOnly, QStringList& found)
{
    // Every component is used up, so this folder (or file, on the last step) is a result.
    if (index == components.size()) {
        found.append(folder);
        return;
    }
    const QString& component = components.at(index);
    // Only the last component may name something other than a folder.
    const bool last = index + 1 == components.size();
    // A plain component is looked up directly, without reading the folder; in the middle it must
    // be a real folder (a link to one is not followed), while on the last step anything that
    // exists is accepted.
    if (!hasWildcard(component)) {
        const QString next = joinPath(folder, component);
        bool exists = false;
        const struct stat st = linkStat(next, exists);
        if (exists && (last || S_ISDIR(st.st_mode)))
            match(home, next, components, index + 1, ownFilesOnly, found);
        return;
    }
    // Never a look inside a share: its server may never answer.
    if (!LocalMounts::shareHolding(folder).isEmpty() || LocalMounts::leadsOntoShare(folder, home)) {
        found.append(joinPath(folder, components.mid(index).join(QLatin1Char('/'))));
        return;
    }
    // Built from the component's glob syntax, so the whole name must fit the pattern.
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(component));
    // Hidden and System are included so dot-files and special files are candidates too; a folder
    // that cannot be read gives no names and therefore no matches.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorting gives the name order that results are appended in.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString next = joinPath(folder, name);
        bool exists = false;
        const struct stat st = linkStat(next, exists);
        // A link is never a match: where it leads is reached by its own name, or not at all.
        if (!exists || S_ISLNK(st.st_mode))
            continue;
        // A match in the middle of the path has to be a folder to be walked into.
        if (!last && !S_ISDIR(st.st_mode))
            continue;
        // With ownFilesOnly the final match must be a regular file owned by the process's real
        // user id, which keeps only the user's own reports in a folder every user shares.
        if (last && ownFilesOnly && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
            continue;
        match(home, next, components, index + 1, ownFilesOnly, found);
    }
}

} // namespace

// Only PlaceCatalogue::linuxDesktop picks the Linux table; every other value gives the Mac one.
const Catalogue& chosen()
{
    return placeCatalogue() == PlaceCatalogue::linuxDesktop ? linuxDesktop() : mac();
}

// The home comes first; each outside folder is expanded, and unknown variables (empty results) and
// duplicates are skipped. On Linux "$APPORT_REPORT_DIR" gives "/var/crash" by default.
QStringList allowedRoots(const QString& home)
{
    QStringList roots{home};
    for (const QString& folder : chosen().outsideHome) {
        const QString path = expanded(home, folder);
        if (!path.isEmpty() && !roots.contains(path))
            roots.append(path);
    }
    return roots;
}

QStringList resolved(const QString& home, const QString& path, const QStringList& roots, bool ownFilesOnly)
{
    if (!path.startsWith(QLatin1Char('$')) && !path.startsWith(QLatin1Char('/')) && !hasWildcard(path) && !ownFilesOnly)
        return {joinPath(home, path)}; // spelled as the table spells it
    const QString whole = expanded(home, path);
    if (whole.isEmpty())
        return {};
    // Both the path and each root are standardized before comparing, so the root check is made on
    // their standardized spellings.
    const QString standardized = standardizedPath(whole);
    if (std::none_of(roots.begin(), roots.end(),
                     [&](const QString& root) { return isPathInside(standardized, standardizedPath(root)); })) {
        qCInfo(log::clean) << "preview: not looked at, outside the allowed folders:" << standardized;
        return {};
    }
    // Without wildcard or filter the path is returned once it passes the root check, again without
    // a lookup.
    if (!hasWildcard(standardized) && !ownFilesOnly)
        return {standardized};
    // The part before the first wildcard is taken as it is; it may hold links, judged like any path.
    const QStringList components = standardized.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype first = 0;
    while (first < components.size() && !hasWildcard(components.at(first)))
        ++first;
    const QString fixed = QLatin1Char('/') + components.mid(0, first).join(QLatin1Char('/'));
    QStringList found;
    // No wildcard but ownFilesOnly: the whole path is the only candidate, kept just when it is a
    // regular file of the user's own.
    if (first == components.size()) {
        bool exists = false;
        const struct stat st = linkStat(fixed, exists);
        if (exists && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            found.append(fixed);
        return found;
    }
    bool exists = false;
    const struct stat st = linkStat(fixed, exists);
    // The fixed part must exist as a folder or a link; a link here is accepted and followed by the
    // directory read in match.
    if (!exists || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
        return found;
    match(home, fixed, components, first, ownFilesOnly, found);
    return found;
}

// A row may yield none or many places; each copy keeps the row's labels and flags with its path
// replaced, in row order and then name order.
QList<LabelledLocation> resolvedRows(const QString& home, const QList<LabelledLocation>& rows, const QStringList& roots)
{
    QList<LabelledLocation> result;
    for (const LabelledLocation& row : rows) {
        for (const QString& path : resolved(home, row.path, roots, row.ownFilesOnly)) {
            LabelledLocation place = row;
            place.path = path;
            result.append(place);
        }
    }
    return result;
}

// Every browser is kept even when none of its urls resolve; name, process names and programs are
// copied as they are, and urls are resolved without the ownership filter and kept once each.
QList<BrowserLocations> resolvedBrowsers(const QString& home, const QList<BrowserLocations>& browsers,
                                         const QStringList& roots)
{
    QList<BrowserLocations> result;
    for (const BrowserLocations& browser : browsers) {
        BrowserLocations places{browser.name, browser.processNames, {}, browser.programs};
        for (const QString& url : browser.urls) {
            for (const QString& path : resolved(home, url, roots)) {
                if (!places.urls.contains(path))
                    places.urls.append(path);
            }
        }
        result.append(places);
    }
    return result;
}

} // namespace roror::CleanPlaces
