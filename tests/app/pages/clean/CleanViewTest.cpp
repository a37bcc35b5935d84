/*
 * Drives the Clean page's view through a test model whose services are lambdas over fixture
 * fields, so each test decides when a preview ends, what it returns, and whether reading or
 * writing the protection list fails. The tests open the view, click items found by name, and wait
 * with settleUntil for the model or page to reach a state. They then check visibility, texts in
 * both languages, row glyphs and colours, and how long paths wrap. CleanQueueView moves both
 * previews onto pageRuns on one shared place, held by semaphores, to check the waiting-in-line
 * header. CleanProtectionSheetView adds helpers that open the protection sheet and wait for it to
 * load or close, for the edit, save and failure tests.
 */
#include "app/pages/clean/CleanPage.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/model/AppActionFactory.h"
#include "base/WorkKind.h"
#include "tests/app/pages/PageViewSupport.h"
#include "tests/support/TextFit.h"

#include <QQuickWindow>
#include <QSemaphore>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

using Status = CleanPreviewEntryStatus;

// Every entry gets a fresh id and the same group name, which the row's detail line shows before
// the note, or alone when the note is empty.
CleanPreviewReport::Entry entry(const QString& path, Status status, std::optional<QString> note = std::nullopt)
{
    return CleanPreviewReport::Entry{QUuid::createUuid(), QStringLiteral("User essentials"), path, std::move(note),
                                     status};
}

// One entry of every status, in the order of the statuses.
CleanPreviewReport allStatuses()
{
    CleanPreviewReport r;
    // A fixed time keeps the report the same from run to run.
    r.generatedAt = fixedNow();
    // The seven entries follow the order of the statuses, and the preview test's expected table
    // relies on that order, index by index. The skipped entry's path is free text, not a file
    // path.
    r.entries
        = {entry("/home/u/Library/Caches", Status::cleanable, QStringLiteral("User app caches · 1.2 GB, 4,210 items")),
           entry("/home/u/Library/Logs/old.log", Status::done),
           entry("Chrome is running; its caches are kept", Status::skipped),
           entry("/home/u/.Trash", Status::info, QStringLiteral("Trash · 20 MB")),
           entry("/home/u/Library/Logs", Status::detail),
           entry("/home/u/Downloads/big.dmg", Status::review),
           entry("Total", Status::summary, QStringLiteral("1.3 GB"))};
    // The view shows this summary as the results subtitle.
    r.summary = QStringLiteral("About 1.3 GB can be cleaned in 2 places.");
    return r;
}

class CleanView : public ViewTest {
protected:
    void SetUp() override
    {
        // Each lambda captures the fixture and reads its fields when it is called, so a test that
        // sets failLoad or failSave after SetUp still changes the next load or save.
        options.services = [this](AppModelServices& s, const TestEnv&) {
            // The preview stays pending until the test resolves or fails it through previews,
            // which lets a test see the busy state in between.
            s.cleanPreview = [this] { return previews.future(); };
            s.optimizePreview = [this] { return optimizePreviews.future(); };
            // The executor ignores the list it is given, counts the run, and reports one removed
            // item per report entry. For allStatuses that is 7, the count the last-run line shows
            // after a clean.
            s.cleanExecutor = [this](const CleanPreviewReport& r, const QStringList&) {
                ++cleanRuns;
                LocalCleanResult result;
                result.removedCount = r.entries.size();
                return result;
            };
            // A load returns whatever the last successful save wrote, so reopening the sheet shows
            // saved edits.
            s.loadCleanWhitelist = [this](const QString&) {
                if (failLoad)
                    throw std::runtime_error("the list is not UTF-8 text");
                return CleanWhitelistState{stored};
            };
            // The throw comes before the count and the write, so saves counts only writes that
            // succeed, and a failed write leaves stored as it was.
            s.saveCleanWhitelist
                = [this](const CleanWhitelistState& state, const QString&, const std::optional<CleanWhitelistState>&) {
                      if (failSave)
                          throw std::runtime_error("No space left on device");
                      ++saves;
                      stored = state.patterns;
                  };
        };
    }

    // The load warnings go into the failure message, so a QML error shows up in the test output.
    // The root may be null; most callers don't use it.
    QQuickItem* open()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Clean"), QStringLiteral("CleanView"));
        EXPECT_NE(root, nullptr) << view().warnings().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    // Looks an item up by objectName; the result may be null.
    QQuickItem* item(const char* name) { return view().find(QString::fromLatin1(name)); }
    // The CleanPage object under the view's root, used to read its waiting and report state.
    CleanPage* page() { return view().root()->findChild<CleanPage*>(); }

    // Clicks Preview, waits until exactly one request is pending, resolves it with the report, and
    // waits for the model to stop running. As a gtest fatal assertion in a helper, a failed ASSERT
    // here ends only this helper, not the calling test.
    void previewWith(const CleanPreviewReport& report)
    {
        view().click(item("cleanPreviewButton"));
        ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
        previews.resolve(report);
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
        view().grab(); // layouts settle when a frame is prepared
    }

