/*
 * Drives the QML uninstall view through `ViewTest`, with the model's services replaced. The
 * preview service returns a gated future the test resolves by hand, and trashing only records the
 * path and reports success. `show()` loads the view, finds the `UninstallPage`, pins its clock and
 * builds the sample apps. `answer()` waits for the pending preview request, resolves it with the
 * given entries and waits until the model stops running. Each test then presses buttons and reads
 * the table, the page state or the alert to check sorting, selection, confirmation, languages,
 * scan places and layout.
 */
#include "app/pages/uninstall/UninstallPage.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/app/pages/ViewTestSupport.h"
#include "tests/support/PlaceCatalogueScope.h"

#include <QDir>
#include <QFile>
#include <functional>

#include <gtest/gtest.h>

namespace roror::test {
namespace {

using Entry = UninstallPreviewReport::Entry;

// Places the app under the view's home, so the row path reads from "~". The size text is bytes
// over 1000, for example 10'000 gives "10 KB", and it is left empty when the size is unknown.
Entry app(const QString& name, std::optional<qint64> bytes, std::optional<int> daysAgo)
{
    Entry e;
    e.name = name;
    e.path = QDir::homePath() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    e.id = e.path;
    e.source = QStringLiteral("Applications");
    e.appSizeBytes = bytes;
    if (bytes)
        e.appSizeText = QString::number(*bytes / 1000) + QStringLiteral(" KB");
    if (daysAgo)
        e.lastOpened = fixedNow().addDays(-*daysAgo);
    return e;
}

class UninstallViewTest : public ViewTest {
protected:
    // Installed before the view is built, so the model picks up these services. A preview stays
    // pending until `gate` resolves it, and every trash call succeeds and lands in `trashed`.
    void SetUp() override
    {
        options.services = [this](AppModelServices& s, const TestEnv&) {
            s.uninstallPreview = [this] { return gate.future(); };
            s.moveToTrash = [this](const QString& path, const QString&, QString*) {
                trashed.add(path);
                return true;
            };
        };
    }
    void show()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Uninstall"), QStringLiteral("UninstallView"));
        ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
        page = root->findChild<UninstallPage*>(QStringLiteral("uninstallPage"));
        ASSERT_NE(page, nullptr);
        // A fixed clock keeps every relative text stable, for instance "0 sec. ago" right after an
        // uninstall.
        page->setClock([] { return fixedNow(); });
        // Zed was opened 1 day ago (10 KB), Able never (30 KB) and Mid 5 days ago (20 KB).
        apps = {app("Zed", 10'000, 1), app("Able", 30'000, std::nullopt), app("Mid", 20'000, 5)};
    }
    void answer(const QList<Entry>& entries)
    {
        // The wait first requires the preview request to be pending, then resolves it, then
        // requires the run to end. Only after that are the lists settled for reading.
        ASSERT_TRUE(settleUntil(view(), [this] { return gate.waiting() > 0; }));
        gate.resolve(UninstallPreviewReport(entries));
        ASSERT_TRUE(settleUntil(view(), [this] { return !view().model().isRunning(); }));
        listsAtRest(view());
    }
    // Reads the name of each shown row, in display order.
    QStringList shownNames()
    {
        QStringList names;
        for (QQuickItem* row : rows(view(), QStringLiteral("uninstallRow")))
            names.append(textOf(findIn(row, QStringLiteral("uninstallRowName"))));
        return names;
    }
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }
    // Shows one app whose folder stays for `reason` and hands its note to `check` at each of `sizes`.
    void eachKeptNote(const QString& reason, std::initializer_list<QSize> sizes,
                      const std::function<void(QQuickItem* note, QSize size)>& check)
    {
        show();
        Entry kept = app("Runner", 1'000, std::nullopt);
        // Marks the app as one whose own folder stays and only leftovers go, so its row carries
        // the kept note.
        kept.removal = UninstallPreviewReport::Removal::leftoversOnly;
        kept.keptReason = reason;
        press(view(), item("uninstallPreviewButton"));
        answer({kept});
        for (const QSize size : sizes) {
            // Each size is applied and synced before the single row is read again.
            view().resize(size);
            sync(view());
            const auto list = rows(view(), QStringLiteral("uninstallRow"));
            ASSERT_EQ(list.size(), 1);
            QQuickItem* note = findIn(list[0], QStringLiteral("uninstallRowKeptReason"));
            ASSERT_TRUE(note);
            check(note, size);
        }
    }

    // `gate` answers the preview, `trashed` collects the paths sent to trash, and `page` is set by
    // `show()`.
    Gate<UninstallPreviewReport> gate;
    Recorder trashed;
    UninstallPage* page = nullptr;
    // Below the view's fake home, known once the view is made.
    QList<Entry> apps;
};

// Before any preview, the scan card shows and the choose button is hidden. After the report, the
// default last-opened ascending order gives Mid (5 days), Zed (1 day), then Able, which was never
// opened, last.
TEST_F(UninstallViewTest, FirstVisitPreviewAndTheTableInItsFirstOrder)
{
    show();
    EXPECT_TRUE(shown(item("uninstallScanContract")));
    EXPECT_FALSE(shown(item("chooseAppsButton")));
    EXPECT_EQ(textOf(item("pageHeaderTitle")), QStringLiteral("No uninstalls yet"));
    EXPECT_EQ(item("pageHeaderSymbol")->property("systemName").toString(), QStringLiteral("app.dashed"));

    press(view(), item("uninstallPreviewButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    // While the preview runs, the status title is the title of the uninstall preview action.
    EXPECT_EQ(view().model().statusTitle(), AppActionFactory::uninstall(true, false).title);
    EXPECT_TRUE(shown(item("busySection")));
    answer(apps);
    EXPECT_TRUE(shown(item("chooseAppsButton")));
    EXPECT_EQ(item("uninstallPreviewButton")->property("title").toString(), QStringLiteral("Rescan"));
    EXPECT_EQ(shownNames(), (QStringList{"Mid", "Zed", "Able"}));
    QQuickItem* lastOpened = item("lastOpenedSortButton");
    EXPECT_TRUE(shown(findIn(lastOpened, QStringLiteral("sortButtonChevron"))));
    EXPECT_EQ(findIn(lastOpened, QStringLiteral("sortButtonChevron"))->property("systemName").toString(),
              QStringLiteral("chevron.up"));
    EXPECT_FALSE(shown(findIn(item("sizeSortButton"), QStringLiteral("sortButtonChevron"))));
    // Every icon is there once the provider answered.
    ASSERT_TRUE(settleUntil(view(), [&] {
        for (QQuickItem* icon : view().findAll(QStringLiteral("uninstallAppIcon"))) {
            if (icon->property("status").toInt() != 1)
                return false;
        }
        return true;
    }));
}

// The first press on size sorts descending: Able (30), Mid (20), Zed (10). The second press sorts
// ascending. Back on last opened, ascending gives Mid, Zed, Able and descending gives Zed, Mid,
// Able, with the never-opened Able last in both.
TEST_F(UninstallViewTest, HeadingsSortBothWays)
{
    show();
    press(view(), item("uninstallPreviewButton"));
    answer(apps);
    press(view(), item("sizeSortButton"));
    EXPECT_EQ(shownNames(), (QStringList{"Able", "Mid", "Zed"}));
    EXPECT_EQ(findIn(item("sizeSortButton"), QStringLiteral("sortButtonChevron"))->property("systemName").toString(),
              QStringLiteral("chevron.down"));
    EXPECT_FALSE(shown(findIn(item("lastOpenedSortButton"), QStringLiteral("sortButtonChevron"))));
    press(view(), item("sizeSortButton"));
    EXPECT_EQ(shownNames(), (QStringList{"Zed", "Mid", "Able"}));
    press(view(), item("lastOpenedSortButton"));
    EXPECT_EQ(shownNames(), (QStringList{"Mid", "Zed", "Able"}));
    press(view(), item("lastOpenedSortButton"));
    EXPECT_EQ(shownNames(), (QStringList{"Zed", "Mid", "Able"}));
}

// Selection mode disables start until something is picked. Cancelling the alert keeps the mode and
// the picks. Confirming leaves the mode, clears the count and trashes the picks.
TEST_F(UninstallViewTest, SelectionModeConfirmationAndContinue)
{
    show();
    press(view(), item("uninstallPreviewButton"));
    answer(apps);
    EXPECT_FALSE(shown(item("uninstallSelectionToolbar")));
    press(view(), item("chooseAppsButton"));
    EXPECT_TRUE(shown(item("uninstallSelectionToolbar")));
    EXPECT_EQ(textOf(item("uninstallNameColumn")), QStringLiteral("Selected Apps"));
    EXPECT_EQ(textOf(item("uninstallSelectionCount")), QStringLiteral("0 selected"));
    EXPECT_FALSE(item("startUninstallButton")->isEnabled());

    // Sorted by size, Able and Zed picked: the confirmation names them in report order.
    press(view(), item("sizeSortButton"));
    auto list = rows(view(), QStringLiteral("uninstallRow"));
    ASSERT_EQ(list.size(), 3);
    // After the size sort, row 0 is Able and row 2 is Zed. The alert still lists them as Zed,
    // Able, the report order.
    press(view(), findIn(list[0], QStringLiteral("uninstallRowBox")));
    press(view(), findIn(list[2], QStringLiteral("uninstallRowBox")));
    EXPECT_EQ(textOf(item("uninstallSelectionCount")), QStringLiteral("2 selected"));
    ASSERT_TRUE(item("startUninstallButton")->isEnabled());
    press(view(), item("startUninstallButton"));
    ASSERT_TRUE(shown(item("alertTitle")));
    EXPECT_EQ(textOf(item("alertTitle")), QStringLiteral("Uninstall These Apps?"));
    EXPECT_TRUE(textOf(item("alertMessage")).endsWith(QStringLiteral("\n\n2 apps: Zed, Able.")));
    EXPECT_TRUE(item("alertConfirm")->isEnabled());
    press(view(), item("alertCancel"));
    EXPECT_FALSE(shown(item("alertTitle")));
    EXPECT_TRUE(page->isSelectingApps());

    press(view(), item("startUninstallButton"));
    press(view(), item("alertConfirm"));
    EXPECT_FALSE(page->isSelectingApps());
    EXPECT_EQ(page->selectedCount(), 0);
    ASSERT_TRUE(settleUntil(view(), [&] { return trashed.items().size() == 2 && !view().model().isRunning(); }));
    // Paths arrive in report order: apps[0] is Zed and apps[1] is Able.
    EXPECT_EQ(trashed.items(), (QStringList{apps[0].path, apps[1].path}));
    listsAtRest(view());
    EXPECT_EQ(shownNames(), QStringList{"Mid"});
    // The header reads "0 sec. ago" because the clock stays at the fixed now.
    EXPECT_EQ(textOf(item("pageHeaderTitle")), QStringLiteral("Last uninstall 0 sec. ago · 2 apps"));
}

TEST_F(UninstallViewTest, LanguageSwitchAndTheEmptyReport)
{
    show();
    press(view(), item("chooseAppsButton")); // absent before a report: nothing happens
    EXPECT_FALSE(page->isSelectingApps());
    // `answer` requires a pending preview, so entering selection here is expected to start one.
    // After the empty report, the toolbar stays hidden.
    page->enterUninstallSelection();
    answer({});
    EXPECT_TRUE(shown(item("uninstallEmptyState")));
    EXPECT_FALSE(shown(item("uninstallResults")));
    EXPECT_FALSE(shown(item("uninstallSelectionToolbar")));
    // Switching language retranslates the shown page in place, the empty texts included.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(item("sectionTitleTitle")), QStringLiteral("卸载"));
    EXPECT_EQ(textOf(findIn(item("uninstallEmptySection"), QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("没有找到可列出的应用。"));
    EXPECT_EQ(textOf(findIn(item("uninstallEmptyState"), QStringLiteral("emptyStateTitle"))),
              QStringLiteral("当前没有可显示的应用项目"));
}

// The table must fit without cut text both in its normal form and with the selection toolbar
// shown.
TEST_F(UninstallViewTest, HeaderPlacementAndNoTextCutWhileItFits)
{
    show();
    press(view(), item("uninstallPreviewButton"));
    answer(apps);
    expectTableFits(view(), QStringLiteral("uninstallRow"));
    press(view(), item("chooseAppsButton"));
    ASSERT_TRUE(shown(item("uninstallSelectionToolbar")));
    expectTableFits(view(), QStringLiteral("uninstallRow"));
}

// Before the first preview the card names where the scan looks: on Linux the user's Flatpak apps,
// the folders AppImages and unpacked apps are kept in, the desktop entries and the XDG folders the
// leftovers are claimed from (as the environment sets them, the home written "~"); never a Mac's.
TEST_F(UninstallViewTest, TheScanCardNamesThePlacesOfTheSystemInForce)
{
    // "~/Settings" and "~/Settings/autostart" appear because XDG_CONFIG_HOME is pointed at that
    // folder while the view is shown.
    const QStringList linuxPlaces{"~/.local/share/flatpak/app",
                                  "~/Applications",
                                  "~/Apps",
                                  "~/opt",
                                  "~/.local/opt",
                                  "~/.local/bin",
                                  "~/.local/share/applications",
                                  "~/Settings",
                                  "~/.local/share",
                                  "~/.local/state",
                                  "~/.cache",
                                  "~/.var/app",
                                  "~/Settings/autostart",
                                  "~/.local/share/icons"};
    const QStringList macPlaces{"/Applications",
                                "~/Applications",
                                "~/Library/Preferences",
                                "~/Library/Caches",
                                "~/Library/Application Support",
                                "~/Library/Logs",
                                "Login Items"};
    // Each catalogue gets its own scope object for one pass of the loop, and the view is shown
    // again inside it.
    for (const PlaceCatalogue catalogue : {PlaceCatalogue::linuxDesktop, PlaceCatalogue::macOS}) {
        const bool mac = catalogue == PlaceCatalogue::macOS;
        SCOPED_TRACE(mac ? "macOS" : "Linux");
        const PlaceCatalogueScope scope(catalogue);
        view().setLanguage(AppLanguagePreference::english);
        // The old value is saved and put back right after `show()`, so only the view's loading
        // sees the changed variable.
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir::homePath() + QStringLiteral("/Settings")));
        show();
        qputenv("XDG_CONFIG_HOME", config);
        QStringList tags;
        for (QQuickItem* tag :
             findIn(item("uninstallScanContract"), QStringLiteral("uninstallLocationTags"))->childItems()) {
            // Only tags that have a title and are shown are counted.
            if (QQuickItem* title = findIn(tag, QStringLiteral("glassTagTitle")); title && shown(tag))
                tags.append(textOf(title));
        }
        EXPECT_EQ(tags, mac ? macPlaces : linuxPlaces);
        const QString subtitle = textOf(findIn(item("uninstallScanContract"), QStringLiteral("nativeSectionSubtitle")));
        // The subtitle mentions Flatpak on Linux only, in English and in Chinese alike.
        EXPECT_EQ(subtitle.contains(QStringLiteral("Flatpak")), !mac) << subtitle.toStdString();
        view().setLanguage(AppLanguagePreference::chinese);
        EXPECT_EQ(textOf(findIn(item("uninstallScanContract"), QStringLiteral("nativeSectionSubtitle")))
                      .contains(QStringLiteral("Flatpak")),
                  !mac);
    }
}

// The rows carry long source texts in both languages, one running app and one kept app. None may
// truncate its source, and only the kept row shows its reason. The running app is named in the
// confirmation.
TEST_F(UninstallViewTest, LinuxRowsShowTheirWholeSourceWhyAFolderStaysAndWhatRuns)
{
    show();
    Entry flatpak = app("Paint", 2'000'000, 2);
    flatpak.source = QStringLiteral("Flatpak (user) · 12 leftovers");
    Entry chinese = app("Sketch", 3'000, 1);
    chinese.source = QStringLiteral("Flatpak（用户） · 12 项残留");
    flatpak.running = true;
    Entry kept = app("Runner", 1'000, std::nullopt);
    kept.source = QStringLiteral("Home folder · 2 leftovers");
    kept.removal = UninstallPreviewReport::Removal::leftoversOnly;
    kept.keptReason = QStringLiteral("Its program lies in a folder that also holds other files of yours; only its "
                                     "launcher and leftovers are removed.");
    press(view(), item("uninstallPreviewButton"));
    answer({flatpak, kept, chinese});
    expectTableFits(view(), QStringLiteral("uninstallRow"));
    const auto list = rows(view(), QStringLiteral("uninstallRow"));
    ASSERT_EQ(list.size(), 3);
    // The row list read before is reused after each language switch.
    for (const auto language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        view().setLanguage(language);
        for (QQuickItem* row : list)
            EXPECT_FALSE(findIn(row, QStringLiteral("uninstallRowSource"))->property("truncated").toBool())
                << textOf(findIn(row, QStringLiteral("uninstallRowSource"))).toStdString();
    }
    view().setLanguage(AppLanguagePreference::english);
    // Only the kept app says why its folder stays.
    for (QQuickItem* row : list) {
        const bool isKept = textOf(findIn(row, QStringLiteral("uninstallRowName"))) == kept.name;
        QQuickItem* reason = findIn(row, QStringLiteral("uninstallRowKeptReason"));
        EXPECT_EQ(shown(reason), isKept);
        if (isKept) {
            EXPECT_EQ(textOf(reason), kept.keptReason);
        }
    }

    press(view(), item("chooseAppsButton"));
    // Picks all three rows, so the alert lists them in report order and names the running Paint.
    page->selectAll();
    press(view(), item("startUninstallButton"));
    ASSERT_TRUE(shown(item("alertTitle")));
    EXPECT_TRUE(textOf(item("alertMessage"))
                    .endsWith(QStringLiteral("\n\n3 apps: Paint, Runner, Sketch.\n\nStill running: Paint. Uninstalling "
                                             "does not end them.")));
    press(view(), item("alertCancel"));
}

// A reason naming a deep folder is cut in the middle: the folder's last name and what is removed
// still show, in both languages at both window sizes.
TEST_F(UninstallViewTest, AKeptReasonNamingADeepFolderKeepsItsEnd)
{
    // The folder is more than 200 characters long, far more than a note can show whole at these
    // widths.
    const QString deep = QStringLiteral("~/src/") + QStringLiteral("a-rather-long-folder-name/").repeated(8)
        + QStringLiteral("runner-checkout");
    const std::pair<const char*, QString> reasons[]
        = {{"en",
            QStringLiteral("Its program lies in the version-controlled work tree ") + deep
                + QStringLiteral("; only its launcher is removed.")},
           {"zh", QStringLiteral("程序位于受版本控制的工作区 ") + deep + QStringLiteral(" 中，只移除它的启动项。")}};
    for (const auto& [tag, reason] : reasons) {
        SCOPED_TRACE(tag);
        // The cut happens in the text itself, so the element reports no truncation. The note must
        // stay within five lines, keep the last folder name, and keep the first and last 12
        // characters of the reason.
        eachKeptNote(reason, {QSize(980, 720), QSize(1180, 780)}, [&reason](QQuickItem* note, QSize) {
            const QString text = textOf(note);
            EXPECT_FALSE(note->property("truncated").toBool()) << text.toStdString();
            EXPECT_LE(note->property("lineCount").toInt(), 5);
            EXPECT_TRUE(text.contains(QStringLiteral("runner-checkout"))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(reason.right(12))) << text.toStdString();
            EXPECT_TRUE(text.startsWith(reason.left(12))) << text.toStdString();
        });
    }
}

// The reasons of a usual length (a short folder in the home) read whole, in both languages in the
// page column of both window sizes (688 and 888 wide beside the sidebar): a sentence cut in its
// middle would lose why the folder stays.
TEST_F(UninstallViewTest, AKeptReasonOfAUsualLengthReadsWhole)
{
    // Each reason must read exactly as given, with nothing cut, at 688 and 888 wide.
    const QString reasons[] = {
        QStringLiteral("Its program lies in ~/bin, which another tool manages; only its launcher is removed."),
        QStringLiteral("Its program lies in the version-controlled work tree ~/src/runner; only its launcher is "
                       "removed."),
        QStringLiteral("Its folder also holds other files of yours (~/Apps/runner); only its launcher is removed."),
        QStringLiteral("程序位于由其他工具管理的 ~/bin 中，只移除它的启动项。"),
        QStringLiteral("程序位于受版本控制的工作区 ~/src/runner 中，只移除它的启动项。"),
    };
    for (const QString& reason : reasons) {
        SCOPED_TRACE(reason.toStdString());
        eachKeptNote(reason, {QSize(688, 720), QSize(888, 780)}, [&reason](QQuickItem* note, QSize size) {
            EXPECT_EQ(textOf(note), reason) << size.width();
            EXPECT_FALSE(note->property("truncated").toBool()) << size.width();
        });
    }
}

// Where an app was found and how many leftovers it has, in either language, show whole in the
// Source column, in the language of the moment whatever the language of the scan.
TEST_F(UninstallViewTest, TheSourceColumnShowsPlaceAndLeftoversWholeInTheLanguageOfTheMoment)
{
    // Sources containing "·" show as place and leftovers on two lines, translated to the current
    // language. So "用户应用 · 1 项残留" reads "User Apps\n1 leftover" in English.
    show();
    apps[0].source = QStringLiteral("User Apps · 12 leftovers");
    apps[1].source = QStringLiteral("用户应用 · 1 项残留");
    apps[2].source = QStringLiteral("Flatpak (user)");
    press(view(), item("uninstallPreviewButton"));
    answer(apps);
    const struct {
        AppLanguagePreference language;
        QStringList sources;
    } cases[] = {
        {AppLanguagePreference::english,
         {QStringLiteral("Flatpak (user)"), QStringLiteral("User Apps\n1 leftover"),
          QStringLiteral("User Apps\n12 leftovers")}},
        {AppLanguagePreference::chinese,
         {QStringLiteral("Flatpak（用户）"), QStringLiteral("用户应用\n12 项残留"),
          QStringLiteral("用户应用\n1 项残留")}},
    };
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        sync(view());
        const QList<QQuickItem*> shownRows = rows(view(), QStringLiteral("uninstallRow"));
        ASSERT_EQ(shownRows.size(), 3);
        QStringList sources;
        for (QQuickItem* row : shownRows) {
            QQuickItem* source = findIn(row, QStringLiteral("uninstallRowSource"));
            ASSERT_NE(source, nullptr);
            EXPECT_FALSE(source->property("truncated").toBool()) << textOf(source).toStdString();
            // The two-line source must fit inside its row's height.
            EXPECT_LE(source->height(), row->height());
            sources.append(textOf(source));
            // The app's place in the home is written from "~".
            const QString name = textOf(findIn(row, QStringLiteral("uninstallRowName")));
            EXPECT_EQ(textOf(findIn(row, QStringLiteral("uninstallRowPath"))),
                      QStringLiteral("~/Applications/") + name + QStringLiteral(".app"));
        }
        // Both lists are sorted, since only the texts are under test, not the row order.
        sources.sort();
        QStringList expected = c.sources;
        expected.sort();
        EXPECT_EQ(sources, expected);
    }
    // Returns to English after the Chinese pass.
    view().setLanguage(AppLanguagePreference::english);
}

} // namespace
} // namespace roror::test
