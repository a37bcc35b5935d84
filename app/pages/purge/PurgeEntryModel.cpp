/*
 * Holds the Project Cleanup rows, each pairing a report entry with the state of its Trash button.
 * setEntries resets the rows with provisional offers, then asks m_offerLooks for the real offers
 * off the window thread and merges them back in. setOffer later updates the rows of a single path.
 * Offer changes announce only the trashRefusal role.
 */
#include "app/pages/purge/PurgeEntryModel.h"

#include "core/model/LocalizationSettings.h"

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
                 // The refusal text is read in the language in force; textsChanged asks for it
                 // again.
                 return QVariant(TrashOffers::refusal(r.trash, LocalizationSettings::shared().resolvedLanguage()));
             }},
        },
        parent)
{
}

void PurgeEntryModel::setEntries(const QList<PurgePreviewReport::Entry>& entries, const QString& root)
{
    QList<PurgeRow> rows;
    QStringList paths;
    rows.reserve(entries.size());
    for (const auto& entry : entries) {
        // An entry without a path starts as noPath, and every other entry starts as pending until
        // the look returns.
        rows.append({entry, entry.path.isEmpty() ? TrashOffer::noPath : TrashOffer::pending});
        paths.append(entry.path);
    }
    resetRecords(rows);
    // paths is captured by value so the callback can check that each row still holds the path that
    // was looked at.
    m_offerLooks.look(paths, root, [this, paths](const QList<TrashOffer>& offers) {
        updateChanged(
            [&, row = qsizetype(0)](PurgeRow& r) mutable {
                const qsizetype at = row++;
                // The counter advances with each row visited. A row past the looked-at list, a row
                // whose path differs (as after a newer setEntries), or a row whose offer is
                // already equal is left alone and not announced.
                if (at >= paths.size() || r.entry.path != paths.at(at) || r.trash == offers.at(at))
                    return false;
                r.trash = offers.at(at);
                return true;
            },
            {"trashRefusal"});
    });
}

void PurgeEntryModel::setOffer(const QString& path, TrashOffer offer)
{
    updateChanged(
        [&](PurgeRow& r) {
            // Every row with that path is updated, not only the first.
            if (r.entry.path != path || r.trash == offer)
                return false;
            r.trash = offer;
            return true;
        },
        {"trashRefusal"});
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
    // An out-of-range row gives nullptr; otherwise the pointer refers into the stored rows.
    if (row < 0 || row >= records().size())
        return nullptr;
    return &records().at(row).entry;
}

} // namespace roror
