/*
 * Drives the QML OptimizeView in a test view whose model services are replaced in SetUp. Preview
 * requests return futures that Gate objects hold until a test resolves them, the executor counts
 * runs and sorts entries into completed or skipped, and whitelist load and save work on a fixture
 * field. The tests follow the page from its first visit through preview, confirmation and run, and
 * check the step contract for the macOS and Linux catalogues, an empty report and a run started
 * from another page. The derived SafeguardsSheetView adds helpers for the safeguards sheet, whose
 * tests click rows, restore, cancel, save with Return and handle a failed load.
 */
#include "app/pages/optimize/OptimizePage.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/pages/PageViewSupport.h"
#include "core/engines/optimize/OptimizeLinuxSteps.h"
#include "tests/support/PlaceCatalogueScope.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Builds a preview entry whose fourth field is always true; the id is read as Latin-1, the texts
// as UTF-8, and detail stays absent unless given.
OptimizePreviewReport::Entry task(const char* id, const char* name, const char* description,
                                  std::optional<QString> detail = std::nullopt)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), QString::fromUtf8(description), true, std::move(detail)};
}

// Three tasks cover the three detail cases, absent, empty and non-empty; only the last should show
// a detail line.
OptimizePreviewReport threeTasks()
{
    return {{task("dns", "Refresh DNS cache", "Clears the resolver cache so names are looked up again."),
             task("fonts", "Rebuild font cache", "Removes the font caches; they are rebuilt on demand.", QString()),
             task("memory", "Free inactive memory", "Asks the system to release inactive memory.",
                  QStringLiteral("2.1 GB inactive right now"))}};
}

class OptimizeView : public ViewTest {
protected:
    void SetUp() override
    {
        // The services callback captures this, so the Gates, counters and stored state it uses
        // belong to the fixture.
        options.services = [this](AppModelServices& s, const TestEnv&) {
            // Each preview call hands out a pending future; waiting() counts the futures not yet
            // resolved, and resolve completes them with a report.
            s.optimizePreview = [this] { return previews.future(); };
            s.cleanPreview = [this] { return cleanPreviews.future(); };
            // Each entry goes to skipped when its id is in the skipped set and to completed
            // otherwise; three tasks with nothing skipped give three completed.
            s.optimizeExecutor = [this](const OptimizePreviewReport& r, const QSet<QString>& skipped) {
                ++runs;
                LocalOptimizeResult result;
                for (const auto& e : r.entries)
                    (skipped.contains(e.id) ? result.skipped : result.completed).append(e);
                return result;
            };
            s.loadOptimizeWhitelist = [this](const QString&) {
                if (failLoad)
                    throw OptimizeWhitelistStoreError(QStringLiteral("whitelist_optimize is not UTF-8 text"));
                return stored;
            };
            s.saveOptimizeWhitelist = [this](const OptimizeWhitelistState& state, const QString&,
                                             const std::optional<OptimizeWhitelistState>&) {
                ++saves;
                stored = state;
            };
        };
    }

    // Loads OptimizeView from the Roror.Pages.Optimize module; on a null root the expectation
    // prints the view's collected warnings, and the null is still returned.
    QQuickItem* open()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Optimize"), QStringLiteral("OptimizeView"));
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }

    // Runs one preview end to end: click, wait for exactly one pending request, resolve it, wait
    // until the model stops running, then grab so the scene is rendered before items are queried.
    // An ASSERT here only leaves this helper, so the calling test goes on after a failure.
    void previewWith(const OptimizePreviewReport& report)
    {
        view().click(item("optimizePreviewButton"));
        ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
        previews.resolve(report);
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
        view().grab();
    }

    // previews and cleanPreviews hold the futures of the two kinds of preview; the clean one lets
    // a test start another page's run.
    Gate<OptimizePreviewReport> previews;
    Gate<CleanPreviewReport> cleanPreviews;
    std::atomic<int> runs{0};
    OptimizeWhitelistState stored;
    bool failLoad = false;
    int saves = 0;
};

