/*
 * Tests the dashboard status refresh of AppModel: how priming, single refreshes and the live loop
 * call the process-table and snapshot services, how overlapping refreshes are skipped, and how
 * terminating a process edits the shown tables. Probes replaces both services with counters and
 * can hold a snapshot call on its pool thread on a semaphore, letting a test keep a refresh in
 * flight. ModelStatus installs them with a 10 ms live interval, and TearDown releases 100 permits
 * so a held call does not outlast the test. ModelTerminate builds models preloaded with a chosen
 * process list.
 */
#include "core/status/ProcessControl.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using ProcessList = QList<SystemReport::ProcessInfo>;

// Probes that count their calls and can be held on their pool thread until the test lets go.
struct Probes {
    // The counters are atomic because they are bumped on pool threads and read on the test thread.
    std::atomic<int> snapshots{0};
    std::atomic<int> tables{0};
    std::atomic<bool> hold{false};
    QSemaphore released;
    QMutex mutex;
    // Records the table each snapshot call was given, guarded by mutex.
    QList<std::optional<ProcessList>> snapshotArguments;

    void install(AppModelServices& s)
    {
        s.processSnapshot = [this] {
            // Each table is named after its count, so table2 is the second table taken.
            const int n = ++tables;
            return ProcessList{process(n, QStringLiteral("table%1").arg(n))};
        };
        s.statusSnapshot = [this](const std::optional<ProcessList>& list) {
            {
                QMutexLocker lock(&mutex);
                snapshotArguments.append(list);
            }
            const int n = ++snapshots;
            // The call is counted before it blocks, so a test that sees the count rise knows a
            // held call is now waiting.
            if (hold)
                released.acquire();
            SystemReport report;
            // The health score records which snapshot call produced the report.
            report.healthScore = n;
            return report;
        };
    }
};

class ModelStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        probes.install(services);
        services.liveStatusIntervalMs = 10;
    }
    // Lets any snapshot still held return, so the model can be torn down.
    void TearDown() override { probes.released.release(100); }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    Probes probes;
};

TEST_F(ModelStatus, FirstRefreshPrimesThenTakesOneTableForTheSnapshot)
{
    AppModel model(services);
    // Nothing is primed yet, so the refresh first primes (one table plus a snapshot given nullopt)
    // and then takes table 2 and hands it to snapshot 2: two calls of each.
    ASSERT_TRUE(finish(model.refreshDashboardStatus(false)));
    EXPECT_EQ(probes.snapshots, 2);
    EXPECT_EQ(probes.tables, 2);
    ASSERT_EQ(probes.snapshotArguments.size(), 2);
    EXPECT_EQ(probes.snapshotArguments[0], std::nullopt);
    // The refresh hands the snapshot the very table it stores.
    EXPECT_EQ(probes.snapshotArguments[1], std::optional<ProcessList>(model.processUsage()));
    EXPECT_EQ(model.statusReport()->healthScore, 2);
    EXPECT_EQ(model.processUsage().first().name, QStringLiteral("table2"));
    EXPECT_FALSE(model.isRefreshingStatus());
    // Passing false does not announce, so the banner keeps its first text.
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪")); // not announced

    // Both present: priming does nothing.
    ASSERT_TRUE(finish(model.primeDashboardSnapshotIfNeeded()));
    EXPECT_EQ(probes.snapshots, 2);
}

TEST_F(ModelStatus, AnnouncedRefreshWritesTheBannerInBothLanguages)
{
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        AppModel model(services);
        ASSERT_TRUE(finish(model.refreshDashboardStatus(true)));
        if (language == AppLanguagePreference::english) {
            EXPECT_EQ(model.statusTitle(), QStringLiteral("Status Updated"));
            EXPECT_EQ(model.statusDetail(), QStringLiteral("Current system status has been refreshed."));
        } else {
            EXPECT_EQ(model.statusTitle(), QStringLiteral("状态已更新"));
            EXPECT_EQ(model.statusDetail(), QStringLiteral("电脑当前状态已经刷新。"));
        }
    }
}

