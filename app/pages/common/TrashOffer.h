#pragma once

#include "core/model/AppLocalization.h"

#include <QString>

namespace roror {

namespace ScanPathGuard {
class BelowFolder;
}

// Whether a row's Trash button is on, and if not, why: the Trash guard's answer for the row, known
// before the confirmation rather than after it.
enum class TrashOffer { offered, noPath, theTrash, refused };

namespace TrashOffers {

// The offer for `path` (none when empty), found below the folder `guard` and `trash` were made for
// (ScanPathGuard::trashFoldersSeenFrom). Judged by the text, so no row costs a look at the disk.
TrashOffer offer(const QString& path, const QStringList& trash, const ScanPathGuard::BelowFolder& guard);

// The hover help of a Trash button that is off for a reason; empty when it is on or has no path.
QString refusal(TrashOffer offer, AppResolvedLanguage language);

} // namespace TrashOffers

} // namespace roror
