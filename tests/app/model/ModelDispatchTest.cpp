/*
 * Tests how AppModel turns an action's argument words into a branch and a feature page, how runs
 * mark the model busy, how destructive actions wait for confirmation, and how settings, reveal and
 * open requests answer. The fixture swaps in fake service callbacks that leave a trace. Previews
 * append a name to a shared log, and analysis records the root it was given. branchOf then reads
 * those traces, or the status title, to name the branch a run took. The helpers from
 * ModelTestSupport (finish, spinUntil, drainEvents, Gate) drive the returned futures and the event
 * loop until the model settles.
 */
#include "core/model/AppActionFactory.h"
#include "tests/app/model/ModelTestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

// Each call makes a new id. The defaults give a non-destructive action titled "Act", and that
// title is the one the Completed detail quotes ("Act is finished.").
AppAction action(const QStringList& words, bool destructive = false, const QString& title = QStringLiteral("Act"))
{
    AppAction a;
    a.id = QUuid::createUuid();
    a.title = title;
    a.arguments = words;
    a.isDestructive = destructive;
    return a;
}

class ModelDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English is set so the English status titles that branchOf compares against can match.
        useLanguage(AppLanguagePreference::english);
        // log is already built by its member initializer when SetUp runs. Capturing the shared_ptr
        // by value lets every stored lambda append to the same list the test reads.
        const auto note = [log = log](const QString& what) { log->append(what); };
        services.statusSnapshot
            = [note](const std::optional<QList<SystemReport::ProcessInfo>>&) { return SystemReport{}; };
        services.processSnapshot = [note] { return QList<SystemReport::ProcessInfo>{}; };
        // Analysis records its root in its own list rather than the log. It echoes the root as the
        // report path, so the test can compare it with model.analysisPath().
        services.analysis = [note, paths = analysedPaths](const QString& root) {
            paths->append(root);
            AnalysisReport r;
            r.path = root;
            return r;
        };
        // Logged on the GUI thread only (the pool members above must not touch the log).
        services.cleanPreview = [note] {
            note(QStringLiteral("clean preview"));
            return ready(CleanPreviewReport{});
        };
        // The executor returns an empty result and logs nothing. A real clean therefore shows only
        // its previews in the log.
        services.cleanExecutor = [](const CleanPreviewReport&, const QStringList&) { return LocalCleanResult{}; };
        services.uninstallPreview = [note] {
            note(QStringLiteral("uninstall preview"));
            return ready(UninstallPreviewReport{});
        };
        services.optimizePreview = [note] {
            note(QStringLiteral("optimize preview"));
            return ready(OptimizePreviewReport{});
        };
        // The non-dry-run optimize branch is recognised by this whitelist load, which it logs
        // after its preview.
        services.loadOptimizeWhitelist = [note](const QString&) {
            note(QStringLiteral("optimize run"));
            return OptimizeWhitelistState{};
        };
        services.installerPreview = [note](const QString&) {
            note(QStringLiteral("installer preview"));
            return ready(InstallerPreviewReport{});
        };
        services.purgePreview = [note](const QString&) {
            note(QStringLiteral("purge preview"));
            return ready(PurgePreviewReport{});
        };
        // Returning no feed URL still leaves the "update" trace, and that trace is all the branch
        // table checks.
        services.updateFeedURL = [note]() -> std::optional<QUrl> {
            note(QStringLiteral("update"));
            return std::nullopt;
        };
    }

    // Which branch a finished run took, from what it called and wrote.
    QString branchOf(const AppModel& model) const
    {
        // Order matters here. Any logged service call wins over the title, so a real clean reads
        // "clean preview,clean preview". The analysis trace comes next, then the known titles. An
        // unknown title comes back prefixed with "?", so a failing row shows what the model
        // actually wrote.
        if (!log->isEmpty())
            return log->join(QLatin1Char(','));
        if (!analysedPaths->isEmpty())
            return QStringLiteral("analysis");
        if (model.statusTitle() == QLatin1String("Status Updated"))
            return QStringLiteral("status");
        if (model.statusTitle() == QLatin1String("Version Updated"))
            return QStringLiteral("version");
        if (model.statusTitle() == QLatin1String("Not Available"))
            return QStringLiteral("not available");
        if (model.statusTitle() == QLatin1String("Completed"))
            return QStringLiteral("completed");
        return QStringLiteral("?") + model.statusTitle();
    }

    // env is declared before services, so fakeServices(env) sees a built environment. SetUp then
    // overrides only the callbacks it lists.
    TestEnv env;
    AppModelServices services = fakeServices(env);
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> analysedPaths = std::make_shared<QStringList>();
};

