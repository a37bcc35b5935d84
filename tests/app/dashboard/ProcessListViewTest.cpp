#include "app/dashboard/overview/DashboardPage.h"
#include "app/kit/PointerOver.h"
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/support/AnimationClock.h"
#include "tests/support/ViewFixture.h"

#include <QMutex>
#include <QQmlComponent>
#include <QTest>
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
    explicit BusyTable(quint32 seed, int processes = 36)
        : m_random(seed)
    {
        for (int i = 0; i < processes; ++i)
            m_table.append(started());
    }

    ProcessList table() const { return m_table; }
    // This process runs on through every change (its figures still change).
    void keep(qint64 pid) { m_kept = pid; }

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
            const bool kept = m_table[i].pid == m_kept;
            switch (kept ? 2 : m_random.bounded(3)) {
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
    std::optional<qint64> m_kept;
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
    PointerOver* pointer() { return list()->findChild<PointerOver*>(QStringLiteral("processPointer")); }
    // How long the pointer rests before the rows catch up under it.
    int restAfter() { return pointer()->restAfter(); }
    // The time the pointer's rests are measured in moves on by `ms`.
    void pass(int ms)
    {
        restClock += ms;
        pointer()->checkRest();
        settle();
    }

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
        ASSERT_NE(pointer(), nullptr);
        pointer()->setClock([this] { return restClock; });
        page()->setClock([this] { return rowClock; });
        settle();
        // Within the page's bounds: the page would take a place beyond them back at some later
        // event, moving the list under a resting pointer.
        const qreal most = scroller->property("contentHeight").toReal() - scroller->height();
        scroller->setProperty("contentY", std::clamp(scroller->property("contentY").toReal(), 0.0, most));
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
    // Lets every row transition, figure roll and button fade run out, and the rows settle.
    void settle()
    {
        clock->run(view().window(), 500);
        rowClock += ProcessUsageListModel::settleMs;
    }
    // Animation time and the rows' time move on by `ms` together.
    void run(int ms)
    {
        clock->run(view().window(), ms);
        rowClock += ms;
    }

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
            EXPECT_TRUE(card->isVisible()) << name.toStdString();
            EXPECT_FALSE(row->findChild<QQuickItem*>(QStringLiteral("processLeaving"))->isVisible())
                << "a leaving row still drawn under " << name.toStdString();
            EXPECT_EQ(row->property("index").toInt(), first + k) << name.toStdString();
            if (k > 0) {
                QQuickItem* above = shown[k - 1];
                EXPECT_EQ(row->y(), above->y() + above->height() + 6) << name.toStdString();
            }
        }
        EXPECT_EQ(names, order.mid(first, shown.size()));
        // Nothing else stands in the view: a row waiting in the view's pool, or one that left,
        // drawn there would cover a live row with another process and take its pointer.
        for (QQuickItem* row : view().findAll(QStringLiteral("processRow"))) {
            if (!shown.contains(row) && row->isVisible() && row->y() + row->height() > top && row->y() < bottom)
                ADD_FAILURE() << "a stray row over the list: " << row->property("name").toString().toStdString()
                              << " at " << row->y() << (row->property("pooled").toBool() ? " (pooled)" : "");
        }
        EXPECT_TRUE(first == 0 || shown.first()->y() <= top) << "a blank slot at the top";
        EXPECT_TRUE(first + shown.size() == order.size() || shown.last()->y() + shown.last()->height() >= bottom)
            << "a blank slot at the bottom";
    }

    QQuickItem* rowNamed(const QString& name)
    {
        for (QQuickItem* row : rowsInView()) {
            if (row->property("name").toString() == name)
                return row;
        }
        return nullptr;
    }
    // The menu entries on screen with this name (one per open menu).
    QList<QQuickItem*> shownEntries(const QString& objectName)
    {
        QList<QQuickItem*> shown = view().findAll(objectName);
        shown.removeIf([](QQuickItem* item) { return !item->isVisible(); });
        return shown;
    }
    // Right-clicks the row at its centre and returns the menu's entry of this name.
    QQuickItem* openMenu(QQuickItem* row, const QString& entry)
    {
        view().click(row, Qt::RightButton);
        settle();
        const QList<QQuickItem*> shown = shownEntries(entry);
        return shown.size() == 1 ? shown.first() : nullptr;
    }
    QRgb titleColour(QQuickItem* entry)
    {
        return entry->findChild<QQuickItem*>(QStringLiteral("menuTitle"))->property("color").value<QColor>().rgba();
    }
    QRgb themeColour(const char* name)
    {
        QQmlComponent theme(&view().engine());
        theme.setData("import Roror.Kit\nimport QtQuick\nQtObject { property color c: AppTheme." + QByteArray(name)
                          + " }",
                      QUrl(QStringLiteral("qrc:/qt/qml/Roror/ThemeProbe.qml")));
        std::unique_ptr<QObject> probe(theme.create());
        return probe ? probe->property("c").value<QColor>().rgba() : 0;
    }
    bool killShown(QQuickItem* row)
    {
        return row->findChild<QQuickItem*>(QStringLiteral("processCard"))
            ->findChild<QQuickItem*>(QStringLiteral("killButton"))
            ->property("isVisible")
            .toBool();
    }
    // Moves the pointer to a point of the item (its centre shifted by dx).
    void pointAt(QQuickItem* item, int dx = 0)
    {
        const QPoint at = item->mapToScene(QPointF(item->width() / 2 + dx, item->height() / 2)).toPoint();
        QTest::mouseMove(&view().window(), at);
        settle();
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

    // Whether some row of the list shows a process that has ended.
    bool anyEnded()
    {
        const ProcessUsageListModel& rows = *page()->processes();
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (rows.data(rows.index(i), ProcessUsageListModel::EndedRole).toBool())
                return true;
        }
        return false;
    }
    QQuickItem* killButton(QQuickItem* row)
    {
        return row->findChild<QQuickItem*>(QStringLiteral("processCard"))
            ->findChild<QQuickItem*>(QStringLiteral("killButton"));
    }

    QMutex mutex;
    ProcessList table;
    QList<std::pair<qint64, bool>> terminations;
    std::unique_ptr<AnimationClock> clock;
    qint64 restClock = 0;
    qint64 rowClock = 0;
};

} // namespace

