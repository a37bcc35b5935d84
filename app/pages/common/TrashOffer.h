#pragma once

#include "core/model/AppLocalization.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace roror {

namespace ScanPathGuard {
class BelowFolder;
}

// Whether a row's Trash button is on, and if not, why: the Trash guard's answer for the row, known
// before the confirmation rather than after it. It is looked for off the window thread: `pending`
// until the look comes back, `notAnswering` when the place it looked at stopped answering.
enum class TrashOffer { offered, noPath, theTrash, refused, pending, notAnswering };

namespace TrashOffers {

// The offer for `path` (none when empty), found below the folder `guard` and `trash` were made for
// (ScanPathGuard::trashFoldersSeenFrom). Judged by the text, so no row costs a look at the disk.
TrashOffer offer(const QString& path, const QStringList& trash, const ScanPathGuard::BelowFolder& guard);

// The offers for `paths` found below `root`, in order: the disk is looked at for `root`, the
// roots and the Trash once. Never on the window thread.
QList<TrashOffer> offersBelow(const QStringList& paths, const QString& root, const QString& home);

// The hover help of a Trash button that is off for a reason; empty when it is on or has no path.
QString refusal(TrashOffer offer, AppResolvedLanguage language);

// Looks off the window thread for the offers of a list's rows, newest list first: `apply` gets one
// offer per path (all `notAnswering` when the place stopped answering) on `owner`'s thread, unless
// a newer look started meanwhile.
class ListLooks {
public:
    explicit ListLooks(QObject* owner)
        : m_owner(owner)
    {
    }
    void look(const QStringList& paths, const QString& root, std::function<void(const QList<TrashOffer>&)> apply);

private:
    QObject* m_owner;
    quint64 m_looks = 0;
};

// Looks off the window thread whether the item at `path` may go to the Trash (in full, as a move
// would judge it) and hands the offer to `answer` on `owner`'s thread.
void lookAtOne(QObject* owner, const QString& path, std::function<void(TrashOffer)> answer);

} // namespace TrashOffers

} // namespace roror
