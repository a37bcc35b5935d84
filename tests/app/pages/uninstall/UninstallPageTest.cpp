/*
 * Unit tests of UninstallPage with fake services. The preview hands back a Gate future that each
 * test resolves with a report, and moveToTrash only records paths. Entries are built by app()
 * under the test's home, with a size, a number of days before fixedNow and optional leftovers, and
 * tests read the page's rows through column(). The tests cover the busy rule, selection mode
 * across rescans, the order handed to the uninstall, the sort toggles, language changes and icon
 * source URLs.
 */
#include "app/pages/uninstall/UninstallPage.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/pages/PageTestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using Entry = UninstallPreviewReport::Entry;

// The path doubles as the id. A size of 10 gives the text "10 KB" exactly as written, with no unit
// conversion. A null size leaves appSizeText unset, and a null daysAgo leaves lastOpened unset,
// which the page shows as Never.
Entry app(const QString& name, std::optional<qint64> bytes, std::optional<int> daysAgo, QStringList leftovers = {})
{
    Entry e;
    e.name = name;
    e.path = QDir::homePath() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    e.id = e.path;
    e.source = QStringLiteral("Applications");
    e.appSizeBytes = bytes;
    if (bytes)
        e.appSizeText = QString::number(*bytes) + QStringLiteral(" KB");
    if (daysAgo)
        e.lastOpened = fixedNow().addDays(-*daysAgo);
    e.leftoverPaths = leftovers;
    return e;
}

QStringList entryNames(const QList<Entry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out.append(e.name);
    return out;
}

// A page whose previews answer with the reports a test queues, one per request.
struct UninstallFixture : PageFixture<UninstallPage> {
    // Each preview request gets the gate's future, so nothing completes until a test resolves it.
    // moveToTrash records the path and reports success without touching the disk.
    UninstallFixture()
    {
        services.uninstallPreview = [this] { return gate.future(); };
        services.moveToTrash = [this](const QString& path, const QString&, QString*) {
            moved.add(path);
            return true;
        };
    }
    // Waits for a pending preview, answers it with the given entries, and then waits for the model
    // to stop.
    void previewAnswers(const QList<Entry>& entries)
    {
        ASSERT_TRUE(spinUntil([this] { return gate.waiting() > 0; }));
        gate.resolve(UninstallPreviewReport(entries));
        ASSERT_TRUE(spinUntil([this] { return !model->isRunning(); }));
    }
    Gate<UninstallPreviewReport> gate;
    Recorder moved;
};

// Three apps below the current (fake) home.
QList<Entry> threeApps()
{
    // Zed is 10 and was opened 1 day ago, Able is 30 and was never opened, Mid is 20 and was
    // opened 5 days ago. The sizes and ages are all distinct, so each sort gives a distinct order.
    return {app("Zed", 10, 1), app("Able", 30, std::nullopt), app("Mid", 20, 5)};
}

} // namespace

TEST(UninstallPage, FirstVisitPreviewAndBusyRule)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    UninstallPage& page = f.start();
    EXPECT_FALSE(page.hasReport());
    EXPECT_FALSE(page.busy());
    EXPECT_FALSE(page.hasLastUninstall());
    EXPECT_EQ(page.lastUninstallText(), QString());
    EXPECT_EQ(page.entries()->rowCount(), 0);

    page.preview();
    // The page turns busy only once the model runs the uninstall feature.
    ASSERT_TRUE(spinUntil([&] { return page.busy(); }));
    EXPECT_EQ(f.model->runningFeature(), AppFeature::uninstall);
    f.previewAnswers(kReport);
    EXPECT_FALSE(page.busy());
    EXPECT_TRUE(page.hasReport());
    EXPECT_EQ(page.summaryText(), QStringLiteral("3 app items. You will confirm again before uninstalling."));
    // Default order: least recently opened first, never-opened last.
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Mid", "Zed", "Able"}));
    EXPECT_EQ(column(*page.entries(), "lastOpenedText"), (QStringList{"5 days ago", "1 day ago", "Never"}));
}

