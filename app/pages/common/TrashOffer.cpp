#include "app/pages/common/TrashOffer.h"

#include "core/model/ScanPathGuard.h"
#include "core/support/StandardPath.h"

#include <QStringList>
#include <algorithm>

namespace roror::TrashOffers {

TrashOffer offer(const QString& path, const QStringList& trash, const ScanPathGuard::BelowFolder& guard)
{
    if (path.isEmpty())
        return TrashOffer::noPath;
    if (std::any_of(trash.begin(), trash.end(), [&](const QString& folder) { return isPathInside(path, folder); }))
        return TrashOffer::theTrash;
    return guard.allows(path) ? TrashOffer::offered : TrashOffer::refused;
}

QString refusal(TrashOffer offer, AppResolvedLanguage language)
{
    switch (offer) {
    case TrashOffer::theTrash:
        return AppLocalization::text(QStringLiteral("废纸篓和其中的项目不会再移到废纸篓。"),
                                     QStringLiteral("The Trash and what it holds are not moved to the Trash."),
                                     language);
    case TrashOffer::refused:
        return AppLocalization::text(
            QStringLiteral("这个路径不在允许范围内，无法移到废纸篓。"),
            QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash."), language);
    case TrashOffer::offered:
    case TrashOffer::noPath:
        break;
    }
    return QString();
}

} // namespace roror::TrashOffers
