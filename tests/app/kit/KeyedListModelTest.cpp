/*
 * Tests a keyed list model through a small subclass whose rows are matched by a string key, with a
 * keyed refresh (set, through replaceRows) and a refresh by position (setInPlace, through
 * replaceInPlace). Each test wraps the model in QAbstractItemModelTester in fatal mode, so any
 * notice that disagrees with the rows stops the test at once. Signal spies count the notices each
 * refresh sends, and persistent indexes taken before a refresh check that each row's identity
 * follows its key to the new place or becomes invalid when the key goes.
 */
#include "app/kit/KeyedListModel.h"
#include "tests/support/RandomOrder.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

// The key is what a keyed refresh matches rows by; figure is extra data, so a row can change under
// the same key, and the defaulted equality compares both, which lets rows() be compared whole with
// an expected list.
struct Named {
    QString key;
    int figure = 0;
    bool operator==(const Named&) const = default;
};

class KeyedNames : public KeyedListModel<Named> {
public:
    // Only the display role of a valid row in range yields anything, the key; every other probe
    // from the tester gets an empty QVariant.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows().size() || role != Qt::DisplayRole)
            return {};
        return rows()[index.row()].key;
    }
    void set(const QStringList& keys) { replaceRows(named(keys)); }
    void setInPlace(const QList<Named>& next) { replaceInPlace(next); }
    // Builds rows from keys alone, each with figure 0.
    static QList<Named> named(const QStringList& keys)
    {
        QList<Named> out;
        for (const QString& key : keys)
            out.append({key, 0});
        return out;
    }

protected:
    // The model pairs old and new rows by this key, so duplicate keys in one list would make the
    // pairing ambiguous.
    QString keyOf(const Named& row) const override { return row.key; }
};

// Reads the model's current keys in row order, for comparison with the expected order.
QStringList keys(const KeyedNames& model)
{
    QStringList out;
    for (const Named& row : model.rows())
        out.append(row.key);
    return out;
}

} // namespace

TEST(KeyedListModels, RefreshesMoveRowsInsteadOfReplacingThem)
{
    KeyedNames model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsAboutToBeInserted);

    model.set({"a", "b", "c", "d", "e"});
    // Held at row 2 on "c", this index must follow c through each later refresh.
    const QPersistentModelIndex c(model.index(2));
    // Drops the notice from the first fill, so only inserts made by the second refresh are
    // counted.
    inserts.clear();

    // One row climbing to the top is one move; the others stay where they were.
    model.set({"d", "a", "b", "c", "e"});
    EXPECT_EQ(keys(model), (QStringList{"d", "a", "b", "c", "e"}));
    EXPECT_EQ(moves.size(), 1);
    // With d moved above it, c sits at row 3 of d, a, b, c, e.
    EXPECT_EQ(c.row(), 3);

    // Gone, new and moved at once.
    moves.clear();
    // From d, a, b, c, e to e, f, a, c: b and d go, f comes, and c ends at row 3 again.
    model.set({"e", "f", "a", "c"});
    EXPECT_EQ(keys(model), (QStringList{"e", "f", "a", "c"}));
    EXPECT_EQ(removes.size(), 2); // b, then d (not adjacent)
    EXPECT_EQ(inserts.size(), 1);
    EXPECT_EQ(c.row(), 3);
    // Neither refresh fell back to a reset.
    EXPECT_EQ(resets.size(), 0);
}

TEST(KeyedListModels, AnyReorderEndsInTheNewOrderWithIdentitiesFollowing)
{
    // A fixed seed makes the 200 rounds the same on every run.
    QRandomGenerator random(16);
    KeyedNames model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int round = 0; round < 200; ++round) {
        const QStringList next = randomKeyOrder(random, 30);
        // Key to persistent index before the refresh; afterwards a kept key must sit at its place
        // in next and a dropped key's index must be invalid.
        QHash<QString, QPersistentModelIndex> held;
        for (int i = 0; i < model.rowCount(); ++i)
            held.insert(keys(model)[i], QPersistentModelIndex(model.index(i)));
        model.set(next);
        ASSERT_EQ(keys(model), next) << round;
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (next.contains(it.key()))
                EXPECT_EQ(it.value().row(), next.indexOf(it.key()));
            else
                EXPECT_FALSE(it.value().isValid());
        }
    }
}