// A busy machine: 200 snapshots in which a third to two thirds of the processes change, with the
// sort key switched now and then. After each one's transitions every row is whole, in its own
// slot, in the sort order.
TEST_F(ProcessListView, RowsStayWholeAndInOrderThroughABusyMachine)
{
    // A few dozen processes, and a machine with so many that a refresh re-sorts them in one step.
    for (const int processes : {36, 160}) {
        SCOPED_TRACE(processes);
        BusyTable busy(7, processes);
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
        clock.reset();
    }
}

// Refreshes that come while the rows still move, and processes whose start time the table gives in
// one snapshot and not in the next (a new row for the same pid): once the transitions end the
// rows are whole and in order all the same.
TEST_F(ProcessListView, RowsStayWholeWhenRefreshesComeMidTransition)
{
    BusyTable busy(5, 60);
    QRandomGenerator random(3);
    QHash<qint64, quint64> started;
    ASSERT_NO_FATAL_FAILURE(open(busy.table()));
    page()->setStartTimeSource([&] { return started; });
    for (int round = 0; round < 200; ++round) {
        busy.change();
        started.clear();
        for (const auto& p : busy.table()) {
            if (random.bounded(4) != 0)
                started.insert(*p.pid, 7);
        }
        setTable(busy.table());
        ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
        clock->run(view().window(), AnimationClock::frame * (1 + random.bounded(20)));
        if (round % 3 == 0)
            continue; // the next refresh comes while this one's rows move
        settle();
        expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("snapshot %1").arg(round));
        if (HasFailure())
            return;
    }
}

// The rows hold their places while the user aims at one: while the pointer moves over the list or
// is on a row's quit button. Once the pointer has rested a short while (not on a quit button) they
// take the sort order, ended processes gone and new ones in, and follow each refresh from then on.
// A busy machine refreshing every 0.8 s; the rows are whole throughout.
TEST_F(ProcessListView, RowsHoldWhileThePointerAimsAndCatchUpOnceItRests)
{
    enum class Aim { rests, moves, onQuitButton };
    const std::pair<const char*, Aim> cases[] = {
        {"pointer resting on a row", Aim::rests},
        {"pointer moving over the list", Aim::moves},
        {"pointer on a quit button", Aim::onQuitButton},
    };
    for (const auto& [what, aim] : cases) {
        SCOPED_TRACE(what);
        BusyTable busy(11);
        ASSERT_NO_FATAL_FAILURE(open(busy.table()));
        QQuickItem* row = rowsInView().value(1);
        ASSERT_NE(row, nullptr);
        const qint64 aimedPid = row->property("pidText").toLongLong();
        busy.keep(aimedPid);
        const QPoint onName = row->mapToScene(QPointF(40, row->height() / 2)).toPoint();
        QQuickItem* kill = killButton(row);
        const QPoint onQuit = kill->mapToScene(QPointF(kill->width() / 2, kill->height() / 2)).toPoint();
        QTest::mouseMove(&view().window(), aim == Aim::onQuitButton ? onQuit - QPoint(1, 0) : onName);
        settle();
        if (aim == Aim::onQuitButton) {
            QTest::mouseMove(&view().window(), onQuit);
            settle();
            ASSERT_TRUE(killShown(row));
        }
        ASSERT_TRUE(page()->processes()->held());
        const QStringList held = modelNames();
        qint64 stirred = restClock;
        for (int round = 0; round < 40; ++round) {
            if (aim == Aim::moves) {
                QTest::mouseMove(&view().window(), onName + QPoint(round % 2 == 0 ? 4 : 0, 0));
                settle();
                stirred = restClock;
            }
            busy.change();
            ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
            pass(800);
            const QString when
                = QStringLiteral("%1 ms after the pointer last moved, snapshot %2").arg(restClock - stirred).arg(round);
            if (aim == Aim::rests && restClock - stirred >= restAfter()) {
                EXPECT_FALSE(page()->processes()->held()) << when.toStdString();
                EXPECT_FALSE(anyEnded()) << "an ended process still drawn " << when.toStdString();
                expectWholeAndInOrder(sorted(busy.table()), when);
            } else {
                EXPECT_TRUE(page()->processes()->held()) << when.toStdString();
                EXPECT_EQ(modelNames(), held) << when.toStdString();
                expectWholeAndInOrder(held, when);
            }
            if (aim == Aim::onQuitButton) {
                EXPECT_TRUE(killShown(row)) << when.toStdString();
                EXPECT_EQ(row->property("pidText").toLongLong(), aimedPid) << when.toStdString();
            }
            if (HasFailure())
                return;
        }
        // The pointer comes to rest on the row's name: the rows hold until it has rested a while.
        const QStringList shown = modelNames();
        QTest::mouseMove(&view().window(), onName + QPoint(2, 0));
        settle();
        pass(restAfter() - 1);
        EXPECT_TRUE(page()->processes()->held());
        EXPECT_EQ(modelNames(), shown);
        pass(1);
        EXPECT_FALSE(page()->processes()->held());
        EXPECT_FALSE(anyEnded());
        expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("rested"));
        for (int round = 0; round < 5; ++round) {
            busy.change();
            ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
            expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("resting, snapshot %1").arg(round));
        }
        clock.reset();
    }
}

