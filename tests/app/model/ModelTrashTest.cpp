/*
 * Tests how the model moves chosen items into the real Trash inside a fake home: uninstalls with
 * their leftovers, installer batches, and single moves from project cleanup or storage analysis.
 * Each test builds a model over the fake services. The fixture's wrapper around moveToTrash
 * records every path handed to the Trash and refuses the paths a test puts in `failing`. Many
 * tests wrap that recorder again with a semaphore, so a move blocks on the Trash thread while the
 * test inspects the model; the test then releases it and spins the event loop until the returned
 * future ends. The checks cover status text, counters, report rows, refusals made before the Trash
 * is touched, and what is left on disk.
 */
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/model/AppActionFactory.h"
#include "core/model/TrashMoveText.h"
#include "platform/TrashMove.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Builds an uninstall row whose id and path are both the given path. Its name is the file name
// without its last suffix, so ".../A.app" is listed as "A".
UninstallPreviewReport::Entry app(const QString& path, const QStringList& leftovers)
{
    UninstallPreviewReport::Entry entry;
    entry.id = path;
    entry.name = QFileInfo(path).completeBaseName();
    entry.path = path;
    entry.leftoverPaths = leftovers;
    return entry;
}

// Each test gets a fresh TestEnv with its own fake home and outside folder. It also gets services
// built over that env, plus the shared call log and refusal set that the Trash wrapper consults.
class ModelTrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English is chosen first, so every expected message below is the English one until a test
        // switches language itself.
        useLanguage(AppLanguagePreference::english);
        // The real Trash (inside the fake home), with a record of every call and chosen failures.
        const auto real = services.moveToTrash;
        // The wrapper captures the two shared_ptrs by value. Any copy of `services`, whether
        // handed to a model or wrapped again by a test, logs into the same list and reads the same
        // refusal set that the test body changes.
        services.moveToTrash
            = [real, calls = calls, failing = failing](const QString& path, const QString& folder, QString* error) {
                  // The path is logged before the refusal check, so `calls` holds refused paths
                  // too; a test checking that a path is absent from `calls` proves the model
                  // stopped it before reaching the Trash.
                  calls->append(path);
                  if (failing->contains(path)) {
                      *error = QStringLiteral("refused by the test");
                      return false;
                  }
                  return real(path, folder, error);
              };
    }

    QString file(const QString& relative, const QByteArray& bytes = "x") { return env.writeFile(relative, bytes); }
    static bool exists(const QString& path) { return QFileInfo::exists(path); }

    // Stores the entries as the report the fake uninstall preview returns, then runs an uninstall
    // scan so the model holds that report before the test uninstalls from it. This only has an
    // effect on models built by makeModel, whose preview reads `uninstallReport`.
    AppModel& withUninstallReport(AppModel& model, const QList<UninstallPreviewReport::Entry>& entries)
    {
        uninstallReport = UninstallPreviewReport(entries);
        EXPECT_TRUE(finish(model.execute(AppActionFactory::uninstall(true, false))));
        return model;
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    // Absolute paths listed here are refused by the fixture's wrapper. Tests insert them before
    // making the model, but the wrapper reads the set at each call.
    std::shared_ptr<QSet<QString>> failing = std::make_shared<QSet<QString>>();
    UninstallPreviewReport uninstallReport;

    // The preview lambda reads `uninstallReport` through `this` at every call, so a report set
    // after the model exists still reaches it. Each test installs its own moveToTrash wrapper
    // before calling this.
    std::unique_ptr<AppModel> makeModel()
    {
        services.uninstallPreview = [this] { return ready(uninstallReport); };
        return std::make_unique<AppModel>(services);
    }
};

// ---- Off the GUI thread ----------------------------------------------------------------------