TEST(UninstallPage, AnotherFeatureRunDoesNotMakeThePageBusy)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    Gate<PurgePreviewReport> purge;
    f.services.purgePreview = [&purge](const QString&) { return purge.future(); };
    UninstallPage& page = f.start();
    // The purge holds the model busy while the page's busy stays false. The purge is then resolved
    // so the model has stopped before the fixture goes.
    f.model->request(AppActionFactory::purge(true, false));
    ASSERT_TRUE(spinUntil([&] { return f.model->isRunning(); }));
    EXPECT_EQ(f.model->runningFeature(), AppFeature::purge);
    EXPECT_FALSE(page.busy());
    purge.resolve(PurgePreviewReport{});
    ASSERT_TRUE(spinUntil([&] { return !f.model->isRunning(); }));
}

TEST(UninstallPage, SelectionModeOnPrunedByNewReportOffOnlyByContinue)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    UninstallPage& page = f.start();

    // Choosing apps before any report turns the mode on and starts the preview.
    page.enterUninstallSelection();
    EXPECT_TRUE(page.isSelectingApps());
    f.previewAnswers(kReport);
    page.selectAll();
    EXPECT_EQ(page.selectedCount(), 3);
    EXPECT_EQ(page.selectionCountText(), QStringLiteral("3 selected"));
    EXPECT_EQ(column(*page.entries(), "selected"), (QStringList{"true", "true", "true"}));

    // A rescan that no longer lists Zed drops it; selection mode stays on.
    page.preview();
    // This answer drops Zed, and Able and Mid stay selected.
    f.previewAnswers({kReport[1], kReport[2]});
    EXPECT_TRUE(page.isSelectingApps());
    EXPECT_EQ(page.selectedAppPaths(), (QSet<QString>{kReport[1].path, kReport[2].path}));

    // Clearing keeps the mode; choosing apps again with a report does not rescan.
    page.clearSelection();
    EXPECT_EQ(page.selectedCount(), 0);
    EXPECT_TRUE(page.isSelectingApps());
    page.enterUninstallSelection();
    drainEvents();
    // No new preview request is pending.
    EXPECT_EQ(f.gate.waiting(), 0);

    // Continue with nothing selected asks nothing and moves nothing.
    page.requestUninstall();
    page.confirmUninstall();
    drainEvents();
    EXPECT_TRUE(f.moved.items().isEmpty());
    EXPECT_FALSE(f.model->alertMessage().has_value());
    EXPECT_TRUE(page.isSelectingApps());

    // Confirming closes the dialog, leaves selection mode and clears the count at once, before any
    // move is made.
    page.setSelected(kReport[2].path, true);
    page.requestUninstall();
    EXPECT_TRUE(page.showingUninstallConfirmation());
    page.confirmUninstall();
    EXPECT_FALSE(page.showingUninstallConfirmation());
    EXPECT_FALSE(page.isSelectingApps());
    EXPECT_EQ(page.selectedCount(), 0);
    ASSERT_TRUE(spinUntil([&] { return !f.moved.items().isEmpty() && !f.model->isRunning(); }));
    EXPECT_EQ(f.moved.items(), QStringList{kReport[2].path});
}

TEST(UninstallPage, ContinueHandsOverTheReportOrderNotTheShownOrder)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    UninstallPage& page = f.start();
    page.preview();
    // The report order is Big, Small, Medium, while the size sort shows Big, Medium, Small.
    const QList<Entry> report{app("Big", 900, 1, {"/home/x/Library/Caches/big"}), app("Small", 5, 9),
                              app("Medium", 50, 3)};
    f.previewAnswers(report);
    page.enterUninstallSelection();
    page.toggleSizeSort(); // largest first
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Big", "Medium", "Small"}));
    // Medium is selected before Small, yet selectedEntries gives Small, Medium, which is the
    // report's order and neither the shown order nor the order of selection.
    page.setSelected(report[2].path, true);
    page.setSelected(report[1].path, true);
    EXPECT_EQ(entryNames(page.selectedEntries()), (QStringList{"Small", "Medium"}));
    EXPECT_TRUE(page.confirmationMessage().endsWith(QStringLiteral("\n\n2 apps: Small, Medium.")));
    page.confirmUninstall();
    ASSERT_TRUE(spinUntil([&] { return f.moved.items().size() == 2 && !f.model->isRunning(); }));
    EXPECT_EQ(f.moved.items(), (QStringList{report[1].path, report[2].path}));
    // The model writes the report again without the removed apps; the table follows.
    EXPECT_EQ(column(*page.entries(), "name"), QStringList{"Big"});
    EXPECT_TRUE(page.hasLastUninstall());
    EXPECT_EQ(page.lastUninstallText(), QStringLiteral("Last uninstall 0 sec. ago · 2 apps"));
}

