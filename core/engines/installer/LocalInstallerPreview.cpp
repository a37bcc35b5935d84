/*
 * Finds installer files across the catalogue's locations within one time budget. snapshot takes
 * the locations from installerScanPaths, drops those on shares below the home, and hands each one
 * to scanInstallers. scanInstallers walks the location through findInstallerFiles, then filters
 * the hits: zips go through ZipInstallerCheck, and AppImages the session already starts are
 * dropped. All three stages watch the same deadline, so time spent in one location shortens the
 * rest. Results are de-duplicated by standardized path before the report is built.
 */
#include "core/engines/installer/LocalInstallerPreview.h"

#include "core/engines/installer/InstallerPlaces.h"
#include "core/engines/installer/ZipInstallerCheck.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/StandardPath.h"
#include "base/LocalMounts.h"
#include "base/PlaceCatalogue.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sys/stat.h>

namespace roror::LocalInstallerPreview {

namespace {

using Clock = std::chrono::steady_clock;

// stat follows links, so a link to an existing folder counts as present and a dangling link does
// not.
bool existsFollowingLinks(const QString& location)
{
    struct stat st { };
    return ::stat(QFile::encodeName(location).constData(), &st) == 0;
}

QList<QString> findInstallerFiles(const QString& location, int maxDepth, Clock::time_point deadline)
{
    QList<QString> found;
    if (Clock::now() >= deadline)
        return found;
    // The extension set is built once per call, not once per walked item.
    const QSet<QString> extensions(scannedFileExtensions().cbegin(), scannedFileExtensions().cend());

    WalkOptions options;
    options.skipHidden = true;
    options.skipPackageDescendants = true;
    // A negative depth is passed to the walker as 0.
    options.maxDepth = std::max(maxDepth, 0);
    options.statItems = false;
    walkFolder(location, options, [&](const WalkEntry& item) {
        if (Clock::now() >= deadline)
            return WalkAction::Stop;
        if (item.depth > maxDepth)
            return WalkAction::SkipDescendants;
        // A link is never collected, even when its name ends in an installer extension.
        if (item.info.isSymbolicLink)
            return WalkAction::Continue;
        if (!item.info.isRegularFile) {
            // A folder-style installer package is a bundle: shown as one item, never entered.
            if (item.info.isDirectory && pathExtension(item.name).toLower() == QLatin1String("pkg"))
                return WalkAction::SkipDescendants;
            return WalkAction::Continue;
        }
        // Extensions compare in lower case, so "Setup.DMG" matches "dmg".
        if (extensions.contains(pathExtension(item.name).toLower()))
            found.append(item.path);
        return WalkAction::Continue;
    });
    return found;
}

QList<InstallerPreviewReport::Entry> scanInstallers(const QString& location, const QString& source, int maxDepth,
                                                    Clock::time_point deadline, const QSet<QString>& installedApps)
{
    QList<InstallerPreviewReport::Entry> entries;
    // A missing location returns an empty list without starting a walk.
    if (!existsFollowingLinks(location))
        return entries;
    if (Clock::now() >= deadline)
        return entries;

    // The pattern is compiled once. In the Homebrew location it strips a 64-hex-character prefix
    // followed by "--", so such a download is listed under the name after the prefix.
    static const QRegularExpression homebrewPrefix(QStringLiteral("^[0-9a-f]{64}--"));
    const bool homebrew = source == QLatin1String("Homebrew");
    for (const QString& file : findInstallerFiles(location, maxDepth, deadline)) {
        const QString extension = pathExtension(file).toLower();
        if (extension == QLatin1String("zip") && !ZipInstallerCheck::zipHoldsInstaller(file))
            continue;
        // An AppImage is matched in both standardized and canonical form, so either the link path
        // or the real path of a started app drops it; off Linux the set is empty.
        if (extension == QLatin1String("appimage")
            && (installedApps.contains(standardizedPath(file))
                || installedApps.contains(QFileInfo(file).canonicalFilePath())))
            continue;
        InstallerPreviewReport::Entry entry;
        // A fresh id on every scan, so the same file gets a different id in each snapshot.
        entry.id = QUuid::createUuid();
        entry.name = lastPathComponent(file);
        if (homebrew)
            entry.name.remove(homebrewPrefix);
        entry.path = file;
        entry.source = source;
        entry.byteCount = sizeOnDisk(file);
        entries.append(entry);
    }
    return entries;
}

} // namespace

const QStringList& scannedFileExtensions()
{
    return placeCatalogue() == PlaceCatalogue::linuxDesktop ? InstallerPlaces::linuxKinds()
                                                            : InstallerPlaces::macKinds();
}

QList<LabelledLocation> installerScanPaths(const QString& home, const QString& sharedRoot)
{
    if (placeCatalogue() == PlaceCatalogue::linuxDesktop)
        return InstallerPlaces::linuxLocations(home);
    return InstallerPlaces::macLocations(home, sharedRoot);
}

QList<ScanLocation> availableScanLocations(const QString& home, const QString& sharedRoot)
{
    QList<ScanLocation> result;
    for (const LabelledLocation& location : installerScanPaths(home, sharedRoot)) {
        const QString last = lastPathComponent(location.path);
        // When the path has no last component, the whole path is shown as the name.
        result.append({location.path, last.isEmpty() ? location.path : last, location.source,
                       existsFollowingLinks(location.path)});
    }
    return result;
}

InstallerPreviewReport snapshot(const QString& home, const QString& sharedRoot, int maxDepth)
{
    return snapshot(home, sharedRoot, maxDepth, scanBudget);
}

InstallerPreviewReport snapshot(const QString& home, const QString& sharedRoot, int maxDepth,
                                std::chrono::milliseconds budget)
{
    const QList<LabelledLocation> locations = installerScanPaths(home, sharedRoot);
    // The share lookup and the started-AppImage lookup run after the deadline is set, so their
    // time counts against the budget.
    const Clock::time_point deadline = Clock::now() + budget;
    // A location on a share below the home is not looked at: its server may never answer.
    const QStringList shares = LocalMounts::sharesBelow(home);
    // An AppImage the user's menu or session starts is the app itself, not its installer.
    const QSet<QString> installedApps
        = placeCatalogue() == PlaceCatalogue::linuxDesktop ? InstallerPlaces::startedAppImages(home) : QSet<QString>();
    QList<InstallerPreviewReport::Entry> found;
    for (const LabelledLocation& location : locations) {
        // Once the budget is spent, the remaining locations are not scanned; the report still
        // carries everything found so far.
        if (Clock::now() >= deadline)
            break;
        if (std::any_of(shares.begin(), shares.end(),
                        [&](const QString& share) { return isPathInside(standardizedPath(location.path), share); }))
            continue;
        found.append(scanInstallers(location.path, location.source, maxDepth, deadline, installedApps));
    }

    // Overlapping locations (Downloads and its Telegram folder) meet the same file twice; the
    // first location in the list keeps it.
    QSet<QString> seen;
    QList<InstallerPreviewReport::Entry> unique;
    for (const auto& entry : found) {
        const QString key = standardizedPath(entry.path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(entry);
    }
    // The report sorts the entries itself and takes the current time as its generation time.
    return InstallerPreviewReport(unique, QDateTime::currentDateTime());
}

} // namespace roror::LocalInstallerPreview