TEST_F(ModelTrash, EveryBatchMovesOffTheGuiThreadWhileThePageShowsItIsBusy)
{
    // The move waits until the test lets it go; the window stays live and marked busy meanwhile.
    struct Case {
        // Each case pairs a way to start a move with the feature expected to be marked running,
        // and with the status titles expected while the move is blocked and after it ends.
        const char* name;
        AppFeature feature;
        std::function<QFuture<void>(AppModel&, const QString& item)> start;
        const char* busyTitle;
        const char* doneTitle;
    };
    const Case cases[] = {
        {"uninstall", AppFeature::uninstall,
         [](AppModel& m, const QString& item) { return m.uninstallSelectedApps({app(item, {})}); }, "Uninstalling",
         "Uninstall Complete"},
        {"installer files", AppFeature::installer,
         [](AppModel& m, const QString& item) { return m.moveInstallersToTrash({item}); }, "Moving to Trash",
         "Moved to Trash"},
        {"project folder", AppFeature::purge, [](AppModel& m, const QString& item) { return m.moveToTrash(item); },
         "Moving to Trash", "Moved to Trash"},
        {"analysis item", AppFeature::analyze,
         [](AppModel& m, const QString& item) { return m.moveToTrash(item, AppFeature::analyze); }, "Moving to Trash",
         "Moved to Trash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The semaphore starts with no permits, so the Trash call blocks in tryAcquire until the
        // test releases it. The 5-second bound keeps a broken run from hanging the suite.
        auto release = std::make_shared<QSemaphore>();
        auto entered = std::make_shared<std::atomic<bool>>(false);
        auto onGuiThread = std::make_shared<std::atomic<bool>>(false);
        const auto real = services.moveToTrash;
        AppModelServices s = services;
        // The wrapper is built from a copy of the fixture's services, so it still chains to the
        // recorder. It records whether it runs on the application object's thread, which is the
        // GUI thread.
        s.moveToTrash = [=](const QString& path, const QString& folder, QString* error) {
            *onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            *entered = true;
            release->tryAcquire(1, 5000);
            return real(path, folder, error);
        };
        AppModel model(s);
        // The folder is named after the case, for example "Applications/uninstall.app", so each
        // round moves a fresh item.
        const QString item = env.makeDir(QStringLiteral("Applications/%1.app").arg(QString::fromUtf8(c.name)));
        const QFuture<void> run = c.start(model, item);
        // The model is inspected only once the Trash call has begun. The item still existing
        // proves that the busy state is seen before anything has moved.
        ASSERT_TRUE(spinUntil([&] { return entered->load(); }));
        EXPECT_FALSE(*onGuiThread);
        EXPECT_TRUE(model.isRunning());
        EXPECT_EQ(model.runningFeature(), c.feature);
        EXPECT_EQ(model.statusTitle(), QString::fromUtf8(c.busyTitle));
        EXPECT_TRUE(exists(item));
        // One permit lets the blocked call go on to the real Trash; the page must then report the
        // done title and drop its busy state.
        release->release();
        ASSERT_TRUE(finish(run));
        EXPECT_FALSE(exists(item));
        EXPECT_EQ(model.statusTitle(), QString::fromUtf8(c.doneTitle));
        EXPECT_FALSE(model.isRunning());
        EXPECT_EQ(model.runningFeature(), std::nullopt);
    }
}

TEST_F(ModelTrash, AModelClosedDuringAMoveLetsTheMoveEnd)
{
    auto release = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    const auto real = services.moveToTrash;
    // Every call blocks until released. With only one item in the batch, that is the single move
    // under way when the model is destroyed.
    services.moveToTrash = [=](const QString& path, const QString& folder, QString* error) {
        *entered = true;
        release->tryAcquire(1, 5000);
        return real(path, folder, error);
    };
    const QString item = file(QStringLiteral("Downloads/setup.dmg"));
    {
        auto model = makeModel();
        model->moveInstallersToTrash({item});
        ASSERT_TRUE(spinUntil([&] { return entered->load(); }));
        // The permit is given while the model is still alive, but the call may still be running
        // when the scope ends. The spin below checks that the file leaves its folder even though
        // no model is left to take the result.
        release->release();
    } // never waits: the move under way ends by itself, its result going nowhere
    EXPECT_TRUE(spinUntil([&] { return !exists(item); }));
}

TEST_F(ModelTrash, ClosingStopsAfterTheItemUnderWayAndDropsTheRest)
{
    auto release = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    const auto real = services.moveToTrash;
    services.moveToTrash = [=](const QString& path, const QString& folder, QString* error) {
        // exchange(true) returns false only on the first call, so only the first item blocks; any
        // later call would pass straight through to the real Trash.
        if (!entered->exchange(true))
            release->tryAcquire(1, 5000);
        return real(path, folder, error);
    };
    const QString first = file(QStringLiteral("Downloads/1.dmg"));
    const QString second = file(QStringLiteral("Downloads/2.dmg"));
    const QString third = file(QStringLiteral("Downloads/3.dmg"));
    const QString queued = file(QStringLiteral("Downloads/queued.dmg"));
    QFuture<void> laterMove;
    {
        auto model = makeModel();
        // Three installer files are queued as one batch, and a separate single move is queued
        // behind it. The single move's future is kept past the model's lifetime so the test can
        // see how it ended.
        model->moveInstallersToTrash({first, second, third});
        laterMove = model->moveToTrash(queued);
        ASSERT_TRUE(spinUntil([&] { return entered->load(); }));
        // The stop is requested while the first item is still blocked in the Trash call. Only
        // after that is the item allowed to continue.
        model->stopTrashMoves(); // what closing the model does first
        release->release();
    } // waits for nothing; the item under way still ends
    EXPECT_TRUE(spinUntil([&] { return !exists(first); }));
    // Posted events get their chance to run before the other files are checked. If the stopped
    // batch were still going, a later item would have had time to move.
    drainEvents();
    EXPECT_TRUE(exists(second));
    EXPECT_TRUE(exists(third));
    EXPECT_TRUE(exists(queued));
    // The queued move ends once the item under way has ended, which its rename does not tell.
    EXPECT_TRUE(spinUntil([&] { return laterMove.isFinished(); }));
    EXPECT_TRUE(laterMove.isCanceled());
}

// ---- Status after a batch --------------------------------------------------------------------

TEST_F(ModelTrash, ARefusedMoveBehindAnotherLeavesThatMovesResultTable)
{
    struct Case {
        const char* what;
        std::function<QFuture<void>(AppModel&, const QString& item)> first;
        const char* title;
        const char* detail;
    };
    // Each case starts a different kind of move that blocks in the Trash call, with the title and
    // detail that this first move should leave behind.
    const Case cases[] = {
        {"single move", [](AppModel& m, const QString& item) { return m.moveToTrash(item); }, "Moved to Trash",
         "The selected item has been moved to Trash."},
        {"installer batch", [](AppModel& m, const QString& item) { return m.moveInstallersToTrash({item}); },
         "Moved to Trash", "Moved 1 installer file."},
        {"uninstall", [](AppModel& m, const QString& item) { return m.uninstallSelectedApps({app(item, {})}); },
         "Uninstall Complete", "Processed 1 app item."},
    };
    // A canary outside the fake home, shared by all cases. It is refused each time, so it stays in
    // place for the next round.
    const QString outside = env.writeFile(env.outside() + QStringLiteral("/keep.dmg"), "canary");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto release = std::make_shared<QSemaphore>();
        auto entered = std::make_shared<std::atomic<bool>>(false);
        const auto real = services.moveToTrash;
        AppModelServices s = services;
        s.moveToTrash = [=](const QString& path, const QString& folder, QString* error) {
            *entered = true;
            release->tryAcquire(1, 5000);
            return real(path, folder, error);
        };
        AppModel model(s);
        const QString item = env.makeDir(QStringLiteral("Applications/%1.app").arg(QString::fromUtf8(c.what)));
        const QFuture<void> first = c.first(model, item);
        ASSERT_TRUE(spinUntil([&] { return entered->load(); }));
        // This single move is queued while the first is blocked. When its turn comes it fails the
        // scope check, and the test checks that this refusal does not overwrite the first move's
        // status.
        const QFuture<void> second = model.moveToTrash(outside); // refused once its turn comes
        // While the first move is still blocked, the title reads "Moving to Trash" in every case,
        // the uninstall case included.
        EXPECT_EQ(model.statusTitle(), QStringLiteral("Moving to Trash"));
        release->release();
        ASSERT_TRUE(finish(first));
        ASSERT_TRUE(finish(second));
        // After both futures end, the title and detail still belong to the first move. The second
        // move only sets the alert.
        EXPECT_EQ(model.statusTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(model.statusDetail(), QString::fromUtf8(c.detail));
        EXPECT_EQ(model.alertMessage(),
                  QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash."));
        EXPECT_FALSE(model.isRunning());
        EXPECT_TRUE(exists(outside));
    }
}

// ---- The real Trash under attack -------------------------------------------------------------

// The Downloads folder becomes a link to an outside folder while an installer batch waits on the
// Trash thread, after the guard has judged it: nothing outside the home may go to the Trash.
TEST_F(ModelTrash, AFolderSwappedForALinkDuringABatchMovesNothingOutsideTheHome)
{
    QStringList inside;
    QStringList outsideTwins;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("setup-%1.dmg").arg(i);
        inside.append(file(QStringLiteral("Downloads/") + name, "inside"));
        outsideTwins.append(env.writeFile(env.outside() + QStringLiteral("/bait/") + name, "outside"));
    }
    const QString downloads = env.home() + QStringLiteral("/Downloads");
    const QString bait = env.outside() + QStringLiteral("/bait");
    // Becomes true on the first Trash call, so the swap happens exactly once, after the model has
    // already judged every path in the batch.
    auto swapped = std::make_shared<std::atomic<bool>>(false);
    const auto real = services.moveToTrash;
    services.moveToTrash = [=](const QString& path, const QString& folder, QString* error) {
        if (!swapped->exchange(true)) {
            // Downloads is renamed aside and a symlink to the outside "bait" folder is placed at
            // its old path. Each remaining path under Downloads now leads to a twin outside the
            // home.
            QDir().rename(downloads, downloads + QStringLiteral(".aside"));
            QFile::link(bait, downloads);
        }
        return real(path, folder, error);
    };
    auto model = makeModel();
    ASSERT_TRUE(finish(model->moveInstallersToTrash(inside)));
    for (const QString& twin : outsideTwins)
        EXPECT_TRUE(exists(twin)) << qPrintable(twin);
    // "Not Completed" is the title given when no item of the batch counts as moved.
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Not Completed"));
    // Neither the inside file (now under "Downloads.aside") nor its outside twin may appear in the
    // Trash under the first name.
    EXPECT_FALSE(exists(env.home() + QStringLiteral("/.local/share/Trash/files/setup-0.dmg")));
}

// A name so long that ".trashinfo" would not fit beside it: the move shortens it instead of
// trying new names forever, and the Trash thread goes on to the next batch.
TEST_F(ModelTrash, ANameTooLongForItsInfoFileStillMovesAndLaterMovesRun)
{
    // 246 n's plus ".dmg" is a 250-character name. Its ".trashinfo" record would need 260
    // characters.
    const QString longName
        = file(QStringLiteral("Downloads/") + QString(246, QLatin1Char('n')) + QStringLiteral(".dmg"));
    const QString next = file(QStringLiteral("Downloads/next.dmg"));
    auto model = makeModel();
    const QFuture<void> batch = model->moveInstallersToTrash({longName});
    // A second move is queued behind the batch. Its ending shows that the Trash thread went on to
    // later work after the long name.
    const QFuture<void> single = model->moveToTrash(next);
    ASSERT_TRUE(finish(batch));
    ASSERT_TRUE(finish(single));
    EXPECT_FALSE(exists(longName));
    EXPECT_FALSE(exists(next));
    EXPECT_EQ(model->lastInstallerCleanedCount(), 1);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Moved to Trash"));
    // The stored name keeps 241 n's plus ".dmg", 245 characters, so the record name is 245 + 10 =
    // 255 characters.
    EXPECT_TRUE(exists(env.home() + QStringLiteral("/.local/share/Trash/files/") + QString(241, QLatin1Char('n'))
                       + QStringLiteral(".dmg")));
}

// ---- Uninstall -------------------------------------------------------------------------------

TEST_F(ModelTrash, UninstallMovesAppsWithTheirLeftoversOnceAndRebuildsTheReport)
{
    const QString appA = env.makeDir(QStringLiteral("Applications/A.app"));
    const QString appB = env.makeDir(QStringLiteral("Applications/B.app"));
    const QString appC = env.makeDir(QStringLiteral("Applications/C.app"));
    const QString shared = file(QStringLiteral("Library/Caches/shared"));
    const QString prefs = file(QStringLiteral("Library/Preferences/a.plist"));
    auto model = makeModel();
    // The report holds three apps. A lists its own path and "shared" among its leftovers, B lists
    // "shared" too, and C is not selected below.
    withUninstallReport(*model, {app(appA, {prefs, appA, shared}), app(appB, {shared}), app(appC, {})});

    QList<std::pair<bool, std::optional<AppFeature>>> busy;
    // Every change of the running feature is recorded together with isRunning. This gives the busy
    // on/off sequence the run produced.
    QObject::connect(model.get(), &AppModel::runningFeatureChanged, model.get(), [&] {
        busy.append({model->isRunning(), model->runningFeature()});
    });
    model->uninstallSelectedApps({app(appA, {prefs, appA, shared}), app(appB, {shared})});
    EXPECT_FALSE(model->isRunning()); // runs after the call returns
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QLatin1String("Uninstall Complete"); }));

    // A comes first, then its leftovers in listed order, with A's own path not passed a second
    // time. B follows, and its leftover "shared" is not passed again because it has already moved.
    EXPECT_EQ(*calls, (QStringList{appA, prefs, shared, appB}));
    for (const QString& p : {appA, appB, shared, prefs})
        EXPECT_FALSE(exists(p)) << qPrintable(p);
    EXPECT_TRUE(exists(appC));
    EXPECT_EQ(model->statusDetail(), QStringLiteral("Processed 2 app items."));
    // Two apps moved. The leftovers are not counted in this number.
    EXPECT_EQ(model->lastUninstallCount(), 2);
    // The date is fixedNow in seconds since the epoch, 1700000000.
    EXPECT_EQ(model->lastUninstallDate(), 1700000000.0);
    // The report is rebuilt from what actually moved, so only C's row is left.
    ASSERT_EQ(model->uninstallPreviewReport()->entries().size(), 1);
    EXPECT_EQ(model->uninstallPreviewReport()->entries().first().path, appC);
    // Exactly two changes, one turning the run on and one turning it off.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_EQ(busy.first(), std::make_pair(true, std::optional<AppFeature>(AppFeature::uninstall)));
    EXPECT_FALSE(model->isRunning());
    EXPECT_EQ(model->runningFeature(), std::nullopt);
}