// Before any preview the default catalogue is listed: 23 checks, 12 tags, no Start button, and a
// safeguards button with no title and only help text.
TEST_F(OptimizeView, FirstVisitCountsTheCatalogueInBothLanguages)
{
    open();
    EXPECT_EQ(item("optimizeHeaderSymbol")->property("systemName").toString(), QStringLiteral("speedometer"));
    EXPECT_EQ(textOf(item("optimizeLastRun")), QStringLiteral("Not optimized yet"));
    EXPECT_TRUE(shown(item("optimizeContract")));
    EXPECT_FALSE(item("optimizeStartButton")->isVisible());
    EXPECT_EQ(item("optimizeSafeguardsButton")->property("title").toString(), QString());
    EXPECT_EQ(item("optimizeSafeguardsButton")->property("help").toString(), QStringLiteral("Optimization Safeguards"));
    EXPECT_EQ(textOf(view().find(QStringLiteral("nativeSectionSubtitle"))), QStringLiteral("23 checks available"));
    const QList<QQuickItem*> tags = view().findAll(QStringLiteral("glassTagTitle"));
    ASSERT_EQ(tags.size(), 12);
    EXPECT_EQ(textOf(tags.first()), QStringLiteral("DNS / Network Cache"));
    EXPECT_EQ(textOf(tags.last()), QStringLiteral("Periodic Maintenance"));

    // Switching language updates the open page without loading it again.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(view().find(QStringLiteral("nativeSectionSubtitle"))), QStringLiteral("共 23 项检查"));
    EXPECT_EQ(textOf(view().findAll(QStringLiteral("glassTagTitle")).first()), QStringLiteral("DNS / 网络缓存刷新"));
    EXPECT_EQ(textOf(item("optimizeLastRun")), QStringLiteral("还没优化过"));
    EXPECT_EQ(item("optimizeSafeguardsButton")->property("help").toString(), QStringLiteral("优化保护项"));
}

// Before the first preview a Linux desktop is shown only the steps that run there, under their Linux
// names, counted as steps, and told what they delete; a Mac keeps its own tags and promise.
TEST_F(OptimizeView, TheContractNamesTheStepsOfTheSystemInForce)
{
    // The DNS step is listed only where systemd-resolved runs here.
    const bool resolver = OptimizeLinuxSteps::systemdResolvedRuns();
    // With systemd-resolved the Linux list has two steps, otherwise one, and the Chinese list
    // follows the same choice.
    const QStringList linuxTags
        = resolver ? QStringList{"DNS Cache Flush", "Thumbnail Cache Cleanup"} : QStringList{"Thumbnail Cache Cleanup"};
    const QStringList linuxTagsZh
        = resolver ? QStringList{"DNS 缓存清空", "缩略图缓存清理"} : QStringList{"缩略图缓存清理"};
    // n counts the Linux tags, so the subtitle reads "2 steps" with the resolver and "1 step"
    // without it; the macOS case keeps 23 checks.
    const QString n = QString::number(linuxTags.size());
    const struct {
        PlaceCatalogue catalogue;
        QString subtitle, subtitleZh, note, noteZh;
        QStringList tags;
        QString tagZh;
    } cases[] = {
        {PlaceCatalogue::linuxDesktop, n + (resolver ? " steps" : " step"), "共 " + n + " 个步骤",
         "Deletes only stale thumbnails", "只删除失效的缩略图", linuxTags, linuxTagsZh.first()},
        {PlaceCatalogue::macOS,
         "23 checks available",
         "共 23 项检查",
         "No files deleted",
         "不涉及文件删除",
         {"DNS / Network Cache", "Spotlight Index", "QuickLook Thumbnails", "Config Repair", "Database Optimization",
          "LaunchServices Repair", "Font Cache", "Dock Refresh", "Memory Optimization", "Permissions Repair",
          "Bluetooth Refresh", "Periodic Maintenance"},
         "DNS / 网络缓存刷新"},
    };
    // Each case sets its catalogue through a scope object that lasts for that iteration, resets to
    // English because the previous iteration ended in Chinese, and opens the page again;
    // SCOPED_TRACE names the case in failures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue == PlaceCatalogue::macOS ? "macOS" : "Linux");
        const PlaceCatalogueScope catalogue(c.catalogue);
        view().setLanguage(AppLanguagePreference::english);
        open();
        const auto subtitle = [&] {
            return textOf(item("optimizeContract")->findChild<QQuickItem*>(QStringLiteral("nativeSectionSubtitle")));
        };
        // The subtitle is polled because it may change after loading; on timeout the actual text
        // is printed.
        EXPECT_TRUE(settleUntil(view(), [&] { return subtitle() == c.subtitle; })) << subtitle().toStdString();
        QStringList tags;
        // Only shown tags are collected, so tags that are not shown do not count.
        for (QQuickItem* tag : shownAll(view(), QStringLiteral("glassTagTitle")))
            tags.append(textOf(tag));
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(textOf(item("optimizeDeletionNote")->findChild<QQuickItem*>(QStringLiteral("contractLabelText"))),
                  c.note);

        // After the switch only the first shown tag is compared, against its Chinese name.
        view().setLanguage(AppLanguagePreference::chinese);
        EXPECT_EQ(subtitle(), c.subtitleZh);
        EXPECT_EQ(textOf(shownAll(view(), QStringLiteral("glassTagTitle")).value(0)), c.tagZh);
        EXPECT_EQ(textOf(item("optimizeDeletionNote")->findChild<QQuickItem*>(QStringLiteral("contractLabelText"))),
                  c.noteZh);
    }
}