    // Holds each clean preview the view asks for until the test ends it.
    Gate<CleanPreviewReport> previews;
    Gate<OptimizePreviewReport> optimizePreviews;
    std::atomic<int> cleanRuns{0};
    // The list a load returns at first; the sheet tests expect these two lines in the editor.
    QStringList stored{QStringLiteral("~/Projects"), QStringLiteral("~/Library/Caches/keep")};
    bool failLoad = false;
    bool failSave = false;
    int saves = 0;
};

// Before any preview, the page shows only its contract, with no Start button, busy strip or
// results panel. All of its text follows the language setting.
TEST_F(CleanView, FirstVisitShowsTheContractInBothLanguages)
{
    open();
    EXPECT_EQ(item("cleanHeaderSymbol")->property("systemName").toString(), QStringLiteral("sparkles"));
    EXPECT_EQ(textOf(item("cleanLastRun")), QStringLiteral("Not cleaned yet"));
    EXPECT_TRUE(shown(item("cleanContract")));
    EXPECT_FALSE(item("cleanStartButton")->isVisible());
    EXPECT_FALSE(item("cleanBusy")->isVisible());
    EXPECT_FALSE(item("cleanPreviewPanel")->isVisible());
    EXPECT_EQ(item("cleanPreviewButton")->property("title").toString(), QStringLiteral("Preview"));
    EXPECT_EQ(item("cleanProtectionButton")->property("help").toString(), QStringLiteral("Protection List"));

    // The tag titles are read in the order they are found, one for each of the six categories the
    // subtitle counts.
    QStringList tags;
    for (QQuickItem* tag : view().findAll(QStringLiteral("glassTagTitle")))
        tags << textOf(tag);
    EXPECT_EQ(tags,
              (QStringList{"User Caches", "Log Files", "Web Temp Data", "Crash Reports", "Developer Cache", "Trash"}));
    EXPECT_EQ(textOf(view().find(QStringLiteral("nativeSectionSubtitle"))),
              QStringLiteral("Checks 6 categories of leftovers"));

    // Switching the language re-translates the open view without loading it again.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(item("cleanLastRun")), QStringLiteral("还没清理过"));
    EXPECT_EQ(item("cleanPreviewButton")->property("title").toString(), QStringLiteral("预览"));
    EXPECT_EQ(textOf(view().findAll(QStringLiteral("glassTagTitle")).value(5)), QStringLiteral("废纸篓"));
    EXPECT_EQ(textOf(view().find(QStringLiteral("nativeSectionSubtitle"))), QStringLiteral("检查以下 6 类残留"));
    EXPECT_EQ(item("cleanProtectionButton")->property("help").toString(), QStringLiteral("保护名单"));
}

