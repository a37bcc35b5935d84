/*
 * Tests AppModel's storage analysis and update features against the fake services from
 * fakeServices, with each fixture replacing some of those services by lambdas that record their
 * calls. ModelAnalysis's analysis lambda records every root under a mutex, because it runs off the
 * window thread. It can block on a semaphore for one chosen path, and it returns a report whose
 * total size is 1000 plus the path's length, except for "/bare". ModelUpdate gives the feed URL
 * from a member the tests can change. It answers fetches through a Gate the test resolves or
 * fails, and records downloads and the installer handed to them. Tests wait for asynchronous
 * results with spinUntil, finish or drainEvents rather than assuming they are done on return.
 */
#include "core/model/AppActionFactory.h"
#include "platform/SettingsStore.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

using namespace roror;
using namespace roror::test;

namespace {

class ModelAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // Replaces the analysis with a recording fake; "/bare" yields a default report so the
        // model's fallbacks for a missing path and totals can be checked.
        services.analysis = [this](const QString& root) {
            {
                // The analysis runs on another thread while tests read the list through
                // analysedPaths, so both sides take this mutex.
                QMutexLocker lock(&mutex);
                analysed.append(root);
            }
            // Only the path named in heldPath blocks here, until the test or TearDown releases the
            // semaphore; this is what lets a test keep an older analysis running.
            if (root == heldPath)
                held.acquire();
            AnalysisReport r;
            if (root != QLatin1String("/bare")) {
                r.path = root;
                // For example "/data/photos" is 12 characters, giving the 1012 the summary test
                // expects.
                r.totalSize = 1000 + root.size();
                r.totalFiles = 3;
            }
            return r;
        };
    }
    // Releases enough permits that an analysis still blocked on the semaphore can return once the
    // test ends.
    void TearDown() override { held.release(10); }

    QStringList analysedPaths()
    {
        QMutexLocker lock(&mutex);
        return analysed;
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    QMutex mutex;
    QStringList analysed;
    QString heldPath;
    QSemaphore held;
};

TEST_F(ModelAnalysis, TheFirstAnalysisStartsAtLibraryOrAtTheHomeWhereThereIsNone)
{
    // ~/Library where the home has one; a Linux home has none, and its first analysis reads the
    // home instead of failing.
    services.analysis = AppModelServices::real().analysis;
    // Gives the home some content to analyse when it is the chosen root.
    env.writeFile(QStringLiteral("Documents/notes.txt"), "1234");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString expected;
    };
    const QString library = env.home() + QStringLiteral("/Library");
    // The cases share one home and run in order: the second writes Library as a plain file, and
    // the third removes that file and creates a real folder in its place.
    const Case cases[] = {
        {"no Library", [] {}, env.home()},
        {"Library is a file", [&] { env.writeFile(QStringLiteral("Library"), "not a folder"); }, env.home()},
        {"Library is a folder",
         [&] {
             QFile::remove(library);
             env.writeFile(QStringLiteral("Library/Caches/data"), "1234");
         },
         library},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // A fresh model per case, since the starting path is worked out when the model is built.
        AppModel model(services);
        // ~/Library is looked for off the window thread; the home stands in meanwhile.
        EXPECT_TRUE(spinUntil([&] { return model.analysisPath() == c.expected; }));
        // The path the model settled on is analysed through the action factory; finish waits for
        // that action to complete.
        ASSERT_TRUE(finish(model.execute(AppActionFactory::analyze(model.analysisPath(), true))));
        ASSERT_TRUE(model.analysisReport());
        EXPECT_EQ(model.analysisReport()->path, c.expected);
        EXPECT_EQ(model.statusTitle(), QStringLiteral("Storage Analysis Complete"));
        EXPECT_FALSE(model.pageFailure(AppFeature::analyze));
        // The stored summary records the analysed path as well as the report.
        EXPECT_EQ(model.lastAnalysisPathStored(), c.expected);
    }
}