// A sort chosen during a hold (with the keyboard, the pointer on a quit button) shows at once, and
// the hold goes on from the new order. The quit button under the pointer waits for it to move:
// another process stands there now.
TEST_F(ProcessListView, ASortChosenDuringAHoldShowsAtOnce)
{
    BusyTable busy(13);
    ASSERT_NO_FATAL_FAILURE(open(busy.table()));
    QQuickItem* row = rowsInView().value(1);
    ASSERT_NE(row, nullptr);
    QQuickItem* kill = killButton(row);
    pointAt(kill, -1);
    pointAt(kill);
    ASSERT_TRUE(page()->processes()->held());
    for (int round = 0; round < 3; ++round) {
        busy.change();
        ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
    }
    ASSERT_TRUE(page()->processes()->held());
    ASSERT_TRUE(anyEnded());

    struct Step {
        const char* key;
        const char* sort;
    };
    for (const Step step : {Step{"sortMemory", "memory"}, Step{"sortCpu", "cpu"}}) {
        SCOPED_TRACE(step.sort);
        const QString before = row->property("name").toString();
        view().find(QLatin1String(step.key))->forceActiveFocus();
        QTest::keyClick(&view().window(), Qt::Key_Space);
        settle();
        ASSERT_EQ(page()->processSortRaw(), QLatin1String(step.sort));
        EXPECT_FALSE(anyEnded());
        expectWholeAndInOrder(sorted(busy.table()), QStringLiteral("sort chosen"));
        if (row->property("name").toString() != before) {
            EXPECT_FALSE(killShown(row)) << "a quit button over a process the pointer was not brought to";
        }
        // The pointer moves: the button shows, and the rows hold the new order.
        pointAt(kill, step.sort == QLatin1String("memory") ? 2 : 0);
        EXPECT_TRUE(killShown(row));
        const QStringList shown = modelNames();
        busy.change();
        ASSERT_NO_FATAL_FAILURE(refresh(busy.table()));
        EXPECT_TRUE(page()->processes()->held());
        EXPECT_EQ(modelNames(), shown);
    }
}

// The motion itself: a process that changes place slides there from where it stood, a new one
// fades and slides in from the trailing edge, an ended one fades and slides out where it stood.
// The list's places stay put; each draws the change of its process.
TEST_F(ProcessListView, RowsThatArriveMoveOrLeaveAnimateThere)
{
    const ProcessList first{proc(3001, QStringLiteral("alpha"), 50.0, 1.0),
                            proc(3002, QStringLiteral("beta"), 40.0, 1.0),
                            proc(3003, QStringLiteral("gamma"), 30.0, 1.0)};
    ASSERT_NO_FATAL_FAILURE(open(first));
    const QList<QQuickItem*> places = rowsInView();
    ASSERT_EQ(places.size(), 3);
    QList<qreal> placeY;
    for (QQuickItem* row : places)
        placeY.append(row->y());
    // beta ends, alpha drops below gamma, delta starts on top.
    setTable({proc(3004, QStringLiteral("delta"), 90.0, 1.0), proc(3003, QStringLiteral("gamma"), 30.0, 1.0),
              proc(3001, QStringLiteral("alpha"), 10.0, 1.0)});
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    clock->run(view().window(), 80);
    const QList<QQuickItem*> now = rowsInView();
    ASSERT_EQ(now.size(), 3);
    QStringList names;
    for (int k = 0; k < now.size(); ++k) {
        names.append(now[k]->property("name").toString());
        EXPECT_EQ(now[k]->y(), placeY[k]) << "the places stay put";
    }
    ASSERT_EQ(names, (QStringList{"delta", "gamma", "alpha"}));
    const auto drawnAt = [](QQuickItem* row) {
        return row->findChild<QQuickItem*>(QStringLiteral("processCard"))->mapToItem(row, QPointF(0, 0));
    };
    QQuickItem* delta = now[0];
    QQuickItem* gamma = now[1];
    QQuickItem* alpha = now[2];
    EXPECT_LT(delta->property("arrival").toReal(), 1);
    // From beyond the trailing edge: a third of the way in, the row has a row's width to go.
    EXPECT_GT(drawnAt(delta).x(), delta->width() / 3);
    EXPECT_GT(drawnAt(gamma).y(), 0) << "gamma jumps up instead of sliding";
    EXPECT_LT(drawnAt(alpha).y(), 0) << "alpha jumps down instead of sliding";
    EXPECT_EQ(drawnAt(alpha).x(), 0);
    // beta fades and slides out where it stood, under gamma coming up.
    QQuickItem* leaving = gamma->findChild<QQuickItem*>(QStringLiteral("processLeaving"));
    ASSERT_NE(leaving, nullptr);
    QQuickItem* beta = leaving->findChild<QQuickItem*>(QStringLiteral("processLeavingCard"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->property("name").toString(), QLatin1String("beta"));
    EXPECT_LT(leaving->opacity(), 1);
    EXPECT_GT(leaving->x(), gamma->width() / 3);
    // The figures of a process new at a place are its own from the start, not rolled from the last.
    for (QQuickItem* row : now) {
        QQuickItem* cpu = row->findChild<QQuickItem*>(QStringLiteral("processCpu"));
        EXPECT_EQ(cpu->property("progress").toReal(), 1) << row->property("name").toString().toStdString();
    }
    settle();
    expectWholeAndInOrder({QStringLiteral("delta"), QStringLiteral("gamma"), QStringLiteral("alpha")},
                          QStringLiteral("after the change"));
}

// Each step of a slide moves a row's card, and the scene then tells every item in it that wants to
// hear of moves. None of the list's items may want to: a text made empty and never given another
// text keeps wanting to, and is laid out again on every step of every row it lies in.
TEST_F(ProcessListView, NoItemOfTheListFollowsEveryMove)
{
    ASSERT_NO_FATAL_FAILURE(
        open({proc(3001, QStringLiteral("alpha"), 50.0, 1.0), proc(3002, QStringLiteral("beta"), 40.0, 1.0),
              proc(3003, QStringLiteral("gamma"), 30.0, 1.0)}));
    // Figures roll, a process ends where another comes up, a new one arrives.
    refresh({proc(3004, QStringLiteral("delta"), 90.0, 1.0), proc(3003, QStringLiteral("gamma"), 35.0, 1.0),
             proc(3001, QStringLiteral("alpha"), 10.0, 2.0)});
    ASSERT_NE(view().find(QStringLiteral("processLeavingCard")), nullptr);
    QStringList following;
    QList<QQuickItem*> items{list()};
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        items.append(item->childItems());
        if (item->flags().testFlag(QQuickItem::ItemObservesViewport))
            following.append(item->objectName() + QLatin1Char(' ') + item->parentItem()->objectName());
    }
    EXPECT_TRUE(following.isEmpty()) << following.join(QLatin1String(", ")).toStdString();
}

