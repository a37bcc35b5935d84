#include "app/pages/analyze/AnalysisEntryModel.h"

#include "app/pages/analyze/AnalyzeTexts.h"
#include "core/model/LocalizationSettings.h"
#include "core/model/ScanPathGuard.h"
#include "core/model/SizeText.h"

#include <QDir>
#include <algorithm>

namespace roror {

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
    // The text decides, so no row costs a look at the disk (a move is judged in full anyway); the
    // analysed folder is looked at once, as a link there is the one way a row's text can hide where
    // it really is (the Trash, or a place outside the home).
    const QStringList trash = ScanPathGuard::trashFoldersSeenFrom(root, QDir::homePath());
    const ScanPathGuard::BelowFolder guard(root, QDir::homePath());
    QList<AnalysisRow> rows;
    for (const auto& entry : entries.mid(0, std::max(0, limit)))
        rows.append({entry, entry.id(), TrashOffers::offer(entry.path.value_or(QString()), trash, guard)});
    resetRecords(rows);
}

const AnalysisReport::Entry* AnalysisEntryModel::entryAt(int row) const
{
    if (row < 0 || row >= records().size())
        return nullptr;
    return &records().at(row).entry;
}

} // namespace roror