TEST_F(ModelAnalysis, AFolderThatCannotBeAnalysedIsNamedOnThePageUntilAnotherIsChosen)
{
    // The real analysis is used so that the missing folder produces a genuine failure with its
    // localised message.
    services.analysis = AppModelServices::real().analysis;
    // The test never creates ~/Library, so analysing it fails.
    const QString missing = env.home() + QStringLiteral("/Library");
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        useLanguage(language);
        AppModel model(services);
        // The spy is connected before the analysis starts so the failure's signal cannot be
        // missed.
        QSignalSpy failures(&model, &AppModel::pageFailuresChanged);
        const double dateBefore = model.lastAnalysisDate();
        const QString pathBefore = model.lastAnalysisPathStored();
        model.analyzePath(missing);
        // Waits both for the failure and for the run to end, so the checks below see the final
        // state.
        ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty() && !model.isRunning(); }));
        EXPECT_FALSE(model.analysisReport());
        // The expected detail quotes the path as shownPath renders it, in each language's own
        // wording.
        const AppModel::PageFailure expected = language == AppLanguagePreference::english
            ? AppModel::PageFailure{QStringLiteral("Storage Analysis Failed"),
                                    QStringLiteral("The folder “%1” doesn’t exist.").arg(test::shownPath(missing))}
            : AppModel::PageFailure{QStringLiteral("空间分析失败"),
                                    QStringLiteral("文件夹“%1”不存在。").arg(test::shownPath(missing))};
        EXPECT_EQ(model.pageFailure(AppFeature::analyze), expected);
        EXPECT_EQ(model.statusTitle(), expected.title);
        EXPECT_EQ(model.statusDetail(), expected.detail);
        // No summary of an analysis that never happened.
        EXPECT_EQ(model.lastAnalysisDate(), dateBefore);
        EXPECT_EQ(model.lastAnalysisPathStored(), pathBefore);
        // The failure belongs to the analysis page alone.
        EXPECT_FALSE(model.pageFailure(AppFeature::purge));

        // Choosing another folder drops it; so does the next analysis, which replaces it.
        model.chooseAnalysisPath(env.home());
        EXPECT_FALSE(model.pageFailure(AppFeature::analyze));
        model.analyzePath(missing);
        // The failure is produced again so the next step can show that a successful analysis
        // replaces it.
        ASSERT_TRUE(spinUntil([&] { return model.pageFailure(AppFeature::analyze) && !model.isRunning(); }));
        model.analyzePath(env.home());
        ASSERT_TRUE(spinUntil([&] { return model.analysisReport().has_value() && !model.isRunning(); }));
        EXPECT_FALSE(model.pageFailure(AppFeature::analyze));
    }
}

TEST_F(ModelAnalysis, AnalyzePathTrimsRunsAsTheAnalysisPageAndStoresTheSummary)
{
    AppModel model(services);
    // Records each running-feature change so the test can check the first one names the analysis
    // page.
    QList<std::optional<AppFeature>> features;
    QObject::connect(&model, &AppModel::runningFeatureChanged, &model,
                     [&] { features.append(model.runningFeature()); });
    // The page redraws its summary line on the date's signal: the totals must already be the new ones.
    qint64 filesWhenDated = -1;
    // Reads the file count at the moment the date changes; the expected value 3 shows the totals
    // were stored before the date signal fired.
    QObject::connect(&model, &AppModel::lastAnalysisDateChanged, &model,
                     [&] { filesWhenDated = model.lastAnalysisTotalFiles(); });
    // Leading and trailing whitespace, newlines and tabs are all trimmed before the path is used.
    model.analyzePath(QStringLiteral("  \n/data/photos \t"));
    // The path changes and the old report is cleared at once, before the analysis runs.
    EXPECT_EQ(model.analysisPath(), QStringLiteral("/data/photos"));
    EXPECT_FALSE(model.analysisReport());
    ASSERT_TRUE(spinUntil([&] { return model.analysisReport().has_value() && !model.isRunning(); }));
    // Only the trimmed path reaches the analysis service, and only once.
    EXPECT_EQ(analysedPaths(), QStringList{QStringLiteral("/data/photos")});
    EXPECT_EQ(features.first(), AppFeature::analyze);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Storage Analysis Complete"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Below are the files and folders using the most space."));
    EXPECT_EQ(model.lastAnalysisDate(), 1700000000.0);
    EXPECT_EQ(model.lastAnalysisPathStored(), QStringLiteral("/data/photos"));
    EXPECT_EQ(model.lastAnalysisTotalSize(), 1012);
    EXPECT_EQ(model.lastAnalysisTotalFiles(), 3);
    EXPECT_EQ(filesWhenDated, 3);
    // The file holds them too (the store's handle waits for the write under way).
    {
        const auto store = SettingsStore::open();
        EXPECT_EQ(store->value(QStringLiteral("lastAnalysisDate")).toDouble(), 1700000000.0);
        EXPECT_EQ(store->value(QStringLiteral("lastAnalysisPath")).toString(), QStringLiteral("/data/photos"));
        EXPECT_EQ(store->value(QStringLiteral("lastAnalysisTotalSize")).toLongLong(), 1012);
        EXPECT_EQ(store->value(QStringLiteral("lastAnalysisTotalFiles")).toLongLong(), 3);
    }

    // A report without path or totals stores the requested path and zeros.
    useLanguage(AppLanguagePreference::chinese);
    model.analyzePath(QStringLiteral("/bare"));
    ASSERT_TRUE(
        spinUntil([&] { return model.lastAnalysisPathStored() == QLatin1String("/bare") && !model.isRunning(); }));
    // With no totals in the report, zeros are stored instead of keeping the previous 1012 and 3.
    EXPECT_EQ(model.lastAnalysisTotalSize(), 0);
    EXPECT_EQ(model.lastAnalysisTotalFiles(), 0);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("空间分析完成"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("下面列出了最占空间的文件和文件夹。"));
}

