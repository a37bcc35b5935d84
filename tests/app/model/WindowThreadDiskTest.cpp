// The window thread touches no disk: the protection sheets read their files, Optimize its
// safeguards and the model its background picture on threads of their own, and a language choice
// is saved on the store's thread. A home (or picture) on a FUSE share whose server never answers,
// mounted in a private mount namespace, and another process holding the settings lock show it.

#include "app/model/AppModel.h"
#include "app/pages/clean/CleanProtectionEditor.h"
#include "app/pages/common/WindowLook.h"
#include "app/pages/installer/InstallerPage.h"
#include "app/pages/optimize/OptimizeSafeguards.h"
#include "app/pages/purge/PurgePage.h"
#include "app/pages/settings/SettingsPage.h"
#include "core/model/AppActionFactory.h"
#include "core/model/AppLocalization.h"
#include "core/model/LocalizationSettings.h"
#include "base/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "tests/app/model/ModelTestSupport.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/support/LockHolder.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Shares.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowThreadWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace roror::test {
namespace {

// How long `call` held the window thread, in ms.
qint64 heldFor(const std::function<void()>& call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return clock.elapsed();
}

// Both sheets open at once over a home on the dead share: each opening returns at once, both show
// they are loading and refuse to save, and both end as the folder having stopped answering, with
// nothing written.
TEST(WindowThreadDisk, BothProtectionSheetsOverADeadHomeLoadOffTheWindowAndSaveNothing)
{
    ROROR_WITH_DEAD_SHARES();
    useLanguage(AppLanguagePreference::english);
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    AppModelServices services = fakeServices(env);
    const AppModelServices real = AppModelServices::real();
    services.loadCleanWhitelist = real.loadCleanWhitelist;
    services.loadOptimizeWhitelist = real.loadOptimizeWhitelist;
    auto saves = std::make_shared<std::atomic<int>>(0);
    services.saveCleanWhitelist
        = [saves](const CleanWhitelistState&, const QString&, const std::optional<CleanWhitelistState>&) { ++*saves; };
    services.saveOptimizeWhitelist = [saves](const OptimizeWhitelistState&, const QString&,
                                             const std::optional<OptimizeWhitelistState>&) { ++*saves; };
    // The model starts over a local home (its start looks at the home), then turns to the share.
    const auto homeNow = std::make_shared<QString>(env.home());
    services.homePath = [homeNow] { return *homeNow; };
    AppModel model(std::move(services));
    *homeNow = share.folder();
    AppModel::setProtectionReadLimit(std::chrono::milliseconds(1500));
    CleanProtectionEditor cleanSheet;
    cleanSheet.setModel(&model);
    OptimizeSafeguards safeguardsSheet;
    safeguardsSheet.setModel(&model);
    const struct {
        const char* sheet;
        AppAction open;
        ProtectionFile* file;
        std::function<QFuture<AppModel::EditorSave>()> save;
    } sheets[] = {
        {"protection list", AppActionFactory::cleanWhitelist(), cleanSheet.file(),
         [&] { return model.saveCleanWhitelistEditor(); }},
        {"safeguards", AppActionFactory::optimizeWhitelist(), safeguardsSheet.file(),
         [&] { return model.saveOptimizeWhitelistEditor(); }},
    };

    WindowThreadWatch watch({share.serverProcessId()});
    for (const auto& sheet : sheets) {
        // Not how fast: a window held by the share never gets past this call.
        EXPECT_LT(heldFor([&] { model.request(sheet.open); }), 100) << sheet.sheet << " was read on the window thread";
    }
    model.setCleanWhitelistText(QStringLiteral("~/typed before the list came"));
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        EXPECT_TRUE(sheet.file->loading());
        EXPECT_FALSE(sheet.file->canSave());
        EXPECT_FALSE(sheet.file->save());
        EXPECT_EQ(outcomeOf(sheet.save()), AppModel::EditorSave::refused);
    }
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        ASSERT_TRUE(spinUntil([&] { return !sheet.file->loading(); }, 30000));
        EXPECT_TRUE(sheet.file->loadFailed());
        EXPECT_TRUE(sheet.file->loadErrorText().contains(QStringLiteral("It stopped answering.")))
            << qPrintable(sheet.file->loadErrorText());
        EXPECT_FALSE(sheet.file->save());
        EXPECT_EQ(outcomeOf(sheet.save()), AppModel::EditorSave::refused);
    }
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/typed before the list came"));
    drainEvents();
    EXPECT_EQ(saves->load(), 0);
    EXPECT_TRUE(watch.stop()) << "the window thread waited on the dead share";
}

