/*
 * Decides, row by row, whether a Trash button may be offered, and words why not. offer judges one
 * path by its text, first against the Trash folders and then against a below-folder guard.
 * offersBelow builds that guard and those folders once for a root and judges every path with them.
 * ListLooks runs offersBelow off the window thread and drops the answers of older looks by
 * comparing a counter. lookAtOne asks the full guard about a single path. refusal words the hover
 * help for each offer that is off.
 */
#include "app/pages/common/TrashOffer.h"

#include "app/pages/common/WindowLook.h"
#include "core/model/ScanPathGuard.h"
#include "base/StandardPath.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace roror::TrashOffers {

TrashOffer offer(const QString& path, const QStringList& trash, const ScanPathGuard::BelowFolder& guard)
{
    // The empty check comes first, so an empty path is noPath whatever the other checks would say.
    if (path.isEmpty())
        return TrashOffer::noPath;
    // The Trash test runs before the guard, so a path inside a Trash folder reads theTrash even
    // where the guard would also refuse it.
    if (std::any_of(trash.begin(), trash.end(), [&](const QString& folder) { return isPathInside(path, folder); }))
        return TrashOffer::theTrash;
    return guard.allows(path) ? TrashOffer::offered : TrashOffer::refused;
}

QList<TrashOffer> offersBelow(const QStringList& paths, const QString& root, const QString& home)
{
    // A link at the scanned folder is the one way a row's text can hide where it really is.
    const QStringList trash = ScanPathGuard::trashFoldersSeenFrom(root, home);
    const ScanPathGuard::BelowFolder guard(root, home);
    QList<TrashOffer> offers;
    offers.reserve(paths.size());
    for (const QString& path : paths)
        offers.append(offer(path, trash, guard));
    return offers;
}

void ListLooks::look(const QStringList& paths, const QString& root, std::function<void(const QList<TrashOffer>&)> apply)
{
    // Every call takes a new number, including one that returns early just below. A look still out
    // for an older list then no longer matches m_looks, and its answer is dropped.
    const quint64 look = ++m_looks;
    // A list whose paths are all empty, or a list with no paths at all, needs no look, and apply
    // is not called for it.
    if (std::all_of(paths.begin(), paths.end(), [](const QString& path) { return path.isEmpty(); }))
        return;
    const QString home = QDir::homePath();
    lookOffWindow<QList<TrashOffer>>(
        m_owner, root, [paths, root, home] { return offersBelow(paths, root, home); },
        [this, look, count = paths.size(), apply = std::move(apply)](std::optional<QList<TrashOffer>> offers) {
            if (look == m_looks)
                apply(offers ? *offers : QList<TrashOffer>(count, TrashOffer::notAnswering));
        });
}

void lookAtOne(QObject* owner, const QString& path, std::function<void(TrashOffer)> answer)
{
    const QString home = QDir::homePath();
    lookOffWindow<bool>(
        owner, path, [path, home] { return ScanPathGuard::isTrashAllowed(path, home); },
        [answer = std::move(answer)](std::optional<bool> allowed) {
            // No value means the look failed or gave up. Otherwise the guard's yes or no becomes
            // offered or refused.
            answer(!allowed ? TrashOffer::notAnswering : *allowed ? TrashOffer::offered : TrashOffer::refused);
        });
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
    case TrashOffer::pending:
        return AppLocalization::text(QStringLiteral("正在确认所在位置…"), QStringLiteral("Checking where this lies…"),
                                     language);
    case TrashOffer::notAnswering:
        return AppLocalization::text(
            QStringLiteral("所在位置已停止响应，现在无法移到废纸篓。"),
            QStringLiteral("Where this lies stopped answering; it cannot be moved to Trash now."), language);
    case TrashOffer::offered:
    case TrashOffer::noPath:
        // Offered and pathless rows have nothing to explain, so they fall through to an empty
        // string.
        break;
    }
    return QString();
}

} // namespace roror::TrashOffers