TEST_F(ModelTrash, AnAppThatDoesNotMoveKeepsItsLeftoversAndItsRow)
{
    const QString moving = env.makeDir(QStringLiteral("Applications/Moving.app"));
    const QString stuck = env.makeDir(QStringLiteral("Applications/Stuck.app"));
    const QString stuckData = file(QStringLiteral("Library/Application Support/Stuck/data"));
    const QString outsideApp = env.makeDir(env.outside() + QStringLiteral("/Elsewhere.app"));
    const QString outsideData = file(QStringLiteral("Library/Caches/elsewhere"));
    // This path is never created, so moving it fails with a "No such file or directory" reason.
    const QString missingLeftover = env.home() + QStringLiteral("/Library/Caches/gone");
    failing->insert(stuck);
    auto model = makeModel();
    // Three apps: one that moves but has a missing leftover, one whose app folder the wrapper
    // refuses, and one outside the allowed folders whose leftover lies inside the home.
    const QList<UninstallPreviewReport::Entry> entries{app(moving, {missingLeftover}), app(stuck, {stuckData}),
                                                       app(outsideApp, {outsideData})};
    withUninstallReport(*model, entries);
    model->uninstallSelectedApps(entries);
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QLatin1String("Uninstall Complete"); }));

    // The refused app (outside the allowed folders) never reaches the Trash call.
    EXPECT_FALSE(calls->contains(outsideApp));
    EXPECT_TRUE(exists(outsideApp));
    // When an app does not move, its leftovers are kept as well. That includes outsideData, even
    // though it lies inside the home.
    EXPECT_TRUE(exists(stuck));
    EXPECT_TRUE(exists(stuckData));
    EXPECT_TRUE(exists(outsideData));
    EXPECT_FALSE(exists(moving));
    // Failures: the missing leftover, the stuck app and the refused app, each named with its reason.
    EXPECT_EQ(model->statusDetail(),
              QStringLiteral("Processed 1 app item. 3 failed. Not moved to Trash: “~/Library/Caches/gone” (Could not "
                             "move to Trash: No such file or directory); “~/Applications/Stuck.app” (refused by the "
                             "test); “%1” (outside the allowed scope).")
                  .arg(outsideApp));
    EXPECT_EQ(model->lastUninstallCount(), 1);
    QStringList left;
    const UninstallPreviewReport after = *model->uninstallPreviewReport();
    for (const auto& e : after.entries())
        left.append(e.path);
    // Rows stay for the apps that did not move, in their original order; the moved app's row is
    // gone.
    EXPECT_EQ(left, (QStringList{stuck, outsideApp}));

    // The same kind of run in Chinese must give a detail with the same shape: one processed, one
    // failed, and the missing leftover named with its localized reason.
    useLanguage(AppLanguagePreference::chinese);
    const QString other = env.makeDir(QStringLiteral("Applications/Other.app"));
    model->uninstallSelectedApps({app(other, {missingLeftover})});
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QStringLiteral("卸载完成"); }));
    EXPECT_EQ(
        model->statusDetail(),
        QStringLiteral("已处理 1 个应用项目，1 个没有成功。未能移到废纸篓：“~/Library/Caches/gone”（无法移到废纸篓："
                       "文件或文件夹不存在）。"));
}