// Optimize over a home on the dead share: starting it returns at once, and nothing runs while the
// safeguards have not been read.
TEST(WindowThreadDisk, OptimizeOverADeadHomeStartsOffTheWindowAndRunsNothingUnread)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();

    AppModelServices services = fakeServices(env);
    services.loadOptimizeWhitelist = AppModelServices::real().loadOptimizeWhitelist;
    auto ran = std::make_shared<std::atomic<int>>(0);
    services.optimizeExecutor = [ran](const OptimizePreviewReport&, const QSet<QString>&) {
        ++*ran;
        return LocalOptimizeResult{};
    };
    const auto homeNow = std::make_shared<QString>(env.home());
    services.homePath = [homeNow] { return *homeNow; };
    AppModel model(std::move(services));
    *homeNow = share.folder();

    WindowThreadWatch watch({share.serverProcessId()});
    QFuture<void> run;
    EXPECT_LT(heldFor([&] { run = model.execute(AppActionFactory::optimize(false, false)); }), 100)
        << "the safeguards were read on the window thread";
    // The run goes on to its executor from the window's events.
    EXPECT_LT(heldFor([] { drainEvents(); }), 1000) << "the safeguards were read on the window thread";
    EXPECT_TRUE(model.isRunning());
    // The window keeps answering while the run waits on the share.
    EXPECT_FALSE(spinUntil([&] { return run.isFinished(); }, 500));
    EXPECT_EQ(ran->load(), 0);
    EXPECT_TRUE(watch.stop()) << "the window thread waited on the dead share";
}

