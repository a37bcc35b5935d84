/*
 * Loads the installer view in a Qt Quick scene and drives it by pressing named items, checking
 * what is shown, its texts and its layout. InstallerViewTest makes Downloads and Desktop in the
 * fake home, holds each preview on a Gate and records Trash moves. show loads the view and finds
 * the page object inside it; answer waits for a preview request, resolves it, waits for the scene
 * to settle and the model to go idle, and lets the lists come to rest. Tests therefore press the
 * preview button or choose files before calling answer, and reach page state through the pointer
 * show fills in.
 */
#include "app/pages/installer/InstallerPage.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/app/pages/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Entry named after its path's last segment, with Downloads as its source and a new id each call.
InstallerPreviewReport::Entry file(const QString& path, qint64 bytes)
{
    InstallerPreviewReport::Entry e;
    e.id = QUuid::createUuid();
    e.path = path;
    e.name = path.section(QLatin1Char('/'), -1);
    e.source = QStringLiteral("Downloads");
    e.byteCount = bytes;
    return e;
}

class InstallerViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        // Runs when the view builds its services: makes the two folders, so the card counts two
        // locations, and swaps in the fakes.
        options.services = [this](AppModelServices& s, const TestEnv& env) {
            env.makeDir(QStringLiteral("Downloads"));
            env.makeDir(QStringLiteral("Desktop"));
            s.installerPreview = [this](const QString&) { return gate.future(); };
            s.moveToTrash = [this](const QString& path, const QString&, QString*) {
                trashed.add(path);
                return true;
            };
        };
    }
    void show()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Installer"), QStringLiteral("InstallerView"));
        // A failed load prints the QML warnings to explain why.
        ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
        // Found by object name under the loaded root; tests reach the page through this pointer.
        page = root->findChild<InstallerPage*>(QStringLiteral("installerPage"));
        ASSERT_NE(page, nullptr);
    }
    void answer(const QList<InstallerPreviewReport::Entry>& entries)
    {
        ASSERT_TRUE(settleUntil(view(), [this] { return gate.waiting() > 0; }));
        gate.resolve(InstallerPreviewReport(entries, fixedNow()));
        ASSERT_TRUE(settleUntil(view(), [this] { return !view().model().isRunning(); }));
        listsAtRest(view());
    }
    QList<InstallerPreviewReport::Entry> threeFiles()
    {
        const QString d = view().env().home() + QStringLiteral("/Downloads/");
        // README has no extension, so its kind shows as the generic word; the three sizes total 6
        // MB.
        return {file(d + "a.dmg", 3'000'000), file(d + "b.pkg", 2'000'000), file(d + "README", 1'000'000)};
    }
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }

    Gate<InstallerPreviewReport> gate;
    Recorder trashed;
    InstallerPage* page = nullptr;
};

