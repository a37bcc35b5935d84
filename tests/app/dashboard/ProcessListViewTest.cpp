#include "app/dashboard/overview/DashboardPage.h"
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/support/AnimationClock.h"
#include "tests/support/ViewFixture.h"

#include <QMutex>
#include <QRandomGenerator>
#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using ProcessList = QList<SystemReport::ProcessInfo>;

// The process table of a busy machine: every snapshot changes 30-60 % of the processes. Some end,
// new ones start, others change their figures and so their rank.
class BusyTable {
public:
    explicit BusyTable(quint32 seed)
        : m_random(seed)
    {
        for (int i = 0; i < 36; ++i)
            m_table.append(started());
    }

    ProcessList table() const { return m_table; }

    void change()
    {
        const int n = static_cast<int>(m_table.size());
        const int changes = qRound(n * (0.3 + 0.3 * m_random.generateDouble()));
        QList<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), m_random);
        order.resize(changes);
        std::sort(order.begin(), order.end(), std::greater<>());
        int ended = 0;
        for (const int i : order) {
            switch (m_random.bounded(3)) {
            case 0:
                m_table.removeAt(i);
                ++ended;
                break;
            case 1:
                m_table[i] = started();
                break;
            default:
                m_table[i].cpu = figure(100);
                m_table[i].memory = figure(20);
                break;
            }
        }
        // About as many start as ended, anywhere in the table's own order.
        for (int k = 0; k < ended; ++k)
            m_table.insert(m_random.bounded(static_cast<int>(m_table.size()) + 1), started());
    }

private:
    double figure(int below) { return m_random.bounded(below * 10) / 10.0; }
    SystemReport::ProcessInfo started()
    {
        const qint64 pid = m_nextPid++;
        return proc(pid, QStringLiteral("job%1").arg(pid), figure(100), figure(20));
    }

    QRandomGenerator m_random;
    ProcessList m_table;
    qint64 m_nextPid = 3000;
};

class ProcessListView : public ViewTest {
protected:
    void SetUp() override
    {
        options.services = [this](AppModelServices& s, const TestEnv&) {
            s.processSnapshot = [this] {
                QMutexLocker lock(&mutex);
                return table;
            };
            s.statusSnapshot = [](const std::optional<ProcessList>& top) {
                SystemReport report = recordedReport();
                report.topProcesses = top.value_or(ProcessList{});
                return report;
            };
            s.terminateProcess = [this](qint64 pid, bool force) { terminations.append({pid, force}); };
            s.liveStatusIntervalMs = 600000; // the test refreshes when it chooses
        };
    }
    void TearDown() override
    {
        clock.reset();
        // Items the view let go of are deleted later; they must go while their engine still exists.
        delete view().root();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewTest::TearDown();
    }

    DashboardPage* page() { return qvariant_cast<DashboardPage*>(view().root()->property("page")); }
    QQuickItem* list() { return view().find(QStringLiteral("processList")); }

    // The Overview scrolled to its process list, with the first snapshot's rows standing still;
    // from here on animation time moves only with `settle`.
    void open(const ProcessList& first)
    {
        setTable(first);
        ASSERT_NE(view().load(QStringLiteral("Roror.Dashboard"), QStringLiteral("DashboardView")), nullptr)
            << view().warnings().join('\n').toStdString();
        ASSERT_TRUE(spinUntil([&] {
            return page()->hasReport() && !view().model().isRefreshingStatus()
                && page()->processCount() == first.size();
        }));
        QQuickItem* scroller = view().find(QStringLiteral("nativePageScroller"));
        QQuickItem* section = view().find(QStringLiteral("processSection"));
        ASSERT_TRUE(scroller && section);
        const auto* content = scroller->property("contentItem").value<QQuickItem*>();
        scroller->setProperty("contentY", section->mapToItem(content, QPointF(0, 0)).y() - 20);
        clock = std::make_unique<AnimationClock>();
        settle();
    }
    void setTable(const ProcessList& next)
    {
        QMutexLocker lock(&mutex);
        table = next;
    }
    // One refresh with this table, then every transition it started runs to its end.
    void refresh(const ProcessList& next)
    {
        setTable(next);
        ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
        settle();
    }
    // Lets every row transition, figure roll and button fade run out.
    void settle() { clock->run(view().window(), 500); }

