/*
 * Drives the QML purge view on a real scene with the same kind of stub services. Previews wait on
 * a gate, Trash moves are only recorded, and a desktop recorder catches reveal and open calls.
 * Tests press named items, wait for the scene to settle, then check which items are shown and
 * their texts and geometry. show() loads the view and finds the page object behind it. answer()
 * resolves the pending preview and waits until the rows are laid out, so later checks read a
 * stable list. The tests cover the first visit, row buttons and the Trash question, the folder
 * chooser, another feature's run, column alignment and a very long path in both languages.
 */
#include "app/pages/purge/PurgePage.h"
#include "core/model/AppActionFactory.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/app/pages/ViewTestSupport.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

// Entry whose name and target are the last path segment, with a file count of 3 and no folder
// count, so each row's detail reads "3 files / 0 folders".
PurgePreviewReport::Entry folder(const QString& path, qint64 bytes)
{
    PurgePreviewReport::Entry e;
    e.id = QUuid::createUuid();
    e.path = path;
    e.name = path.section(QLatin1Char('/'), -1);
    e.target = e.name;
    e.byteCount = bytes;
    e.fileCount = 3;
    return e;
}

class PurgeViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The services are set in SetUp, before show() builds the view; a test needing other
        // services overwrites options.services before calling show(), as the installer test does.
        options.services = [this](AppModelServices& s, const TestEnv&) {
            s.purgePreview = [this](const QString& root) {
                scanned.append(root);
                return gate.future();
            };
            // Every move succeeds here; the path is only recorded.
            s.moveToTrash = [this](const QString& path, const QString&, QString*) {
                trashed.add(path);
                return true;
            };
        };
    }
    QQuickItem* show()
    {
        // Loading can fail and return null, in which case page stays null and tests print the
        // view's warnings.
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Purge"), QStringLiteral("PurgeView"));
        page = root ? root->findChild<PurgePage*>(QStringLiteral("purgePage")) : nullptr;
        return root;
    }
    // Resolves the pending preview for the last scanned root. It then waits for the model to stop,
    // for the rows' Trash offers, and for the lists to come to rest, so row items can be read and
    // pressed.
    void answer(const QList<PurgePreviewReport::Entry>& entries)
    {
        ASSERT_TRUE(settleUntil(view(), [this] { return gate.waiting() > 0; }));
        gate.resolve(PurgePreviewReport(scanned.last(), entries, fixedNow()));
        ASSERT_TRUE(settleUntil(view(), [this] { return !view().model().isRunning(); }));
        ASSERT_TRUE(trashOffersArrived(*page->entries()));
        listsAtRest(view());
    }
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }

    Gate<PurgePreviewReport> gate;
    QStringList scanned;
    Recorder trashed;
    // Reveal and open presses are read back from its revealed and opened lists.
    DesktopRecorder desktop;
    PurgePage* page = nullptr;
};

