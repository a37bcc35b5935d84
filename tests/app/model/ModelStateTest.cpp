/*
 * Tests that an AppModel built over fake services in a temporary home starts from fixed defaults,
 * reads and writes its persisted values through the settings store, reports a settings file that
 * cannot be read, and runs its start-up steps in a set order. The ModelState fixture pins the
 * language to English before each test and builds the services from its own TestEnv, so every test
 * has its own settings file. settingsBytes reads that file raw, so a test can compare it before
 * and after and tell whether anything was written. Many tests swap single service callbacks for
 * probes that log, throw or wait, then drive the model with finish, spinUntil and drainEvents.
 */
#include "core/model/AppActionFactory.h"
#include "base/AtomicFile.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/core/engines/clean/CleanFixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace roror;
using namespace roror::test;

namespace {

class ModelState : public ::testing::Test {
protected:
    void SetUp() override { useLanguage(AppLanguagePreference::english); }

    // Yields a fixed marker when the file cannot be opened, so a file that is absent both before
    // and after still compares equal instead of failing the check.
    QByteArray settingsBytes() const
    {
        QFile file(env.settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    TestEnv env;
    // Declared after env on purpose: members are built in declaration order, so env exists when
    // fakeServices reads it.
    AppModelServices services = fakeServices(env);
};

TEST_F(ModelState, StartsWithTheDocumentedValuesAndWritesNothing)
{
    // Comparing the raw bytes catches any write at all, even one that stores the very same values
    // again.
    const QByteArray before = settingsBytes();
    AppModel model(services);
    EXPECT_EQ(settingsBytes(), before);

    // The status title and detail are still the first Chinese texts although English was chosen;
    // as UpdateTextFollowsTheLanguage shows, these texts are fixed once set and do not follow a
    // language switch.
    EXPECT_EQ(model.selectedFeature(), AppFeature::dashboard);
    EXPECT_EQ(model.versionText(), QStringLiteral("未检查"));
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.runningFeature(), std::nullopt);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("选择一个项目开始检查。"));
    EXPECT_FALSE(model.statusReport());
    EXPECT_FALSE(model.isRefreshingStatus());
    EXPECT_FALSE(model.isLiveStatusActive());
    EXPECT_TRUE(model.processUsage().isEmpty());
    EXPECT_FALSE(model.analysisReport());
    EXPECT_FALSE(model.cleanPreviewReport());
    EXPECT_FALSE(model.optimizePreviewReport());
    EXPECT_FALSE(model.installerPreviewReport());
    EXPECT_FALSE(model.purgePreviewReport());
    EXPECT_FALSE(model.uninstallPreviewReport());
    EXPECT_EQ(model.scanPath(), env.home());
    EXPECT_EQ(model.analysisPath(), env.home()); // the home has no ~/Library; with one it is that
    EXPECT_FALSE(model.pageFailure(AppFeature::analyze));
    EXPECT_TRUE(model.recentScanPaths().isEmpty());
    EXPECT_TRUE(model.cleanWhitelistText().isEmpty());
    EXPECT_FALSE(model.showingCleanProtectionSheet());
    EXPECT_TRUE(model.optimizeWhitelistSelection().isEmpty());
    EXPECT_TRUE(model.optimizeWhitelistCustomKeys().isEmpty());
    EXPECT_FALSE(model.showingOptimizeProtectionSheet());
    EXPECT_FALSE(model.pendingAction());
    EXPECT_FALSE(model.alertMessage());
    EXPECT_FALSE(model.isCheckingForUpdates());
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("Updates have not been checked yet."));
    EXPECT_FALSE(model.latestUpdateVersionText());
    EXPECT_FALSE(model.updateDownloadURL());
    // A default-built installer state is the expected resting state before any update check.
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState{});
    EXPECT_FALSE(model.showingUpdateSheet());
    EXPECT_NE(model.updateInstaller(), nullptr);
    EXPECT_EQ(model.windowBackgroundRevision(), 0);

    // An empty store reads as the defaults: no page shows a last run.
    EXPECT_EQ(model.lastInstallerScanDate(), 0.0);
    EXPECT_EQ(model.lastInstallerCleanedCount(), 0);
    EXPECT_EQ(model.lastInstallerCleanedBytes(), 0);
    EXPECT_EQ(model.lastPurgeScanDate(), 0.0);
    EXPECT_EQ(model.lastPurgeCleanedCount(), 0);
    EXPECT_EQ(model.lastPurgeCleanedBytes(), 0);
    EXPECT_EQ(model.lastAnalysisDate(), 0.0);
    EXPECT_EQ(model.lastAnalysisPathStored(), QString());
    EXPECT_EQ(model.lastAnalysisTotalSize(), 0);
    EXPECT_EQ(model.lastAnalysisTotalFiles(), 0);
    EXPECT_EQ(model.lastOptimizeDate(), 0.0);
    EXPECT_EQ(model.lastOptimizeCount(), 0);
    EXPECT_EQ(model.lastUninstallDate(), 0.0);
    EXPECT_EQ(model.lastUninstallCount(), 0);
    EXPECT_EQ(model.lastCleanDate(), 0.0);
    EXPECT_EQ(model.lastCleanCount(), 0);
    EXPECT_TRUE(model.showHealthAura());
    EXPECT_EQ(model.customWindowBackgroundPath(), QString());
    EXPECT_FALSE(model.customWindowBackgroundURL());

    // Reading the persisted values wrote nothing either.
    EXPECT_EQ(settingsBytes(), before);
}