// A leftover two apps share that cannot be moved is tried and named once, not once per app.
TEST_F(ModelTrash, ASharedLeftoverThatFailsIsNamedOnce)
{
    const QString appA = env.makeDir(QStringLiteral("Applications/A.app"));
    const QString appB = env.makeDir(QStringLiteral("Applications/B.app"));
    const QString common = file(QStringLiteral("Library/Shared/common"));
    // The shared leftover is refused. Both apps list it, yet the expected detail names it only
    // once.
    failing->insert(common);
    auto model = makeModel();
    const QList<UninstallPreviewReport::Entry> entries{app(appA, {common}), app(appB, {common})};
    withUninstallReport(*model, entries);
    model->uninstallSelectedApps(entries);
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QLatin1String("Uninstall Complete"); }));

    // Only one Trash call for the shared leftover, although two apps list it.
    EXPECT_EQ(calls->count(common), 1);
    EXPECT_EQ(
        model->statusDetail(),
        QStringLiteral(
            "Processed 2 app items. 1 failed. Not moved to Trash: “~/Library/Shared/common” (refused by the test)."));
    EXPECT_TRUE(exists(common));
}

TEST_F(ModelTrash, AnUninstallThatMovesNoAppChangesNothingButTheBanner)
{
    const QString stuck = env.makeDir(QStringLiteral("Applications/Stuck.app"));
    const QString leftover = file(QStringLiteral("Library/Caches/stuck"));
    failing->insert(stuck);
    {
        // A count of 6 is stored before the model exists. An uninstall that moves no app must
        // leave this value unchanged.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastUninstallCount"), 6);
        store->sync();
        SettingsStore::loadCopy();
    }
    auto model = makeModel();
    withUninstallReport(*model, {app(stuck, {leftover})});
    // The report held before the run is kept so the test can check that it is still the same
    // report afterwards.
    const auto report = model->uninstallPreviewReport();
    model->uninstallSelectedApps({app(stuck, {leftover})});
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QLatin1String("Not Completed"); }));
    const QString detail
        = QStringLiteral("The selected apps could not be processed. Not moved to Trash: “~/Applications/Stuck.app” "
                         "(refused by the test).");
    EXPECT_EQ(model->statusDetail(), detail);
    // The page says so too, after the banner has gone with the run.
    EXPECT_EQ(model->pageFailure(AppFeature::uninstall),
              (AppModel::PageFailure{QStringLiteral("Not Completed"), detail}));
    EXPECT_TRUE(exists(leftover));
    // With no app moved, the report is not rebuilt and the stored count stays at 6.
    EXPECT_EQ(model->uninstallPreviewReport(), report);
    EXPECT_EQ(model->lastUninstallCount(), 6);
    EXPECT_FALSE(model->isRunning());
}