TEST_F(ModelAnalysis, BlankPathsParentsAndChoicesFollowTheirRules)
{
    AppModel model(services);
    const QString start = model.analysisPath();
    // A path made only of whitespace is ignored: the path stays as it was and nothing is analysed.
    model.analyzePath(QStringLiteral(" \n\t "));
    // Lets any queued work run, so an empty list really means no analysis was started.
    drainEvents();
    EXPECT_EQ(model.analysisPath(), start);
    EXPECT_TRUE(analysedPaths().isEmpty());

    const struct {
        const char* from;
        const char* parent; // empty: nothing happens
    } parents[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", ""}, {"relative", ""}};
    for (const auto& c : parents) {
        model.chooseAnalysisPath(QString::fromUtf8(c.from));
        ASSERT_EQ(model.analysisPath(), QString::fromUtf8(c.from));
        // Clears the earlier record so each case sees only its own analysis.
        analysed.clear();
        model.analyzeParentPath();
        if (*c.parent) {
            // Only a case with a parent starts an analysis, so only those wait for a report.
            ASSERT_TRUE(spinUntil([&] { return model.analysisReport().has_value() && !model.isRunning(); }));
        }
        drainEvents();
        if (*c.parent) {
            EXPECT_EQ(model.analysisPath(), QString::fromUtf8(c.parent)) << c.from;
            EXPECT_EQ(analysedPaths(), QStringList{QString::fromUtf8(c.parent)}) << c.from;
        } else {
            EXPECT_EQ(model.analysisPath(), QString::fromUtf8(c.from)) << c.from;
            EXPECT_TRUE(analysedPaths().isEmpty()) << c.from;
        }
    }

    // Choosing clears the report without analysing; cancelling changes nothing.
    model.analyzePath(QStringLiteral("/x"));
    ASSERT_TRUE(spinUntil([&] { return model.analysisReport().has_value() && !model.isRunning(); }));
    analysed.clear();
    // An empty choice acts as a cancelled dialog and leaves the report in place.
    model.chooseAnalysisPath(QString());
    EXPECT_TRUE(model.analysisReport());
    // A real choice drops the report but does not start an analysis.
    model.chooseAnalysisPath(QStringLiteral("/chosen"));
    EXPECT_EQ(model.analysisPath(), QStringLiteral("/chosen"));
    EXPECT_FALSE(model.analysisReport());
    drainEvents();
    EXPECT_TRUE(analysedPaths().isEmpty());
}

TEST_F(ModelAnalysis, AnOlderAnalysisFinishingLastIsDropped)
{
    // Makes the analysis of "/slow" block until the test releases it.
    heldPath = QStringLiteral("/slow");
    AppModel model(services);
    model.analyzePath(QStringLiteral("/slow"));
    // Waits until "/slow" has actually started, so "/fast" is sure to be the newer request.
    ASSERT_TRUE(spinUntil([&] { return analysedPaths().contains(QStringLiteral("/slow")); }));
    model.analyzePath(QStringLiteral("/fast"));
    ASSERT_TRUE(spinUntil([&] { return model.analysisReport().has_value(); }));
    // The model still counts as running while the blocked analysis is unfinished, even though the
    // newer one has reported.
    EXPECT_TRUE(model.isRunning()); // the older one still runs
    held.release();
    ASSERT_TRUE(spinUntil([&] { return !model.isRunning(); }));
    // Once "/slow" finally completes, its result is discarded and the newer report and stored path
    // remain.
    EXPECT_EQ(model.analysisReport()->path, QStringLiteral("/fast"));
    EXPECT_EQ(model.lastAnalysisPathStored(), QStringLiteral("/fast"));
}

// ---- Updates ---------------------------------------------------------------------------------

RororUpdateInfo release(const char* version,
                        std::optional<QUrl> url = QUrl(QStringLiteral("https://127.0.0.1/r.tar.gz")))
{
    // Builds a feed answer; by default it carries a loopback download URL, and passing
    // std::nullopt makes a release with no download.
    RororUpdateInfo info;
    info.version = QString::fromUtf8(version);
    info.downloadURL = std::move(url);
    return info;
}

class ModelUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLanguage(AppLanguagePreference::english);
        // The feed is read from the member on each call, so a test can change or reset it after
        // the model is built.
        services.updateFeedURL = [this]() -> std::optional<QUrl> { return feed; };
        // The fetch records the address and returns the gate's future, leaving the test to decide
        // when and how the check ends.
        services.fetchLatestUpdate = [this](const QUrl& address) {
            fetched.append(address);
            return gate.future();
        };
        // No download actually starts; the URL and installer are kept so the test can count
        // downloads and drive the installer's reports itself.
        services.startUpdateDownload = [this](UpdateInstaller& installer, const QUrl& url) {
            downloads.append(url);
            lastInstaller = &installer;
        };
    }

    // Runs one check and answers it with `info` (or fails when absent).
    void check(AppModel& model, bool silent, const std::optional<RororUpdateInfo>& info)
    {
        const auto done = model.checkForUpdates(silent);
        // Waits until the fetch is pending on the gate, so the answer goes to this check and the
        // checking flag can be seen while it waits.
        ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));
        EXPECT_TRUE(model.isCheckingForUpdates());
        if (info)
            gate.resolve(*info);
        else
            gate.fail("feed unreachable");
        // finish waits for the check's own completion before the flag is checked again.
        ASSERT_TRUE(finish(done));
        EXPECT_FALSE(model.isCheckingForUpdates());
    }

    TestEnv env;
    AppModelServices services = fakeServices(env);
    std::optional<QUrl> feed = QUrl(QStringLiteral("https://127.0.0.1/feed.json"));
    Gate<RororUpdateInfo> gate;
    QList<QUrl> fetched;
    QList<QUrl> downloads;
    UpdateInstaller* lastInstaller = nullptr;
};

