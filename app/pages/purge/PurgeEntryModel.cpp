#include "app/pages/purge/PurgeEntryModel.h"

#include "core/model/LocalizationSettings.h"
#include "core/model/ScanPathGuard.h"

#include <QDir>

namespace roror {

PurgeEntryModel::PurgeEntryModel(QObject* parent)
    : RecordListModel<PurgeRow>(
        {
            {"entryId", [](const PurgeRow& r) { return QVariant(r.entry.id.toString(QUuid::WithoutBraces)); }},
            {"name", [](const PurgeRow& r) { return QVariant(r.entry.name); }},
            {"path", [](const PurgeRow& r) { return QVariant(r.entry.path); }},
            {"target", [](const PurgeRow& r) { return QVariant(r.entry.target); }},
            {"sizeText", [](const PurgeRow& r) { return QVariant(r.entry.sizeText()); }},
            // Empty when the scan counted neither files nor folders.
            {"detailText", [](const PurgeRow& r) { return QVariant(r.entry.detailText().value_or(QString())); }},
            // Empty while the Trash button is on.
            {"trashRefusal",
             [](const PurgeRow& r) {
                 return QVariant(TrashOffers::refusal(r.trash, LocalizationSettings::shared().resolvedLanguage()));
             }},
        },
        parent)
{
}

void PurgeEntryModel::setEntries(const QList<PurgePreviewReport::Entry>& entries, const QString& root)
{
    // The scanned folder is looked at once: a link there is the one way a row's text can hide
    // where it really is.
    const QStringList trash = ScanPathGuard::trashFoldersSeenFrom(root, QDir::homePath());
    const ScanPathGuard::BelowFolder guard(root, QDir::homePath());
    QList<PurgeRow> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
        rows.append({entry, TrashOffers::offer(entry.path, trash, guard)});
    resetRecords(rows);
}

QList<PurgePreviewReport::Entry> PurgeEntryModel::entries() const
{
    QList<PurgePreviewReport::Entry> out;
    out.reserve(records().size());
    for (const PurgeRow& row : records())
        out.append(row.entry);
    return out;
}

const PurgePreviewReport::Entry* PurgeEntryModel::entryAt(int row) const
{
    if (row < 0 || row >= records().size())
        return nullptr;
    return &records().at(row).entry;
}

} // namespace roror