TEST_F(InstallerViewTest, FirstVisitCardPreviewAndList)
{
    show();
    // Before any report the card is shown and there is nothing to choose from.
    EXPECT_TRUE(shown(item("installerScanContract")));
    EXPECT_FALSE(shown(item("chooseFilesButton")));
    EXPECT_EQ(textOf(item("pageHeaderTitle")), QStringLiteral("Not cleaned yet"));
    EXPECT_EQ(textOf(findIn(item("installerScanContract"), QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("Checks 2 locations"));
    const auto tags = view().findAll(QStringLiteral("glassTagTitle"));
    QStringList sources;
    for (QQuickItem* tag : tags)
        sources.append(textOf(tag));
    EXPECT_EQ(sources, (QStringList{"Downloads", "Desktop"}));

    press(view(), item("installerPreviewButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    // While the preview waits, the status title is the installer action's.
    EXPECT_EQ(view().model().statusTitle(), AppActionFactory::installer(true, false).title);
    EXPECT_TRUE(shown(item("busySection")));
    answer(threeFiles());
    EXPECT_TRUE(shown(item("installerResults")));
    EXPECT_TRUE(shown(item("chooseFilesButton")));
    EXPECT_FALSE(shown(item("installerSelectionToolbar")));
    EXPECT_EQ(textOf(findIn(item("installerResults"), QStringLiteral("resultsSubtitle"))),
              QStringLiteral("3 files, total 6 MB."));
    const auto list = rows(view(), QStringLiteral("installerRow"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(textOf(findIn(list[2], QStringLiteral("installerRowKind"))), QStringLiteral("File"));
    // Outside selection mode the rows show no check boxes.
    EXPECT_FALSE(shown(findIn(list[0], QStringLiteral("installerRowBox"))));
}

TEST_F(InstallerViewTest, SelectionModeBoxesLineAndTheConfirmedMove)
{
    show();
    press(view(), item("installerPreviewButton"));
    const auto files = threeFiles();
    answer(files);

    press(view(), item("chooseFilesButton"));
    EXPECT_TRUE(page->isSelectingInstallers());
    EXPECT_TRUE(shown(item("installerSelectionToolbar")));
    EXPECT_EQ(textOf(item("installerNameColumn")), QStringLiteral("Selected Files"));
    EXPECT_EQ(textOf(item("installerSelectionCount")), QStringLiteral("0 selected"));
    EXPECT_EQ(textOf(item("installerSelectionLine")), QStringLiteral("0 selected · 0 KB"));
    // With nothing selected the move button is disabled.
    EXPECT_FALSE(item("moveSelectedButton")->isEnabled());

    auto list = rows(view(), QStringLiteral("installerRow"));
    ASSERT_EQ(list.size(), 3);
    press(view(), findIn(list[0], QStringLiteral("installerRowBox")));
    press(view(), findIn(list[2], QStringLiteral("installerRowBox")));
    // 3,000,000 + 1,000,000 bytes make 4 MB.
    EXPECT_EQ(textOf(item("installerSelectionLine")), QStringLiteral("2 selected · 4 MB"));
    EXPECT_EQ(textOf(item("installerSelectionCount")), QStringLiteral("2 selected"));
    EXPECT_TRUE(findIn(list[0], QStringLiteral("installerRowBox"))->property("checked").toBool());
    // Pressing a ticked box again unticks it, leaving only a.dmg.
    press(view(), findIn(list[2], QStringLiteral("installerRowBox")));
    EXPECT_EQ(page->selectedInstallerPaths(), QSet<QString>{files[0].path});

    press(view(), item("selectAllButton"));
    EXPECT_EQ(page->selectedCount(), 3);
    press(view(), item("clearSelectionButton"));
    EXPECT_EQ(page->selectedCount(), 0);
    EXPECT_TRUE(page->isSelectingInstallers());

    // Selects b.pkg alone, so the alert uses the singular wording with no count.
    press(view(), findIn(list[1], QStringLiteral("installerRowBox")));
    press(view(), item("moveSelectedButton"));
    ASSERT_TRUE(shown(item("alertTitle")));
    EXPECT_EQ(textOf(item("alertMessage")),
              QStringLiteral(
                  "The selected installer file will be moved to Trash, not permanently deleted.\n\nTotal size: 2 MB."));
    // Cancel keeps the mode and the selection.
    press(view(), item("alertCancel"));
    EXPECT_FALSE(shown(item("alertTitle")));
    EXPECT_EQ(page->selectedCount(), 1);

    press(view(), item("moveSelectedButton"));
    press(view(), item("alertConfirm"));
    // Confirming leaves the mode at once; the move finishes later.
    EXPECT_FALSE(page->isSelectingInstallers());
    ASSERT_TRUE(settleUntil(view(), [&] { return !trashed.items().isEmpty() && !view().model().isRunning(); }));
    EXPECT_EQ(trashed.items(), QStringList{files[1].path});
    listsAtRest(view());
    EXPECT_EQ(rows(view(), QStringLiteral("installerRow")).size(), 2);
    EXPECT_FALSE(shown(item("installerSelectionToolbar")));
    // The header now reports the move: one file, 2 MB freed.
    EXPECT_TRUE(textOf(item("pageHeaderTitle")).endsWith(QStringLiteral(" · 1 file · freed 2 MB")));
}

TEST_F(InstallerViewTest, ChoosingFilesWithoutReportPreviewsAndTheEmptyState)
{
    show();
    press(view(), item("installerPreviewButton"));
    answer({});
    EXPECT_TRUE(shown(item("installerEmptyState")));
    EXPECT_FALSE(shown(item("installerResults")));
    press(view(), item("chooseFilesButton"));
    EXPECT_TRUE(page->isSelectingInstallers());
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    answer(threeFiles());
    EXPECT_TRUE(shown(item("installerSelectionToolbar")));

    // Switches language with the report and the mode in place.
    view().setLanguage(AppLanguagePreference::chinese);
    // The place a file was found in follows the switch, as the rest of the row does.
    for (QQuickItem* row : rows(view(), QStringLiteral("installerRow")))
        EXPECT_EQ(textOf(findIn(row, QStringLiteral("installerRowSource"))), QStringLiteral("下载"));
    EXPECT_EQ(textOf(item("installerNameColumn")), QStringLiteral("已选文件"));
    EXPECT_EQ(textOf(item("installerSelectionLine")), QStringLiteral("已选 0 个 · 0 KB"));
    // In selection mode the subtitle gives the selection hint rather than the totals.
    EXPECT_EQ(textOf(findIn(item("installerResults"), QStringLiteral("resultsSubtitle"))),
              QStringLiteral("选择后可统一移到废纸篓。"));
}

TEST_F(InstallerViewTest, ShortenedNamesStopShortOfTheSourceColumn)
{
    show();
    press(view(), item("installerPreviewButton"));
    const QString d = view().env().home() + QStringLiteral("/Downloads/");
    // Long enough in either language that the name must be shortened.
    const QString longName = QStringLiteral("一个名字很长很长的安装包文件名称，用来检查中间省略是否正确显示-")
        + QString(40, QLatin1Char('x')) + QStringLiteral(".pkg");
    answer({file(d + longName, 3'000'000), file(d + "a.dmg", 2'000'000)});
    const auto sceneLeft = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
    for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        view().setLanguage(language);
        sync(view());
        for (QQuickItem* row : rows(view(), QStringLiteral("installerRow"))) {
            QQuickItem* name = findIn(row, QStringLiteral("installerRowName"));
            QQuickItem* source = findIn(row, QStringLiteral("installerRowSource"));
            // contentWidth is the width of the drawn text, so this is where the visible name ends.
            const qreal nameEnd = sceneLeft(name) + name->property("contentWidth").toReal();
            // At least 12 pixels must separate the end of the name from the source column.
            EXPECT_GE(sceneLeft(source) - nameEnd, 12) << textOf(name).toStdString();
        }
    }
}

TEST_F(InstallerViewTest, HeaderPlacementAndNoTextCutWhileItFits)
{
    show();
    press(view(), item("installerPreviewButton"));
    answer(threeFiles());
    // Checked both outside and inside selection mode, since the mode adds the check boxes to each
    // row.
    expectTableFits(view(), QStringLiteral("installerRow"));
    press(view(), item("chooseFilesButton"));
    ASSERT_TRUE(shown(item("installerSelectionToolbar")));
    expectTableFits(view(), QStringLiteral("installerRow"));
}

// Files are named by whoever made them: a name that holds a line break or turns itself around is
// shown on one line with the mark that does it, a name in a right-to-left script keeps to the
// column's leading edge, and the move still goes to the file as it is named on disk.
TEST_F(InstallerViewTest, FileNamesShowOnOneLineInTheirOwnOrderAndMoveAsNamed)
{
    show();
    press(view(), item("installerPreviewButton"));
    const QString d = view().env().home() + QStringLiteral("/Downloads/");
    const QList<InstallerPreviewReport::Entry> odd{file(d + QStringLiteral("invoice\u202Egpj.deb"), 3'000'000),
                                                   file(d + QStringLiteral("two\nlines.AppImage"), 2'000'000),
                                                   file(d + QStringLiteral("مثبت.deb"), 1'000'000)};
    answer(odd);
    // The right-to-left override and the line feed are shown as <U+XXXX> marks; the Arabic name is
    // shown unchanged.
    const QStringList shownNames{QStringLiteral("invoice<U+202E>gpj.deb"), QStringLiteral("two<U+000A>lines.AppImage"),
                                 QStringLiteral("مثبت.deb")};
    auto list = rows(view(), QStringLiteral("installerRow"));
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QQuickItem* name = findIn(list[i], QStringLiteral("installerRowName"));
        QQuickItem* path = findIn(list[i], QStringLiteral("installerRowPath"));
        EXPECT_EQ(textOf(name), shownNames[i]);
        // The path shows the home as ~ and the same marks.
        EXPECT_EQ(textOf(path), QStringLiteral("~/Downloads/") + shownNames[i]);
        for (QQuickItem* text : {name, path}) {
            EXPECT_EQ(text->property("lineCount").toInt(), 1) << textOf(text).toStdString();
            // Left-aligned even for the right-to-left name.
            EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft))
                << textOf(text).toStdString();
        }
    }

    press(view(), item("chooseFilesButton"));
    press(view(), findIn(list[1], QStringLiteral("installerRowBox")));
    // The selection holds the path as named on disk, line feed included, not the shown text.
    EXPECT_EQ(page->selectedInstallerPaths(), QSet<QString>{odd[1].path});
    press(view(), item("moveSelectedButton"));
    press(view(), item("alertConfirm"));
    ASSERT_TRUE(settleUntil(view(), [&] { return !trashed.items().isEmpty() && !view().model().isRunning(); }));
    EXPECT_EQ(trashed.items(), QStringList{odd[1].path});
}

} // namespace
} // namespace roror::test
