/*
 * Lists analysis entries for the views, with each role read from an `AnalysisRow` by a lambda.
 * `setEntries` cuts the list to a limit and shows trash offers as pending. It then asks
 * `m_offerLooks` for the real offers and applies them when they arrive, only to rows that still
 * match. `setOffer` changes the offer for one path later on, and `entryAt` and `lists` give
 * lookups for callers.
 */
#include "app/pages/analyze/AnalysisEntryModel.h"

#include "app/pages/analyze/AnalyzeTexts.h"
#include "core/model/LocalizationSettings.h"
#include "core/model/SizeText.h"

#include <algorithm>

namespace roror {

// The drill-down flag is also captured by value in the "drillable" role, so that role does not
// depend on the member.
AnalysisEntryModel::AnalysisEntryModel(bool allowsDrillDown, QObject* parent)
    : RecordListModel<AnalysisRow>(
        {
            {"entryId", [](const AnalysisRow& r) { return QVariant(r.id); }},
            // "Untitled" when the entry has none.
            {"name",
             [](const AnalysisRow& r) {
                 return QVariant(AnalyzeTexts::entryName(r.entry, LocalizationSettings::shared().resolvedLanguage()));
             }},
            // Empty when the entry has none.
            {"path", [](const AnalysisRow& r) { return QVariant(r.entry.path.value_or(QString())); }},
            // Reveal, open and Trash act only on rows with a path.
            {"hasPath",
             [](const AnalysisRow& r) { return QVariant(r.entry.path.has_value() && !r.entry.path->isEmpty()); }},
            // The Trash, what it holds and what the Trash guard refuses are never offered for the Trash.
            {"trashable", [](const AnalysisRow& r) { return QVariant(r.trash == TrashOffer::offered); }},
            {"trashRefusal",
             [](const AnalysisRow& r) {
                 return QVariant(TrashOffers::refusal(r.trash, LocalizationSettings::shared().resolvedLanguage()));
             }},
            {"sizeText", [](const AnalysisRow& r) { return QVariant(SizeText::bytes(r.entry.size)); }},
            {"isDirectory", [](const AnalysisRow& r) { return QVariant(r.entry.isDirectory.value_or(false)); }},
            {"drillable",
             [allowsDrillDown](const AnalysisRow& r) {
                 return QVariant(AnalyzeTexts::isDrillable(r.entry, allowsDrillDown));
             }},
        },
        parent)
    , m_allowsDrillDown(allowsDrillDown)
{
}

void AnalysisEntryModel::setEntries(const QList<AnalysisReport::Entry>& entries, int limit, const QString& root)
{
    QList<AnalysisRow> rows;
    QStringList paths;
    // A negative limit is treated as 0, and `mid` clamps a larger one to the size. For example,
    // limit 3 with 10 entries keeps the first three.
    for (const auto& entry : entries.mid(0, std::max(0, limit))) {
        const QString path = entry.path.value_or(QString());
        // A row with no path is `noPath` at once, while the others stay `pending` until the lookup
        // answers.
        rows.append({entry, entry.id(), path.isEmpty() ? TrashOffer::noPath : TrashOffer::pending});
        paths.append(path);
    }
    resetRecords(rows);
    // The answer may arrive after a later `setEntries`. The captured paths are compared row by
    // row, so a stale answer leaves the new rows alone.
    m_offerLooks.look(paths, root, [this, paths](const QList<TrashOffer>& offers) {
        updateChanged(
            [&, row = qsizetype(0)](AnalysisRow& r) mutable {
                const qsizetype at = row++;
                // Rows past the captured list, rows whose path changed, and unchanged offers
                // return false, so only real changes notify the two trash roles.
                if (at >= paths.size() || r.entry.path.value_or(QString()) != paths.at(at) || r.trash == offers.at(at))
                    return false;
                r.trash = offers.at(at);
                return true;
            },
            {"trashable", "trashRefusal"});
    });
}

bool AnalysisEntryModel::lists(const AnalysisReport::Entry& entry) const
{
    // A linear scan comparing whole entries.
    return std::any_of(records().cbegin(), records().cend(), [&](const AnalysisRow& r) { return r.entry == entry; });
}

void AnalysisEntryModel::setOffer(const QString& path, TrashOffer offer)
{
    // Every row whose path equals `path` takes the offer, and only rows that actually change are
    // reported.
    updateChanged(
        [&](AnalysisRow& r) {
            if (r.entry.path.value_or(QString()) != path || r.trash == offer)
                return false;
            r.trash = offer;
            return true;
        },
        {"trashable", "trashRefusal"});
}

const AnalysisReport::Entry* AnalysisEntryModel::entryAt(int row) const
{
    // An out-of-range row gives `nullptr` instead of failing.
    if (row < 0 || row >= records().size())
        return nullptr;
    return &records().at(row).entry;
}

} // namespace roror