// The update line follows a language switch at once; the status title keeps its first text.
// A settings file the store cannot read is named in the window, read before the model was made
// or after, and once for each new failure.
TEST_F(ModelState, ASettingsFileThatCannotBeReadIsNamed)
{
    // Writes a valid file first, so the only fault is the size that comes next.
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("showHealthAura"), false}}), std::nullopt);
    // 80 << 20 is 83,886,080 bytes (80 MiB), past the 64 MiB limit named in the expected message,
    // so the store refuses the file by its size alone.
    ASSERT_EQ(::truncate(QFile::encodeName(env.settingsPath()).constData(), 80 << 20), 0);
    EXPECT_FALSE(SettingsStore::loadCopy());
    // The failure happened before the model existed, yet the model must still name it in its
    // alert.
    AppModel model(services);
    const QString named = QStringLiteral("The settings could not be read: %1: larger than the 64 MiB a settings file "
                                         "may hold")
                              .arg(env.settingsPath());
    EXPECT_EQ(model.alertMessage(), named);
    // Clearing the alert and then failing the same way again must not bring it back: only a new
    // failure is announced.
    model.setAlertMessage(std::nullopt);
    // Lets any queued notice from the store reach the model before the check below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(SettingsStore::loadCopy());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.alertMessage(), std::nullopt);

    // Truncating to zero leaves an empty file, which loads and reads as the defaults.
    ASSERT_EQ(::truncate(QFile::encodeName(env.settingsPath()).constData(), 0), 0);
    EXPECT_TRUE(SettingsStore::loadCopy());
    ASSERT_TRUE(QFile::remove(env.settingsPath()));
    // A directory in the file's place is a different failure, raised after the model was made;
    // spinUntil is needed because that notice reaches the model later.
    ASSERT_TRUE(QDir().mkdir(env.settingsPath()));
    EXPECT_FALSE(SettingsStore::loadCopy());
    EXPECT_TRUE(spinUntil([&] { return model.alertMessage().has_value(); }));
    EXPECT_EQ(model.alertMessage(),
              QStringLiteral("The settings could not be read: %1: not a regular file").arg(env.settingsPath()));
    ASSERT_TRUE(QDir().rmdir(env.settingsPath()));
}

TEST_F(ModelState, UpdateTextFollowsTheLanguage)
{
    // Chinese is chosen before the model is built, then English afterwards, to see which texts
    // follow the switch.
    useLanguage(AppLanguagePreference::chinese);
    AppModel model(services);
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("还没有检查更新。"));
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("Updates have not been checked yet."));
    // The status title keeps the Chinese text it started with, unlike the update line.
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
}

