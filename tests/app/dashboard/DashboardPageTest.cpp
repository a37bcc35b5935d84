#include "app/dashboard/overview/DashboardPage.h"
#include "core/status/ProcessControl.h"
#include "tests/app/dashboard/DashboardFixtures.h"

#include <QAbstractItemModelTester>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using ProcessList = QList<SystemReport::ProcessInfo>;

// A status source whose process table the test sets; every snapshot carries the recorded report.
struct FakeStatus {
    QMutex mutex;
    ProcessList table;
    std::atomic<int> snapshots{0};
    QList<std::pair<qint64, bool>> terminations;
    std::function<void(qint64, bool)> onTerminate;

    void setTable(const ProcessList& list)
    {
        QMutexLocker lock(&mutex);
        table = list;
    }
    void install(AppModelServices& s)
    {
        s.processSnapshot = [this] {
            QMutexLocker lock(&mutex);
            return table;
        };
        s.statusSnapshot = [this](const std::optional<ProcessList>& top) {
            ++snapshots;
            SystemReport report = recordedReport();
            report.topProcesses = top.value_or(ProcessList{});
            return report;
        };
        s.terminateProcess = [this](qint64 pid, bool force) {
            terminations.append({pid, force});
            if (onTerminate)
                onTerminate(pid, force);
        };
    }
};

class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // Kernel threads listed by a real snapshot of an earlier test would make the fixture's
        // pids ones that may not be ended.
        ProcessControl::rememberListedProcesses({}, {});
        ProcessControl::rememberListedProcesses({}, {});
        status.install(services);
        services.liveStatusIntervalMs = 10;
        status.setTable({proc(300, QStringLiteral("editor"), 10.0, 40.0, QStringLiteral("/usr/bin/editor")),
                         proc(301, QStringLiteral("player"), 50.0, 5.0), proc(302, std::nullopt, 20.0, 10.0)});
        model = std::make_unique<AppModel>(services);
        page.setStartTimeSource([this] { return startTimes; });
        page.setClock([this] { return now; });
        page.setModel(model.get());
    }
    void TearDown() override { useLanguage(AppLanguagePreference::english); }

    // A refresh, and the page brought up to date with it; then `thenWait` ms pass (by default, long
    // enough for every row to settle).
    void refresh(qint64 thenWait = ProcessUsageListModel::settleMs)
    {
        ASSERT_TRUE(finish(model->refreshDashboardStatus(false)));
        drainEvents();
        now += thenWait;
    }
    int rowOf(qint64 pid) const
    {
        for (int i = 0; i < page.processes()->rowCount(); ++i) {
            if (page.processes()->entry(i)->process.pid == pid)
                return i;
        }
        return -1;
    }
    QStringList cardTitles()
    {
        QStringList titles;
        for (const auto& card : page.cards()->rows())
            titles.append(card.title);
        return titles;
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    FakeStatus status;
    std::unique_ptr<AppModel> model;
    QHash<qint64, quint64> startTimes{{300, 1000}, {301, 1001}, {302, 1002}};
    // The time the list's rows settle in.
    qint64 now = 0;
    DashboardPage page;
};

} // namespace

TEST_F(Page, BeforeTheFirstSnapshotOnlyTheSkeletonAndTheProcessSection)
{
    EXPECT_FALSE(page.hasReport());
    EXPECT_EQ(page.cards()->rowCount(), 0);
    EXPECT_EQ(page.skeletonCards().size(), 6);
    EXPECT_EQ(page.skeletonStatusText(), QStringLiteral("Waiting"));
    EXPECT_EQ(page.processes()->rowCount(), 0);
    EXPECT_FALSE(page.hero().hasScore());

    QSignalSpy has(&page, &DashboardPage::hasReportChanged);
    QSignalSpy checking(&page, &DashboardPage::skeletonStatusTextChanged);
    refresh();
    // Told while the refresh ran, until the first report replaced the skeleton; no later refresh
    // tells it (see RefreshesAfterTheFirstReportLeaveTheSkeletonLineAlone).
    EXPECT_GE(checking.size(), 1);
    EXPECT_EQ(has.size(), 1);
    EXPECT_TRUE(page.hasReport());
    EXPECT_EQ(cardTitles(), (QStringList{"CPU", "Memory", "GPU", "Disk", "Power", "Network", "Processes"}));
    EXPECT_EQ(page.hero().score, 82);
    EXPECT_EQ(page.hero().availableDiskText, QStringLiteral("Available 88 GB"));
    EXPECT_EQ(page.hero().hostSummary,
              QStringLiteral("ThinkPad X1 Carbon · Intel Core i7-1365U · 32 GB / 1 TB · Debian GNU/Linux 12"));
    EXPECT_FALSE(page.hero().isLive);
    EXPECT_EQ(page.processes()->rowCount(), 3);
}