TEST_F(ModelDispatch, ArgumentWordsPickTheBranchAndThePage)
{
    using F = AppFeature;
    // Rows show that only an exact lowercase first word selects a branch ("Clean" falls to
    // completed). status needs "--json" as its second word, while "--dry-run" may come before
    // "clean". A nullopt feature means the run showed no feature page.
    const struct {
        QStringList words;
        const char* branch;
        std::optional<AppFeature> feature;
    } cases[] = {
        {{"status", "--json"}, "status", F::dashboard},
        {{"status", "--json", "extra"}, "status", F::dashboard},
        {{"status"}, "completed", std::nullopt},
        {{"--json", "status"}, "completed", std::nullopt},
        {{"analyze", "--json", "/somewhere/else"}, "analysis", F::analyze},
        {{"analyze"}, "completed", F::analyze},
        {{"clean", "--dry-run"}, "clean preview", F::clean},
        {{"--dry-run", "clean"}, "clean preview", F::clean},
        // The real clean previews before (nothing stored) and after cleaning.
        {{"clean"}, "clean preview,clean preview", F::clean},
        {{"clean", "optimize"}, "clean preview,clean preview", F::clean},
        {{"Clean", "--dry-run"}, "completed", std::nullopt},
        {{"uninstall", "--dry-run"}, "uninstall preview", F::uninstall},
        {{"uninstall"}, "completed", F::uninstall},
        {{"optimize", "--dry-run"}, "optimize preview", F::optimize},
        {{"optimize"}, "optimize preview,optimize run", F::optimize},
        {{"installer", "--dry-run"}, "installer preview", F::installer},
        {{"installer"}, "completed", F::installer},
        {{"purge", "--dry-run"}, "purge preview", F::purge},
        {{"purge"}, "completed", F::purge},
        {{"--version"}, "version", std::nullopt},
        {{"--version", "x"}, "completed", std::nullopt},
        {{"update"}, "update", std::nullopt},
        {{"update", "--nightly", "--force"}, "update", std::nullopt},
        {{"x", "update"}, "completed", std::nullopt},
        {{"touchid"}, "not available", std::nullopt},
        {{"touchid", "--dry-run"}, "not available", std::nullopt},
        {{"completion"}, "not available", std::nullopt},
        {{"remove", "--dry-run"}, "not available", std::nullopt},
        {{"--help"}, "completed", std::nullopt},
        {{}, "completed", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both shared lists are cleared so one row's trace cannot leak into the next row's branch.
        log->clear();
        analysedPaths->clear();
        AppModel model(services);
        // The outer optional stays empty until runningFeatureChanged fires while the model is
        // running. Every row expects it engaged, so even a featureless run must emit the signal
        // while running. The inner value is the feature, which may itself be nullopt.
        std::optional<std::optional<AppFeature>> featureWhileRunning;
        // The model is the context object, so the connection is dropped when the model goes out of
        // scope at the end of the iteration.
        QObject::connect(&model, &AppModel::runningFeatureChanged, &model, [&] {
            if (model.isRunning() && !featureWhileRunning)
                featureWhileRunning = model.runningFeature();
        });
        const QString label = c.words.join(QLatin1Char(' '));
        // ASSERT stops the test if a run never finishes. The label names the failing row.
        ASSERT_TRUE(finish(model.execute(action(c.words)))) << qPrintable(label);
        EXPECT_EQ(branchOf(model), QString::fromUtf8(c.branch)) << qPrintable(label);
        EXPECT_EQ(featureWhileRunning, std::optional<std::optional<AppFeature>>(c.feature)) << qPrintable(label);
        EXPECT_FALSE(model.isRunning()) << qPrintable(label);
        EXPECT_EQ(model.runningFeature(), std::nullopt) << qPrintable(label);
        // No branch here, analysis included, adds to the recent scan paths.
        EXPECT_TRUE(model.recentScanPaths().isEmpty()) << qPrintable(label);
        if (QString::fromUtf8(c.branch) == QLatin1String("analysis")) {
            // The list holding exactly one entry proves the service was called once, with the path
            // the model reports.
            EXPECT_EQ(*analysedPaths, QStringList{model.analysisPath()});
        }
    }
}

TEST_F(ModelDispatch, SmallBranchesWriteTheirTextsInBothLanguages)
{
    // The not-available rows are the only ones that also raise an alert, and its text equals the
    // detail.
    const struct {
        AppLanguagePreference language;
        QStringList words;
        const char* title;
        const char* detail;
        bool alert;
    } cases[] = {
        {AppLanguagePreference::english,
         {"touchid"},
         "Not Available",
         "This feature is not available in Roror yet.",
         true},
        {AppLanguagePreference::chinese, {"touchid"}, "暂不可用", "这个功能还没有在 Roror 里提供。", true},
        {AppLanguagePreference::english, {"--help"}, "Completed", "Act is finished.", false},
        {AppLanguagePreference::chinese, {"--help"}, "处理完成", "Act 已结束。", false},
        {AppLanguagePreference::english, {"--version"}, "Version Updated", "1.2.3", false},
        {AppLanguagePreference::chinese, {"--version"}, "版本已更新", "1.2.3", false},
    };
    for (const auto& c : cases) {
        // The language is switched before the model is built, so each model starts in its row's
        // language.
        useLanguage(c.language);
        AppModel model(services);
        ASSERT_TRUE(finish(model.execute(action(c.words))));
        EXPECT_EQ(model.statusTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(model.statusDetail(), QString::fromUtf8(c.detail));
        EXPECT_EQ(model.alertMessage().has_value(), c.alert);
        if (c.alert) {
            EXPECT_EQ(*model.alertMessage(), QString::fromUtf8(c.detail));
        }
    }

    // Without a bundle version both the version text and the detail fall back to "Local Build".
    // The "1.2.3" in the rows comes from the fixture's services, which leave bundleShortVersion as
    // fakeServices set it.
    services.bundleShortVersion = []() -> std::optional<QString> { return std::nullopt; };
    // The loop ended on a Chinese row, so English is restored for the English texts checked below.
    useLanguage(AppLanguagePreference::english);
    AppModel model(services);
    ASSERT_TRUE(finish(model.execute(action({QStringLiteral("--version")}))));
    EXPECT_EQ(model.versionText(), QStringLiteral("Local Build"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Local Build"));
}

TEST_F(ModelDispatch, ARunShowsItsTitleAndWorkingTextUntilItsBranchWrites)
{
    Gate<UninstallPreviewReport> gate;
    // The gate keeps the preview's future pending, so the model can be inspected mid-run.
    services.uninstallPreview = [&gate] { return gate.future(); };
    AppModel model(services);
    const QFuture<void> run = model.execute(
        action({QStringLiteral("uninstall"), QStringLiteral("--dry-run")}, false, QStringLiteral("Preview apps")));
    // These checks run before any event is processed, so execute must set the busy state, feature,
    // title and working text synchronously.
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(model.runningFeature(), AppFeature::uninstall);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("Preview apps"));
    EXPECT_EQ(model.statusDetail(), QStringLiteral("Working, please wait."));
    // The gate is resolved only once the preview has been called and is waiting on it.
    ASSERT_TRUE(spinUntil([&] { return gate.waiting() == 1; }));
    gate.resolve(UninstallPreviewReport{});
    ASSERT_TRUE(finish(run));
    EXPECT_FALSE(model.isRunning());
}

TEST_F(ModelDispatch, ProtectionListActionsOpenTheirEditorsAndNeverRun)
{
    services.loadCleanWhitelist = [](const QString&) { return CleanWhitelistState{{"~/a", "~/b"}}; };
    AppModel model(services);
    QSignalSpy running(&model, &AppModel::isRunningChanged);
    // request opens the sheet at once while the list loads in the background, tracked by
    // cleanWhitelistLoading.
    model.request(AppActionFactory::cleanWhitelist());
    EXPECT_TRUE(model.showingCleanProtectionSheet());
    ASSERT_TRUE(spinUntil([&] { return !model.cleanWhitelistLoading(); }));
    // The loaded patterns are shown one per line with no trailing newline.
    EXPECT_EQ(model.cleanWhitelistText(), QStringLiteral("~/a\n~/b"));
    model.request(AppActionFactory::optimizeWhitelist());
    EXPECT_TRUE(model.showingOptimizeProtectionSheet());
    drainEvents();
    // An editor action never marks the model running and never changes the banner from the initial
    // title.
    EXPECT_EQ(running.count(), 0);
    EXPECT_EQ(model.statusTitle(), QStringLiteral("准备就绪"));

    // A failed load still opens the sheet, with the editor as it was and the error shown.
    services.loadCleanWhitelist = [](const QString&) -> CleanWhitelistState { throw std::runtime_error("bad list"); };
    AppModel failing(services);
    // This text, typed before the request, must survive the failed load.
    failing.setCleanWhitelistText(QStringLiteral("typed"));
    failing.request(AppActionFactory::cleanWhitelist());
    EXPECT_TRUE(failing.showingCleanProtectionSheet());
    ASSERT_TRUE(spinUntil([&] { return !failing.cleanWhitelistLoading(); }));
    EXPECT_EQ(failing.cleanWhitelistText(), QStringLiteral("typed"));
    // The exception's message becomes the alert text.
    EXPECT_EQ(failing.alertMessage(), QStringLiteral("bad list"));

    // Only the exact two-word list is the editor action; a longer one is judged as any other.
    AppModel other(services);
    // The action is marked destructive, so with the editor match failing it goes to the pending
    // slot like any other destructive action.
    other.request(action({QStringLiteral("clean"), QStringLiteral("--whitelist"), QStringLiteral("x")}, true));
    EXPECT_FALSE(other.showingCleanProtectionSheet());
    EXPECT_TRUE(other.pendingAction());
}

TEST_F(ModelDispatch, DestructiveActionsWaitAndOnlyTheLastOneRunsOnConfirm)
{
    AppModel model(services);
    // Confirming with nothing pending must neither run nor log anything.
    model.confirmPendingAction(); // nothing pending: nothing happens
    drainEvents();
    EXPECT_TRUE(log->isEmpty());

    const AppAction first = action({QStringLiteral("optimize")}, true, QStringLiteral("first"));
    const AppAction second = action({QStringLiteral("clean")}, true, QStringLiteral("second"));
    model.request(first);
    // The second request replaces the first in the single pending slot. Neither one runs until it
    // is confirmed.
    model.request(second);
    drainEvents();
    EXPECT_EQ(model.pendingAction(), second);
    EXPECT_TRUE(log->isEmpty());
    EXPECT_FALSE(model.isRunning());

    // The spy starts after the requests, so it counts only the change made by the confirmation.
    QSignalSpy pending(&model, &AppModel::pendingActionChanged);
    model.confirmPendingAction();
    EXPECT_FALSE(model.pendingAction()); // cleared before the run starts
    EXPECT_FALSE(model.isRunning());
    // "Cleanup Complete" is the banner a finished clean writes. The confirmed action was the
    // clean, not the optimize.
    ASSERT_TRUE(spinUntil([&] { return model.statusTitle() == QLatin1String("Cleanup Complete"); }));
    EXPECT_EQ(*log, QStringList{QStringLiteral("clean preview")} + QStringList{QStringLiteral("clean preview")});
    EXPECT_EQ(pending.count(), 1);

    // Cancelling drops the action without running it.
    log->clear();
    model.request(first);
    // Setting the pending action to nullopt is the cancel path. The following confirm finds
    // nothing to run.
    model.setPendingAction(std::nullopt);
    model.confirmPendingAction();
    drainEvents();
    EXPECT_TRUE(log->isEmpty());
}

TEST_F(ModelDispatch, RequestReturnsBeforeTheActionRuns)
{
    AppModel model(services);
    // The log proves this factory action runs as a purge preview. Nothing happens until the event
    // loop runs.
    model.request(AppActionFactory::purge(true, false));
    EXPECT_FALSE(model.isRunning());
    EXPECT_TRUE(log->isEmpty());
    ASSERT_TRUE(spinUntil([&] { return model.statusTitle() == QLatin1String("Project Preview Complete"); }));
    EXPECT_EQ(*log, QStringList{QStringLiteral("purge preview")});
}

TEST_F(ModelDispatch, OverlappingRunsKeepTheModelBusyUntilTheLastEnds)
{
    Gate<UninstallPreviewReport> apps;
    Gate<InstallerPreviewReport> installers;
    services.uninstallPreview = [&apps] { return apps.future(); };
    services.installerPreview = [&installers](const QString&) { return installers.future(); };
    AppModel model(services);
    const auto first = model.execute(action({QStringLiteral("uninstall"), QStringLiteral("--dry-run")}));
    const auto second = model.execute(action({QStringLiteral("installer"), QStringLiteral("--dry-run")}));
    // runningFeature follows the most recently started run.
    EXPECT_EQ(model.runningFeature(), AppFeature::installer);

    // The later run is resolved first, so the model must fall back to the earlier, still-running
    // feature instead of going idle.
    installers.resolve(InstallerPreviewReport{});
    ASSERT_TRUE(finish(second));
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(model.runningFeature(), AppFeature::uninstall);

    apps.resolve(UninstallPreviewReport{});
    ASSERT_TRUE(finish(first));
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(model.runningFeature(), std::nullopt);
}

TEST_F(ModelDispatch, OpenSystemSettingsPaneOpensOnlyAddresses)
{
    // The recorded list shows which strings actually reached the opener.
    QList<QUrl> opened;
    services.openURL = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    AppModel model(services);
    model.openSystemSettingsPane(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
    // An empty string and text that does not parse as a URL with a scheme are dropped silently.
    // Only the first call reaches openURL.
    model.openSystemSettingsPane(QString());
    model.openSystemSettingsPane(QStringLiteral("not a url"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("x-apple.systempreferences"));
}

} // namespace

namespace {

// Reveal and open answer with an alert naming the path (one in the home written from ~) when nothing
// on the desktop answers (no file manager on the bus, nothing to open a folder or file with), in both
// languages; nothing is said when the desktop did it.
TEST_F(ModelDispatch, RevealAndOpenSayWhenNothingOnTheDesktopAnswers)
{
    // A path outside the home is shown as given, while one under env.home() is shown from ~
    // (fromHome).
    const QString outside = QStringLiteral("/srv/u/Pictures/Sunset.PNG");
    const QString inHome = env.home() + QStringLiteral("/Pictures/Sunset.PNG");
    const QString fromHome = QStringLiteral("~/Pictures/Sunset.PNG");
    const struct {
        bool answers;
        AppLanguagePreference language;
        QString path;
        QString revealed;
        QString opened;
    } cases[] = {
        {false, AppLanguagePreference::english, outside,
         QStringLiteral("No file manager could show this item:\n") + outside,
         QStringLiteral("Nothing on this computer could open this item:\n") + outside},
        {false, AppLanguagePreference::english, inHome,
         QStringLiteral("No file manager could show this item:\n") + fromHome,
         QStringLiteral("Nothing on this computer could open this item:\n") + fromHome},
        {false, AppLanguagePreference::chinese, inHome, QStringLiteral("没有文件管理器可以显示这个项目：\n") + fromHome,
         QStringLiteral("这台电脑上没有可以打开这个项目的程序：\n") + fromHome},
        {true, AppLanguagePreference::english, inHome, QString(), QString()},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        AppModel model(services);
        // The fake desktop's answer is set per case, after the model is built.
        fakeDesktop().answers = c.answers;
        model.revealFile(c.path);
        // Reveal reports only after the desktop answers. One processEvents pass delivers the
        // answer.
        EXPECT_EQ(model.alertMessage(), std::nullopt) << "the desktop answers later";
        QCoreApplication::processEvents();
        EXPECT_EQ(model.alertMessage().value_or(QString()), c.revealed);
        model.setAlertMessage(std::nullopt);
        // Open reports synchronously, since no events are processed before its alert is checked.
        model.openFile(c.path);
        EXPECT_EQ(model.alertMessage().value_or(QString()), c.opened);
        // The desktop receives the raw path, not the ~ form used in the alert.
        EXPECT_EQ(fakeDesktop().revealed.takeLast(), c.path);
        EXPECT_EQ(fakeDesktop().opened.takeLast(), c.path);
    }
    useLanguage(AppLanguagePreference::english);
}

} // namespace

namespace {

// A name that is not UTF-8 reaches the opener as its bytes on disk; where several names read as one
// text, none is opened in place of another and the alert says nothing could open it.
TEST_F(ModelDispatch, OpenGivesTheOpenerTheBytesOnDisk)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // encodeName gives the path bytes as the file system sees them. The names below are joined to
    // it as raw bytes.
    const QByteArray root = QFile::encodeName(temporary.path());
    const QByteArrayList names{"/report-\xff.pdf", "/setup-\xfe.dmg", "/setup-\xef\xbf\xbd.dmg"};
    for (const QByteArray& name : names) {
        // POSIX open is used with the raw bytes, so the created file names are exactly these bytes
        // and not some decoded text.
        const int fd = ::open((root + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    QList<QUrl> opened;
    services.openURL = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    AppModel model(services);

    // decodeName round-trips the bytes into the QString the model receives.
    model.openFile(QFile::decodeName(root + names[0]));
    ASSERT_EQ(opened.size(), 1);
    // The URL must carry the original byte percent-encoded, with the root encoded while keeping
    // its slashes.
    EXPECT_EQ(opened.first().toEncoded(), "file://" + root.toPercentEncoding("/") + "/report-%FF.pdf");
    EXPECT_EQ(model.alertMessage(), std::nullopt);

    const QString alike = QFile::decodeName(root + names[1]);
    model.openFile(alike);
    // The opener count stays at one, so the second name was not opened as its look-alike. The
    // alert shows the decoded text.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(model.alertMessage(), QStringLiteral("Nothing on this computer could open this item:\n") + alike);
}

} // namespace
