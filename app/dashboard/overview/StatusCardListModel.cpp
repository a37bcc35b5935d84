/*
 * Exposes the Overview's StatusCardData list as a keyed list model. setCards passes the new list
 * to replaceRows, which matches rows by keyOf, the card's id. For a kept card it asks changedRoles
 * which roles to announce. data maps each role onto the card's fields and accessors.
 */
#include "app/dashboard/overview/StatusCardListModel.h"

namespace roror {

StatusCardListModel::StatusCardListModel(QObject* parent)
    : KeyedListModel(parent)
{
}

QVariant StatusCardListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows return an invalid QVariant instead of reading past rows().
    if (!index.isValid() || index.row() < 0 || index.row() >= rows().size())
        return {};
    const StatusCardData& card = rows()[index.row()];
    switch (role) {
    case CardIdRole:
        return card.id();
    case Qt::DisplayRole:
    case TitleRole:
        return card.title;
    case SystemImageRole:
        return card.systemImage;
    case BodyKindRole:
        return card.bodyKind();
    case BodyRole:
        return card.bodyValue();
    case RowsRole:
        return card.rowList();
    default:
        return {};
    }
}

QHash<int, QByteArray> StatusCardListModel::roleNames() const
{
    return {
        {CardIdRole, "cardId"},     {TitleRole, "title"}, {SystemImageRole, "systemImage"},
        {BodyKindRole, "bodyKind"}, {BodyRole, "body"},   {RowsRole, "rows"},
    };
}

QList<int> StatusCardListModel::changedRoles(const StatusCardData& before, const StatusCardData& after) const
{
    // A card whose figures changed reads again only what changed: a new drawing leaves the header
    // and the rows bound as they are, and the other way round.
    QList<int> roles;
    // A title change announces the id and both display roles together.
    if (before.title != after.title)
        roles << CardIdRole << Qt::DisplayRole << TitleRole;
    if (before.systemImage != after.systemImage)
        roles << SystemImageRole;
    // BodyKindRole is announced only when the variant holds a different alternative; a changed
    // value in the same alternative announces only BodyRole.
    if (before.customBody.index() != after.customBody.index())
        roles << BodyKindRole;
    if (before.customBody != after.customBody)
        roles << BodyRole;
    if (before.rows != after.rows)
        roles << RowsRole;
    return roles;
}

void StatusCardListModel::setCards(const QList<StatusCardData>& cards)
{
    replaceRows(cards);
}

} // namespace roror