TEST_F(CleanView, PreviewShowsTheBusyStripThenEveryRowColouredByItsStatus)
{
    open();
    view().click(item("cleanPreviewButton"));
    // Once the request is pending, the busy strip has replaced the contract, and no results are
    // shown yet.
    ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
    EXPECT_TRUE(shown(item("cleanBusy")));
    EXPECT_FALSE(item("cleanContract")->isVisible());
    EXPECT_FALSE(item("cleanPreviewPanel")->isVisible());
    // The page's status detail line mirrors the model's statusDetail while the run goes on.
    EXPECT_EQ(textOf(item("pageStatusDetail")), view().model().statusDetail());

    // When the report arrives, the busy strip goes away, Start appears, and Preview becomes
    // Re-preview.
    previews.resolve(allStatuses());
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
    EXPECT_FALSE(item("cleanBusy")->isVisible());
    EXPECT_TRUE(shown(item("cleanPreviewPanel")));
    EXPECT_TRUE(shown(item("cleanStartButton")));
    EXPECT_EQ(item("cleanPreviewButton")->property("title").toString(), QStringLiteral("Re-preview"));
    EXPECT_EQ(textOf(view().find(QStringLiteral("resultsSubtitle"))),
              QStringLiteral("About 1.3 GB can be cleaned in 2 places."));

    // Symbols are collected from every item with that name, while paths are collected only where
    // shown. Each row's symbol is then matched by ancestry, so a row must own exactly one symbol.
    const QList<QQuickItem*> symbols = view().findAll(QStringLiteral("cleanRowSymbol"));
    const QList<QQuickItem*> paths = shownAll(view(), QStringLiteral("cleanRowPath"));
    ASSERT_EQ(paths.size(), 7);
    // Index i holds the expected glyph name and colour for allStatuses entry i.
    const struct {
        const char* symbol;
        QColor color;
    } expected[] = {
        {"sparkles", QColor::fromRgbF(0.169f, 0.2f, 0.251f)},
        {"checkmark.circle", QColor(52, 199, 89)},
        {"pause.circle", QColor(255, 149, 0)},
        {"info.circle", QColor::fromRgbF(0, 0, 0, 0.46f)},
        {"text.alignleft", QColor::fromRgbF(0, 0, 0, 0.46f)},
        {"arrow.up.right.circle", QColor(0, 122, 255)},
        {"sum", QColor::fromRgbF(0.169f, 0.2f, 0.251f)},
    };
    const auto report = allStatuses();
    for (int i = 0; i < 7; ++i) {
        // With that character removed, the shown text must equal the entry's path exactly, so the
        // view adds nothing else to it.
        EXPECT_EQ(textOf(paths[i]).remove(QChar(0x200B)), report.entries[i].path) << i;
        // The row is taken to be the path text's grandparent; this depends on how the row delegate
        // nests its items.
        QQuickItem* row = paths[i]->parentItem()->parentItem();
        const QList<QQuickItem*> rowSymbols = [&] {
            QList<QQuickItem*> found;
            for (QQuickItem* s : symbols) {
                if (row->isAncestorOf(s))
                    found << s;
            }
            return found;
        }();
        ASSERT_EQ(rowSymbols.size(), 1) << i;
        EXPECT_EQ(rowSymbols[0]->property("systemName").toString(), QString::fromLatin1(expected[i].symbol)) << i;
        const QColor color = rowSymbols[0]->property("color").value<QColor>();
        // Each channel is compared within 0.01, so float colours such as 0.169 still match what
        // the view stores.
        EXPECT_NEAR(color.redF(), expected[i].color.redF(), 0.01) << i;
        EXPECT_NEAR(color.greenF(), expected[i].color.greenF(), 0.01) << i;
        EXPECT_NEAR(color.blueF(), expected[i].color.blueF(), 0.01) << i;
        EXPECT_NEAR(color.alphaF(), expected[i].color.alphaF(), 0.01) << i;
    }
    // Every status, the summary's sum sign included, has its glyph in the icon font.
    for (QQuickItem* symbol : shownAll(view(), QStringLiteral("cleanRowSymbol")))
        EXPECT_FALSE(symbol->property("text").toString().isEmpty())
            << symbol->property("systemName").toString().toStdString();
    // The first entry has a note, so its detail joins the group and the note. The second has none,
    // so its detail shows the group alone.
    const QList<QQuickItem*> details = shownAll(view(), QStringLiteral("cleanRowDetail"));
    EXPECT_EQ(textOf(details[0]), QStringLiteral("User essentials · User app caches · 1.2 GB, 4,210 items"));
    EXPECT_EQ(textOf(details[1]), QStringLiteral("User essentials"));
    // After each language switch, a frame is grabbed so layouts settle before checking that
    // textsCutWithRoom finds nothing.
    for (const AppLanguagePreference language : {AppLanguagePreference::chinese, AppLanguagePreference::english}) {
        view().setLanguage(language);
        view().grab();
        EXPECT_EQ(textsCutWithRoom(view().root()), QStringList()) << static_cast<int>(language);
    }
}

TEST_F(CleanView, ALongPathKeepsItsStartAndEndOnTwoLines)
{
    open();
    const QString longPath
        = QStringLiteral("/home/u/Library/Caches/") + QString(400, QLatin1Char('x')) + QStringLiteral("/the-end.db");
    CleanPreviewReport r;
    r.entries = {entry(longPath, Status::cleanable)};
    previewWith(r);
    QQuickItem* path = shownAll(view(), QStringLiteral("cleanRowPath")).value(0);
    ASSERT_NE(path, nullptr);
    const QString shownText = textOf(path).remove(QChar(0x200B));
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("/home/u/Library/Caches/")));
    EXPECT_TRUE(shownText.endsWith(QStringLiteral("the-end.db")));
    // The shown text keeps both the start and the end and holds an added mark, so the cut is in
    // the middle.
    EXPECT_TRUE(shownText.contains(QChar(0x2026)));
    EXPECT_LE(path->property("lineCount").toInt(), 2);
    EXPECT_FALSE(path->property("truncated").toBool()) << "the middle is cut, not the end";
}

// A path too long for one line breaks after a '/' or at a space, never inside a folder's name; one
// too long for two lines is cut in the middle and still breaks between folders.
TEST_F(CleanView, PathsWrapBetweenFolders)
{
    open();
    // Each path but the last takes two lines of the row, the last many more.
    const QString tail = QStringLiteral("/config/Code/Default/Code Cache/js/index-dir/the-real-index").repeated(2);
    const QStringList paths{
        QStringLiteral("/home/tester/.var/app/com.visualstudio.code") + tail,
        QStringLiteral("/home/tester/.var/app/org.chromium.Chromium.Beta") + tail,
        QStringLiteral("/home/tester/snap/code/common/.local/share") + tail,
        QStringLiteral("/home/tester/Projects/roror-website/node_modules/.cache") + tail,
        QStringLiteral("/home/tester") + tail.repeated(4),
    };
    CleanPreviewReport r;
    for (const QString& path : paths)
        r.entries.append(entry(path, Status::cleanable));
    previewWith(r);
    const QList<QQuickItem*> shownPaths = shownAll(view(), QStringLiteral("cleanRowPath"));
    ASSERT_EQ(shownPaths.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        // The shown path is split into its laid-out lines; each must give exactly two.
        const QStringList lines = shownLines(shownPaths[i]);
        ASSERT_EQ(lines.size(), 2);
        // The first line must end just after a '/' or at a space, never partway through a folder's
        // name.
        EXPECT_TRUE(lines[0].endsWith(QLatin1Char('/')) || lines[0].endsWith(QLatin1Char(' ')))
            << lines.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(shownPaths[i]->property("lineCount").toInt(), 2);
        EXPECT_FALSE(shownPaths[i]->property("truncated").toBool());
        // Joining the lines back must rebuild the path unchanged, except for the last one. That
        // one keeps "/home/tester" plus the tail's leading "/config/", ends with the tail's last
        // folder, and holds the cut mark.
        const QString shown = lines.join(QString());
        if (i < paths.size() - 1) {
            EXPECT_EQ(shown, paths[i]);
        } else {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/tester/config/")));
            EXPECT_TRUE(shown.endsWith(QStringLiteral("/the-real-index")));
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
        }
    }
}