// The store key is lastAnalysisPath, while the model's accessor is named lastAnalysisPathStored;
// the list must hold store names, not accessor names.
TEST_F(ModelState, PersistedKeysAreTheEighteenStoreNames)
{
    const QStringList keys = AppModel::persistedKeys();
    EXPECT_EQ(keys.size(), 18);
    EXPECT_TRUE(keys.contains(QStringLiteral("lastAnalysisPath")));
    EXPECT_FALSE(keys.contains(QStringLiteral("lastAnalysisPathStored")));

    // Values put in the store under those keys are what the model reads.
    {
        // Writes straight through the store and syncs to disk; loadCopy then refreshes the copy so
        // the model built below reads these values.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastAnalysisPath"), QStringLiteral("/tmp/x"));
        store->setValue(QStringLiteral("lastCleanCount"), 7);
        store->setValue(QStringLiteral("lastCleanDate"), 1234.5);
        store->setValue(QStringLiteral("showHealthAura"), false);
        // 5,000,000,000 is above the 32-bit int maximum of 2,147,483,647, so reading it back
        // proves the value keeps all 64 bits.
        store->setValue(QStringLiteral("lastInstallerCleanedBytes"), Q_INT64_C(5000000000));
        store->sync();
        SettingsStore::loadCopy();
    }
    AppModel model(services);
    EXPECT_EQ(model.lastAnalysisPathStored(), QStringLiteral("/tmp/x"));
    EXPECT_EQ(model.lastCleanCount(), 7);
    EXPECT_EQ(model.lastCleanDate(), 1234.5);
    EXPECT_FALSE(model.showHealthAura());
    EXPECT_EQ(model.lastInstallerCleanedBytes(), Q_INT64_C(5000000000));
}

TEST_F(ModelState, EveryAssignmentNotifiesButPersistedValuesSkipTheModelWideNotice)
{
    AppModel model(services);
    QSignalSpy feature(&model, &AppModel::selectedFeatureChanged);
    QSignalSpy any(&model, &AppModel::changed);
    // Setting the value the model already holds still emits both the feature signal and the
    // model-wide changed signal, once each.
    model.setSelectedFeature(AppFeature::dashboard); // same value
    EXPECT_EQ(feature.count(), 1);
    EXPECT_EQ(any.count(), 1);

    QSignalSpy aura(&model, &AppModel::showHealthAuraChanged);
    // A persisted value emits its own signal but not changed, which stays at 1, and is written to
    // the store.
    model.setShowHealthAura(false);
    EXPECT_EQ(aura.count(), 1);
    EXPECT_EQ(any.count(), 1);
    EXPECT_FALSE(SettingsStore::open()->value(QStringLiteral("showHealthAura")).toBool());
    // A fresh model built over the same services reads the stored false.
    EXPECT_FALSE(AppModel(services).showHealthAura()); // survives a new model
}

// A write on its way waits for the disk (here for another writer's lock); the window reading
// the settings meanwhile does not wait with it, and sees the value on its way.
TEST_F(ModelState, ReadingTheSettingsNeverWaitsForAWriteOnItsWay)
{
    // Shared and atomic because the completion callback may run on another thread and outlive this
    // frame.
    auto landed = std::make_shared<std::atomic<bool>>(false);
    const auto write = services.writeSettings;
    // Wraps the real writer so the test learns the moment the write has actually reached the disk.
    services.writeSettings = [write, landed](QList<std::pair<QString, QVariant>> values,
                                             std::function<void(const std::optional<QString>&)> done) {
        write(std::move(values), [landed, done](const std::optional<QString>& error) {
            landed->store(true);
            done(error);
        });
    };
    AppModel model(services);
    int error = 0;
    // Holding the save lock on the settings target makes the model's own write wait for it.
    auto otherWriter = std::make_unique<SaveLock>(saveTarget(env.settingsPath(), &error));
    ASSERT_EQ(otherWriter->acquire(), std::nullopt);

    // Both reads below answer at once from the value on its way, while the write is still blocked
    // on the lock.
    model.setShowHealthAura(false);
    EXPECT_EQ(model.lastCleanDate(), 0.0);
    EXPECT_FALSE(model.showHealthAura());
    EXPECT_FALSE(landed->load()) << "the read waited for the write";

    // Releasing the lock lets the blocked write finish.
    otherWriter.reset();
    ASSERT_TRUE(spinUntil([&] { return landed->load(); }));
    drainEvents();
    // No alert means the write that waited did succeed.
    EXPECT_FALSE(model.alertMessage());
    EXPECT_FALSE(SettingsStore::open()->value(QStringLiteral("showHealthAura")).toBool());
}