TEST_F(OptimizeView, PreviewListsEveryTaskWithItsDetailOnlyWhenThereIsOne)
{
    open();
    view().click(item("optimizePreviewButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
    // While the preview is pending, the busy indicator is shown and the contract is hidden.
    EXPECT_TRUE(shown(item("optimizeBusy")));
    EXPECT_FALSE(item("optimizeContract")->isVisible());
    previews.resolve(threeTasks());
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
    view().grab();

    EXPECT_TRUE(shown(item("optimizePreviewPanel")));
    EXPECT_EQ(item("optimizePreviewButton")->property("title").toString(), QStringLiteral("Re-preview"));
    EXPECT_TRUE(shown(item("optimizeStartButton")));
    EXPECT_EQ(textOf(view().find(QStringLiteral("resultsSubtitle"))),
              QStringLiteral("3 items. You will confirm again before running them."));
    const QList<QQuickItem*> names = shownAll(view(), QStringLiteral("optimizeRowName"));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(textOf(names[0]), QStringLiteral("Refresh DNS cache"));
    const QList<QQuickItem*> details = shownAll(view(), QStringLiteral("optimizeRowDetail"));
    // Only the memory task has a non-empty detail, so exactly one detail line is shown.
    ASSERT_EQ(details.size(), 1) << "an absent and an empty detail show no third line";
    EXPECT_EQ(textOf(details[0]), QStringLiteral("2.1 GB inactive right now"));
    // Both languages are laid out and checked for text cut off although room was there; English
    // comes last so the later checks read English.
    for (const AppLanguagePreference language : {AppLanguagePreference::chinese, AppLanguagePreference::english}) {
        view().setLanguage(language);
        view().grab();
        EXPECT_EQ(textsCutWithRoom(view().root()), QStringList()) << static_cast<int>(language);
    }

    // Start asks for confirmation; the confirmed run writes the last-run line.
    view().click(item("optimizeStartButton"));
    // Start only queues a pending action with the argument optimize; the executor does not run
    // until the action is confirmed.
    ASSERT_TRUE(view().model().pendingAction());
    EXPECT_EQ(view().model().pendingAction()->arguments, QStringList{QStringLiteral("optimize")});
    EXPECT_EQ(runs.load(), 0);
    view().model().confirmPendingAction();
    // Waits for both the single run and the model going idle, so the header symbol and the
    // last-run line have been updated.
    ASSERT_TRUE(settleUntil(view(), [&] { return runs.load() == 1 && !view().model().isRunning(); }));
    EXPECT_EQ(item("optimizeHeaderSymbol")->property("systemName").toString(),
              QStringLiteral("clock.arrow.circlepath"));
    // The last-run line ends with the completed count, three here.
    EXPECT_TRUE(textOf(item("optimizeLastRun")).endsWith(QStringLiteral(" · 3 items")));
}

TEST_F(OptimizeView, AnEmptyReportAndAnotherPagesRun)
{
    open();
    // A clean preview requested from another page leaves this page showing its contract, not its
    // busy indicator.
    view().model().request(AppActionFactory::clean(true, false));
    ASSERT_TRUE(settleUntil(view(), [&] { return cleanPreviews.waiting() == 1; }));
    EXPECT_TRUE(shown(item("optimizeContract")));
    EXPECT_FALSE(item("optimizeBusy")->isVisible());
    cleanPreviews.resolve(CleanPreviewReport{});
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));

    // An empty optimize report shows the empty state instead of the contract, and Start stays
    // available.
    previewWith(OptimizePreviewReport{});
    EXPECT_TRUE(shown(item("optimizePreviewEmpty")));
    EXPECT_FALSE(item("optimizeContract")->isVisible());
    EXPECT_TRUE(shown(item("optimizeStartButton")));
    EXPECT_EQ(textOf(item("emptyStateTitle")), QStringLiteral("No optimization items to show"));
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(item("emptyStateTitle")), QStringLiteral("当前没有需要展示的优化内容"));
    // With a zero count the line still promises a confirmation before running.
    EXPECT_EQ(textOf(shownAll(view(), QStringLiteral("nativeSectionSubtitle")).last()),
              QStringLiteral("0 项，正式执行前仍会再次确认。"));
}