TEST_F(PurgeViewTest, FirstVisitPreviewBusyAndRows)
{
    ASSERT_NE(show(), nullptr) << view().warnings().join('\n').toStdString();
    ASSERT_NE(page, nullptr);
    // On a first visit only the scan card shows: no busy strip and no results panel.
    EXPECT_TRUE(shown(item("purgeScanContract")));
    EXPECT_FALSE(shown(item("busySection")));
    EXPECT_FALSE(shown(item("purgePanel")));
    EXPECT_EQ(textOf(item("pageHeaderTitle")), QStringLiteral("Not cleaned yet"));
    EXPECT_EQ(item("pageHeaderSymbol")->property("systemName").toString(), QStringLiteral("shippingbox"));
    // The home folder is written as "~".
    EXPECT_EQ(textOf(item("scanPathText")), QStringLiteral("~"));
    EXPECT_EQ(item("purgePreviewButton")->property("title").toString(), QStringLiteral("Preview"));
    // The card counts the folder names it shows.
    int tags = 0;
    // Counts only visible tag titles, so the subtitle's number must equal what the card actually
    // displays.
    for (QQuickItem* tag : view().findAll(QStringLiteral("glassTagTitle")))
        tags += shown(tag) ? 1 : 0;
    EXPECT_EQ(textOf(findIn(item("purgeScanContract"), QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("Checks %1 directory types").arg(tags));

    // Preview: the purge dry run over the scan folder; the card gives way to the busy strip.
    press(view(), item("purgePreviewButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    // The status title matches the one for the purge action built with the same arguments.
    EXPECT_EQ(view().model().statusTitle(), AppActionFactory::purge(true, false).title);
    EXPECT_EQ(scanned, QStringList{view().env().home()});
    EXPECT_TRUE(shown(item("busySection")));
    // While the preview runs, the busy strip takes the card's place.
    EXPECT_FALSE(shown(item("purgeScanContract")));

    const QString home = view().env().home();
    answer({folder(home + "/a/node_modules", 5'000'000), folder(home + "/b/target", 9'000'000)});
    EXPECT_FALSE(shown(item("busySection")));
    EXPECT_TRUE(shown(item("purgeResults")));
    // Once a report exists, the button reads Rescan instead of Preview.
    EXPECT_EQ(item("purgePreviewButton")->property("title").toString(), QStringLiteral("Rescan"));
    const auto list = rows(view(), QStringLiteral("purgeRow"));
    ASSERT_EQ(list.size(), 2);
    // Row 0 is the 9 MB target, sorted ahead of the 5 MB node_modules. Paths are written from the
    // home as "~/…".
    EXPECT_EQ(textOf(findIn(list[0], QStringLiteral("purgeRowPath"))), QStringLiteral("~/b/target"));
    EXPECT_EQ(textOf(findIn(list[1], QStringLiteral("purgeRowSize"))), QStringLiteral("5 MB"));
    EXPECT_EQ(textOf(findIn(list[0], QStringLiteral("purgeRowDetail"))), QStringLiteral("3 files / 0 folders"));
}

TEST_F(PurgeViewTest, RowButtonsRevealOpenAndAskBeforeTheTrash)
{
    ASSERT_NE(show(), nullptr);
    const QString home = view().env().home();
    press(view(), item("purgePreviewButton"));
    answer({folder(home + "/a/node_modules", 5'000'000), folder(home + "/b/target", 9'000'000)});
    auto list = rows(view(), QStringLiteral("purgeRow"));
    ASSERT_EQ(list.size(), 2);

    // Row 0 is target and row 1 is node_modules, so reveal goes to target and open goes to
    // node_modules.
    press(view(), findIn(list[0], QStringLiteral("purgeRevealButton")));
    press(view(), findIn(list[1], QStringLiteral("purgeOpenButton")));
    EXPECT_EQ(desktop.revealed, QStringList{home + "/b/target"});
    EXPECT_EQ(desktop.opened, QStringList{home + "/a/node_modules"});

    // Trash asks first; Cancel moves nothing.
    press(view(), findIn(list[1], QStringLiteral("purgeTrashButton")));
    // The question is raised asynchronously, so it is waited for before the alert is read.
    ASSERT_TRUE(settleUntil(view(), [this] { return page->hasPendingTrash(); }));
    QQuickItem* alertTitle = item("alertTitle");
    ASSERT_TRUE(shown(alertTitle));
    EXPECT_EQ(textOf(alertTitle), QStringLiteral("Move to Trash?"));
    // Written from the home, as the row writes it.
    EXPECT_EQ(textOf(item("alertMessage")), QStringLiteral("~/a/node_modules"));
    // Cancel clears the pending path and hides the alert.
    press(view(), item("alertCancel"));
    EXPECT_FALSE(page->hasPendingTrash());
    EXPECT_FALSE(shown(item("alertTitle")));
    EXPECT_TRUE(trashed.items().isEmpty());

    // Move to Trash moves that one folder, then a fresh preview of the same folder starts.
    press(view(), findIn(list[1], QStringLiteral("purgeTrashButton")));
    ASSERT_TRUE(settleUntil(view(), [this] { return page->hasPendingTrash(); }));
    press(view(), item("alertConfirm"));
    // Confirm moves the folder and then starts a second preview of the same root; the gate seeing
    // a waiter shows it began.
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    EXPECT_EQ(trashed.items(), QStringList{home + "/a/node_modules"});
    EXPECT_EQ(scanned.size(), 2);
    EXPECT_FALSE(shown(item("alertTitle")));
    answer({folder(home + "/b/target", 9'000'000)});
    EXPECT_EQ(rows(view(), QStringLiteral("purgeRow")).size(), 1);
    // After a cleanup the header swaps "Not cleaned yet" for the last-cleanup line, with another
    // symbol.
    EXPECT_EQ(item("pageHeaderSymbol")->property("systemName").toString(), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_TRUE(textOf(item("pageHeaderTitle")).startsWith(QStringLiteral("Last cleanup ")));
}

TEST_F(PurgeViewTest, ChooseFolderHandsTheDialogsAnswerToTheModel)
{
    ASSERT_NE(show(), nullptr);
    const QString projects = view().env().makeDir(QStringLiteral("Projects"));
    press(view(), item("purgePreviewButton"));
    // An empty report still counts as a report: the empty state shows zero items and 0 KB.
    answer({});
    EXPECT_TRUE(shown(item("purgeEmptyState")));
    EXPECT_EQ(textOf(findIn(item("purgeEmptySection"), QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("0 items, total 0 KB."));

    // The chooser opens at the current folder with nothing selected: Choose gives that folder, not
    // its first sub-folder (a link into Documents here); a selected sub-folder is given as chosen.
    const QString home = view().env().home();
    view().env().makeDir(QStringLiteral("Documents"));
    // The link's name sorts ahead of Documents and Projects, making it row 0, the row Choose must
    // not take when nothing is selected.
    QFile::link(home + QStringLiteral("/Documents"), home + QStringLiteral("/Adocs-link"));
    press(view(), item("chooseFolderButton"));
    choosersListed(view());
    ASSERT_TRUE(shown(item("folderChooserChoose")));
    EXPECT_EQ(textOf(item("folderChooserPath")), QStringLiteral("~"));
    ASSERT_GE(rows(view(), QStringLiteral("folderChooserRow")).size(), 3);
    EXPECT_EQ(textOf(findIn(rows(view(), QStringLiteral("folderChooserRow")).value(0),
                            QStringLiteral("folderChooserRowName"))),
              QStringLiteral("Adocs-link"));
    press(view(), item("folderChooserChoose"));
    view().settle();
    EXPECT_FALSE(shown(item("folderChooserChoose")));
    // Choosing with nothing selected keeps the scan path at the home.
    EXPECT_EQ(view().model().scanPath(), home);

    press(view(), item("chooseFolderButton"));
    choosersListed(view());
    QQuickItem* projectsRow = nullptr;
    for (QQuickItem* row : rows(view(), QStringLiteral("folderChooserRow")))
        if (textOf(findIn(row, QStringLiteral("folderChooserRowName"))) == QStringLiteral("Projects"))
            projectsRow = row;
    ASSERT_NE(projectsRow, nullptr);
    // Pressing the row selects it; Choose then hands that folder to the model.
    press(view(), projectsRow);
    press(view(), item("folderChooserChoose"));
    view().settle();
    EXPECT_EQ(view().model().scanPath(), projects);
    EXPECT_EQ(textOf(item("scanPathText")), QStringLiteral("~/Projects"));
    // The report went with the old folder: the card is back and the button says Preview.
    EXPECT_TRUE(shown(item("purgeScanContract")));
    EXPECT_EQ(item("purgePreviewButton")->property("title").toString(), QStringLiteral("Preview"));
}

TEST_F(PurgeViewTest, AnotherFeaturesRunLeavesThePageAndTheLanguageSwitchesLive)
{
    // Installer previews wait on their own gate, so the installer run stays in flight while the
    // page is checked.
    Gate<InstallerPreviewReport> installer;
    // Replaces the purge stubs for this test; the purge view is never asked to preview here.
    options.services = [&](AppModelServices& s, const TestEnv&) {
        s.installerPreview = [&](const QString&) { return installer.future(); };
    };
    ASSERT_NE(show(), nullptr);
    // Starts another feature's run through the model directly, not through the page.
    view().model().request(AppActionFactory::installer(true, false));
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().isRunning(); }));
    // The busy strip belongs to the page's own run; the model running for the installer leaves the
    // scan card in place.
    EXPECT_TRUE(shown(item("purgeScanContract")));
    EXPECT_FALSE(shown(item("busySection")));

    // The switch applies live to the already loaded view, with no reload.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(item("sectionTitleTitle")), QStringLiteral("项目瘦身"));
    EXPECT_EQ(textOf(item("pageHeaderTitle")), QStringLiteral("还没瘦身过"));
    EXPECT_EQ(item("purgePreviewButton")->property("title").toString(), QStringLiteral("预览"));
    EXPECT_EQ(textOf(findIn(item("purgeScanContract"), QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("共检查 51 种目录类型"));
    // Ends the installer run so the test finishes with the model idle.
    installer.resolve(InstallerPreviewReport{});
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
}

TEST_F(PurgeViewTest, HeaderPlacementAndNoTextCutWhileItFits)
{
    ASSERT_NE(show(), nullptr) << view().warnings().join('\n').toStdString();
    press(view(), item("purgePreviewButton"));
    const QString home = view().env().home();
    answer({folder(home + "/a/node_modules", 5'000'000), folder(home + "/b/target", 9'000'000)});
    expectTableFits(view(), QStringLiteral("purgeRow"));
}

// The "Type" and "Size" headings stand over their columns: Type starts where the rows' kinds start,
// Size ends where the rows' sizes end, in both languages.
TEST_F(PurgeViewTest, HeadingsStandOverTheirColumns)
{
    ASSERT_NE(show(), nullptr) << view().warnings().join('\n').toStdString();
    press(view(), item("purgePreviewButton"));
    const QString home = view().env().home();
    answer({folder(home + "/a/node_modules", 5'000'000), folder(home + "/b/target", 9'000'000)});
    for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        view().setLanguage(language);
        view().grab();
        // Maps an item's own box to scene coordinates. A missing item gives an empty rect, which
        // fails the comparisons instead of crashing.
        const auto sceneRect = [](QQuickItem* at) {
            return at ? at->mapRectToScene(QRectF(0, 0, at->width(), at->height())) : QRectF();
        };
        const QRectF type = sceneRect(item("purgeHeaderType"));
        const QRectF size = sceneRect(item("purgeHeaderSize"));
        for (QQuickItem* row : rows(view(), QStringLiteral("purgeRow"))) {
            // Within half a pixel, the kind column's left edge must match the Type heading and the
            // size column's right edge must match Size.
            EXPECT_NEAR(sceneRect(findIn(row, QStringLiteral("purgeRowType"))).left(), type.left(), 0.5);
            EXPECT_NEAR(sceneRect(findIn(row, QStringLiteral("purgeRowSize"))).right(), size.right(), 0.5);
        }
    }
}

// The Trash question for a folder at the end of a very deep chain: the path is cut in the middle
// (its start and the folder's own name show, the whole under the pointer), the question with its
// buttons stays inside the window, and Return answers its default button, Cancel; the keyboard
// still reaches Move to Trash.
TEST_F(PurgeViewTest, TheTrashQuestionForAVeryLongPathFitsTheWindow)
{
    // A fixed window of 980 by 720, so "inside the window" has known bounds.
    options.size = QSize(980, 720);
    ASSERT_NE(show(), nullptr);
    const QString home = view().env().home();
    QString path = home;
    // Appends numbered segments until the path reaches at least 10,000 characters, then ends it
    // with node_modules.
    for (int i = 0; path.size() < 10'000; ++i)
        path += QStringLiteral("/level-%1-of-a-deep-folder-chain").arg(i);
    path += QStringLiteral("/node_modules");
    press(view(), item("purgePreviewButton"));
    answer({folder(path, 5'000'000)});
    // The window's rectangle in scene coordinates, starting at the origin.
    const QRectF window(QPointF(0, 0), QSizeF(view().window().size()));
    // Presses the single row's Trash button and waits for the question. An ASSERT inside a lambda
    // only leaves the lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE to stop the test
    // as well.
    const auto ask = [&] {
        const auto list = rows(view(), QStringLiteral("purgeRow"));
        ASSERT_EQ(list.size(), 1);
        press(view(), findIn(list[0], QStringLiteral("purgeTrashButton")));
        ASSERT_TRUE(settleUntil(view(), [this] { return page->hasPendingTrash(); }));
        view().settle();
    };
    for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        SCOPED_TRACE(language == AppLanguagePreference::chinese ? "zh" : "en");
        view().setLanguage(language);
        ASSERT_NO_FATAL_FAILURE(ask());
        // The title, the message area and both buttons must each lie wholly inside the window.
        for (const char* part : {"alertTitle", "alertMessageArea", "alertCancel", "alertConfirm"}) {
            QQuickItem* shownPart = item(part);
            ASSERT_TRUE(shown(shownPart)) << part;
            const QRectF at = shownPart->mapRectToScene(QRectF(0, 0, shownPart->width(), shownPart->height()));
            EXPECT_TRUE(window.contains(at))
                << part << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        }
        const QString message = textOf(item("alertMessage"));
        EXPECT_TRUE(message.startsWith(QStringLiteral("~/level-0-of"))) << message.left(80).toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("-of-a-deep-folder-chain/node_modules")))
            << message.right(80).toStdString();
        // A U+2026 ellipsis marks the cut, and the shown text stays under 2,000 characters out of
        // more than 10,000.
        EXPECT_TRUE(message.contains(QChar(0x2026)));
        EXPECT_LT(message.size(), 2'000);
        // Under the pointer the whole path, in the same room.
        QQuickItem* area = item("alertMessageArea");
        const qreal height = area->height();
        view().hover(item("alertMessage"));
        // Hovering the message swaps in the whole path, written from "~", while the area keeps its
        // height.
        EXPECT_EQ(textOf(item("alertMessage")), QLatin1Char('~') + path.mid(home.size()));
        EXPECT_EQ(area->height(), height);
        view().hover(item("alertTitle"));
        // Moving the pointer elsewhere restores the shortened text.
        EXPECT_EQ(textOf(item("alertMessage")), message);

        // Return answers the default button, Cancel, so nothing moves and the question closes.
        QTest::keyClick(&view().window(), Qt::Key_Return);
        view().settle();
        EXPECT_FALSE(page->hasPendingTrash());
        EXPECT_FALSE(shown(item("alertTitle")));
        EXPECT_TRUE(trashed.items().isEmpty());
    }

    // Tab brings the keyboard to Move to Trash, and Return there moves the folder.
    ASSERT_NO_FATAL_FAILURE(ask());
    // Up to three Tab presses, stopping as soon as Move to Trash has focus.
    for (int i = 0; i < 3 && view().window().activeFocusItem() != item("alertConfirm"); ++i) {
        QTest::keyClick(&view().window(), Qt::Key_Tab);
        view().settle();
    }
    ASSERT_EQ(view().window().activeFocusItem(), item("alertConfirm"));
    QTest::keyClick(&view().window(), Qt::Key_Return);
    // Confirming by keyboard moves the folder and starts the follow-up preview, which the gate
    // sees waiting.
    ASSERT_TRUE(settleUntil(view(), [&] { return gate.waiting() > 0; }));
    EXPECT_EQ(trashed.items(), QStringList{path});
}

} // namespace
} // namespace roror::test