TEST_F(ModelState, StartupRunsItsStepsInOrder)
{
    // The steps run on pool threads, so the log is shared and guarded by a mutex.
    auto log = std::make_shared<QStringList>();
    auto logMutex = std::make_shared<QMutex>();
    const auto note = [log, logMutex](const QString& step) {
        QMutexLocker lock(logMutex.get());
        log->append(step);
    };
    // A background path whose file is gone must be cleared before the first snapshot.
    {
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("customWindowBackgroundPath"), env.home() + QStringLiteral("/gone.png"));
        store->sync();
        SettingsStore::loadCopy();
    }
    const QString settingsPath = env.settingsPath();
    services.loadCleanWhitelist = [note](const QString&) {
        note(QStringLiteral("clean list"));
        return CleanWhitelistState{};
    };
    services.loadOptimizeWhitelist = [note](const QString&) {
        note(QStringLiteral("safeguards"));
        return OptimizeWhitelistState{{QStringLiteral("dns")}, {QStringLiteral("custom")}};
    };
    // Reads the file directly, so the logged background is what is on disk at the moment of the
    // snapshot; an empty value after the equals sign proves the stale path was cleared first.
    services.statusSnapshot = [note, settingsPath](const std::optional<QList<SystemReport::ProcessInfo>>&) {
        QSettings store(settingsPath, QSettings::IniFormat);
        note(QStringLiteral("snapshot, background=")
             + store.value(QStringLiteral("customWindowBackgroundPath")).toString());
        return SystemReport{};
    };
    services.processSnapshot = [note] {
        note(QStringLiteral("processes"));
        return QList<SystemReport::ProcessInfo>{process(1, QStringLiteral("init"))};
    };
    services.updateFeedURL = [note]() -> std::optional<QUrl> {
        note(QStringLiteral("feed"));
        return std::nullopt;
    };

    AppModel model(services);
    // finish waits for the start-up future to complete.
    ASSERT_TRUE(finish(model.runStartupSequence()));
    // The safeguards are read on a run of their own beside the rest of the start.
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));

    QStringList steps = *log;
    // The safeguard read runs on its own, so its place in the log is not fixed; it must still
    // happen exactly once.
    EXPECT_EQ(steps.removeAll(QStringLiteral("safeguards")), 1);
    // What remains must be exactly these three, in this order, so the clean list loader is never
    // called during start-up.
    EXPECT_EQ(
        steps,
        (QStringList{QStringLiteral("snapshot, background="), QStringLiteral("processes"), QStringLiteral("feed")}));
    EXPECT_EQ(model.versionText(), QStringLiteral("1.2.3"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Roror Ready"));
    EXPECT_EQ(model.statusDetail(),
              QStringLiteral("You can scan, preview, and clean directly without an external terminal tool."));
    EXPECT_EQ(model.optimizeWhitelistSelection(), QSet<QString>{QStringLiteral("dns")});
    EXPECT_EQ(model.optimizeWhitelistCustomKeys(), QStringList{QStringLiteral("custom")});
    EXPECT_TRUE(model.statusReport());
    EXPECT_EQ(model.processUsage().size(), 1);
    // A feed callback that returns no URL gives the not-configured text rather than a failed
    // check.
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("The update feed URL has not been configured."));
    EXPECT_FALSE(model.alertMessage());
}