TEST(KeyedListModels, AWholesaleReorderIsOneLayoutChangeWithIdentitiesFollowing)
{
    KeyedNames model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList order;
    for (int i = 0; i < 300; ++i)
        order.append(QString::number(i));
    model.set(order);
    QList<QPersistentModelIndex> held;
    for (int i = 0; i < model.rowCount(); ++i)
        held.append(QPersistentModelIndex(model.index(i)));
    QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    // Reversing all 300 rows would take many single moves; the test expects one layout change
    // instead.
    std::reverse(order.begin(), order.end());
    order.removeAt(10); // and one row goes
    model.set(order);
    EXPECT_EQ(keys(model), order);
    EXPECT_EQ(moves.size(), 0);
    EXPECT_EQ(layouts.size(), 1);
    for (int i = 0; i < held.size(); ++i) {
        // After reversing, place 10 holds "289", so held[289] expects indexOf's -1, which is also
        // the row an invalid persistent index reports.
        const int expected = static_cast<int>(order.indexOf(QString::number(i)));
        EXPECT_EQ(held[i].row(), expected) << i;
    }
}

// In place the rows never move: each place takes its new row in one notice per run of places that
// changed (a place that kept its row hears nothing), and only the end grows or shrinks, with the
// count told after the rows.
TEST(KeyedListModels, InPlaceEachPlaceTakesItsNewRowAndOnlyTheEndChanges)
{
    KeyedNames model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.set({"a", "b", "c", "d"});
    QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy counts(&model, &RecordListModelBase::countChanged);

    struct Case {
        const char* what;
        QList<Named> next;
        // Each list holds expected (first, last) row spans for the removed, inserted and changed
        // notices.
        QList<std::pair<int, int>> removed, inserted, changed;
    };
    // Case one: a, b, c, d to d, b, a, c keeps b at place 1, so changes cover 0..0 and 2..3; case
    // two keeps b at place 1 and drops places 2..3; case three keeps c, changes b's figure at
    // place 1 and adds places 2..4.
    const Case cases[] = {
        {"reordered, one place kept", {{"d"}, {"b"}, {"a"}, {"c"}}, {}, {}, {{0, 0}, {2, 3}}},
        {"shorter", {{"c"}, {"b"}}, {{2, 3}}, {}, {{0, 0}}},
        {"longer, one figure changed", {{"c"}, {"b", 7}, {"x"}, {"y"}, {"z"}}, {}, {{2, 4}}, {{1, 1}}},
        {"the same", {{"c"}, {"b", 7}, {"x"}, {"y"}, {"z"}}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row count before the refresh, so countChanged is expected exactly once when the count
        // differs and never otherwise.
        const qsizetype before = model.rowCount();
        removes.clear();
        inserts.clear();
        changes.clear();
        counts.clear();
        model.setInPlace(c.next);
        EXPECT_EQ(model.rows(), c.next);
        // dataChanged carries two model indexes, whose rows give the span; rowsRemoved and
        // rowsInserted carry an invalid top-level parent first, so their span comes from the two
        // integer arguments after it.
        const auto spans = [](const QSignalSpy& spy) {
            QList<std::pair<int, int>> out;
            for (const QList<QVariant>& signal : spy) {
                if (signal[0].canConvert<QModelIndex>() && signal[0].toModelIndex().isValid())
                    out.append({signal[0].toModelIndex().row(), signal[1].toModelIndex().row()});
                else
                    out.append({signal[1].toInt(), signal[2].toInt()});
            }
            return out;
        };
        EXPECT_EQ(spans(removes), c.removed);
        EXPECT_EQ(spans(inserts), c.inserted);
        EXPECT_EQ(spans(changes), c.changed);
        EXPECT_EQ(counts.size(), model.rowCount() != before ? 1 : 0);
    }
    // Across every case, no row moved and no layout change was announced.
    EXPECT_EQ(moves.size() + layouts.size(), 0);
}

} // namespace roror::test