// Start-up: a snapshot taken while the window is still being made brings the cards before the
// window's first frame, which then builds and draws all of them; the refresh waits for that frame.
// QML may set `live` before `window` while it makes the page: that order waits too.
TEST_F(Page, InAWindowTheLiveRefreshStartsWithTheWindowsFirstFrame)
{
    for (const bool liveFirstAsQmlSetsIt : {false, true}) {
        SCOPED_TRACE(liveFirstAsQmlSetsIt ? "live set before window, while made by QML" : "window set first");
        QQuickWindow window;
        DashboardPage shown;
        if (liveFirstAsQmlSetsIt) {
            shown.classBegin();
            shown.setModel(model.get());
            shown.setLive(true);
            shown.setWindow(&window);
            shown.componentComplete();
        } else {
            shown.setWindow(&window);
            shown.setModel(model.get());
            shown.setLive(true);
        }
        drainEvents();
        EXPECT_FALSE(model->isLiveStatusActive());
        EXPECT_EQ(status.snapshots, 0);

        emit window.frameSwapped();
        drainEvents();
        EXPECT_TRUE(model->isLiveStatusActive());
        ASSERT_TRUE(spinUntil([&] { return shown.hasReport(); }));
        shown.setLive(false);
        ASSERT_TRUE(spinUntil([&] { return !model->isLiveStatusActive(); }));
        status.snapshots = 0;
    }
}

// Once the cards show, the hidden skeleton's line is not told of each refresh: a hidden text that
// changes twice a refresh is laid out and drawn twice a refresh.
TEST_F(Page, RefreshesAfterTheFirstReportLeaveTheSkeletonLineAlone)
{
    refresh();
    ASSERT_TRUE(page.hasReport());
    QSignalSpy checking(&page, &DashboardPage::skeletonStatusTextChanged);
    refresh();
    refresh();
    EXPECT_EQ(checking.size(), 0);
}

TEST_F(Page, LiveRefreshRunsExactlyWhileThePageIsShown)
{
    page.setLive(true);
    EXPECT_TRUE(model->isLiveStatusActive());
    ASSERT_TRUE(spinUntil([&] { return status.snapshots >= 4 && page.hero().isLive; }));

    page.setLive(false);
    ASSERT_TRUE(spinUntil([&] { return !model->isLiveStatusActive(); }));
    drainEvents();
    EXPECT_FALSE(page.hero().isLive);
    const int taken = status.snapshots;
    // Many intervals pass with the page away: no snapshot is taken.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    EXPECT_EQ(status.snapshots, taken);

    // Shown again: an immediate refresh and the loop runs again; a page that goes away ends it.
    {
        DashboardPage again;
        again.setModel(model.get());
        again.setLive(true);
        ASSERT_TRUE(spinUntil([&] { return status.snapshots > taken; }));
        EXPECT_TRUE(model->isLiveStatusActive());
    }
    ASSERT_TRUE(spinUntil([&] { return !model->isLiveStatusActive(); }));
}

TEST_F(Page, SortOrdersAndTheirResetWhenThePageIsShownAnew)
{
    refresh();
    const auto pids = [&] {
        QList<qint64> list;
        for (const auto& e : page.processes()->rows())
            list.append(*e.process.pid);
        return list;
    };
    EXPECT_EQ(page.processSort(), ProcessUsageSort::cpu);
    EXPECT_EQ(pids(), (QList<qint64>{301, 302, 300}));
    page.setProcessSortRaw(QStringLiteral("memory"));
    EXPECT_EQ(pids(), (QList<qint64>{300, 302, 301}));
    page.setProcessSortRaw(QStringLiteral("bogus"));
    EXPECT_EQ(page.processSortRaw(), QStringLiteral("memory"));

    now += ProcessUsageListModel::settleMs; // the re-sorted rows have settled
    page.requestForceQuit(0);
    ASSERT_TRUE(page.forceQuitPending());
    page.setLive(true);
    EXPECT_EQ(page.processSort(), ProcessUsageSort::cpu);
    EXPECT_FALSE(page.forceQuitPending());
    page.setLive(false);
}