TEST_F(ModelState, StartupShowsAnUnreadableSafeguardListButNotAFailingUpdateCheck)
{
    // The safeguard loader throws, and the exception's own text becomes the alert.
    services.loadOptimizeWhitelist
        = [](const QString&) -> OptimizeWhitelistState { throw std::runtime_error("safeguards unreadable"); };
    services.updateFeedURL
        = []() -> std::optional<QUrl> { return QUrl(QStringLiteral("https://127.0.0.1/feed.json")); };
    AppModel model(services);
    ASSERT_TRUE(finish(model.runStartupSequence()));
    // The safeguards are read on a run of their own beside the rest of the start.
    ASSERT_TRUE(spinUntil([&] { return !model.optimizeWhitelistLoading(); }));
    EXPECT_EQ(model.alertMessage(), QStringLiteral("safeguards unreadable"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Roror Ready"));
    // The failed update check shows only in the update line, not as an alert, and the status
    // banner still reads ready.
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("Update check failed: no network in tests"));
    EXPECT_FALSE(model.isCheckingForUpdates());
}

// The safeguard list was opened blocking on the GUI thread at start-up: a named pipe there hung the
// program before its window answered. Now it is refused, said, and an optimization run stops on it.
TEST_F(ModelState, ANamedPipeForTheSafeguardListNeitherHangsStartUpNorLetsARunGoOn)
{
    // Uses the real loader so it opens the real file at the path below.
    services.loadOptimizeWhitelist = AppModelServices::real().loadOptimizeWhitelist;
    auto ran = std::make_shared<bool>(false);
    // Flags whether the optimization executor is ever reached.
    services.optimizeExecutor = [ran](const OptimizePreviewReport&, const QSet<QString>&) {
        *ran = true;
        return LocalOptimizeResult{};
    };
    // The pipe is placed where the real loader looks for the safeguard list.
    const QString fifo = env.makeDir(".config/roror") + "/whitelist_optimize";
    ASSERT_TRUE(test::makeFifo(fifo));
    // Only a guard: should start-up wait on the pipe, a writer ends the wait after a long while, so
    // the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> unblocked{false};
    std::thread guard([&] {
        const QDeadlineTimer deadline(60000);
        while (!done) {
            if (deadline.hasExpired()) {
                // Opening a pipe's write end with O_NONBLOCK succeeds only while a reader has it
                // open, so unblocked is set only if the loader was stuck on it.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    unblocked = true;
                    ::close(fd);
                }
            }
            QThread::msleep(10);
        }
    });
    AppModel model(services);
    // The list is read on a run of its own; the start goes on meanwhile and may end first.
    const bool finished = finish(model.runStartupSequence())
        && spinUntil([&] { return model.optimizeWhitelistLoadError().has_value(); });
    // Stopping and joining the guard before any ASSERT matters: an early return would destroy a
    // joinable std::thread, which calls std::terminate.
    done = true;
    guard.join();
    EXPECT_FALSE(unblocked) << "start-up waited on the pipe";
    ASSERT_TRUE(finished);
    ASSERT_TRUE(model.alertMessage());
    EXPECT_TRUE(model.alertMessage()->contains(test::shownPath(fifo))) << model.alertMessage()->toStdString();
    EXPECT_TRUE(model.optimizeWhitelistLoadError());

    model.setAlertMessage(std::nullopt);
    // The run must stop on the recorded load error before the executor is called.
    ASSERT_TRUE(finish(model.execute(AppActionFactory::optimize(false, false))));
    EXPECT_FALSE(*ran);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Optimization Stopped"));
    EXPECT_TRUE(model.statusDetail().contains(test::shownPath(fifo))) << model.statusDetail().toStdString();
    // The stop is shown both in the banner and as an alert, with the same text.
    EXPECT_EQ(model.alertMessage(), model.statusDetail());
    // A stopped run stores no last optimization date.
    EXPECT_EQ(model.lastOptimizeDate(), 0.0);
}

TEST_F(ModelState, EnvironmentTextsFollowTheLanguageOnceAndUseLocalBuildWithoutVersion)
{
    // With no bundle version the version text falls back to the local-build wording.
    services.bundleShortVersion = []() -> std::optional<QString> { return std::nullopt; };
    useLanguage(AppLanguagePreference::chinese);
    AppModel model(services);
    // refreshEnvironment writes the ready banner in the language chosen at that moment; the later
    // switch to English leaves it as it was.
    model.refreshEnvironment();
    EXPECT_EQ(model.versionText(), QStringLiteral("本地版本"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Roror 已就绪"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("可以直接检查、预览和整理，不需要外部终端工具。"));
    useLanguage(AppLanguagePreference::english);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Roror 已就绪"));
}

} // namespace