// A place that goes with the end of the list fades out with the process it held when that one
// ended, as it was (it does not first fade in as if new); when its process moved up instead, it is
// drawn at its new place only.
TEST_F(ProcessListView, APlaceThatGoesWithTheEndLeavesAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(
        open({proc(3001, QStringLiteral("alpha"), 50.0, 1.0), proc(3002, QStringLiteral("beta"), 40.0, 1.0),
              proc(3003, QStringLiteral("gamma"), 30.0, 1.0)}));
    // The row the view is taking out (it has no place any more).
    const auto going = [&](const QString& name) -> QQuickItem* {
        for (QQuickItem* row : view().findAll(QStringLiteral("processRow"))) {
            if (row->isVisible() && row->property("index").toInt() < 0 && row->property("name").toString() == name)
                return row;
        }
        return nullptr;
    };
    const auto card = [](QQuickItem* row) { return row->findChild<QQuickItem*>(QStringLiteral("processCard")); };

    // beta ends; gamma moves up into its place; the last place goes.
    setTable({proc(3001, QStringLiteral("alpha"), 50.0, 1.0), proc(3003, QStringLiteral("gamma"), 35.0, 1.0)});
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    clock->run(view().window(), 80);
    QQuickItem* vacated = going(QStringLiteral("gamma"));
    ASSERT_NE(vacated, nullptr);
    EXPECT_FALSE(card(vacated)->isVisible()) << "gamma drawn where it stood as well as where it goes";
    settle();
    expectWholeAndInOrder({QStringLiteral("alpha"), QStringLiteral("gamma")}, QStringLiteral("gamma moved up"));

    // gamma ends at the last place, which goes with it.
    setTable({proc(3001, QStringLiteral("alpha"), 50.0, 1.0)});
    ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
    clock->run(view().window(), 80);
    QQuickItem* ended = going(QStringLiteral("gamma"));
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(card(ended)->isVisible());
    EXPECT_LT(ended->opacity(), 1);
    EXPECT_GT(ended->x(), ended->width() / 3);
    EXPECT_EQ(ended->property("arrival").toReal(), 1) << "the leaving row fades in as if new";
    settle();
    expectWholeAndInOrder({QStringLiteral("alpha")}, QStringLiteral("gamma ended"));
}

namespace {

const ProcessList fourProcesses{proc(3001, QStringLiteral("alpha"), 50.0, 1.0, QStringLiteral("/usr/bin/alpha")),
                                proc(3002, QStringLiteral("beta"), 40.0, 2.0, QStringLiteral("/usr/bin/beta")),
                                proc(3003, QStringLiteral("gamma"), 30.0, 3.0),
                                proc(50, QStringLiteral("kthread"), 20.0, 0.0)};

} // namespace