// Installer Cleanup's locations, the Pictures folder and a row's Trash permission are looked for
// off the window thread, with ~/Documents, ~/Pictures and ~/nas links into the dead share: each
// page is built, and each Trash button pressed, at once; each shows its value as pending, then as
// much as could be known once the look is given up.
TEST(WindowThreadDisk, PagesLookAtLinksIntoADeadShareOffTheWindow)
{
    ROROR_WITH_DEAD_SHARES();
    useLanguage(AppLanguagePreference::english);
    TestEnv env;
    const DeadShare share(env.outside() + QStringLiteral("/server"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    env.makeDir(QStringLiteral("Downloads"));
    for (const char* name : {"Documents", "Pictures", "nas"}) {
        ASSERT_TRUE(QFile::link(share.folder() + QLatin1Char('/') + QLatin1String(name),
                                env.home() + QLatin1Char('/') + QLatin1String(name)));
    }
    const QString stuck = env.home() + QStringLiteral("/nas/proj/node_modules");
    setWindowLookLimit(std::chrono::milliseconds(1000));
    AppModel model(fakeServices(env));

    WindowThreadWatch watch({share.serverProcessId()});
    std::unique_ptr<InstallerPage> installer;
    EXPECT_LT(heldFor([&] { installer = std::make_unique<InstallerPage>(); }), 100)
        << "the scan locations were looked at on the window thread";
    std::unique_ptr<SettingsPage> settings;
    EXPECT_LT(heldFor([&] { settings = std::make_unique<SettingsPage>(); }), 100)
        << "the Pictures folder was looked at on the window thread";
    PurgePage purge;
    PurgePreviewReport::Entry entry;
    entry.id = QUuid::createUuid();
    entry.path = stuck;
    entry.name = QStringLiteral("node_modules");
    EXPECT_LT(heldFor([&] { purge.entries()->setEntries({entry}, env.home() + QStringLiteral("/nas")); }), 100)
        << "the Trash folders were looked for on the window thread";
    EXPECT_LT(heldFor([&] { purge.askTrash(0); }), 100) << "the Trash permission was looked at on the window thread";

    EXPECT_TRUE(installer->scanLocationsPending());
    EXPECT_EQ(installer->contractSubtitle(), QStringLiteral("Looking at the scan locations…"));
    EXPECT_TRUE(settings->picturesFolderPending());
    EXPECT_EQ(column(*purge.entries(), "trashRefusal"), QStringList{QStringLiteral("Checking where this lies…")});
    EXPECT_TRUE(watch.servesAgain());

    // Given up: what was found before the share held the look, the home, and no Trash offer.
    ASSERT_TRUE(spinUntil([&] { return !installer->scanLocationsPending() && !settings->picturesFolderPending(); }));
    EXPECT_EQ(installer->scanLocationSources(), QStringList{QStringLiteral("Downloads")});
    EXPECT_EQ(settings->picturesFolder(), QUrl::fromLocalFile(QDir::homePath()));
    ASSERT_TRUE(spinUntil([&] {
        return column(*purge.entries(), "trashRefusal")
            == QStringList{QStringLiteral("Where this lies stopped answering; it cannot be moved to Trash now.")};
    }));
    EXPECT_FALSE(purge.hasPendingTrash());
    setWindowLookLimit({});
    EXPECT_TRUE(watch.stop()) << "the window thread waited on the dead share";
}

// The background picture on the dead share: the getters answer at once, and a look that is given
// up forgets nothing.
TEST(WindowThreadDisk, ABackgroundPictureOnADeadShareIsAnsweredAtOnceAndKept)
{
    ROROR_WITH_DEAD_SHARES();
    TestEnv env;
    const DeadShare share(env.home() + QStringLiteral("/nas"));
    ASSERT_TRUE(share.problem().isEmpty()) << share.problem().toStdString();
    const QString picture = share.folder() + QStringLiteral("/wallpaper-1.png");
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("customWindowBackgroundPath"), picture}}), std::nullopt);
    AppModel::setBackgroundLookLimit(std::chrono::milliseconds(1000));

    WindowThreadWatch watch({share.serverProcessId()});
    AppModel model(fakeServices(env));
    SettingsPage page;
    page.setModel(&model);
    std::optional<QUrl> url;
    EXPECT_LT(heldFor([&] { url = model.customWindowBackgroundURL(); }), 50);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toLocalFile(), picture);
    EXPECT_LT(heldFor([&] { page.property("hasCustomBackground"); }), 50);

    // The start's check waits for its look, which the share never answers: the path stays.
    ASSERT_TRUE(finish(model.sanitizeWindowBackgroundPathIfNeeded()));
    EXPECT_EQ(model.customWindowBackgroundPath(), picture);
    EXPECT_TRUE(model.customWindowBackgroundURL());
    EXPECT_TRUE(watch.stop()) << "the window thread waited on the dead share";
}

// A picture that is gone is found gone off the window thread, and the path forgotten; one that is
// there stays.
TEST(WindowThreadDisk, TheBackgroundAnswerFollowsWhatTheLookFound)
{
    TestEnv env;
    const QString gone = env.home() + QStringLiteral("/gone.png");
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("customWindowBackgroundPath"), gone}}), std::nullopt);
    AppModel model(fakeServices(env));
    QSignalSpy changed(&model, &AppModel::customWindowBackgroundPathChanged);
    ASSERT_TRUE(spinUntil([&] { return !model.customWindowBackgroundURL(); }));
    EXPECT_GE(changed.count(), 1) << "the views were not told the picture is gone";
    EXPECT_EQ(model.customWindowBackgroundPath(), gone) << "only the start's check forgets the path";

    // Put back, and chosen again by another window: the new path is looked at.
    const QString there = env.writeFile(env.home() + QStringLiteral("/there.png"), "picture");
    ASSERT_EQ(SettingsStore::write({{QStringLiteral("customWindowBackgroundPath"), there}}), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return model.customWindowBackgroundPath() == there; }));
    ASSERT_TRUE(model.customWindowBackgroundURL());
    ASSERT_TRUE(finish(model.sanitizeWindowBackgroundPathIfNeeded()));
    EXPECT_EQ(model.customWindowBackgroundPath(), there);
    EXPECT_TRUE(model.customWindowBackgroundURL());
}