TEST_F(ModelStatus, ARefreshInFlightMakesAnotherOneDoNothing)
{
    AppModel model(services);
    ASSERT_TRUE(finish(model.primeDashboardSnapshotIfNeeded()));
    // Priming is done, so the next snapshot, number 2, is the one held.
    probes.hold = true;
    const auto first = model.refreshDashboardStatus(false);
    ASSERT_TRUE(spinUntil([&] { return model.isRefreshingStatus() && probes.snapshots == 2; }));
    // A refresh asked while one runs returns an already finished future and leaves the banner
    // alone, even though it asked to announce.
    const auto second = model.refreshDashboardStatus(true);
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    // The dispatcher's status action skipped the same way leaves its own title and working text.
    const auto action = model.execute(AppAction{QUuid::createUuid(),
                                                QStringLiteral("Status"),
                                                QString(),
                                                {QStringLiteral("status"), QStringLiteral("--json")},
                                                false,
                                                false});
    ASSERT_TRUE(finish(action));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Status"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Working, please wait."));

    probes.hold = false;
    probes.released.release();
    ASSERT_TRUE(finish(first));
    // The count stays at 2: neither skipped request ever reached the snapshot.
    EXPECT_EQ(probes.snapshots, 2);
    EXPECT_FALSE(model.isRefreshingStatus());
}

TEST_F(ModelStatus, LiveLoopRefreshesUntilStoppedAndStopsAtOnceWhileWaiting)
{
    AppModel model(services);
    QSignalSpy active(&model, &AppModel::isLiveStatusActiveChanged);
    model.runDashboardLiveStatus();
    EXPECT_TRUE(model.isLiveStatusActive());
    // With 10 ms ticks, five snapshots show that the loop keeps refreshing.
    ASSERT_TRUE(spinUntil([&] { return probes.snapshots >= 5; }));
    // Waits until no refresh is in flight, so stopping takes effect at once.
    ASSERT_TRUE(spinUntil([&] { return !model.isRefreshingStatus(); }));
    model.stopDashboardLiveStatus();
    EXPECT_FALSE(model.isLiveStatusActive());
    // Ten rounds of events with no further snapshot prove that no tick survived the stop.
    const int after = probes.snapshots;
    for (int i = 0; i < 10; ++i)
        drainEvents();
    EXPECT_EQ(probes.snapshots, after);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪")); // ticks never announce
}

TEST_F(ModelStatus, TicksAreSkippedWhileAnotherRefreshRuns)
{
    AppModel model(services);
    ASSERT_TRUE(finish(model.primeDashboardSnapshotIfNeeded()));
    probes.hold = true;
    // This refresh is held at snapshot 2 while the loop starts.
    const auto outside = model.refreshDashboardStatus(true);
    ASSERT_TRUE(spinUntil([&] { return probes.snapshots == 2; }));

    model.runDashboardLiveStatus();
    for (int i = 0; i < 10; ++i)
        drainEvents();
    // Neither the loop's first refresh nor any tick started a second refresh.
    EXPECT_EQ(probes.snapshots, 2);
    EXPECT_TRUE(model.isLiveStatusActive());

    probes.hold = false;
    probes.released.release();
    ASSERT_TRUE(finish(outside));
    // Once the outside refresh ends, the loop resumes its own refreshes.
    ASSERT_TRUE(spinUntil([&] { return probes.snapshots >= 4; })); // the loop goes on
    model.stopDashboardLiveStatus();
}

