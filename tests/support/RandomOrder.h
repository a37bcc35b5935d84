#pragma once

#include <QRandomGenerator>
#include <QStringList>

namespace roror::test {

// Keys "0" to "keys - 1", about two in three of them, in a random order: one refresh of a list
// whose rows come, go and trade places.
inline QStringList randomKeyOrder(QRandomGenerator& random, int keys)
{
    QStringList order;
    for (int k = 0; k < keys; ++k) {
        if (random.bounded(3) != 0)
            order.append(QString::number(k));
    }
    for (qsizetype i = order.size() - 1; i > 0; --i)
        order.swapItemsAt(i, random.bounded(static_cast<int>(i) + 1));
    return order;
}

} // namespace roror::test