    // The rows in the list's view, top to bottom.
    QList<QQuickItem*> rowsInView()
    {
        QQuickItem* view_ = list();
        const qreal top = view_->property("contentY").toReal();
        const qreal bottom = top + view_->height();
        QList<QQuickItem*> shown;
        for (QQuickItem* row : view().findAll(QStringLiteral("processRow"))) {
            if (row->isVisible() && !row->property("pooled").toBool() && row->y() + row->height() > top
                && row->y() < bottom)
                shown.append(row);
        }
        std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return shown;
    }
    QStringList namesInView()
    {
        QStringList names;
        for (QQuickItem* row : rowsInView())
            names.append(row->property("name").toString());
        return names;
    }

    // Every row in view is whole and in its own slot, the slots run without a gap from the view's
    // top to its bottom, and the rows follow `order` (all the list's rows, first to last).
    void expectWholeAndInOrder(const QStringList& order, const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        const QList<QQuickItem*> shown = rowsInView();
        ASSERT_EQ(page()->processCount(), order.size());
        if (order.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            return;
        }
        ASSERT_FALSE(shown.isEmpty());
        const int first = shown.first()->property("index").toInt();
        const qreal top = list()->property("contentY").toReal();
        const qreal bottom = top + list()->height();
        QStringList names;
        for (int k = 0; k < shown.size(); ++k) {
            QQuickItem* row = shown[k];
            const QString name = row->property("name").toString();
            names.append(name);
            // Drawn whole where the view put it: nothing faded, nothing shifted.
            QQuickItem* card = row->findChild<QQuickItem*>(QStringLiteral("processCard"));
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(row->opacity() * row->property("arrival").toReal(), 1) << name.toStdString();
            EXPECT_EQ(row->x(), 0) << name.toStdString();
            EXPECT_EQ(card->mapToItem(row, QPointF(0, 0)), QPointF(0, 0)) << name.toStdString();
            EXPECT_EQ(row->property("index").toInt(), first + k) << name.toStdString();
            if (k > 0) {
                QQuickItem* above = shown[k - 1];
                EXPECT_EQ(row->y(), above->y() + above->height() + 6) << name.toStdString();
            }
        }
        EXPECT_EQ(names, order.mid(first, shown.size()));
        EXPECT_TRUE(first == 0 || shown.first()->y() <= top) << "a blank slot at the top";
        EXPECT_TRUE(first + shown.size() == order.size() || shown.last()->y() + shown.last()->height() >= bottom)
            << "a blank slot at the bottom";
    }

    QStringList modelNames()
    {
        QStringList names;
        const ProcessUsageListModel& rows = *page()->processes();
        for (int i = 0; i < rows.rowCount(); ++i)
            names.append(rows.data(rows.index(i), ProcessUsageListModel::NameRole).toString());
        return names;
    }
    // The table's rows in the page's sort order.
    QStringList sorted(const ProcessList& processes)
    {
        QStringList names;
        for (const auto& p : DashboardView::processRows(processes, std::nullopt, page()->processSort()))
            names.append(*p.name);
        return names;
    }

    QMutex mutex;
    ProcessList table;
    QList<std::pair<qint64, bool>> terminations;
    std::unique_ptr<AnimationClock> clock;
};

} // namespace