// An empty report still counts as measured: the empty state replaces the results, and Start stays
// offered.
TEST_F(CleanView, AnEmptyReportShowsTheEmptyStateAndStillOffersTheClean)
{
    open();
    previewWith(CleanPreviewReport{});
    EXPECT_TRUE(shown(item("cleanPreviewEmpty")));
    EXPECT_FALSE(item("cleanPreviewResults")->isVisible());
    EXPECT_FALSE(item("cleanContract")->isVisible());
    EXPECT_TRUE(shown(item("cleanStartButton")));
    EXPECT_EQ(textOf(item("emptyStateTitle")), QStringLiteral("No clear cleanup targets found"));
    const QList<QQuickItem*> subtitles = shownAll(view(), QStringLiteral("nativeSectionSubtitle"));
    ASSERT_FALSE(subtitles.isEmpty());
    // The empty state's own subtitle is the last one shown, below the page's section subtitle.
    EXPECT_EQ(textOf(subtitles.last()), QStringLiteral("This scan did not find anything that needs attention."));
}

TEST_F(CleanView, AFailedPreviewSaysWhyInTheHeaderUntilTheNextPreview)
{
    open();
    const struct {
        AppLanguagePreference language;
        QString title;
    } cases[] = {{AppLanguagePreference::english, QStringLiteral("Preview Failed")},
                 {AppLanguagePreference::chinese, QStringLiteral("预览失败")}};
    // Each language gets its own failed preview. The failure title and the reason stay in the
    // header, and the header symbol switches to the warning one.
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        view().click(item("cleanPreviewButton"));
        ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
        previews.fail("the cache folder cannot be read");
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
        EXPECT_EQ(textOf(item("cleanLastRun")), c.title);
        EXPECT_EQ(textOf(item("cleanHeaderNote")), QStringLiteral("the cache folder cannot be read"));
        EXPECT_EQ(item("cleanHeaderSymbol")->property("systemName").toString(),
                  QStringLiteral("exclamationmark.triangle"));
    }
    view().setLanguage(AppLanguagePreference::english);
    // The next successful preview, even an empty one, puts back the first-visit title, note and
    // symbol.
    previewWith(CleanPreviewReport{});
    EXPECT_EQ(textOf(item("cleanLastRun")), QStringLiteral("Not cleaned yet"));
    EXPECT_EQ(textOf(item("cleanHeaderNote")), QStringLiteral("Preview does not delete anything."));
    EXPECT_EQ(item("cleanHeaderSymbol")->property("systemName").toString(), QStringLiteral("sparkles"));
}

// The reason of an unreadable protection list names the path and then says what is wrong with
// it; cut at the line's end, the header kept the path and lost the cause.
TEST_F(CleanView, ALongFailureReasonIsShownWholeInTheHeader)
{
    open();
    // The reason names this path twice through %1, so the text is long enough to need several
    // lines in the header.
    const QString path = QStringLiteral("/home/someone-with-a-long-name/.config/roror/whitelist");
    const struct {
        AppLanguagePreference language;
        QString reason;
    } cases[] = {
        {AppLanguagePreference::english,
         QStringLiteral("The file “%1” couldn’t be read because the way to it is blocked: “%1” is a link that "
                        "leads nowhere.")
             .arg(path)},
        {AppLanguagePreference::chinese,
         QStringLiteral("无法读取文件“%1”，因为无法到达它：“%1” 是一个指向不存在位置的链接。").arg(path)},
    };
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        view().click(item("cleanPreviewButton"));
        ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
        // fail takes a C string; UTF-8 bytes carry the Chinese reason through unchanged.
        previews.fail(c.reason.toUtf8().constData());
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
        QQuickItem* note = item("cleanHeaderNote");
        EXPECT_EQ(textOf(note), c.reason);
        EXPECT_FALSE(note->property("truncated").toBool());
        // The whole reason must be shown, on more than one line, with no cut at the end.
        EXPECT_GT(note->property("lineCount").toInt(), 1);
        QQuickItem* header = item("cleanHeader");
        // The note's bottom edge, mapped into the header, must lie inside the header's height.
        EXPECT_LE(note->mapToItem(header, QPointF(0, note->height())).y(), header->height())
            << "the header grows with the reason";
    }
}