TEST_F(Page, QuitActsAtOnceAndForceQuitOnlyAfterConfirmation)
{
    refresh();
    page.quit(rowOf(300));
    ASSERT_EQ(status.terminations.size(), 1);
    EXPECT_EQ(status.terminations[0], (std::pair<qint64, bool>{300, false}));
    // The model dropped the process; the list follows.
    drainEvents();
    EXPECT_EQ(rowOf(300), -1);
    EXPECT_FALSE(page.forceQuitPending());

    page.requestForceQuit(rowOf(301));
    EXPECT_TRUE(page.forceQuitPending());
    EXPECT_EQ(page.forceQuitMessage(),
              QStringLiteral("player will be ended immediately. Any unsaved work will be lost."));
    EXPECT_EQ(status.terminations.size(), 1);
    page.cancelForceQuit();
    EXPECT_FALSE(page.forceQuitPending());
    EXPECT_EQ(status.terminations.size(), 1);

    page.requestForceQuit(rowOf(302));
    EXPECT_EQ(page.forceQuitMessage(),
              QStringLiteral("this process will be ended immediately. Any unsaved work will be lost."));
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.forceQuitMessage(), QStringLiteral("将立即结束 这个进程。未保存的内容会丢失。"));
    page.confirmForceQuit();
    EXPECT_FALSE(page.forceQuitPending());
    ASSERT_EQ(status.terminations.size(), 2);
    EXPECT_EQ(status.terminations[1], (std::pair<qint64, bool>{302, true}));

    // A failing request: the model's message, and the question is closed all the same.
    status.onTerminate = [](qint64, bool) { throw ProcessControl::Failure::notPermitted(); };
    page.requestForceQuit(rowOf(301));
    page.confirmForceQuit();
    EXPECT_FALSE(page.forceQuitPending());
    EXPECT_EQ(model->alertMessage(), QStringLiteral("权限不足,无法结束这个进程。"));

    page.quit(99); // no such row
    page.requestForceQuit(-1);
    EXPECT_FALSE(page.forceQuitPending());
    EXPECT_EQ(status.terminations.size(), 3);
}

TEST_F(Page, ARefreshDoesNotRetargetTheConfirmation)
{
    refresh();
    const int row = rowOf(300);
    page.requestForceQuit(row);
    // The next table reorders everything: another process now sits in that row.
    status.setTable({proc(300, QStringLiteral("editor"), 95.0, 40.0), proc(303, QStringLiteral("newcomer"), 90.0, 1.0),
                     proc(301, QStringLiteral("player"), 60.0, 5.0)});
    startTimes.insert(303, 1003);
    refresh();
    EXPECT_NE(rowOf(300), row);
    ASSERT_TRUE(page.forceQuitPending());
    EXPECT_EQ(page.forceQuitTarget()->process.pid, 300);
    EXPECT_EQ(page.forceQuitMessage(),
              QStringLiteral("editor will be ended immediately. Any unsaved work will be lost."));
    page.confirmForceQuit();
    ASSERT_EQ(status.terminations.size(), 1);
    EXPECT_EQ(status.terminations[0], (std::pair<qint64, bool>{300, true}));
}

TEST_F(Page, AProcessThatEndedOrWasReplacedIsNeverSignalled)
{
    refresh();
    // The confirmation is about editor (pid 300, started at 1000).
    page.requestForceQuit(rowOf(300));
    // Meanwhile editor ended and its pid went to a new process.
    startTimes.insert(300, 5000);
    refresh();
    page.confirmForceQuit();
    EXPECT_TRUE(status.terminations.isEmpty());
    EXPECT_EQ(model->alertMessage(), QStringLiteral("Process no longer exists."));
    EXPECT_FALSE(page.forceQuitPending());

    // A row whose process left the newest table: the quit button says so too.
    model->setAlertMessage(std::nullopt);
    const int row = rowOf(301);
    startTimes.remove(301);
    page.quit(row);
    EXPECT_TRUE(status.terminations.isEmpty());
    EXPECT_EQ(model->alertMessage(), QStringLiteral("Process no longer exists."));

    // Unchanged start time: the request goes out.
    page.quit(rowOf(302));
    ASSERT_EQ(status.terminations.size(), 1);
    EXPECT_EQ(status.terminations[0].first, 302);
}