TEST_F(ModelUpdate, NewerVersionIsOfferedAndAnnouncedUnlessSilent)
{
    AppModel model(services);
    // A silent check updates the update line but leaves the status title as it was.
    check(model, true, release("2.0.0"));
    EXPECT_EQ(fetched, QList<QUrl>{*feed});
    EXPECT_EQ(model.latestUpdateVersionText(), QStringLiteral("v2.0.0"));
    EXPECT_EQ(model.updateDownloadURL(), QUrl(QStringLiteral("https://127.0.0.1/r.tar.gz")));
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("New version available: v2.0.0."));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    useLanguage(AppLanguagePreference::chinese);
    // A check that is not silent also puts the news into the status title and detail.
    check(model, false, release("2.0.0"));
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("发现新版本 v2.0.0。"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("发现新版本"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("发现新版本 v2.0.0。"));
}

TEST_F(ModelUpdate, UpToDateStillShowsTheFeedVersionAndOffersNoDownload)
{
    AppModel model(services); // running 1.2.3
    check(model, false, release("1.2.3"));
    EXPECT_EQ(model.latestUpdateVersionText(), QStringLiteral("v1.2.3"));
    // An equal version offers no download, even though the feed supplied a URL.
    EXPECT_FALSE(model.updateDownloadURL());
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("You are already on the latest version."));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Up to Date"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("You are already on the latest version."));

    // Without a version of its own the program checks as "0".
    services.bundleShortVersion = []() -> std::optional<QString> { return std::nullopt; };
    AppModel unversioned(services);
    check(unversioned, true, release("0.0.1"));
    EXPECT_EQ(unversioned.updateStatusDetail(), QStringLiteral("New version available: v0.0.1."));
}