// A busy machine: 200 snapshots in which a third to two thirds of the processes change, with the
// sort key switched now and then. After each one's transitions every row is whole, in its own
// slot, in the sort order.
TEST_F(ProcessListView, RowsStayWholeAndInOrderThroughABusyMachine)
{
    BusyTable busy(7);
    ASSERT_NO_FATAL_FAILURE(open(busy.table()));
    expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("first snapshot"));
    for (int round = 0; round < 200; ++round) {
        if (round % 50 == 25)
            page()->setProcessSortRaw(page()->processSortRaw() == QLatin1String("cpu") ? QStringLiteral("memory")
                                                                                       : QStringLiteral("cpu"));
        busy.change();
        ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
        expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("snapshot %1").arg(round));
        if (HasFailure())
            return;
    }
}

// The same with the pointer over the list: the rows keep their places while it rests there (new
// ones wait, ended ones stay), and take the sort order each time it leaves; whole throughout.
TEST_F(ProcessListView, RowsStayWholeUnderThePointerAndTakeTheOrderWhenItLeaves)
{
    BusyTable busy(11);
    ASSERT_NO_FATAL_FAILURE(open(busy.table()));
    QQuickItem* header = view().find(QStringLiteral("processHeader"));
    ASSERT_NE(header, nullptr);
    QStringList held;
    for (int round = 0; round < 200; ++round) {
        if (round % 10 == 0) {
            view().hover(list());
            ASSERT_TRUE(page()->processes()->held());
            held = modelNames();
        }
        busy.change();
        ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
        if (round % 10 == 9) {
            view().hover(header);
            settle();
            expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("released after snapshot %1").arg(round));
        } else {
            // Places kept: the rows are the ones there when the pointer came, in the same places.
            EXPECT_EQ(modelNames(), held) << "snapshot " << round;
            expectWholeAndInOrder(held, QStringLiteral("held, snapshot %1").arg(round));
        }
        if (HasFailure())
            return;
    }
}

// The motion itself: a row that changes place slides there from where it stood, a new process
// fades and slides in from the trailing edge, an ended one fades and slides out.
TEST_F(ProcessListView, RowsThatArriveMoveOrLeaveAnimateThere)
{
    const ProcessList first{proc(3001, QStringLiteral("alpha"), 50.0, 1.0),
                            proc(3002, QStringLiteral("beta"), 40.0, 1.0),
                            proc(3003, QStringLiteral("gamma"), 30.0, 1.0)};
    ASSERT_NO_FATAL_FAILURE(open(first));
    QQuickItem* alpha = rowsInView().value(0);
    QQuickItem* beta = rowsInView().value(1);
    ASSERT_TRUE(alpha && beta);
    const qreal betaY = beta->y();
    // beta ends, alpha drops below gamma, delta starts on top.
    setTable({proc(3004, QStringLiteral("delta"), 90.0, 1.0), proc(3003, QStringLiteral("gamma"), 30.0, 1.0),
              proc(3001, QStringLiteral("alpha"), 10.0, 1.0)});
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    clock->run(view().window(), 80);
    QQuickItem* delta = nullptr;
    for (QQuickItem* row : rowsInView())
        if (row->property("name").toString() == QLatin1String("delta"))
            delta = row;
    ASSERT_NE(delta, nullptr);
    const auto drawnAt = [](QQuickItem* row) {
        return row->findChild<QQuickItem*>(QStringLiteral("processCard"))->mapToItem(row, QPointF(0, 0));
    };
    EXPECT_LT(delta->property("arrival").toReal(), 1);
    EXPECT_GT(drawnAt(delta).x(), 0);
    EXPECT_LT(drawnAt(alpha).y(), 0) << "alpha jumps down instead of sliding";
    EXPECT_EQ(drawnAt(alpha).x(), 0);
    EXPECT_EQ(beta->y(), betaY);
    EXPECT_LT(beta->opacity(), 1);
    EXPECT_GT(beta->x(), 0);
    settle();
    expectWholeAndInOrder({QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("alpha")},
                          QStringLiteral("after the change"));
}