// One right click, one menu, for the row under the pointer. While it is open the rows keep their
// places; its actions go to the process it was opened on even after a refresh re-ranked it, and once
// it closes and the pointer leaves, the rows take the sort order, whole.
TEST_F(ProcessListView, AMenuActsOnTheProcessOfTheRowItWasOpenedOn)
{
    ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
    QQuickItem* beta = rowNamed(QStringLiteral("beta"));
    ASSERT_NE(beta, nullptr);
    QQuickItem* quit = openMenu(beta, QStringLiteral("quitItem"));
    ASSERT_NE(quit, nullptr) << shownEntries(QStringLiteral("quitItem")).size() << " menus";
    ASSERT_TRUE(page()->menuTarget().has_value());
    EXPECT_EQ(page()->menuTarget()->process.pid, 3002);
    EXPECT_TRUE(page()->processes()->held());

    // beta drops to the bottom and gamma ends: in view nothing moves while the menu is open.
    ASSERT_NO_FATAL_FAILURE(refresh({proc(3004, QStringLiteral("delta"), 90.0, 1.0), fourProcesses[0],
                                     proc(3002, QStringLiteral("beta"), 1.0, 2.0), fourProcesses[3]}));
    expectWholeAndInOrder(
        {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("kthread")},
        QStringLiteral("menu open"));
    EXPECT_EQ(shownEntries(QStringLiteral("quitItem")).size(), 1);

    view().click(quit);
    settle();
    ASSERT_EQ(terminations.size(), 1);
    EXPECT_EQ(terminations[0], (std::pair<qint64, bool>{3002, false}));
    EXPECT_TRUE(shownEntries(QStringLiteral("quitItem")).isEmpty());
    EXPECT_FALSE(page()->menuTarget().has_value());

    view().hover(view().find(QStringLiteral("processHeader")));
    settle();
    EXPECT_FALSE(page()->processes()->held());
    expectWholeAndInOrder({QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("kthread")},
                          QStringLiteral("menu closed"));
}

// Scrolled down the list, the menu still belongs to the row under the pointer.
TEST_F(ProcessListView, AMenuInAScrolledListBelongsToTheRowUnderThePointer)
{
    ProcessList many;
    for (int i = 0; i < 14; ++i)
        many.append(proc(3100 + i, QStringLiteral("p%1").arg(i), 90.0 - i, 1.0));
    ASSERT_NO_FATAL_FAILURE(open(many));
    QMetaObject::invokeMethod(list(), "positionViewAtEnd");
    settle();
    ASSERT_GT(list()->property("contentY").toReal(), 100);
    const qreal top = list()->property("contentY").toReal();
    for (QQuickItem* row : rowsInView()) {
        const qreal middle = row->y() + row->height() / 2;
        if (middle < top || middle > top + list()->height())
            continue; // its middle is out of sight
        SCOPED_TRACE(row->property("name").toString().toStdString());
        ASSERT_NE(openMenu(row, QStringLiteral("quitItem")), nullptr);
        ASSERT_TRUE(page()->menuTarget().has_value());
        EXPECT_EQ(page()->menuTarget()->process.name, row->property("name").toString());
        // The menu opens where the click was.
        QQuickItem* entry = shownEntries(QStringLiteral("quitItem")).value(0);
        const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        EXPECT_NEAR(entry->mapToScene(QPointF(0, 0)).y(), at.y(), 20);
        QTest::keyClick(&view().window(), Qt::Key_Escape);
        settle();
    }
}

// Force Quit… from a menu asks about the row's process and ends that one, after a refresh too; a
// process that is not the one the row showed any more (its pid now names a later process) is not
// signalled, and the user is told.
TEST_F(ProcessListView, MenuActionsGoToThePidAndStartTimeOfTheClickedRow)
{
    QHash<qint64, quint64> started{{3001, 11}, {3002, 12}, {3003, 13}};
    ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
    page()->setStartTimeSource([&] { return started; });
    settle();
    QQuickItem* force = openMenu(rowNamed(QStringLiteral("beta")), QStringLiteral("forceQuitItem"));
    ASSERT_NE(force, nullptr);
    ASSERT_NO_FATAL_FAILURE(refresh({fourProcesses[2], fourProcesses[0], fourProcesses[1]}));
    view().click(force);
    settle();
    ASSERT_TRUE(page()->forceQuitPending());
    EXPECT_EQ(page()->forceQuitMessage(),
              QStringLiteral("beta will be ended immediately. Any unsaved work will be lost."));
    view().click(view().find(QStringLiteral("alertConfirm")));
    settle();
    ASSERT_EQ(terminations.size(), 1);
    EXPECT_EQ(terminations[0], (std::pair<qint64, bool>{3002, true}));

    // alpha's pid now belongs to a process started later.
    QQuickItem* quit = openMenu(rowNamed(QStringLiteral("alpha")), QStringLiteral("quitItem"));
    ASSERT_NE(quit, nullptr);
    started[3001] = 99;
    view().click(quit);
    settle();
    EXPECT_EQ(terminations.size(), 1);
    EXPECT_EQ(view().model().alertMessage(), QStringLiteral("Process no longer exists."));
}

// A process that may not be ended: Quit and Force Quit… are disabled and drawn so, in the quiet
// colour; where it may, Force Quit… is red.
TEST_F(ProcessListView, DisabledMenuEntriesLookDisabled)
{
    ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
    QQuickItem* force = openMenu(rowNamed(QStringLiteral("alpha")), QStringLiteral("forceQuitItem"));
    ASSERT_NE(force, nullptr);
    EXPECT_TRUE(force->isEnabled());
    EXPECT_EQ(titleColour(force), themeColour("danger"));
    QTest::keyClick(&view().window(), Qt::Key_Escape);
    settle();

    force = openMenu(rowNamed(QStringLiteral("kthread")), QStringLiteral("forceQuitItem"));
    ASSERT_NE(force, nullptr);
    QQuickItem* quit = shownEntries(QStringLiteral("quitItem")).value(0);
    ASSERT_NE(quit, nullptr);
    for (QQuickItem* entry : {force, quit}) {
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_EQ(titleColour(entry), themeColour("quiet")) << entry->objectName().toStdString();
        EXPECT_EQ(entry->findChild<QQuickItem*>(QStringLiteral("menuSymbol"))->property("color").value<QColor>().rgba(),
                  themeColour("quiet"));
    }
    // Clicking a disabled entry ends nothing.
    view().click(force);
    view().click(quit);
    settle();
    EXPECT_TRUE(terminations.isEmpty());
    EXPECT_FALSE(page()->forceQuitPending());
}