TEST_F(CleanView, AnotherPagesRunLeavesThisPageAsItWas)
{
    open();
    // A preview requested for another page leaves this page showing its contract, not its busy
    // strip, even though the model is running.
    view().model().request(AppActionFactory::optimize(true, false));
    ASSERT_TRUE(settleUntil(view(), [&] { return optimizePreviews.waiting() == 1; }));
    EXPECT_TRUE(view().model().isRunning());
    EXPECT_TRUE(shown(item("cleanContract")));
    EXPECT_FALSE(item("cleanBusy")->isVisible());
    // Resolving the other page's preview lets the model finish before the test ends.
    optimizePreviews.resolve(OptimizePreviewReport{});
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
}

// Both pages' previews run on the page runs and wait on one share, each until the test lets it end.
class CleanQueueView : public CleanView {
protected:
    void SetUp() override
    {
        CleanView::SetUp();
        // The first SetUp's services are copied into the capture and run first. Only the two
        // previews are then replaced, so the executor and the list services stay as CleanView set
        // them.
        options.services = [this, base = options.services](AppModelServices& s, const TestEnv& env) {
            base(s, env);
            s.optimizePreview = [this] {
                // Both previews run on the same WorkPlace built from share, so one waits while the
                // other holds it.
                return pageRuns().startUnlimited<OptimizePreviewReport>(
                    WorkPlace(share), [this] { return held(optimizeStarted, optimizeEnd, OptimizePreviewReport{}); },
                    std::chrono::minutes(10));
            };
            s.cleanPreview = [this] {
                return pageRuns().startUnlimited<CleanPreviewReport>(
                    WorkPlace(share), [this] { return held(cleanStarted, cleanEnd, allStatuses()); },
                    std::chrono::minutes(10));
            };
        };
    }
    // Every held run is released before the base teardown, so no run stays blocked on a semaphore.
    void TearDown() override
    {
        optimizeEnd.release(100);
        cleanEnd.release(100);
        CleanView::TearDown();
    }
    // Counts the start, then blocks the thread it runs on until the test releases one permit, and
    // then returns the value.
    template <typename T>
    static T held(std::atomic<int>& started, QSemaphore& end, T value)
    {
        ++started;
        end.acquire();
        return value;
    }

    // The share's text appears in the waiting note that the test expects.
    const QString share = QStringLiteral("nas:/queued");
    std::atomic<int> optimizeStarted{0};
    std::atomic<int> cleanStarted{0};
    QSemaphore optimizeEnd;
    QSemaphore cleanEnd;
};

TEST_F(CleanQueueView, ARunWaitingInLineSaysWhatItWaitsForUntilItStarts)
{
    struct Case {
        AppLanguagePreference language;
        QString waiting, waitingNote, working, workingNote, notYet;
    };
    const Case cases[] = {
        {AppLanguagePreference::english, QStringLiteral("Waiting in line"),
         QStringLiteral("Waiting for the run before it on “nas:/queued” to end."), QStringLiteral("Working"),
         QStringLiteral("Working, please wait."), QStringLiteral("Not cleaned yet")},
        {AppLanguagePreference::chinese, QStringLiteral("排队等待中"),
         QStringLiteral("正在等待“nas:/queued”上的前一项任务结束。"), QStringLiteral("正在处理"),
         QStringLiteral("正在处理，请稍等。"), QStringLiteral("还没清理过")},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.working.toStdString());
        view().setLanguage(c.language);
        // The counters carry over from the previous language's pass, so each pass waits for one
        // more start than it saw before.
        const int optimizeBefore = optimizeStarted;
        const int cleanBefore = cleanStarted;
        // Another page's run holds the share; this page's preview waits in line behind it.
        view().model().request(AppActionFactory::optimize(true, false));
        ASSERT_TRUE(settleUntil(view(), [&] { return optimizeStarted == optimizeBefore + 1; }));
        view().click(item("cleanPreviewButton"));
        // While queued, the header says what the run waits for, Preview is disabled, and the clean
        // run has not started.
        ASSERT_TRUE(settleUntil(view(), [&] { return page()->waiting(); }));
        EXPECT_EQ(textOf(item("cleanLastRun")), c.waiting);
        EXPECT_EQ(textOf(item("cleanHeaderNote")), c.waitingNote);
        EXPECT_FALSE(item("cleanPreviewButton")->isEnabled());
        EXPECT_EQ(cleanStarted, cleanBefore);

        // One permit ends the optimize run. The clean preview then starts, and the header switches
        // to the working text.
        optimizeEnd.release();
        ASSERT_TRUE(settleUntil(view(), [&] { return cleanStarted == cleanBefore + 1 && !page()->waiting(); }));
        EXPECT_EQ(textOf(item("cleanLastRun")), c.working);
        EXPECT_EQ(textOf(item("cleanHeaderNote")), c.workingNote);
        EXPECT_FALSE(item("cleanPreviewButton")->isEnabled());

        // Once the clean preview ends, the header is back to its first-visit title, Preview is
        // enabled again, and the page holds the report.
        cleanEnd.release();
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
        EXPECT_EQ(textOf(item("cleanLastRun")), c.notYet);
        EXPECT_TRUE(item("cleanPreviewButton")->isEnabled());
        EXPECT_TRUE(page()->hasReport());
    }
}