// A click on a row whose process changed a moment ago (it moved there, arrived, or ended) may have
// been aimed at the process shown there before: it signals nobody and settles the row, and the
// next click acts on the process the row shows. A row that settled takes the first click.
TEST_F(Page, OnlyASettledRowTakesAQuitClick)
{
    const ProcessList first{proc(300, QStringLiteral("editor"), 10.0, 40.0),
                            proc(301, QStringLiteral("player"), 50.0, 5.0),
                            proc(302, QStringLiteral("daemon"), 20.0, 10.0)};
    startTimes.insert(303, 1003);
    enum class Change { resorted, arrived, ended };
    struct Case {
        const char* what;
        Change change;
        qint64 before;                // ms from the change to the click
        std::optional<qint64> first;  // whom the first click ends
        std::optional<qint64> second; // and the click after it
    };
    const Case cases[] = {
        {"re-sorted 100 ms before", Change::resorted, 100, std::nullopt, 300},
        // A user looked at the row, then moved the pointer to it and clicked: 0.6-1.1 s.
        {"re-sorted 700 ms before", Change::resorted, 700, std::nullopt, 300},
        {"re-sorted 1100 ms before", Change::resorted, 1100, std::nullopt, 300},
        // ... counted from the end of the row's motion, on a machine that may draw it late.
        {"re-sorted 1499 ms before", Change::resorted, 1499, std::nullopt, 300},
        {"re-sorted 1500 ms before", Change::resorted, 1500, 300, std::nullopt},
        {"arrived 100 ms before", Change::arrived, 100, std::nullopt, 303},
        {"arrived 1400 ms before", Change::arrived, 1400, std::nullopt, 303},
        {"arrived 1600 ms before", Change::arrived, 1600, 303, std::nullopt},
        {"ended 100 ms before", Change::ended, 100, std::nullopt, std::nullopt},
        {"ended 1400 ms before", Change::ended, 1400, std::nullopt, std::nullopt},
        {"ended 1600 ms before", Change::ended, 1600, std::nullopt, std::nullopt},
    };
    // Each way a row's click reaches its process: the quit button, the force-quit question, the menu.
    enum class Click { quit, forceQuit, menuQuit, menuForceQuit };
    const auto click = [&](Click how, int row) {
        switch (how) {
        case Click::quit:
            page.quit(row);
            break;
        case Click::forceQuit:
            if (page.requestForceQuit(row))
                page.confirmForceQuit();
            break;
        case Click::menuQuit:
        case Click::menuForceQuit:
            if (page.openMenuFor(row)) {
                if (how == Click::menuQuit) {
                    page.quitMenuTarget();
                } else {
                    page.forceQuitMenuTarget();
                    page.confirmForceQuit();
                }
                page.closeMenu();
            }
            break;
        }
    };
    for (const Case& c : cases) {
        for (const Click how : {Click::quit, Click::forceQuit, Click::menuQuit, Click::menuForceQuit}) {
            SCOPED_TRACE(std::string(c.what) + ", click " + std::to_string(static_cast<int>(how)));
            page.processes()->setHeld(false);
            status.setTable(first);
            refresh();
            model->setAlertMessage(std::nullopt);
            status.terminations.clear();
            // By CPU: player, daemon, editor. The change puts another process in the first row.
            switch (c.change) {
            case Change::resorted:
                status.setTable({proc(300, QStringLiteral("editor"), 95.0, 40.0), first[1], first[2]});
                break;
            case Change::arrived:
                status.setTable({first[0], first[1], first[2], proc(303, QStringLiteral("newcomer"), 99.0, 1.0)});
                break;
            case Change::ended:
                // The user holds the rows: player, which ended, stays in its row, shown ended.
                page.processes()->setHeld(true);
                status.setTable({first[0], first[2]});
                break;
            }
            refresh(0);
            now += c.before;
            ASSERT_EQ(page.processes()->entry(0)->ended, c.change == Change::ended);
            const auto ended = [&]() -> std::optional<qint64> {
                if (status.terminations.isEmpty())
                    return std::nullopt;
                EXPECT_EQ(status.terminations.size(), 1);
                EXPECT_EQ(status.terminations[0].second, how == Click::forceQuit || how == Click::menuForceQuit);
                return status.terminations.takeFirst().first;
            };
            click(how, 0);
            EXPECT_EQ(ended(), c.first);
            if (c.first) // the process left the list; nothing more to click
                continue;
            // A double click aimed at what the row showed before it settled reaches nobody.
            now += 50;
            click(how, 0);
            EXPECT_EQ(ended(), std::nullopt);
            now += ProcessUsageListModel::settleMs;
            click(how, 0);
            EXPECT_EQ(ended(), c.second);
        }
    }
    page.processes()->setHeld(false);
}