// The first Force Quit… after the page is made shows its question, in either language.
TEST_F(ProcessListView, TheFirstForceQuitShowsItsQuestion)
{
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        SCOPED_TRACE(language == AppLanguagePreference::english ? "en" : "zh");
        view().setLanguage(language);
        ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
        EXPECT_TRUE(shownEntries(QStringLiteral("alertTitle")).isEmpty());
        QQuickItem* force = openMenu(rowNamed(QStringLiteral("beta")), QStringLiteral("forceQuitItem"));
        ASSERT_NE(force, nullptr);
        view().click(force);
        settle();
        const QList<QQuickItem*> titles = shownEntries(QStringLiteral("alertTitle"));
        ASSERT_EQ(titles.size(), 1);
        // A Chinese title keeps its last two characters together (a word joiner between them).
        EXPECT_EQ(titles[0]->property("text").toString().remove(QChar(0x2060)),
                  language == AppLanguagePreference::english ? QStringLiteral("Force Quit Process")
                                                             : QStringLiteral("强制结束进程"));
        QTest::keyClick(&view().window(), Qt::Key_Escape);
        settle();
        clock.reset();
    }
    EXPECT_TRUE(terminations.isEmpty());
}

// After something lay over the list (the force-quit question, the message alert, a row's menu) the
// row now under the pointer shows no quit button, and a click there ends nothing, until the pointer
// moves.
TEST_F(ProcessListView, NoQuitButtonShowsUntilThePointerMovesAfterAnAlert)
{
    ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
    QQuickItem* beta = rowNamed(QStringLiteral("beta"));
    ASSERT_NE(beta, nullptr);
    struct Cover {
        const char* what;
        std::function<void()> show;
        std::function<void()> close;
    };
    const Cover covers[] = {
        {"force-quit question", [&] { page()->requestForceQuit(1); },
         [&] { QTest::keyClick(&view().window(), Qt::Key_Escape); }},
        {"message alert", [&] { view().model().setAlertMessage(QStringLiteral("Something failed.")); },
         [&] { view().model().setAlertMessage(std::nullopt); }},
        {"row menu",
         [&] {
             view().click(beta->findChild<QQuickItem*>(QStringLiteral("processCard"))
                              ->findChild<QQuickItem*>(QStringLiteral("killButton")),
                          Qt::RightButton);
             EXPECT_EQ(shownEntries(QStringLiteral("quitItem")).size(), 1);
         },
         [&] { QTest::keyClick(&view().window(), Qt::Key_Escape); }},
    };
    QQuickItem* kill = beta->findChild<QQuickItem*>(QStringLiteral("processCard"))
                           ->findChild<QQuickItem*>(QStringLiteral("killButton"));
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.what);
        pointAt(kill);
        ASSERT_TRUE(killShown(beta));
        cover.show();
        settle();
        cover.close();
        settle();
        // The window hears of the pointer again where it rests, over the quit button's place.
        pointAt(kill);
        EXPECT_FALSE(killShown(beta));
        view().click(kill);
        settle();
        EXPECT_TRUE(terminations.isEmpty());
        pointAt(kill, 3);
        EXPECT_TRUE(killShown(beta));
    }
}

// Names and paths a program chose for itself: each row keeps to one line, its name and path at
// the column's leading edge whatever script they are written in, and one that would turn itself
// around shows the mark that does it.
TEST_F(ProcessListView, NamesFromAnyProgramStayOnOneLineAtTheLeadingEdge)
{
    const ProcessList odd{
        proc(3101, QStringLiteral("محرر النصوص"), 40.0, 1.0, QStringLiteral("/opt/محرر/bin/محرر")),
        proc(3102, QStringLiteral("\u202Eexe.tsil"), 30.0, 1.0, QStringLiteral("/tmp/a\nb/\u202Ehs.tpircs")),
        proc(3103, QStringLiteral("two\nlines\tand tab"), 20.0, 1.0, QStringLiteral("/usr/bin/plain")),
    };
    ASSERT_NO_FATAL_FAILURE(open(odd));
    EXPECT_EQ(namesInView(),
              (QStringList{QStringLiteral("محرر النصوص"), QStringLiteral("<U+202E>exe.tsil"),
                           QStringLiteral("two<U+000A>lines<U+0009>and tab")}));
    const QList<QQuickItem*> rows = rowsInView();
    ASSERT_EQ(rows.size(), 3);
    const qreal rowHeight = rows[2]->height();
    for (QQuickItem* row : rows) {
        SCOPED_TRACE(row->property("name").toString().toStdString());
        QQuickItem* card = row->findChild<QQuickItem*>(QStringLiteral("processCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(row->height(), rowHeight);
        for (const char* part : {"processName", "processDetail"}) {
            QQuickItem* text = card->findChild<QQuickItem*>(QLatin1String(part));
            ASSERT_NE(text, nullptr) << part;
            EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft)) << part;
            EXPECT_EQ(text->property("lineCount").toInt(), 1) << part;
            EXPECT_LE(text->property("contentWidth").toReal(), text->width() + 0.5) << part;
        }
    }
    EXPECT_EQ(rows[1]->property("detail").toString(), QStringLiteral("/tmp/a<U+000A>b/<U+202E>hs.tpircs"));
}