// Only the newest load counts, and what is typed before it arrived is never saved over the file.
TEST(WindowThreadDisk, TheNewestLoadWinsAndNothingIsSavedBeforeItArrives)
{
    TestEnv env;
    AppModelServices services = fakeServices(env);
    auto first = std::make_shared<QSemaphore>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    services.loadCleanWhitelist = [first, calls](const QString&) {
        if (++*calls == 1) {
            first->acquire();
            return CleanWhitelistState{{QStringLiteral("~/older")}};
        }
        return CleanWhitelistState{{QStringLiteral("~/newer")}};
    };
    auto saved = std::make_shared<QStringList>();
    services.saveCleanWhitelist = [saved](const CleanWhitelistState& state, const QString&,
                                          const std::optional<CleanWhitelistState>&) { *saved = state.patterns; };
    AppModel model(std::move(services));

    QFuture<void> older = model.loadCleanWhitelistEditor();
    ASSERT_TRUE(spinUntil([&] { return calls->load() == 1; }));
    model.setCleanWhitelistText(QStringLiteral("~/typed"));
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::refused);
    EXPECT_TRUE(model.cleanWhitelistLoading());

    ASSERT_TRUE(finish(model.loadCleanWhitelistEditor()));
    EXPECT_FALSE(model.cleanWhitelistLoading());
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/newer"));
    first->release();
    ASSERT_TRUE(finish(older));
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/newer")) << "an older load replaced the newer one";
    EXPECT_FALSE(model.cleanWhitelistLoading());
    EXPECT_TRUE(saved->isEmpty());
    EXPECT_EQ(outcomeOf(model.saveCleanWhitelistEditor()), AppModel::EditorSave::saved);
    EXPECT_EQ(*saved, QStringList{QStringLiteral("~/newer")});
}

// Another process holds the settings lock for 4 s while the user picks a language, then another:
// each choice is taken at once, by the window and the core's texts alike, the earlier write landing
// first never brings its choice back, and the last choice is in the file once the lock is free.
TEST(WindowThreadDisk, LanguageChoicesNeverWaitForAnotherProcessesLock)
{
    LockHolder::actIfChild();
    TestEnv env;
    useLanguage(AppLanguagePreference::chinese);
    SettingsStore::waitForWrites();
    int error = 0;
    LockHolder other(saveTarget(env.settingsPath(), &error) + QStringLiteral(".lock"), 4000);
    ASSERT_TRUE(other.held());

    LocalizationSettings& language = LocalizationSettings::shared();
    QList<AppLanguagePreference> announced;
    const QMetaObject::Connection heard
        = QObject::connect(&language, &LocalizationSettings::preferenceChanged,
                           [&announced](AppLanguagePreference preference) { announced.append(preference); });
    const struct {
        AppLanguagePreference choice;
        QString coreText;
    } choices[] = {{AppLanguagePreference::english, QStringLiteral("en")},
                   {AppLanguagePreference::chinese, QStringLiteral("中")}};
    for (const auto& c : choices) {
        EXPECT_LT(heldFor([&] { language.setPreference(c.choice); }), 50) << "the window waited for the settings lock";
        EXPECT_EQ(language.preference(), c.choice);
        EXPECT_EQ(AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")), c.coreText);
    }
    const QList<AppLanguagePreference> both{AppLanguagePreference::english, AppLanguagePreference::chinese};
    EXPECT_EQ(announced, both);

    ASSERT_TRUE(other.waitForEnd(20000));
    SettingsStore::waitForWrites();
    drainEvents();
    EXPECT_EQ(language.preference(), AppLanguagePreference::chinese);
    EXPECT_EQ(AppLocalization::coreText(QStringLiteral("中"), QStringLiteral("en")), QStringLiteral("中"));
    EXPECT_EQ(announced, both) << "a choice was announced again once written";
    EXPECT_EQ(QSettings(env.settingsPath(), QSettings::IniFormat).value(AppLocalization::preferenceKey).toString(),
              QStringLiteral("chinese"));
    QObject::disconnect(heard);
    useLanguage(AppLanguagePreference::english);
}

} // namespace
} // namespace roror::test