TEST_F(Page, LanguageSwitchRebuildsTheTexts)
{
    refresh();
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(cardTitles(), (QStringList{"CPU", "内存", "GPU", "磁盘", "电源", "网络", "进程"}));
    EXPECT_EQ(page.hero().healthLabel(), QStringLiteral("良好"));
    EXPECT_EQ(page.hero().availableDiskText, QStringLiteral("可用 88 GB"));
    EXPECT_EQ(page.skeletonStatusText(), QStringLiteral("等待检查"));
    EXPECT_EQ(page.processes()->data(page.processes()->index(rowOf(302)), ProcessUsageListModel::NameRole).toString(),
              QStringLiteral("进程"));
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(cardTitles()[1], QStringLiteral("Memory"));
}

TEST_F(Page, RevealHandsTheExecutablePathOver)
{
    QStringList revealed;
    page.setRevealer([&](const QString& path) { revealed.append(path); });
    refresh();
    page.reveal(rowOf(300));
    page.reveal(rowOf(301)); // no command: nothing happens
    EXPECT_EQ(revealed, (QStringList{"/usr/bin/editor"}));
    EXPECT_FALSE(page.canReveal(rowOf(301)));
}

TEST_F(Page, AModelThatGoesAwayLeavesAnEmptyPage)
{
    refresh();
    model.reset();
    EXPECT_EQ(page.model(), nullptr);
    EXPECT_FALSE(page.hasReport());
    EXPECT_EQ(page.processes()->rowCount(), 0);
}

namespace {

QList<StatusCardData> sampleCards()
{
    StatusCardData cpu{QStringLiteral("CPU"), QStringLiteral("cpu"), {}, CPUVisualBody{12.0, {10.0, 14.0}}};
    StatusCardData memory{QStringLiteral("Memory"),
                          QStringLiteral("memorychip"),
                          {{QStringLiteral("Used"), QStringLiteral("4 GB"), 40.0, std::nullopt},
                           {QStringLiteral("Swap"), QStringLiteral("0 B"), std::nullopt, std::nullopt}},
                          {}};
    StatusCardData network{QStringLiteral("Network"), QStringLiteral("network"), {}, {}};
    return {cpu, memory, network};
}

} // namespace

// A refresh tells the grid only which cards changed and what changed in each: an unchanged card
// hears nothing, and a changed one has only the changed values read again, so the bindings over
// its other values are left alone.
TEST(StatusCardList, ARefreshTellsOnlyTheChangedCardsAndValues)
{
    struct Case {
        const char* what;
        std::function<void(QList<StatusCardData>&)> change;
        QList<std::pair<int, QList<int>>> told; // row and roles of each notice
    };
    using R = StatusCardListModel;
    const Case cases[] = {
        {"nothing changed", [](QList<StatusCardData>&) {}, {}},
        {"one card's drawing",
         [](QList<StatusCardData>& cards) { std::get<CPUVisualBody>(cards[0].customBody).usage = 30.0; },
         {{0, {R::BodyRole}}}},
        {"one row of one card",
         [](QList<StatusCardData>& cards) { cards[1].rows[0].value = QStringLiteral("5 GB"); },
         {{1, {R::RowsRole}}}},
        {"a symbol",
         [](QList<StatusCardData>& cards) { cards[2].systemImage = QStringLiteral("wifi"); },
         {{2, {R::SystemImageRole}}}},
        {"a card that now has a drawing",
         [](QList<StatusCardData>& cards) { cards[2].customBody = ProcessVisualBody{}; },
         {{2, {R::BodyKindRole, R::BodyRole}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatusCardListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setCards(sampleCards());
        QList<std::pair<int, QList<int>>> told;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             for (int row = first.row(); row <= last.row(); ++row)
                                 told.append({row, roles});
                         });
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QList<StatusCardData> next = sampleCards();
        c.change(next);
        model.setCards(next);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(reset.size() + layout.size() + inserted.size() + removed.size(), 0);
        EXPECT_EQ(model.rows(), next);
    }
}