TEST_F(CleanView, StartAsksForConfirmationAndTheCleanShowsItsLastRun)
{
    open();
    previewWith(allStatuses());
    // Start only asks for confirmation: the pending action has the single argument "clean", and
    // nothing has run yet.
    view().click(item("cleanStartButton"));
    ASSERT_TRUE(view().model().pendingAction());
    EXPECT_EQ(view().model().pendingAction()->arguments, QStringList{QStringLiteral("clean")});
    EXPECT_EQ(cleanRuns.load(), 0);

    // Confirming leads to a new preview request, which must be resolved before the run ends and
    // the clean count reaches 1.
    view().model().confirmPendingAction();
    ASSERT_TRUE(settleUntil(view(), [&] { return previews.waiting() == 1; }));
    EXPECT_TRUE(shown(item("cleanBusy")));
    previews.resolve(CleanPreviewReport{});
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
    EXPECT_EQ(cleanRuns.load(), 1);
    // After a clean, the header shows the clock symbol, and the last-run line ends with the seven
    // items the executor reported for the seven entries.
    EXPECT_EQ(item("cleanHeaderSymbol")->property("systemName").toString(), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_TRUE(textOf(item("cleanLastRun")).startsWith(QStringLiteral("Last cleaned ")));
    EXPECT_TRUE(textOf(item("cleanLastRun")).endsWith(QStringLiteral(" · 7 items")));
}

class CleanProtectionSheetView : public CleanView {
protected:
    // Opens the page, then the sheet. It waits until the editor is shown in a window with some
    // opacity, then for a Save button, then for the list to finish loading. The wait for Save is
    // not checked; the load wait that follows is.
    QQuickItem* openSheet()
    {
        open();
        view().click(item("cleanProtectionButton"));
        QQuickItem* sheet = nullptr;
        EXPECT_TRUE(settleUntil(view(), [&] {
            sheet = item("cleanProtectionEditor");
            return shown(sheet) && sheet->window() && sheet->opacity() > 0;
        }));
        settleUntil(view(), [&] { return !view().findAll(QStringLiteral("cleanProtectionSave")).isEmpty(); });
        // The list is read off the window thread.
        EXPECT_TRUE(settleUntil(view(), [&] { return !view().model().cleanWhitelistLoading(); }));
        return sheet;
    }
    bool sheetOpen() { return shown(item("cleanProtectionEditor")); }
    // Waits until the editor is no longer shown, which covers the closing animation.
    bool waitClosed()
    {
        return settleUntil(view(), [&] { return !sheetOpen(); });
    }
};

TEST_F(CleanProtectionSheetView, LoadEditRestoreCancelAndSave)
{
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(view().model().showingCleanProtectionSheet());
    // The loaded patterns appear one per line in the editor.
    EXPECT_EQ(textOf(editor), QStringLiteral("~/Projects\n~/Library/Caches/keep"));
    EXPECT_FALSE(item("cleanProtectionLoadError")->isVisible());

    // Typing edits the model's working copy.
    editor->forceActiveFocus();
    // Ctrl+End puts the cursor at the end of the text, so the typed line is appended.
    QTest::keyClick(&view().window(), Qt::Key_End, Qt::ControlModifier);
    typeText(view(), QStringLiteral("\n~/Music"));
    EXPECT_EQ(view().model().cleanWhitelistText(), QStringLiteral("~/Projects\n~/Library/Caches/keep\n~/Music"));

    // Restore fills in the store's default patterns without saving or closing the sheet.
    view().click(item("cleanProtectionRestore"));
    EXPECT_EQ(textOf(editor).split(QLatin1Char('\n')), CleanWhitelistStore::defaultPatterns());
    EXPECT_TRUE(sheetOpen());

    // Cancel closes the sheet and clears the model's sheet flag without writing.
    view().click(item("cleanProtectionCancel"));
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(view().model().showingCleanProtectionSheet());
    EXPECT_EQ(saves, 0);

    // Opened again, the list is read from the store again; Save writes and closes.
    editor = openSheet();
    EXPECT_EQ(textOf(editor), QStringLiteral("~/Projects\n~/Library/Caches/keep"));
    editor->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_End, Qt::ControlModifier);
    // The added line has spaces around it and a trailing newline. The stored list shows the
    // pattern trimmed and the empty line dropped.
    typeText(view(), QStringLiteral("\n  ~/Movies  \n"));
    view().click(item("cleanProtectionSave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored, (QStringList{"~/Projects", "~/Library/Caches/keep", "~/Movies"}));
    EXPECT_EQ(view().model().statusTitle(), QStringLiteral("Protection List Updated"));
}

// A saved list hides the preview measured before it, and its Start button, until the preview is
// measured again: no clean can start from figures the new list makes wrong.
TEST_F(CleanProtectionSheetView, ASavedListHidesTheStalePreviewAndItsStartUntilMeasuredAgain)
{
    open();
    previewWith(allStatuses());
    ASSERT_TRUE(shown(item("cleanStartButton")));
    // The protection list is saved without any edit, which still counts as one write.
    view().click(item("cleanProtectionButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().findAll(QStringLiteral("cleanProtectionSave")).isEmpty(); }));
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().cleanWhitelistLoading(); }));
    view().click(item("cleanProtectionSave"));
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(saves, 1);

    // The save has started a new preview at once, so the old figures and their Start button are
    // hidden behind the busy strip.
    ASSERT_EQ(previews.waiting(), 1);
    EXPECT_FALSE(item("cleanStartButton")->isVisible());
    EXPECT_FALSE(item("cleanPreviewPanel")->isVisible());
    EXPECT_TRUE(shown(item("cleanBusy")));
    // The button's own action, as a shortcut would send it, starts nothing either.
    QMetaObject::invokeMethod(item("cleanStartButton"), "action");
    view().settle();
    EXPECT_FALSE(view().model().pendingAction());

    // A report that differs from allStatuses shows that the panel now holds the new figures.
    CleanPreviewReport fresh;
    fresh.generatedAt = fixedNow();
    fresh.entries
        = {entry("/home/u/Library/Caches", Status::cleanable, QStringLiteral("User app caches · 1 GB, 9 items"))};
    fresh.summary = QStringLiteral("About 1 GB can be cleaned in 1 place.");
    previews.resolve(fresh);
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning(); }));
    view().grab();
    EXPECT_TRUE(shown(item("cleanStartButton")));
    EXPECT_TRUE(shown(item("cleanPreviewPanel")));
    EXPECT_EQ(textOf(view().find(QStringLiteral("resultsSubtitle"))), *fresh.summary);
    view().click(item("cleanStartButton"));
    EXPECT_TRUE(view().model().pendingAction());
}

