// The Smart Clean preview's report, made from the measures of its locations section by section, in
// catalogue order.
#include "core/engines/clean/LocalCleanPreview.h"

#include "core/engines/clean/CleanBoundary.h"
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/LocationMeasure.h"
#include "core/engines/clean/PreviewWords.h"
#include "core/model/AppLocalization.h"
#include "base/StandardPath.h"
#include "platform/HomeTrash.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace roror::LocalCleanPreview {

namespace {

using Entry = CleanPreviewReport::Entry;
using Status = CleanPreviewEntryStatus;

// A catalogue path is relative to the home folder unless the platform gives it whole (the Trash).
QString locationPath(const QString& home, const QString& path)
{
    return path.startsWith(QLatin1Char('/')) ? path : joinPath(home, path);
}

// The shares a location holds are named as skipped, each once in a report.
void appendShares(QList<Entry>& entries, const QString& section, const Measured& measured, AppResolvedLanguage language)
{
    for (const QString& share : measured.sharesInside) {
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.status == Status::skipped && entry.path == share;
        });
        if (!listed)
            entries.append({QUuid::createUuid(), section, share, shareNote(language), Status::skipped});
    }
}

QList<Entry> labelledEntries(const QString& home, const QList<LabelledLocation>& rows, const QString& section,
                             const Measure& measure, AppResolvedLanguage language)
{
    QList<Entry> entries;
    for (const LabelledLocation& row : rows) {
        const QString path = locationPath(home, row.path);
        const auto measured = measure(path);
        if (!measured)
            continue;
        const QString label = AppLocalization::text(row.labelZh, row.labelEn, language);
        if (measured->refusal) {
            entries.append({QUuid::createUuid(), section, path, label + QStringLiteral(" \u00B7 ") + *measured->refusal,
                            Status::skipped});
            continue;
        }
        appendShares(entries, section, *measured, language);
        const LocationSummary& summary = measured->summary;
        if (summary.bytes == 0 && summary.items <= 0)
            continue;
        entries.append({QUuid::createUuid(), section, path,
                        label + QStringLiteral(" \u00B7 ") + noteText(summary, language), Status::cleanable});
    }
    return entries;
}

QList<Entry> browserEntriesWith(const QString& home, const QList<BrowserLocations>& browsers,
                                const QSet<QString>& runningApps, const Measure& measure, AppResolvedLanguage language)
{
    QList<Entry> entries;
    const QString section = browsersSection(language);
    const std::pair<QString, QString> runningNote = runningBrowserNote();
    for (const BrowserLocations& browser : browsers) {
        QList<std::pair<QString, Measured>> existing;
        for (const QString& url : browser.urls) {
            const QString path = locationPath(home, url);
            if (const auto measured = measure(path))
                existing.append({path, *measured});
        }
        if (existing.isEmpty())
            continue;
        if (isRunning(browser, runningApps)) {
            LocationSummary total;
            for (const auto& [path, measured] : existing) {
                total.bytes += measured.summary.bytes;
                total.items += measured.summary.items;
                total.complete = total.complete && measured.summary.complete;
            }
            entries.append({QUuid::createUuid(), section,
                            browser.name + AppLocalization::text(runningNote.first, runningNote.second, language),
                            noteText(total, language), Status::skipped});
            continue;
        }
        for (const auto& [path, measured] : existing)
            appendShares(entries, section, measured, language);
        for (const auto& [path, measured] : existing) {
            if (measured.refusal)
                entries.append({QUuid::createUuid(), section, path, measured.refusal, Status::skipped});
            else
                entries.append(
                    {QUuid::createUuid(), section, path, noteText(measured.summary, language), Status::cleanable});
        }
    }
    return entries;
}

// The catalogue's places below `home` (the Trash left out: it is the platform's own).
QStringList cataloguePlaces(const QString& home, const QStringList& allowedRoots)
{
    QStringList places;
    for (const auto* rows : {&userEssentialLocations(), &developerLocations(), &diagnosticsLocations()}) {
        for (const LabelledLocation& row : CleanPlaces::resolvedRows(home, *rows, allowedRoots))
            places.append(locationPath(home, row.path));
    }
    for (const BrowserLocations& browser : CleanPlaces::resolvedBrowsers(home, browserLocations(), allowedRoots)) {
        for (const QString& url : browser.urls)
            places.append(locationPath(home, url));
    }
    return places;
}

Measure directMeasure(const QString& home, const QStringList& contentFolders = {})
{
    const auto protection = protectionFor(home);
    const QStringList allowedRoots = CleanPlaces::allowedRoots(home);
    const auto roots = std::make_shared<const CleanBoundary::Roots>(allowedRoots);
    const QStringList places = roots->placesWhereTheyAre(cataloguePlaces(home, allowedRoots));
    return [protection, roots, places, contentFolders](const QString& path) {
        return measureIfExists({path, contentFolders}, protection.get(), *roots, places);
    };
}

} // namespace

CleanPreviewReport snapshot(const QString& home)
{
    return snapshot(home, &runningProcessNames);
}