TEST_F(ModelTrash, UninstallWithoutReportEndsWithAnEmptyOneAndAnEmptySelectionOnlyAlerts)
{
    auto model = makeModel();
    // Counts every change of isRunning. Zero after the empty selection means no run was ever
    // started.
    QSignalSpy running(model.get(), &AppModel::isRunningChanged);
    model->uninstallSelectedApps({});
    drainEvents();
    EXPECT_EQ(model->alertMessage(), QStringLiteral("Choose the apps you want to process first."));
    EXPECT_EQ(running.count(), 0);

    const QString a = env.makeDir(QStringLiteral("Applications/A.app"));
    // No uninstall scan ran before this, so the model holds no report until the run ends.
    model->uninstallSelectedApps({app(a, {})});
    ASSERT_TRUE(spinUntil([&] { return model->statusTitle() == QLatin1String("Uninstall Complete"); }));
    // With no report held before, the run leaves an empty report rather than none.
    ASSERT_TRUE(model->uninstallPreviewReport());
    EXPECT_TRUE(model->uninstallPreviewReport()->entries().isEmpty());
}

// ---- Installer batch -------------------------------------------------------------------------

TEST_F(ModelTrash, InstallerBatchCountsAndRemovesOnlyWhatReallyMoved)
{
    const QString a = file(QStringLiteral("Downloads/a.dmg"));
    const QString b = file(QStringLiteral("Downloads/b.pkg"));
    const QString outside = env.writeFile(env.outside() + QStringLiteral("/c.dmg"), "canary");
    const auto entry = [](const QString& path, qint64 bytes) {
        InstallerPreviewReport::Entry e;
        e.path = path;
        e.name = QFileInfo(path).fileName();
        e.byteCount = bytes;
        return e;
    };
    // The preview lists three files of 1000, 20000 and 300000 bytes, the last one outside the
    // home.
    services.installerPreview = [&](const QString&) {
        return ready(InstallerPreviewReport({entry(a, 1000), entry(b, 20000), entry(outside, 300000)}, fixedNow()));
    };
    auto model = makeModel();
    ASSERT_TRUE(finish(model->execute(AppActionFactory::installer(true, false))));
    // The outside file sits between the two inside ones. Its refusal must not stop b from moving.
    ASSERT_TRUE(finish(model->moveInstallersToTrash({a, outside, b})));

    EXPECT_TRUE(exists(outside));
    EXPECT_FALSE(calls->contains(outside));
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Moved to Trash"));
    EXPECT_EQ(model->statusDetail(),
              QStringLiteral("Moved 2 installer files. 1 failed. Not moved to Trash: “%1” (outside the allowed scope).")
                  .arg(outside));
    EXPECT_EQ(model->lastInstallerCleanedCount(), 2);
    // 1000 + 20000 = 21000 bytes, taken from the report rows of the files that moved. The refused
    // file's 300000 bytes are not counted.
    EXPECT_EQ(model->lastInstallerCleanedBytes(), 21000);
    // The scan date is fixedNow in seconds, 1700000000.
    EXPECT_EQ(model->lastInstallerScanDate(), 1700000000.0);
    // Only the row of the file that stayed is left in the report.
    ASSERT_EQ(model->installerPreviewReport()->entries().size(), 1);
    EXPECT_EQ(model->installerPreviewReport()->entries().first().path, outside);

    // The counters hold the last batch only.
    useLanguage(AppLanguagePreference::chinese);
    // d is not listed in the report, so it counts as one file with no bytes. The values replace
    // the earlier 2 and 21000 rather than adding to them.
    const QString d = file(QStringLiteral("Downloads/d.zip"));
    ASSERT_TRUE(finish(model->moveInstallersToTrash({d})));
    EXPECT_EQ(model->statusDetail(), QStringLiteral("已移动 1 个安装包。"));
    EXPECT_EQ(model->lastInstallerCleanedCount(), 1);
    EXPECT_EQ(model->lastInstallerCleanedBytes(), 0);
}