TEST_F(ModelStatus, StoppingDuringARefreshKeepsItsResultsAndEndsTheLoopAfterIt)
{
    AppModel model(services);
    ASSERT_TRUE(finish(model.primeDashboardSnapshotIfNeeded()));
    model.runDashboardLiveStatus();
    ASSERT_TRUE(spinUntil([&] { return probes.snapshots >= 3; }));
    probes.hold = true;
    const int before = probes.snapshots;
    // Waits until the held call has begun and a refresh is known to be in flight.
    ASSERT_TRUE(spinUntil([&] { return probes.snapshots == before + 1; }));
    ASSERT_TRUE(spinUntil([&] { return model.isRefreshingStatus(); }));

    model.stopDashboardLiveStatus();
    // The loop stays active until the refresh it started has finished.
    EXPECT_TRUE(model.isLiveStatusActive()); // still finishing its refresh
    probes.hold = false;
    probes.released.release();
    ASSERT_TRUE(spinUntil([&] { return !model.isLiveStatusActive(); }));
    EXPECT_FALSE(model.isRefreshingStatus());
    // The held refresh's report (score before + 1) is kept, not thrown away by the stop.
    EXPECT_EQ(model.statusReport()->healthScore, before + 1);
    for (int i = 0; i < 10; ++i)
        drainEvents();
    EXPECT_EQ(probes.snapshots, before + 1);
}

TEST_F(ModelStatus, AnEmptyProcessTableIsReadAgainByEveryPriming)
{
    // An empty table counts as none, so every refresh primes again: two table reads per refresh,
    // giving 2 and then 4.
    services.processSnapshot = [this] {
        ++probes.tables;
        return ProcessList{};
    };
    AppModel model(services);
    ASSERT_TRUE(finish(model.refreshDashboardStatus(false)));
    EXPECT_EQ(probes.tables, 2);
    ASSERT_TRUE(finish(model.refreshDashboardStatus(false)));
    EXPECT_EQ(probes.tables, 4);
    EXPECT_TRUE(model.processUsage().isEmpty());
}

// The snapshot thread never reads the settings file (the home may lie on a share that does not
// answer): both refreshes hand the snapshot the language the window shows.
TEST_F(ModelStatus, TheSnapshotIsHandedTheLanguageInsteadOfReadingTheSettings)
{
    // The store holds Chinese; English is written to the file behind the store's back.
    useLanguage(AppLanguagePreference::chinese);
    {
        // Behind the store's back: only a fresh read of the file sees this.
        QSettings file(env.settingsPath(), QSettings::IniFormat);
        file.setValue(AppLocalization::preferenceKey, QStringLiteral("english"));
    }
    QMutex lock;
    QList<AppResolvedLanguage> seen;
    // Runs on pool threads, hence the lock around seen.
    services.statusSnapshot = [&](const std::optional<ProcessList>&) {
        QMutexLocker held(&lock);
        seen.append(AppLocalization::currentLanguage());
        return SystemReport{};
    };
    AppModel model(services);
    ASSERT_TRUE(finish(model.refreshDashboardStatus(false)));
    // Both the priming call and the refresh call see Chinese, so the language comes from the
    // window, not from a read of the file.
    EXPECT_EQ(seen, (QList<AppResolvedLanguage>{AppResolvedLanguage::chinese, AppResolvedLanguage::chinese}));
}

// ---- Process termination ---------------------------------------------------------------------

class ModelTerminate : public ModelStatus {
protected:
    // Both services return the same list, so processUsage and topProcesses start equal. EXPECT is
    // used because ASSERT macros only work in functions that return void.
    std::unique_ptr<AppModel> modelWithProcesses(const ProcessList& list)
    {
        services.processSnapshot = [list] { return list; };
        services.statusSnapshot = [list](const std::optional<ProcessList>&) {
            SystemReport r;
            r.topProcesses = list;
            return r;
        };
        auto model = std::make_unique<AppModel>(services);
        EXPECT_TRUE(finish(model->refreshDashboardStatus(false)));
        return model;
    }
};

