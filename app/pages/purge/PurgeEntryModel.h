#pragma once

#include "app/kit/RecordListModel.h"
#include "app/pages/common/TrashOffer.h"
#include "core/engines/purge/PurgePreviewReport.h"

namespace roror {

// One row of the Project Cleanup list: the entry and whether its Trash button is on.
struct PurgeRow {
    PurgePreviewReport::Entry entry;
    TrashOffer trash = TrashOffer::noPath;
    bool operator==(const PurgeRow&) const = default;
};

// The rows of the Project Cleanup list, in report order (largest first): the roles the rows read.
class PurgeEntryModel : public RecordListModel<PurgeRow> {
public:
    explicit PurgeEntryModel(QObject* parent = nullptr);

    // `root` is the scanned folder, the rows' common start.
    void setEntries(const QList<PurgePreviewReport::Entry>& entries, const QString& root);
    QList<PurgePreviewReport::Entry> entries() const;
    // The shown entry of a row, or nothing outside the shown rows.
    const PurgePreviewReport::Entry* entryAt(int row) const;
    // The offer of the rows of `path`, looked at again.
    void setOffer(const QString& path, TrashOffer offer);
    // The language changed: the detail line and the Trash button's help are read again.
    void textsChanged() { rolesChanged({"sizeText", "detailText", "trashRefusal"}); }

private:
    // Each list's offers are looked for off the window thread; its rows are pending until then.
    TrashOffers::ListLooks m_offerLooks{this};
};

} // namespace roror