// Return is a new line in the editor, presses a focused button, and is Save where nothing focused
// takes it.
TEST_F(CleanProtectionSheetView, ReturnGoesToTheEditorTheFocusedButtonOrSave)
{
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    editor->forceActiveFocus();
    // Return in the focused editor only adds a newline; the sheet stays open and nothing is saved.
    QTest::keyClick(&view().window(), Qt::Key_Return);
    EXPECT_TRUE(sheetOpen()) << "Return in the editor is a new line";
    EXPECT_EQ(saves, 0);

    item("cleanProtectionCancel")->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed()) << "Return on the focused Cancel cancels";
    EXPECT_EQ(saves, 0);

    editor = openSheet();
    ASSERT_TRUE(editor);
    editor->forceActiveFocus();
    typeText(view(), QStringLiteral("\n~/Music"));
    // Once the frame takes focus, no control consumes Return, so it triggers the sheet's Save and
    // writes the typed line.
    item("cleanProtectionFrame")->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(saves, 1) << "Return where no control takes it is the sheet's Save";
}

TEST_F(CleanProtectionSheetView, AClickAnywhereInTheEditorFrameTypesIntoTheEditor)
{
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    QQuickItem* frame = item("cleanProtectionEditorFrame");
    ASSERT_TRUE(frame);
    // A click anywhere in the frame must put the cursor after the text's last character.
    const int end = static_cast<int>(textOf(editor).size());
    // The last line's height and the room below it, then the middle of the empty space.
    for (const qreal fromBottom : {2.0, 8.0, 14.0, 20.0, 26.0, frame->height() / 2}) {
        item("cleanProtectionCancel")->forceActiveFocus();
        const QPointF at(frame->width() / 2, frame->height() - fromBottom);
        QTest::mouseClick(&view().window(), Qt::LeftButton, {}, frame->mapToScene(at).toPoint());
        view().settle();
        EXPECT_TRUE(editor->hasActiveFocus()) << fromBottom;
        EXPECT_EQ(editor->property("cursorPosition").toInt(), end) << fromBottom;
    }
    // What is typed there stays: Return is a new line, not the sheet's Save.
    typeText(view(), QStringLiteral("\n~/Music"));
    QTest::keyClick(&view().window(), Qt::Key_Return);
    view().settle();
    EXPECT_TRUE(sheetOpen());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(view().model().cleanWhitelistText(), QStringLiteral("~/Projects\n~/Library/Caches/keep\n~/Music\n"));

    // Leaving the page with the sheet open keeps it and its text for the return.
    view().root()->setVisible(false);
    ASSERT_TRUE(waitClosed());
    QTest::qWait(300); // the closing fade ends before the sheet reports it closed
    view().settle();
    EXPECT_TRUE(view().model().showingCleanProtectionSheet());
    view().root()->setVisible(true);
    ASSERT_TRUE(settleUntil(view(), [&] { return sheetOpen(); }));
    EXPECT_EQ(textOf(item("cleanProtectionEditor")), QStringLiteral("~/Projects\n~/Library/Caches/keep\n~/Music\n"));
}