class SafeguardsSheetView : public OptimizeView {
protected:
    // Opens the page and the sheet, waiting until the list is shown and loading has ended so the
    // ticks follow stored.
    void openSheet()
    {
        open();
        view().click(item("optimizeSafeguardsButton"));
        ASSERT_TRUE(settleUntil(view(), [&] {
            return shown(item("optimizeSafeguardsList")) && !view().model().optimizeWhitelistLoading();
        }));
        view().grab();
    }
    bool waitClosed()
    {
        return settleUntil(view(), [&] { return !shown(item("optimizeSafeguardsList")); });
    }
    // The rows by task id, in list order.
    QList<QQuickItem*> rows() { return shownAll(view(), QStringLiteral("safeguardRow")); }
    // Finds a shown row by its optionId, or returns null; checkedIn reads a null row as unticked,
    // so a missing row fails an expectation instead of crashing.
    QQuickItem* rowOf(const QString& id)
    {
        for (QQuickItem* row : rows()) {
            if (row->property("optionId").toString() == id)
                return row;
        }
        return nullptr;
    }
    bool checkedIn(QQuickItem* row)
    {
        return row && row->findChild<QQuickItem*>(QStringLiteral("safeguardCheck"))->property("checked").toBool();
    }
};

TEST_F(SafeguardsSheetView, TicksClicksRestoreCancelAndSave)
{
    const QList<OptimizeWhitelistOption> options = OptimizeWhitelistStore::options();
    const QString first = options.at(0).id;
    const QString second = options.at(1).id;
    stored.selectedKeys = {second};
    stored.customKeys = {QStringLiteral("my-own-check"), QStringLiteral("another")};
    openSheet();
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().first()->property("optionId").toString(), first);
    EXPECT_FALSE(checkedIn(rowOf(first)));
    EXPECT_TRUE(checkedIn(rowOf(second)));
    EXPECT_EQ(textOf(item("optimizeSafeguardsCustomCount")), QStringLiteral("2 custom items are also preserved."));

    // Clicking a row toggles its tick and the model selection at once, without saving.
    view().click(rowOf(first));
    EXPECT_TRUE(checkedIn(rowOf(first)));
    EXPECT_EQ(view().model().optimizeWhitelistSelection(), (QSet<QString>{first, second}));

    // Restore clears every tick while the custom count stays shown.
    view().click(item("optimizeSafeguardsRestore"));
    EXPECT_FALSE(checkedIn(rowOf(first)));
    EXPECT_FALSE(checkedIn(rowOf(second)));
    EXPECT_TRUE(shown(item("optimizeSafeguardsCustomCount"))) << "custom entries stay";

    view().click(item("optimizeSafeguardsCancel"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(view().model().showingOptimizeProtectionSheet());

    // Opening again reads the file again; Save writes the ticks and keeps the custom entries.
    view().click(item("optimizeSafeguardsButton"));
    // The sheet is opened again with the same wait as openSheet, on the page that is already
    // loaded.
    ASSERT_TRUE(settleUntil(
        view(), [&] { return shown(item("optimizeSafeguardsList")) && !view().model().optimizeWhitelistLoading(); }));
    view().grab();
    EXPECT_TRUE(checkedIn(rowOf(second)));
    // Unticking second and ticking first leaves exactly first to save.
    view().click(rowOf(second));
    view().click(rowOf(first));
    view().click(item("optimizeSafeguardsSave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored.selectedKeys, QSet<QString>{first});
    EXPECT_EQ(stored.customKeys, (QStringList{QStringLiteral("my-own-check"), QStringLiteral("another")}));
}

// Return on the focused Cancel cancels; where no focused control takes it, it is Save.
TEST_F(SafeguardsSheetView, NoFileMeansNoTicksAndReturnSaves)
{
    // stored starts empty here, so no row is ticked and the custom count is hidden.
    openSheet();
    for (QQuickItem* row : rows())
        EXPECT_FALSE(checkedIn(row));
    EXPECT_FALSE(item("optimizeSafeguardsCustomCount")->isVisible());
    item("optimizeSafeguardsCancel")->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 0);

    openSheet();
    // Focusing the frame leaves no control to take Return, so Return saves and saves rises to 1.
    item("optimizeSafeguardsFrame")->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 1);
}

TEST_F(SafeguardsSheetView, AFileThatFailedToLoadSaysSoAndCannotBeSaved)
{
    // failLoad is set before the sheet opens, so the first load throws.
    failLoad = true;
    openSheet();
    EXPECT_TRUE(shown(item("optimizeSafeguardsLoadError")));
    EXPECT_TRUE(textOf(item("optimizeSafeguardsLoadErrorText"))
                    .contains(QStringLiteral("whitelist_optimize is not UTF-8 text")));
    EXPECT_FALSE(item("optimizeSafeguardsSave")->isEnabled());
    // Neither a click on the disabled Save nor Return may save; settle lets any queued reaction
    // run before the checks.
    view().click(item("optimizeSafeguardsSave"));
    QTest::keyClick(&view().window(), Qt::Key_Return);
    view().settle();
    EXPECT_TRUE(shown(item("optimizeSafeguardsList")));
    EXPECT_EQ(saves, 0);
}

TEST_F(SafeguardsSheetView, TheLanguageSwitchRetitlesTheOpenSheet)
{
    // One custom key makes the Chinese count line below read 1.
    stored.customKeys = {QStringLiteral("x")};
    openSheet();
    const QString english = textOf(shownAll(view(), QStringLiteral("safeguardTitle")).value(0));
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_NE(textOf(shownAll(view(), QStringLiteral("safeguardTitle")).value(0)), english);
    EXPECT_EQ(textOf(item("optimizeSafeguardsTitle")), QStringLiteral("优化保护项"));
    EXPECT_EQ(textOf(item("optimizeSafeguardsCustomCount")), QStringLiteral("另外保留了 1 个自定义项。"));
    EXPECT_EQ(item("optimizeSafeguardsSave")->property("title").toString(), QStringLiteral("保存"));
}

} // namespace
} // namespace roror::test