TEST_F(ModelUpdate, NewerVersionWithoutDownloadIsAnnouncedButCannotBeInstalled)
{
    AppModel model(services);
    // 9.0 is newer than 1.2.3 but has no URL, so it is announced but installUpdate does nothing.
    check(model, false, release("9.0", std::nullopt));
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("New version available: v9.0."));
    EXPECT_FALSE(model.updateDownloadURL());
    model.installUpdate();
    EXPECT_FALSE(model.showingUpdateSheet());
    EXPECT_TRUE(downloads.isEmpty());
}

TEST_F(ModelUpdate, AFailedCheckKeepsWhatWasKnownAndAlertsOnlyWhenAsked)
{
    AppModel model(services);
    check(model, true, release("2.0.0"));
    // A failure after a success keeps the known version and URL and, being silent, raises no
    // alert.
    check(model, true, std::nullopt);
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("Update check failed: feed unreachable"));
    EXPECT_EQ(model.latestUpdateVersionText(), QStringLiteral("v2.0.0"));
    EXPECT_TRUE(model.updateDownloadURL());
    EXPECT_FALSE(model.alertMessage());
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    useLanguage(AppLanguagePreference::chinese);
    // A check that is not silent alerts with the raw error text, not the localised update line.
    check(model, false, std::nullopt);
    EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("检查更新失败：feed unreachable"));
    EXPECT_EQ(model.alertMessage(), QStringLiteral("feed unreachable"));
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
}

// The line follows a language switch at once, whatever the last check said: it is not written
// again only by the next check.
TEST_F(ModelUpdate, TheUpdateLineFollowsALanguageSwitchAtOnce)
{
    const struct {
        const char* what;
        // An empty version makes the check fail, and feedSet false skips the fetch entirely.
        std::optional<const char*> version; // the feed's answer; none: the check failed
        bool feedSet;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"newer", "2.0.0", true, "New version available: v2.0.0.", "发现新版本 v2.0.0。"},
        {"same", "1.2.3", true, "You are already on the latest version.", "当前已经是最新版。"},
        {"failed", std::nullopt, true, "Update check failed: feed unreachable", "检查更新失败：feed unreachable"},
        {"no feed", std::nullopt, false, "The update feed URL has not been configured.", "还没有配置更新地址。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useLanguage(AppLanguagePreference::english);
        feed = c.feedSet ? std::optional<QUrl>(QUrl(QStringLiteral("https://127.0.0.1/feed.json"))) : std::nullopt;
        AppModel model(services);
        if (c.feedSet)
            check(model, true, c.version ? std::optional(release(*c.version)) : std::nullopt);
        else
            ASSERT_TRUE(finish(model.checkForUpdates(true)));
        ASSERT_EQ(model.updateStatusDetail(), QString::fromUtf8(c.english));
        // The spy is made after the check so it counts only the signal caused by the language
        // switch, which must be exactly one.
        QSignalSpy changed(&model, &AppModel::updateStatusDetailChanged);
        useLanguage(AppLanguagePreference::chinese);
        EXPECT_EQ(model.updateStatusDetail(), QString::fromUtf8(c.chinese));
        EXPECT_EQ(changed.count(), 1);
        useLanguage(AppLanguagePreference::english);
        EXPECT_EQ(model.updateStatusDetail(), QString::fromUtf8(c.english));
    }
    // Before any check.
    AppModel fresh(services);
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(fresh.updateStatusDetail(), QStringLiteral("还没有检查更新。"));
    useLanguage(AppLanguagePreference::english);
}

TEST_F(ModelUpdate, NoFeedClearsTheOfferWithoutCheckingOrAlerting)
{
    AppModel model(services);
    check(model, true, release("2.0.0"));
    // Removing the feed after a successful check shows that the earlier offer is cleared.
    feed.reset();
    QSignalSpy checking(&model, &AppModel::isCheckingForUpdatesChanged);
    for (const bool silent : {true, false}) {
        ASSERT_TRUE(finish(model.checkForUpdates(silent)));
        EXPECT_EQ(model.updateStatusDetail(), QStringLiteral("The update feed URL has not been configured."));
        EXPECT_FALSE(model.latestUpdateVersionText());
        EXPECT_FALSE(model.updateDownloadURL());
        EXPECT_FALSE(model.alertMessage());
        EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));
    }
    // Without a feed the checking flag never turns on, and the only fetch is the one from before
    // the reset.
    EXPECT_EQ(checking.count(), 0);
    EXPECT_EQ(fetched.size(), 1);
}