TEST_F(ModelTrash, InstallerBatchWithNothingMovedOrNothingChosen)
{
    auto model = makeModel();
    // An empty selection only raises an alert, and no path reaches the Trash.
    ASSERT_TRUE(finish(model->moveInstallersToTrash({})));
    EXPECT_EQ(model->alertMessage(), QStringLiteral("Choose the installer files you want to clean up first."));
    EXPECT_TRUE(calls->isEmpty());

    const QString missing = env.home() + QStringLiteral("/Downloads/missing.dmg");
    // One missing file inside the home and one path outside it. Neither moves, which gives the
    // "Not Completed" outcome.
    ASSERT_TRUE(finish(model->moveInstallersToTrash({missing, QStringLiteral("/etc/hosts")})));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Not Completed"));
    const QString detail = QStringLiteral("The selected installer files could not be moved. Not moved to Trash: "
                                          "“~/Downloads/missing.dmg” (Could not move to Trash: No such file or "
                                          "directory); “/etc/hosts” (outside the allowed scope).");
    EXPECT_EQ(model->statusDetail(), detail);
    // No scan ran and nothing moved, so the model still holds no installer report.
    EXPECT_FALSE(model->installerPreviewReport());
    EXPECT_EQ(model->pageFailure(AppFeature::installer),
              (AppModel::PageFailure{QStringLiteral("Not Completed"), detail}));
    // The scan date stays at 0 when nothing moved.
    EXPECT_EQ(model->lastInstallerScanDate(), 0.0);

    // A successful move with no report held creates an empty report.
    ASSERT_TRUE(finish(model->moveInstallersToTrash({file(QStringLiteral("Downloads/x.dmg"))})));
    ASSERT_TRUE(model->installerPreviewReport()); // none held before: an empty report now
    EXPECT_TRUE(model->installerPreviewReport()->entries().isEmpty());
}

// ---- Single move -----------------------------------------------------------------------------

TEST_F(ModelTrash, SingleMoveCountsProjectItemsAndDropsThemFromTheProjectReport)
{
    const QString build = env.makeDir(QStringLiteral("code/app/node_modules"));
    env.writeFile(build + QStringLiteral("/pkg/index.js"), "module");
    const QString other = env.makeDir(QStringLiteral("code/app/target"));
    // Two project rows, build at 5000 bytes and target at 7 bytes, both under the scanned root.
    services.purgePreview = [&](const QString& root) {
        PurgePreviewReport::Entry e1;
        e1.path = build;
        e1.byteCount = 5000;
        PurgePreviewReport::Entry e2;
        e2.path = other;
        e2.byteCount = 7;
        return ready(PurgePreviewReport(root, {e1, e2}, fixedNow()));
    };
    {
        // Stored totals of 10 items and 100 bytes. Project moves add to these instead of replacing
        // them.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastPurgeCleanedCount"), 10);
        store->setValue(QStringLiteral("lastPurgeCleanedBytes"), 100);
        store->sync();
        SettingsStore::loadCopy();
    }
    auto model = makeModel();
    ASSERT_TRUE(finish(model->execute(AppActionFactory::purge(true, false))));
    ASSERT_TRUE(finish(model->moveToTrash(build)));
    EXPECT_FALSE(exists(build));
    // 10 + 1 = 11 items and 100 + 5000 = 5100 bytes, using the moved row's byte count.
    EXPECT_EQ(model->lastPurgeCleanedCount(), 11);
    EXPECT_EQ(model->lastPurgeCleanedBytes(), 5100);
    EXPECT_EQ(model->lastPurgeScanDate(), 1700000000.0);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Moved to Trash"));
    EXPECT_EQ(model->statusDetail(), QStringLiteral("The selected item has been moved to Trash."));
    // The moved folder's row is removed and target's row stays.
    ASSERT_EQ(model->purgePreviewReport()->entries().size(), 1);
    EXPECT_EQ(model->purgePreviewReport()->entries().first().path, other);

    // An item the report does not list counts with no bytes.
    ASSERT_TRUE(finish(model->moveToTrash(file(QStringLiteral("notes.txt")))));
    // The unlisted file adds one item and no bytes: 12 items, still 5100 bytes.
    EXPECT_EQ(model->lastPurgeCleanedCount(), 12);
    EXPECT_EQ(model->lastPurgeCleanedBytes(), 5100);
}

