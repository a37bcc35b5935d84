#pragma once

#include "app/kit/RecordListModel.h"
#include "app/pages/common/TrashOffer.h"
#include "core/model/AnalysisReport.h"

namespace roror {

// One row of a Storage Analysis table: the entry and its identity. An entry without path or name
// gets a fresh identity, so it is taken once per list, not per read.
struct AnalysisRow {
    AnalysisReport::Entry entry;
    QString id;
    TrashOffer trash = TrashOffer::noPath;
};

// The rows of one Storage Analysis table: the first `limit` entries of its list, in report order.
class AnalysisEntryModel : public RecordListModel<AnalysisRow> {
public:
    explicit AnalysisEntryModel(bool allowsDrillDown, QObject* parent = nullptr);

    bool allowsDrillDown() const { return m_allowsDrillDown; }

    // `root` is the analysed folder, the rows' common start.
    void setEntries(const QList<AnalysisReport::Entry>& entries, int limit, const QString& root);
    // The shown entry of a row, or nothing outside the shown rows.
    const AnalysisReport::Entry* entryAt(int row) const;
    // Whether `entry` is one of the shown rows.
    bool lists(const AnalysisReport::Entry& entry) const;
    // The offer of the rows of `path`, looked at again.
    void setOffer(const QString& path, TrashOffer offer);
    void textsChanged() { rolesChanged({"name", "sizeText", "trashRefusal"}); }

private:
    bool m_allowsDrillDown;
    // Each list's offers are looked for off the window thread; its rows are pending until then.
    TrashOffers::ListLooks m_offerLooks{this};
};

} // namespace roror