// A quit click ends the process under the pointer; the row stays, ended, while the pointer rests,
// and the rows catch up a short while later. The process that comes to the place under the
// resting pointer shows no quit button, and a second click there ends nothing, until it moves.
TEST_F(ProcessListView, AfterAQuitTheRowsCatchUpAndTheNextQuitWaitsForTheAim)
{
    ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
    QQuickItem* beta = rowNamed(QStringLiteral("beta"));
    ASSERT_NE(beta, nullptr);
    QQuickItem* kill = killButton(beta);
    pointAt(kill, -1);
    pointAt(kill);
    ASSERT_TRUE(killShown(beta));
    view().click(kill);
    settle();
    ASSERT_EQ(terminations, (QList<std::pair<qint64, bool>>{{3002, false}}));
    EXPECT_EQ(modelNames(), (QStringList{"alpha", "beta", "gamma", "kthread"}));
    EXPECT_TRUE(anyEnded());

    pass(restAfter());
    EXPECT_FALSE(page()->processes()->held());
    expectWholeAndInOrder({QStringLiteral("alpha"), QStringLiteral("gamma"), QStringLiteral("kthread")},
                          QStringLiteral("caught up"));
    QQuickItem* gamma = rowNamed(QStringLiteral("gamma"));
    ASSERT_EQ(gamma, beta) << "gamma took the place under the pointer";
    EXPECT_FALSE(killShown(gamma));
    view().click(kill);
    settle();
    EXPECT_EQ(terminations.size(), 1) << "a second click ended a process the pointer was not brought to";
    pointAt(kill, 3);
    EXPECT_TRUE(killShown(gamma));
}

// A busy process stays at the top while everything below it comes, goes and re-ranks: the user
// looks at it just after a refresh, brings the pointer to its quit button and clicks at a user's
// pace, and the first click ends it, through the button and through the menu.
TEST_F(ProcessListView, ABusyTopProcessIsQuitWithANormalClick)
{
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu" : "quit button");
        terminations.clear();
        BusyTable busy(5, 12);
        int round = 0;
        const auto withTop = [&] {
            ProcessList table = busy.table();
            table.prepend(proc(2999, QStringLiteral("encoder"), 150.0 + round % 7, 2.0));
            return table;
        };
        ASSERT_NO_FATAL_FAILURE(open(withTop()));
        QTest::mouseMove(&view().window(),
                         view().find(QStringLiteral("processHeader"))->mapToScene(QPointF(4, 4)).toPoint());
        settle();
        for (; round < 6; ++round) {
            busy.change();
            setTable(withTop());
            ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
            run(round < 5 ? 2000 : 16);
        }
        QQuickItem* row = rowsInView().value(0);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->property("name").toString(), QStringLiteral("encoder"));
        QQuickItem* kill = killButton(row);
        const QPoint onQuit = kill->mapToScene(QPointF(kill->width() / 2, kill->height() / 2)).toPoint();
        // 400 ms on the way, the click 300 ms after the pointer arrived.
        QTest::mouseMove(&view().window(), onQuit - QPoint(120, 0));
        run(200);
        QTest::mouseMove(&view().window(), onQuit - QPoint(1, 0));
        run(200);
        QTest::mouseMove(&view().window(), onQuit);
        run(300);
        if (!menu) {
            ASSERT_TRUE(killShown(row));
            QTest::mouseClick(&view().window(), Qt::LeftButton, Qt::NoModifier, onQuit);
            run(16);
        } else {
            QTest::mouseClick(&view().window(), Qt::RightButton, Qt::NoModifier, onQuit);
            run(300);
            const QList<QQuickItem*> entries = shownEntries(QStringLiteral("quitItem"));
            ASSERT_EQ(entries.size(), 1) << "no menu on the first right click";
            view().click(entries[0]);
            run(16);
        }
        EXPECT_EQ(terminations, (QList<std::pair<qint64, bool>>{{2999, false}}));
        clock.reset();
    }
}