TEST_F(ModelTerminate, SuccessRemovesEveryRowOfThePidAndSaysWhatWasDone)
{
    QList<std::pair<qint64, bool>> calls;
    services.terminateProcess = [&calls](qint64 pid, bool force) { calls.append({pid, force}); };
    // Pid 42 appears twice and one row has no pid, to check that every row of the pid goes and the
    // pid-less row stays.
    const ProcessList list{process(42, QStringLiteral("Editor")), process(7, QStringLiteral("shell")),
                           process(42, QStringLiteral("Editor Helper")),
                           process(std::nullopt, QStringLiteral("ghost"))};
    const struct {
        AppLanguagePreference language;
        bool force;
        std::optional<QString> name;
        const char* title;
        const char* detail;
    } cases[] = {
        {AppLanguagePreference::english, false, QStringLiteral("Editor"), "Termination Requested",
         "Asked Editor to quit."},
        {AppLanguagePreference::english, true, QStringLiteral("Editor"), "Force Quit", "Force-quit Editor."},
        {AppLanguagePreference::chinese, false, QStringLiteral("Editor"), "已请求退出", "已请求 Editor 退出。"},
        {AppLanguagePreference::chinese, true, QStringLiteral("Editor"), "已强制结束", "已强制结束 Editor。"},
        {AppLanguagePreference::english, false, std::nullopt, "Termination Requested", "Asked the process to quit."},
        {AppLanguagePreference::chinese, false, std::nullopt, "已请求退出", "已请求 进程 退出。"},
        // An empty name, or one of white space only, is no name to show.
        {AppLanguagePreference::english, true, QString(), "Force Quit", "Force-quit the process."},
        {AppLanguagePreference::chinese, true, QStringLiteral(" \t"), "已强制结束", "已强制结束 进程。"},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        auto model = modelWithProcesses(list);
        calls.clear();
        // The name comes from the process passed in, not from the list rows; no name, an empty
        // name or a white-space name gives the generic wording.
        model->terminateProcess(process(42, c.name), c.force);
        EXPECT_EQ(calls, (QList<std::pair<qint64, bool>>{{42, c.force}}));
        const ProcessList expected{process(7, QStringLiteral("shell")), process(std::nullopt, QStringLiteral("ghost"))};
        EXPECT_EQ(model->processUsage(), expected);
        EXPECT_EQ(model->statusReport()->topProcesses, expected);
        EXPECT_EQ(model->statusTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(model->statusDetail(), QString::fromUtf8(c.detail));
        EXPECT_FALSE(model->alertMessage());
    }
}

TEST_F(ModelTerminate, WithoutSnapshotOnlyTheListAndBannerChange)
{
    services.terminateProcess = [](qint64, bool) {};
    services.processSnapshot = [] { return ProcessList{process(5, QStringLiteral("a"))}; };
    // A snapshot that fails leaves only the process list primed.
    services.statusSnapshot
        = [](const std::optional<ProcessList>&) -> SystemReport { throw std::runtime_error("no probe"); };
    AppModel bare(services);
    ASSERT_TRUE(finish(bare.primeDashboardSnapshotIfNeeded()));
    ASSERT_FALSE(bare.statusReport());
    ASSERT_EQ(bare.processUsage().size(), 1);
    bare.terminateProcess(process(5, QStringLiteral("a")), false);
    EXPECT_TRUE(bare.processUsage().isEmpty());
    // With no report, only the list and the banner change.
    EXPECT_FALSE(bare.statusReport());
    EXPECT_EQ(bare.statusTitle(), QStringLiteral("Termination Requested"));
}

TEST_F(ModelTerminate, FailureOnlyAlertsAndAMissingPidDoesNothing)
{
    int calls = 0;
    services.terminateProcess = [&calls](qint64, bool) {
        ++calls;
        throw ProcessControl::Failure::noSuchProcess();
    };
    auto model = modelWithProcesses({process(42, QStringLiteral("Editor"))});
    const auto usage = model->processUsage();
    const auto report = model->statusReport();
    // A failure raises an alert with the error's description and leaves both tables and the banner
    // unchanged.
    model->terminateProcess(process(42, QStringLiteral("Editor")), true);
    EXPECT_EQ(model->alertMessage(), ProcessControl::Failure::noSuchProcess().errorDescription());
    EXPECT_EQ(model->processUsage(), usage);
    EXPECT_EQ(model->statusReport(), report);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("准备就绪"));

    model->setAlertMessage(std::nullopt);
    // A process with no pid makes no call and raises no alert, so calls stays at 1.
    model->terminateProcess(process(std::nullopt, QStringLiteral("ghost")), false);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(model->alertMessage());
}

} // namespace