TEST_F(ModelTrash, SingleMoveFromStorageAnalysisIsNotCreditedToProjectCleanup)
{
    services.analysis = [](const QString& root) {
        AnalysisReport r;
        r.path = root;
        // A size is set so the comparison at the end checks that a non-empty analysis report is
        // left as it was.
        r.totalSize = 9;
        return r;
    };
    auto model = makeModel();
    model->analyzePath(env.home());
    // analyzePath answers asynchronously, so the loop spins until the report is in the model.
    ASSERT_TRUE(spinUntil([&] { return model->analysisReport().has_value(); }));
    const auto analysis = model->analysisReport();
    const QString big = file(QStringLiteral("Movies/big.mov"));
    ASSERT_TRUE(finish(model->moveToTrash(big, AppFeature::analyze)));
    EXPECT_FALSE(exists(big));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Moved to Trash"));
    // A move begun from storage analysis leaves all project counters and the project scan date at
    // 0.
    EXPECT_EQ(model->lastPurgeCleanedCount(), 0);
    EXPECT_EQ(model->lastPurgeCleanedBytes(), 0);
    EXPECT_EQ(model->lastPurgeScanDate(), 0.0);
    EXPECT_EQ(model->analysisReport(), analysis);
}

TEST_F(ModelTrash, SingleMoveRefusalsAndFailuresAlertAndCountNothing)
{
    auto model = makeModel();
    QSignalSpy any(model.get(), &AppModel::changed);
    // With no path given, the call does nothing visible: not one `changed` signal.
    model->moveToTrash(std::nullopt);
    EXPECT_EQ(any.count(), 0);

    const QString canary = env.writeFile(env.outside() + QStringLiteral("/keep.txt"), "canary");
    // Each path breaks the scope rule in a different way: outside the home, the home itself,
    // relative, or climbing out with "..".
    const QStringList refused{
        canary,
        env.home(),                      // a root itself
        QStringLiteral("relative/path"), // not absolute
        env.home() + QStringLiteral("/../outside/keep.txt"),
    };
    for (const QString& path : refused) {
        // The alert is cleared before each move, so every expectation sees that move's own alert.
        model->setAlertMessage(std::nullopt);
        ASSERT_TRUE(finish(model->moveToTrash(path)));
        EXPECT_EQ(model->alertMessage(),
                  QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash."))
            << qPrintable(path);
    }
    // None of the refused paths reached the Trash call, and both the canary and the home are still
    // there.
    EXPECT_TRUE(calls->isEmpty());
    EXPECT_TRUE(exists(canary));
    EXPECT_TRUE(exists(env.home()));

    model->setAlertMessage(std::nullopt);
    // A missing file inside the home passes the scope check but fails in the Trash. That gives a
    // non-empty alert and no project count.
    ASSERT_TRUE(finish(model->moveToTrash(env.home() + QStringLiteral("/missing"))));
    ASSERT_TRUE(model->alertMessage());
    EXPECT_FALSE(model->alertMessage()->isEmpty());
    EXPECT_EQ(model->lastPurgeCleanedCount(), 0);
    EXPECT_EQ(model->statusTitle(), QStringLiteral("准备就绪"));

    useLanguage(AppLanguagePreference::chinese);
    // The same refusal in Chinese gives the localized alert.
    ASSERT_TRUE(finish(model->moveToTrash(canary)));
    EXPECT_EQ(model->alertMessage(), QStringLiteral("这个路径不在允许范围内，无法移到废纸篓。"));
}

// Items already in the Trash, and its info folder, could be moved into it: every earlier info file
// then lay inside files/info and nothing could be restored.
TEST_F(ModelTrash, NothingInTheTrashNorTheTrashItselfIsMovedTable)
{
    auto model = makeModel();
    // A real item and its info record are put in the Trash first, so the checks below can see
    // whether either is disturbed.
    ASSERT_TRUE(finish(model->moveToTrash(file(QStringLiteral("Downloads/setup.dmg")))));
    const QString trash = env.home() + QStringLiteral("/.local/share/Trash");
    const QString item = trash + QStringLiteral("/files/setup.dmg");
    const QString record = trash + QStringLiteral("/info/setup.dmg.trashinfo");
    ASSERT_TRUE(exists(item));
    const QString app = env.makeDir(QStringLiteral("Applications/Tool.app"));
    // Three kinds of operation are each tried on six paths. The uninstall operation passes each
    // path as a leftover of Tool.app.
    const struct {
        const char* name;
        std::function<QFuture<void>(AppModel&, const QString&)> move;
    } operations[] = {
        {"a single move", [](AppModel& m, const QString& path) { return m.moveToTrash(path, AppFeature::analyze); }},
        {"an installer batch", [](AppModel& m, const QString& path) { return m.moveInstallersToTrash({path}); }},
        {"an uninstall leftover",
         [app](AppModel& m, const QString& path) { return m.uninstallSelectedApps({::app(app, {path})}); }},
    };
    for (const auto& operation : operations) {
        // The Trash root, its info and files folders, the trashed item, its record, and
        // ".local/share", which contains the Trash.
        for (const QString& path : {trash, trash + QStringLiteral("/info"), trash + QStringLiteral("/files"), item,
                                    record, env.home() + QStringLiteral("/.local/share")}) {
            SCOPED_TRACE(std::string(operation.name) + " of " + path.toStdString());
            // Brings Tool.app back before each round, since the uninstall operation moves it to
            // the Trash.
            env.makeDir(app);
            // The log is cleared so the check below sees only this round's calls.
            calls->clear();
            ASSERT_TRUE(finish(operation.move(*model, path)));
            EXPECT_FALSE(calls->contains(path)) << "refused before the Trash is touched";
            EXPECT_TRUE(exists(item));
            EXPECT_TRUE(exists(record));
        }
    }
    // Among names in the info folder containing "setup.dmg", only the one record is present, so no
    // extra record for the item was written by any round.
    EXPECT_EQ(QDir(trash + QStringLiteral("/info"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .filter(QStringLiteral("setup.dmg")),
              QStringList{QStringLiteral("setup.dmg.trashinfo")});
}

// A folder was moved with the live mount inside it; where no real mount can be made, the mount table
// the move reads says where one is.
TEST_F(ModelTrash, AFolderWithAMountPointBelowItIsRefusedWithAMessage)
{
    const QString project = env.makeDir(QStringLiteral("code/app"));
    const QString mount = env.makeDir(QStringLiteral("code/app/node_modules/.cache/shared"));
    // A two-line mount table: the root filesystem, and one more mount whose mount point is the
    // `mount` folder deep under the project.
    const QString table = env.writeFile(env.outside() + QStringLiteral("/mountinfo"),
                                        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n50 22 0:60 / " + QFile::encodeName(mount)
                                            + " rw - nfs srv:/x rw\n");
    const QString home = env.home();
    // Replaces the recorder with a direct call to TrashMove that passes the table. The mount check
    // reads this file, so `calls` stays unused in this test.
    services.moveToTrash = [home, table](const QString& path, const QString& folder, QString* error) {
        return TrashMove::moveToTrash(path, folder, home, error, table);
    };
    auto model = makeModel();
    // The project folder is an ancestor of the mount point. It is refused with a message naming
    // the mount, and nothing under it moves.
    ASSERT_TRUE(finish(model->moveToTrash(project, AppFeature::purge)));
    EXPECT_EQ(model->alertMessage(),
              QStringLiteral("This folder holds a mount point (“") + mount
                  + QStringLiteral("”), so it cannot be moved to Trash."));
    EXPECT_TRUE(exists(mount));
    EXPECT_EQ(model->lastPurgeCleanedCount(), 0);

    // An installer batch on node_modules, which also holds the mount point, fails as a whole with
    // "Not Completed".
    ASSERT_TRUE(finish(model->moveInstallersToTrash({project + QStringLiteral("/node_modules")})));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Not Completed"));
    EXPECT_TRUE(exists(mount));
}

// Smart Clean kept a protected Trash item but deleted its info file, so it could not be restored.
TEST_F(ModelTrash, SmartCleanKeepsAProtectedTrashItemWithItsInfoFile)
{
    const QString trash = env.home() + QStringLiteral("/.local/share/Trash");
    // Two Trash items, each with its own info record.
    for (const char* name :
         {"files/old notes.txt", "info/old notes.txt.trashinfo", "files/other.txt", "info/other.txt.trashinfo"})
        env.writeFile(trash + QLatin1Char('/') + QString::fromUtf8(name), "x");
    // Only "old notes.txt" is protected, through a $HOME-relative whitelist path.
    CleanWhitelistStore::save({{QStringLiteral("$HOME/.local/share/Trash/files/old notes.txt")}}, env.home());
    CleanPreviewReport report;
    report.generatedAt = fixedNow();
    // One cleanable entry covers the whole Trash folder, so the whitelist decides what survives
    // inside it.
    report.entries.append(
        {QUuid::createUuid(), QStringLiteral("Trash"), trash, std::nullopt, CleanPreviewEntryStatus::cleanable});
    services.cleanPreview = [report] { return ready(report); };
    // The real executor is used so the whitelist is applied to the real files on disk.
    services.cleanExecutor = AppModelServices::real().cleanExecutor;
    auto model = makeModel();
    // The clean action runs twice, first with true and then with false as its first argument. The
    // second run is the one expected to report the cleanup.
    ASSERT_TRUE(finish(model->execute(AppActionFactory::clean(true, false))));
    ASSERT_TRUE(finish(model->execute(AppActionFactory::clean(false, false))));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Cleanup Complete"));
    // Two items are reported cleaned, and both files of the unprotected entry are expected gone
    // below.
    EXPECT_EQ(model->statusDetail(), QStringLiteral("Cleaned 2 items."));
    // The protected item and its info record both stay, so the item can still be restored.
    EXPECT_TRUE(exists(trash + QStringLiteral("/files/old notes.txt")));
    EXPECT_TRUE(exists(trash + QStringLiteral("/info/old notes.txt.trashinfo")));
    EXPECT_FALSE(exists(trash + QStringLiteral("/files/other.txt")));
    EXPECT_FALSE(exists(trash + QStringLiteral("/info/other.txt.trashinfo")));
}

} // namespace