// The pointer is brought to a row's quit button just after a refresh re-ranked the rows: the row
// now shows another process than the user looked at. A click there within a moment of the change
// ends nobody and only settles the row; the next click ends the process the row shows. So does a
// right click: no menu until the next one. A click well after the change acts at once.
TEST_F(ProcessListView, AClickOnARowThatJustChangedReachesNobody)
{
    struct Case {
        const char* what;
        bool menu;
        int after; // ms from the refresh to the click
    };
    const Case cases[] = {
        {"quit button 150 ms after", false, 150},
        {"menu 150 ms after", true, 150},
        // Looked at before the change, clicked at a user's pace.
        {"quit button 1400 ms after", false, 1400},
        {"menu 1400 ms after", true, 1400},
        {"quit button 1600 ms after", false, 1600},
        {"menu 1600 ms after", true, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        terminations.clear();
        ASSERT_NO_FATAL_FAILURE(open(fourProcesses));
        // The pointer waits beside the list while gamma climbs above beta.
        QTest::mouseMove(&view().window(),
                         view().find(QStringLiteral("processHeader"))->mapToScene(QPointF(4, 4)).toPoint());
        settle();
        QQuickItem* row = rowsInView().value(1);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->property("name").toString(), QStringLiteral("beta"));
        ProcessList next = fourProcesses;
        next[2].cpu = 45.0;
        setTable(next);
        ASSERT_TRUE(finish(view().model().refreshDashboardStatus(false)));
        run(16);
        ASSERT_EQ(row->property("name").toString(), QStringLiteral("gamma"));
        // Where the button stands once gamma has slid into the row.
        QQuickItem* kill = killButton(row);
        QQuickItem* card = row->findChild<QQuickItem*>(QStringLiteral("processCard"));
        const QPoint onQuit
            = row->mapToScene(kill->mapToItem(card, QPointF(kill->width() / 2, kill->height() / 2))).toPoint();
        QTest::mouseMove(&view().window(), onQuit - QPoint(1, 0));
        run(c.after / 2 - 16);
        QTest::mouseMove(&view().window(), onQuit);
        run(c.after - c.after / 2);
        ASSERT_TRUE(killShown(row));
        EXPECT_EQ(kill->property("title").toString(), QStringLiteral("Quit gamma"));

        const auto clickOnce = [&] {
            if (!c.menu) {
                QTest::mouseClick(&view().window(), Qt::LeftButton, Qt::NoModifier, onQuit);
                run(16);
                return;
            }
            QTest::mouseClick(&view().window(), Qt::RightButton, Qt::NoModifier, onQuit);
            run(300);
            const QList<QQuickItem*> entries = shownEntries(QStringLiteral("quitItem"));
            if (entries.size() == 1) {
                EXPECT_EQ(page()->menuQuitTitle(), QStringLiteral("Quit gamma"));
                EXPECT_EQ(page()->menuForceQuitTitle(), QStringLiteral("Force Quit gamma…"));
                view().click(entries[0]);
                run(16);
            }
        };
        QQuickItem* detail = card->findChild<QQuickItem*>(QStringLiteral("processDetail"));
        ASSERT_NE(detail, nullptr);
        const QString shownDetail = detail->property("text").toString();
        clickOnce();
        if (c.after < ProcessUsageListModel::settleMs) {
            EXPECT_TRUE(terminations.isEmpty())
                << "a click on a row that had just changed ended pid " << terminations.value(0).first;
            // The row says why nothing happened, instead of what the process is, until the pointer
            // leaves it.
            EXPECT_EQ(detail->property("text").toString(),
                      QStringLiteral("The list just moved; this click was not taken. Click again."));
            EXPECT_TRUE(shownEntries(QStringLiteral("quitItem")).isEmpty());
            // The row stands settled, gamma whole in its place.
            EXPECT_EQ(row->property("arrival").toReal(), 1);
            EXPECT_EQ(card->mapToItem(row, QPointF(0, 0)), QPointF(0, 0));
            EXPECT_EQ(row->property("name").toString(), QStringLiteral("gamma"));
            // The second click of a double click was aimed before the row settled.
            run(50);
            clickOnce();
            EXPECT_TRUE(terminations.isEmpty()) << "a double click ended pid " << terminations.value(0).first;
            run(ProcessUsageListModel::settleMs);
            clickOnce();
        }
        EXPECT_EQ(terminations, (QList<std::pair<qint64, bool>>{{3003, false}}));
        if (!c.menu) {
            EXPECT_EQ(detail->property("text").toString(), shownDetail);
        }
        clock.reset();
    }
}

// The pointer rests on a row's quit button and that row's process ends: the button goes, the rows
// let go and catch up within the very change that ended it. Each row then shows its own process
// whole, its quit button offered as the list says, and the pointer brought to another row shows
// that row's button.
TEST_F(ProcessListView, TheAimedProcessEndingLetsTheRowsCatchUpWhole)
{
    for (const quint32 seed : {3u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        BusyTable busy(seed);
        ASSERT_NO_FATAL_FAILURE(open(busy.table()));
        QQuickItem* row = rowsInView().value(1);
        ASSERT_NE(row, nullptr);
        QQuickItem* kill = killButton(row);
        pointAt(kill, -1);
        pointAt(kill);
        ASSERT_TRUE(killShown(row));
        pass(restAfter());
        ASSERT_TRUE(page()->processes()->held());
        view().clearWarnings();

        const qint64 aimed = row->property("pidText").toLongLong();
        busy.change();
        ProcessList next = busy.table();
        next.removeIf([&](const SystemReport::ProcessInfo& p) { return p.pid == aimed; });
        ASSERT_NO_FATAL_FAILURE(refresh(next));
        EXPECT_FALSE(page()->processes()->held());
        EXPECT_TRUE(view().warnings().isEmpty()) << view().warnings().join('\n').toStdString();
        expectWholeAndInOrder(sorted(next), QStringLiteral("caught up"));
        const ProcessUsageListModel& rows = *page()->processes();
        for (QQuickItem* shown : rowsInView()) {
            const QModelIndex at = rows.index(shown->property("index").toInt());
            EXPECT_EQ(shown->property("pidText"), rows.data(at, ProcessUsageListModel::PidTextRole));
            EXPECT_EQ(shown->property("canTerminate"), rows.data(at, ProcessUsageListModel::CanTerminateRole))
                << shown->property("name").toString().toStdString();
            EXPECT_EQ(shown->property("ended"), rows.data(at, ProcessUsageListModel::EndedRole));
        }
        QQuickItem* other = rowsInView().value(3);
        ASSERT_NE(other, nullptr);
        pointAt(other, 2);
        pointAt(other);
        EXPECT_TRUE(killShown(other));
        clock.reset();
        delete view().root();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (HasFailure())
            return;
    }
}