TEST_F(ModelUpdate, InstallStartsOneDownloadAndFollowsTheInstallersStates)
{
    AppModel model(services);
    // With no offer yet, installing starts nothing.
    model.installUpdate(); // nothing offered yet
    EXPECT_TRUE(downloads.isEmpty());
    check(model, true, release("2.0.0"));

    // The first install opens the sheet, starts one download and resets the state to zero
    // progress.
    model.installUpdate();
    EXPECT_TRUE(model.showingUpdateSheet());
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::downloading(0));
    ASSERT_EQ(downloads.size(), 1);
    // The installer passed to the download service is the model's own, so reports made through it
    // reach the model.
    ASSERT_EQ(lastInstaller, model.updateInstaller());

    // Reports from another thread arrive on the model's thread, in order.
    std::thread reporter([installer = lastInstaller] {
        installer->onStateChanged(UpdateInstallerState::downloading(0.5));
        installer->onStateChanged(UpdateInstallerState::downloading(0.9));
    });
    reporter.join();
    ASSERT_TRUE(spinUntil([&] { return model.updateInstallerState() == UpdateInstallerState::downloading(0.9); }));

    // While downloading, a second install neither starts another download nor changes the count.
    model.installUpdate(); // already downloading
    EXPECT_EQ(downloads.size(), 1);

    lastInstaller->onStateChanged(UpdateInstallerState::readyToInstall());
    ASSERT_TRUE(spinUntil([&] { return model.updateInstallerState() == UpdateInstallerState::readyToInstall(); }));
    model.setShowingUpdateSheet(false);
    // When ready, installing only reopens the sheet.
    model.installUpdate(); // ready: only shows the sheet again
    EXPECT_TRUE(model.showingUpdateSheet());
    EXPECT_EQ(downloads.size(), 1);

    // An install in progress also blocks a new download.
    model.setUpdateInstallerState(UpdateInstallerState::installing());
    model.installUpdate();
    EXPECT_EQ(downloads.size(), 1);

    model.setUpdateInstallerState(UpdateInstallerState::failed(QStringLiteral("Download failed: x")));
    // A failed state is the case that starts a fresh download, resetting progress to zero.
    model.installUpdate(); // after a failure a new download starts
    EXPECT_EQ(downloads.size(), 2);
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::downloading(0));
}

TEST_F(ModelUpdate, AReportMadeJustBeforeTheSheetCancelsDoesNotComeBackAfterIt)
{
    AppModel model(services);
    check(model, true, release("2.0.0"));
    model.installUpdate();
    ASSERT_EQ(lastInstaller, model.updateInstaller());

    // The installer reports on the model's thread; the sheet's Cancel follows before the next turn
    // of the event loop.
    lastInstaller->onStateChanged(UpdateInstallerState::downloading(0.4));
    lastInstaller->cancel();
    model.setUpdateInstallerState(UpdateInstallerState::idle());
    model.setShowingUpdateSheet(false);
    // After the queued report has had its chance to run, the state must still be idle rather than
    // the 0.4 progress.
    drainEvents();
    EXPECT_EQ(model.updateInstallerState(), UpdateInstallerState::idle());

    // Idle after a cancel allows a new download, which reopens the sheet.
    model.installUpdate(); // a cancelled download can be started again
    EXPECT_EQ(downloads.size(), 2);
    EXPECT_TRUE(model.showingUpdateSheet());
}

TEST_F(ModelUpdate, InstallerReportsAfterTheModelIsGoneAreIgnored)
{
    std::function<void(const UpdateInstallerState&)> callback;
    // A plain installer is used so that its callback can be copied out and called on its own.
    services.makeUpdateInstaller = [] { return std::make_unique<UpdateInstaller>(); };
    {
        AppModel model(services);
        check(model, true, release("2.0.0"));
        model.installUpdate();
        // The copied callback outlives the model made in this block.
        callback = model.updateInstaller()->onStateChanged;
    }
    // The report comes after the model is destroyed; draining the events must not reach it, and
    // the test passes simply by not crashing.
    callback(UpdateInstallerState::readyToInstall());
    drainEvents();
    SUCCEED();
}

} // namespace