TEST(UninstallPage, SortTogglesReorderRowsAndABusySpellStartsTheOrderAgain)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    UninstallPage& page = f.start();
    page.preview();
    f.previewAnswers(kReport);
    QSignalSpy layout(page.entries(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(page.entries(), &QAbstractItemModel::modelReset);
    // The first size toggle sorts largest first: Able (30), Mid (20), Zed (10). The second toggle
    // reverses that.
    page.toggleSizeSort();
    EXPECT_EQ(page.sortKey(), UninstallPage::SortKey::Size);
    EXPECT_EQ(page.sortDirection(), UninstallPage::SortDirection::Descending);
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Able", "Mid", "Zed"}));
    page.toggleSizeSort();
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Zed", "Mid", "Able"}));
    // The first last-opened toggle gives Mid, Zed and the second gives Zed, Mid. Able, never
    // opened, stays last in both directions.
    page.toggleLastOpenedSort();
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Mid", "Zed", "Able"}));
    page.toggleLastOpenedSort();
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Zed", "Mid", "Able"}));
    // Reordering keeps the rows (and their delegates): a layout change, never a reset.
    EXPECT_EQ(layout.count(), 4);
    EXPECT_EQ(reset.count(), 0);

    // A rescan replaces the panel with the busy strip; the new panel starts in its first order.
    page.toggleSizeSort();
    page.preview();
    ASSERT_TRUE(spinUntil([&] { return page.busy(); }));
    f.previewAnswers(kReport);
    EXPECT_EQ(page.sortKey(), UninstallPage::SortKey::LastOpened);
    EXPECT_EQ(page.sortDirection(), UninstallPage::SortDirection::Ascending);
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Mid", "Zed", "Able"}));
}

TEST(UninstallPage, TextsAndRelativePhrasesFollowTheInterfaceLanguage)
{
    UninstallFixture f;
    const QList<Entry> kReport = threeApps();
    UninstallPage& page = f.start();
    page.preview();
    QList<Entry> report = kReport;
    report[0].appSizeText.reset();
    report[0].leftoverPaths = {QStringLiteral("/x")};
    report[0].leftoverSizeText = QStringLiteral("2 MB");
    report[2].leftoverPaths = {QStringLiteral("/y")}; // leftovers without a size text: one line
    f.previewAnswers(report);
    // The rows are in the default order Mid, Zed, Able. Zed has no size text and shows Unknown,
    // and only Zed has a leftover size, shown with "+ ".
    EXPECT_EQ(column(*page.entries(), "appSizeText"), (QStringList{"20 KB", "Unknown", "30 KB"}));
    EXPECT_EQ(column(*page.entries(), "leftoverSizeText"), (QStringList{"", "+ 2 MB", ""}));

    QSignalSpy texts(&page, &UninstallPage::reportChanged);
    QSignalSpy cells(page.entries(), &QAbstractItemModel::dataChanged);
    // Switching the language emits reportChanged and dataChanged, so the texts change without a
    // new report.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_GE(texts.count(), 1);
    EXPECT_GE(cells.count(), 1);
    EXPECT_EQ(page.summaryText(), QStringLiteral("3 个应用项目，正式卸载前仍会再次确认。"));
    // The relative phrase speaks the interface's language too, whatever the system's (English here).
    EXPECT_EQ(column(*page.entries(), "lastOpenedText"), (QStringList{"5天前", "1天前", "从未"}));
    EXPECT_EQ(column(*page.entries(), "appSizeText"), (QStringList{"20 KB", "未知", "30 KB"}));
    EXPECT_EQ(page.selectionCountText(), QStringLiteral("已选 0 个"));
}

TEST(UninstallPage, IconSourcesNameTheBundlePath)
{
    // The slash, the space and the # in the path are percent-encoded (%2F, %20, %23) in the
    // appicon image URL, so the whole path survives as the image id.
    EXPECT_EQ(UninstallEntryModel::iconSource(QStringLiteral("/Applications/My App#1.app")),
              QStringLiteral("image://appicon/%2FApplications%2FMy%20App%231.app"));
}