// A save refused for a typed line keeps the sheet open with every line as typed, so the one line
// is mended and saved from there.
TEST_F(CleanProtectionSheetView, ARefusedSaveKeepsTheSheetAndItsTextUntilTheFixSaves)
{
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    editor->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_End, Qt::ControlModifier);
    // The line "Music/keep", without the "~/" prefix, is the one the save refuses.
    typeText(view(), QStringLiteral("\nMusic/keep\n~/Movies"));
    const QString typed = QStringLiteral("~/Projects\n~/Library/Caches/keep\nMusic/keep\n~/Movies");
    // Two attempts show that the refusal repeats. Each time the sheet stays open with the text as
    // typed, and the alert ends with the refused line. The alert is cleared before the next
    // attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        view().click(item("cleanProtectionSave"));
        view().settle();
        EXPECT_TRUE(sheetOpen()) << attempt;
        EXPECT_TRUE(view().model().showingCleanProtectionSheet());
        EXPECT_EQ(textOf(editor), typed);
        ASSERT_TRUE(view().model().alertMessage());
        EXPECT_TRUE(view().model().alertMessage()->endsWith(QStringLiteral("Music/keep")));
        EXPECT_EQ(saves, 0);
        view().model().setAlertMessage(std::nullopt);
    }

    // The cursor goes to the refused line's start and the fix is typed there.
    editor->setProperty("cursorPosition", typed.indexOf(QStringLiteral("Music/keep")));
    editor->forceActiveFocus();
    typeText(view(), QStringLiteral("~/"));
    view().click(item("cleanProtectionSave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(view().model().alertMessage());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored, (QStringList{"~/Projects", "~/Library/Caches/keep", "~/Music/keep", "~/Movies"}));
    EXPECT_EQ(view().model().statusTitle(), QStringLiteral("Protection List Updated"));
}

// A write the disk refused keeps the sheet open under the window's alert, with the text as typed,
// to be saved again once there is room.
TEST_F(CleanProtectionSheetView, AFailedWriteKeepsTheSheetAndTheTypedText)
{
    // The save service now throws, so the write fails with its message.
    failSave = true;
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    editor->forceActiveFocus();
    QTest::keyClick(&view().window(), Qt::Key_End, Qt::ControlModifier);
    typeText(view(), QStringLiteral("\n~/Movies"));
    const QString typed = QStringLiteral("~/Projects\n~/Library/Caches/keep\n~/Movies");
    view().click(item("cleanProtectionSave"));
    // The alert carries the exception's message, while the sheet, its text and an enabled Save all
    // remain.
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().alertMessage().has_value(); }));
    EXPECT_TRUE(view().model().alertMessage()->contains(QStringLiteral("No space left on device")));
    view().settle();
    EXPECT_TRUE(sheetOpen());
    EXPECT_TRUE(view().model().showingCleanProtectionSheet());
    EXPECT_EQ(textOf(editor), typed);
    EXPECT_TRUE(item("cleanProtectionSave")->isEnabled());

    view().model().setAlertMessage(std::nullopt);
    // With the alert cleared and writes allowed again, the same text saves and closes the sheet.
    failSave = false;
    view().click(item("cleanProtectionSave"));
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(stored, (QStringList{"~/Projects", "~/Library/Caches/keep", "~/Movies"}));
}

TEST_F(CleanProtectionSheetView, EscapeClosesAndWritesTheFlagBack)
{
    ASSERT_TRUE(openSheet());
    // Escape closes the sheet without saving and clears the model's sheet flag.
    QTest::keyClick(&view().window(), Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());
    EXPECT_FALSE(view().model().showingCleanProtectionSheet());
    EXPECT_EQ(saves, 0);
}

TEST_F(CleanProtectionSheetView, AListThatFailedToLoadSaysSoAndCannotBeSaved)
{
    // The load service now throws, so the sheet opens with an error in place of the list.
    failLoad = true;
    QQuickItem* editor = openSheet();
    ASSERT_TRUE(editor);
    // The load error shows the exception's text. Save is disabled, the editor is read-only, and
    // clicking Save neither closes the sheet nor writes.
    EXPECT_TRUE(shown(item("cleanProtectionLoadError")));
    EXPECT_TRUE(textOf(item("cleanProtectionLoadErrorText")).contains(QStringLiteral("the list is not UTF-8 text")));
    EXPECT_FALSE(item("cleanProtectionSave")->isEnabled());
    EXPECT_TRUE(editor->property("readOnly").toBool());
    view().click(item("cleanProtectionSave"));
    view().settle();
    EXPECT_TRUE(sheetOpen());
    EXPECT_EQ(saves, 0);

    // The error text and the Save title follow a language switch while the sheet stays open.
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_TRUE(textOf(item("cleanProtectionLoadErrorText")).startsWith(QStringLiteral("保护名单没有读取成功")));
    EXPECT_EQ(item("cleanProtectionSave")->property("title").toString(), QStringLiteral("保存"));
}

} // namespace
} // namespace roror::test