CleanPreviewReport snapshot(const QString& home, const RunningAppsSource& runningApps)
{
    // Every location is measured once, the locations in parallel; the entries are then built in
    // catalogue order, so the report does not depend on which walk finished first.
    const QStringList allowedRoots = CleanPlaces::allowedRoots(home);
    const QList<LabelledLocation> userEssentials
        = CleanPlaces::resolvedRows(home, userEssentialLocations(), allowedRoots);
    const QList<BrowserLocations> browsers = CleanPlaces::resolvedBrowsers(home, browserLocations(), allowedRoots);
    const QList<LabelledLocation> developer = CleanPlaces::resolvedRows(home, developerLocations(), allowedRoots);
    const QList<LabelledLocation> diagnostics = CleanPlaces::resolvedRows(home, diagnosticsLocations(), allowedRoots);
    const QList<LabelledLocation> trash = trashLocations(home);
    QList<Location> locations;
    for (const LabelledLocation& row : userEssentials)
        locations.append({locationPath(home, row.path), {}});
    const qsizetype userEssentialCount = locations.size();
    for (const BrowserLocations& browser : browsers) {
        for (const QString& url : browser.urls)
            locations.append({locationPath(home, url), {}});
    }
    for (const auto* rows : {&developer, &diagnostics, &trash}) {
        for (const LabelledLocation& row : *rows)
            locations.append({locationPath(home, row.path), row.contentFolders});
    }

    // What the protection list covers is left out of every measure: the clean would not remove it.
    const auto protection = protectionFor(home);
    const CleanBoundary::Roots roots(allowedRoots);
    QSet<QString> running;
    auto results = measureAll(locations, userEssentialCount, protection.get(), roots, [&] {
        if (runningApps)
            running = runningApps();
    });
    // A running browser's caches stay at the clean: a location holding them (the user caches)
    // measures without what its walk counted there, the cache's own folder included.
    QSet<QString> kept;
    for (const QString& folder : runningBrowserCaches(home, running))
        kept.insert(standardizedPath(folder));
    QList<NestedCount> nestedCounts;
    QHash<QString, std::optional<Measured>> measured;
    for (qsizetype i = 0; i < locations.size(); ++i) {
        std::optional<Measured>& result = results[static_cast<size_t>(i)];
        for (const NestedCount& nested : result ? result->countedInside : QList<NestedCount>{}) {
            if (kept.contains(nested.nested)) {
                result->summary.bytes -= std::min(result->summary.bytes, nested.counted.bytes);
                result->summary.items -= std::min(result->summary.items, nested.counted.items + 1);
            } else {
                nestedCounts.append(nested);
            }
        }
        measured.insert(locations.at(i).path, result);
    }
    const Measure lookup = [&measured](const QString& path) { return measured.value(path); };

    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    QList<Entry> entries;
    entries += labelledEntries(home, userEssentials, userEssentialsSection(language), lookup, language);
    entries += browserEntriesWith(home, browsers, running, lookup, language);
    entries += labelledEntries(home, developer, developerSection(language), lookup, language);
    entries += labelledEntries(home, diagnostics, diagnosticsSection(language), lookup, language);
    entries += labelledEntries(home, trash, trashSection(language), lookup, language);

    // A share inside locations of two sections is named in the first.
    QSet<QString> sharesNamed;
    entries.removeIf([&](const Entry& entry) {
        if (entry.status != Status::skipped || !entry.note || *entry.note != shareNote(language))
            return false;
        if (sharesNamed.contains(entry.path))
            return true;
        sharesNamed.insert(entry.path);
        return false;
    });

    const QDateTime generatedAt = QDateTime::currentDateTime();
    return {entries, generatedAt, summaryText(entries, nestedCounts)};
}

QList<Entry> userEssentialEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home,
                           CleanPlaces::resolvedRows(home, userEssentialLocations(), CleanPlaces::allowedRoots(home)),
                           userEssentialsSection(language), directMeasure(home), language);
}

QList<Entry> browserEntries(const QString& home, const QSet<QString>& runningApps)
{
    return browserEntriesWith(home,
                              CleanPlaces::resolvedBrowsers(home, browserLocations(), CleanPlaces::allowedRoots(home)),
                              runningApps, directMeasure(home), AppLocalization::currentLanguage());
}

QList<Entry> developerEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home, CleanPlaces::resolvedRows(home, developerLocations(), CleanPlaces::allowedRoots(home)),
                           developerSection(language), directMeasure(home), language);
}

QList<Entry> diagnosticsEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home,
                           CleanPlaces::resolvedRows(home, diagnosticsLocations(), CleanPlaces::allowedRoots(home)),
                           diagnosticsSection(language), directMeasure(home), language);
}

QList<Entry> trashEntries(const QString& home)
{
    const AppResolvedLanguage language = AppLocalization::currentLanguage();
    return labelledEntries(home, trashLocations(home), trashSection(language),
                           directMeasure(home, HomeTrash::contentFolders()), language);
}

} // namespace roror::LocalCleanPreview
