#pragma once

#include "app/kit/KeyedListModel.h"
#include "app/dashboard/processes/ProcessUsageRow.h"

#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace roror {

// The Overview's process list, one row per process in the order the page sorted them, a process
// known by its pid and start time across refreshes. The list's places stay put: a change gives each
// place the process now there and says, per place, where that process stood before and which one
// left from there (`slot`), so the row drawn at the place can slide, fade in or let the old one
// fade out. Views never have to move, insert or remove rows in the middle, which item views get
// wrong when one refresh ends, starts and re-ranks many processes at once. While held (the user
// aims at a row) the rows keep their places: figures update in place, rows that left are shown
// ended, new rows wait; releasing brings the newest list in its own order. A new sort order is
// shown at once, held or not.
class ProcessUsageListModel : public KeyedListModel<ProcessUsageEntry> {
    Q_OBJECT
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        PidRole, // the pid, -1 without one
        PidTextRole,
        NameRole,
        DetailRole,
        CommandRole,
        CpuTextRole,
        MemoryTextRole,
        CpuToneRole,
        MemoryToneRole,
        CpuKnownRole,
        MemoryKnownRole,
        CanTerminateRole,
        EndedRole,
        // New in the list, or at another place than before the latest change: a row made for it
        // now comes in with motion, one made later (the list scrolled) does not.
        PlaceChangedRole,
        // What the latest change of the place's process was: `turn` (which change), `from` (its
        // place before, -1 for a new process), `leaving` (the row of a process that ended there, to
        // draw as it goes), `ends` (the place goes with the end of the list, drawing its process as
        // it leaves) and `vacated` (such a place whose process moved up, so it is drawn there no
        // more). Unchanged while the place keeps its process.
        SlotRole,
        // What the row's quit button says, naming the process.
        QuitTitleRole,
    };

    // How long a place's change (a process moved there, arrived or ended there) keeps clicks off it:
    // its motion (0.25 s) and a frame or two a loaded machine holds back, then as long as a user
    // takes from looking at a row to clicking its button (the pointer travels, the click follows:
    // up to about 1.1 s).
    static constexpr qint64 settleMs = 1500;

    explicit ProcessUsageListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<ProcessUsageEntry>& entries);
    // The rows in an order the user chose: shown as they are even while held, which goes on
    // from this order.
    void setEntriesReordered(const QList<ProcessUsageEntry>& entries);
    void setLanguage(AppResolvedLanguage language);
    bool held() const { return m_held; }
    void setHeld(bool held);
    // The row's entry; nothing for a row that is not there.
    std::optional<ProcessUsageEntry> entry(int row) const;
    // From now on no row counts as new or moved until the next change: rows made after this (the
    // list came into sight) are simply in their places.
    Q_INVOKABLE void settlePlaces() { m_placeChanged.clear(); }
    // The row now holding this key, -1 when none does.
    Q_INVOKABLE int rowOfKey(const QString& key) const;
    // Whether a click on the row's quit or menu reaches the process shown there: not when the
    // place changed within `settleMs`. Such a click settles the row where it stands and starts
    // the wait again, so the next click acts once the settled row has been in sight that long.
    bool takeClick(int row);
    // Test seam: the time in ms that places settle in (a steady clock by default). Changes seen
    // before count as settled.
    void setClock(std::function<qint64()> now);
    // With a window: a place's change counts from the first frame that shows it, not from when
    // the model took it (a loaded machine draws late). placesDrawn() is told of each frame shown.
    void setDrawnFramesTold(bool told);
    void placesDrawn();

signals:
    void heldChanged();
    // Some place now shows another process than before.
    void placesChanged();

protected:
    QString keyOf(const ProcessUsageEntry& row) const override { return row.key; }
    QList<int> changedRoles(const ProcessUsageEntry& before, const ProcessUsageEntry& after) const override;

private:
    void show(const QList<ProcessUsageEntry>& entries);
    QList<ProcessUsageEntry> heldRows() const;

    struct SlotChange {
        int turn = 0;
        qsizetype from = -1;
        std::optional<ProcessUsageEntry> leaving;
        bool ends = false;
        bool vacated = false;
    };
    QVariantMap slotMap(const SlotChange& change) const;

    // When each place last changed; none once settled.
    QList<std::optional<qint64>> m_changedAt;
    // Places whose change no frame has shown yet (only while frames are told).
    QSet<int> m_undrawn;
    bool m_drawnFramesTold = false;
    std::function<qint64()> m_now;
    // Keys of rows that are new or moved by the latest change.
    QSet<QString> m_placeChanged;
    QList<SlotChange> m_slots;
    int m_turn = 0;
    QList<ProcessUsageEntry> m_latest;
    bool m_held = false;
    // A change is being told; a release meanwhile waits for its end.
    bool m_showing = false;
    bool m_releaseWaits = false;
    AppResolvedLanguage m_language = AppResolvedLanguage::english;
};

} // namespace roror
