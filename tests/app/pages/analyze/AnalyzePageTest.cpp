/*
 * Tests the analysis page's text helpers and the page itself, with the model's analysis and Trash
 * services replaced by lambdas. AnalyzeFixture records each analysed folder under a mutex, because
 * the analysis runs off the window thread. It can hold one folder's analysis on a semaphore so a
 * test decides which run ends first, and can force the report's path to another folder. Each test
 * starts the page and triggers analyze, drill-down, parent or folder choice. It then spins the
 * event loop until the model is idle and the page has a report before checking figures and table
 * columns. Trash requests go through askTrash, a pending confirmation, then confirmTrash or
 * cancelTrash.
 */
#include "app/pages/analyze/AnalyzePage.h"
#include "app/pages/analyze/AnalyzeTexts.h"
#include "app/pages/purge/PurgePage.h"
#include "core/engines/analysis/LocalAnalysis.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/support/PlaceCatalogueScope.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <tuple>
#include <gtest/gtest.h>

using namespace roror;
using namespace roror::test;

namespace {

using Entry = AnalysisReport::Entry;

// Builds a report entry. With no name given, the name is the last '/'-separated section of the
// path, so "/x/Big" gives "Big"; with neither path nor name the name stays nullopt.
Entry item(std::optional<QString> path, qint64 size, std::optional<bool> isDirectory,
           std::optional<QString> name = std::nullopt)
{
    Entry e;
    e.path = path;
    e.name = name ? name : (path ? std::optional<QString>(path->section(QLatin1Char('/'), -1)) : std::nullopt);
    e.size = size;
    e.isDirectory = isDirectory;
    return e;
}

// Analyses answer with a report the test builds for the folder; a test can hold them back.
struct AnalyzeFixture : PageFixture<AnalyzePage> {
    // The services are set here, before start(), because the page's model takes them when it is
    // created and the lambdas capture this fixture.
    AnalyzeFixture()
    {
        // A home with ~/Library, where the first analysis starts.
        env.makeDir(QStringLiteral("Library"));
        // The analysis lambda runs off the window thread. It records the folder under the mutex
        // first, so a test can see that a run has begun even while that run is still held below.
        services.analysis = [this](const QString& root) {
            {
                QMutexLocker lock(&mutex);
                analysed.append(root);
            }
            // Blocking here keeps the model running, so page.busy() stays true until a test
            // releases one permit.
            if (root == holdFolder)
                release.acquire();
            AnalysisReport r;
            // Each report claims 4,200,000 bytes ("4.2 MB") and 17 files. Its entries are a
            // folder, a file and a pathless folder, so each row kind is present for drill, action
            // and Trash checks.
            r.path = reportPath.isEmpty() ? root : reportPath;
            r.totalSize = 4'200'000;
            r.totalFiles = 17;
            r.entries = {item(root + "/Big", 3'000'000, true), item(root + "/notes.txt", 1'000'000, false),
                         item(std::nullopt, 500, true, QStringLiteral("nameless"))};
            r.largeFiles = {item(root + "/Big/movie.mov", 2'900'000, false)};
            return r;
        };
        // The mover only records the path and reports success without touching the disk, so the
        // report's rows stay the same across any analysis that follows.
        services.moveToTrash = [this](const QString& path, const QString&, QString*) {
            trashed.add(path);
            return true;
        };
    }
    // Frees up to 100 waiting analyses, so a run still blocked on holdFolder can return during
    // teardown instead of waiting forever.
    ~AnalyzeFixture() { release.release(100); }
    // The page once the model has found ~/Library, which it looks for off the window thread.
    AnalyzePage& start()
    {
        // Waits until the model has found ~/Library, which the constructor made, so analysisPath
        // already holds it when a test first reads it.
        AnalyzePage& started = PageFixture<AnalyzePage>::start();
        EXPECT_TRUE(spinUntil([&] { return model->analysisPath() == env.home() + QStringLiteral("/Library"); }));
        return started;
    }
    QStringList analysedFolders()
    {
        // Returns a copy under the lock, because the analysis lambda may be appending from another
        // thread at the same moment.
        QMutexLocker lock(&mutex);
        return analysed;
    }
    bool idle() { return !model->isRunning(); }

    QMutex mutex;
    QStringList analysed;
    QString holdFolder; // analyses of this folder wait for release
    // Starts with no permits, so the first acquire for holdFolder blocks until a test calls
    // release().
    QSemaphore release;
    // Empty means each report carries the folder it was asked for.
    QString reportPath;
    Recorder trashed;
};

} // namespace

// The page says what the figures leave out: the personal folders only in an analysis of the home.
TEST(AnalyzeTexts, WhatTheFiguresLeaveOutIsSaid)
{
    // The note on personal folders appears only when the report's path is the home itself,
    // trailing slash included. A subfolder, a parent, or a report with no path gives only the
    // hidden-items sentence.
    const auto en = AppResolvedLanguage::english;
    const auto zh = AppResolvedLanguage::chinese;
    const QString home = QStringLiteral("/home/tester");
    const QString personal = QStringLiteral("An analysis of the home folder leaves out Desktop, Documents, Downloads, "
                                            "Library/Mobile Documents and hidden items.");
    const QString hidden = QStringLiteral("Hidden items are left out.");
    const struct {
        std::optional<QString> path;
        QString expected;
    } cases[] = {{home, personal},
                 {home + QStringLiteral("/"), personal},
                 {home + QStringLiteral("/Library"), hidden},
                 {QStringLiteral("/home"), hidden},
                 {std::nullopt, hidden}};
    for (const auto& c : cases) {
        AnalysisReport report;
        report.path = c.path;
        // The streamed path names the failing case, with an empty string standing for the missing
        // one.
        EXPECT_EQ(AnalyzeTexts::leftOutNote(report, home, en), c.expected) << c.path.value_or(QString()).toStdString();
    }
    AnalysisReport report;
    report.path = home;
    EXPECT_EQ(AnalyzeTexts::leftOutNote(report, home, zh),
              QStringLiteral("分析主目录时不计入桌面、文稿、下载、Library/Mobile Documents 和隐藏项目。"));
}

// On Linux the note names no Mac folder, and each folder it names is one the analysis of the home
// really leaves out, while a user folder it does not name is counted.
TEST(AnalyzeTexts, OnLinuxTheNoteNamesTheFoldersTheAnalysisLeavesOut)
{
    // Switches the place catalogue to the Linux desktop for this test only, then writes a
    // 4096-byte file into each of four home folders and takes a real snapshot of the home.
    const PlaceCatalogueScope catalogue(PlaceCatalogue::linuxDesktop);
    TestEnv env;
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Music"})
        env.writeFile(QString::fromLatin1(folder) + QStringLiteral("/a.bin"), QByteArray(4096, 'x'));
    const AnalysisReport report = LocalAnalysis::snapshot(env.home());
    QStringList counted;
    for (const AnalysisReport::Entry& entry : report.entries)
        counted.append(entry.name.value_or(QString()));
    EXPECT_TRUE(counted.contains(QStringLiteral("Music")));
    for (const AppResolvedLanguage language : {AppResolvedLanguage::english, AppResolvedLanguage::chinese}) {
        const QString note = AnalyzeTexts::leftOutNote(report, env.home(), language);
        EXPECT_FALSE(note.contains(QStringLiteral("Library"))) << note.toStdString();
        // Captures the letters after each "~/", so "~/Desktop" yields "Desktop". Both languages
        // must name exactly Desktop, Documents and Downloads, in that order, and none of them may
        // appear among the counted entries.
        static const QRegularExpression named(QStringLiteral("~/([A-Za-z]+)"));
        QStringList folders;
        for (auto it = named.globalMatch(note); it.hasNext();)
            folders.append(it.next().captured(1));
        EXPECT_EQ(folders, (QStringList{"Desktop", "Documents", "Downloads"})) << note.toStdString();
        for (const QString& folder : folders)
            EXPECT_FALSE(counted.contains(folder)) << folder.toStdString();
    }
}

TEST(AnalyzeTexts, LastAnalysisLineParentStepAndFallbacks)
{
    const auto en = AppResolvedLanguage::english;
    const auto zh = AppResolvedLanguage::chinese;
    const QDateTime now = fixedNow();
    // A timestamp 300 seconds before the fixed now, so the line reads "5 min. ago".
    const double minutesAgo = double(now.toSecsSinceEpoch() - 300);
    // A date of zero or below means no analysis was stored, and no line is given.
    EXPECT_FALSE(AnalyzeTexts::lastAnalysisText(0, 1, 1, now, en, en));
    EXPECT_FALSE(AnalyzeTexts::lastAnalysisText(-3, 1, 1, now, en, en));
    // 1,500,000,000 bytes show as "1.5 GB" and 123456 files as "123,456".
    EXPECT_EQ(AnalyzeTexts::lastAnalysisText(minutesAgo, 1'500'000'000, 123456, now, en, en),
              QStringLiteral("Last analysis 5 min. ago · 123,456 files · 1.5 GB"));
    EXPECT_EQ(AnalyzeTexts::lastAnalysisText(minutesAgo, 1'500'000'000, 9, now, zh, zh),
              QStringLiteral("上次分析 5分钟前 · 9 个文件 · 1.5 GB"));

    // The root, an empty path and a relative path have no parent step and are marked unavailable;
    // "/" keeps "/" while the other two give "". A trailing slash is ignored, so "/a/b/" goes up
    // to "/a".
    const struct {
        const char* path;
        const char* parent;
        bool unavailable;
    } steps[] = {
        {"/", "/", true},       {"", "", true},        {"relative", "", true},
        {"/Users", "/", false}, {"/a/b", "/a", false}, {"/a/b/", "/a", false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(AnalyzeTexts::parentPath(QString::fromUtf8(s.path)), QString::fromUtf8(s.parent)) << s.path;
        EXPECT_EQ(AnalyzeTexts::parentPathUnavailable(QString::fromUtf8(s.path)), s.unavailable) << s.path;
    }

    AnalysisReport report;
    // A report with no path and no size falls back to generic words rather than an empty tile.
    EXPECT_EQ(AnalyzeTexts::scannedValue(report), QStringLiteral("Unknown"));
    EXPECT_EQ(AnalyzeTexts::scannedNote(report, "/home/me", en), QStringLiteral("Selected location"));
    EXPECT_EQ(AnalyzeTexts::scannedNote(report, "/home/me", zh), QStringLiteral("选中的位置"));
    // A line break and a right-to-left override appear as <U+XXXX> codes, which keeps the note on
    // one line. The home prefix becomes "~" only when the path lies under the home that is passed
    // in.
    report.path = QStringLiteral("/home/me/two\nlines/\u202Edlo");
    EXPECT_EQ(AnalyzeTexts::scannedNote(report, "/home/me", en), QStringLiteral("~/two<U+000A>lines/<U+202E>dlo"));
    EXPECT_EQ(AnalyzeTexts::scannedNote(report, "/home/other", en),
              QStringLiteral("/home/me/two<U+000A>lines/<U+202E>dlo"));
    EXPECT_EQ(AnalyzeTexts::filesValue(report, en), QStringLiteral("0"));
    // Counts are grouped as each language writes them.
    for (const auto& [files, english, chinese] :
         {std::tuple{qint64(999), "999", "999"}, std::tuple{qint64(1000), "1,000", "1,000"},
          std::tuple{qint64(1'000'000), "1,000,000", "1,000,000"}}) {
        report.totalFiles = files;
        EXPECT_EQ(AnalyzeTexts::filesValue(report, en), QString::fromUtf8(english));
        EXPECT_EQ(AnalyzeTexts::filesValue(report, zh), QString::fromUtf8(chinese));
        // The Chinese last-analysis line groups the count the same way, and one byte is written as
        // "1 KB".
        EXPECT_EQ(AnalyzeTexts::lastAnalysisText(minutesAgo, 1, files, now, zh, zh),
                  QStringLiteral("上次分析 5分钟前 · %1 个文件 · 1 KB").arg(QString::fromUtf8(chinese)));
    }
    // An entry with neither path nor name is shown as "Untitled" in each language.
    EXPECT_EQ(AnalyzeTexts::entryName(item(std::nullopt, 1, false), en), QStringLiteral("Untitled"));
    EXPECT_EQ(AnalyzeTexts::entryName(item(std::nullopt, 1, false), zh), QStringLiteral("未命名"));

    // Drillable: the table allows it, a folder, a non-empty path.
    EXPECT_TRUE(AnalyzeTexts::isDrillable(item(QStringLiteral("/a"), 1, true), true));
    // A row is drillable only if its table allows drilling, its isDirectory is true rather than
    // false or unset, and its path is present and non-empty.
    EXPECT_FALSE(AnalyzeTexts::isDrillable(item(QStringLiteral("/a"), 1, true), false));
    EXPECT_FALSE(AnalyzeTexts::isDrillable(item(QStringLiteral("/a"), 1, false), true));
    EXPECT_FALSE(AnalyzeTexts::isDrillable(item(QStringLiteral("/a"), 1, std::nullopt), true));
    EXPECT_FALSE(AnalyzeTexts::isDrillable(item(QString(), 1, true, QStringLiteral("x")), true));
    EXPECT_FALSE(AnalyzeTexts::isDrillable(item(std::nullopt, 1, true, QStringLiteral("x")), true));
}

// Before any analysis the page sits at ~/Library with no report and no last-analysis line. The
// parent step is available, since ~/Library has a parent.
TEST(AnalyzePage, AnalyzeShowsSummaryAndTables)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    const QString library = f.env.home() + QStringLiteral("/Library");
    EXPECT_EQ(page.analysisPath(), library);
    EXPECT_FALSE(page.hasReport());
    EXPECT_FALSE(page.hasLastAnalysis());
    EXPECT_FALSE(page.parentPathUnavailable());

    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    EXPECT_EQ(f.analysedFolders(), QStringList{library});
    EXPECT_EQ(page.scannedValue(), QStringLiteral("4.2 MB"));
    EXPECT_EQ(page.scannedNote(), QStringLiteral("~/Library"));
    EXPECT_EQ(page.filesValue(), QStringLiteral("17"));
    // The top-items tile counts every entry in the report, the nameless one included.
    EXPECT_EQ(page.topItemsValue(), QStringLiteral("3"));
    EXPECT_EQ(page.largeFilesValue(), QStringLiteral("1"));
    EXPECT_EQ(column(*page.entries(), "name"), (QStringList{"Big", "notes.txt", "nameless"}));
    // Only Big is drillable: notes.txt is a file, and the nameless folder has no path.
    EXPECT_EQ(column(*page.entries(), "drillable"), (QStringList{"true", "false", "false"}));
    EXPECT_EQ(column(*page.entries(), "hasPath"), (QStringList{"true", "true", "false"}));
    EXPECT_EQ(column(*page.largeFiles(), "drillable"), QStringList{"false"});
    EXPECT_TRUE(page.hasLastAnalysis());
    EXPECT_EQ(page.lastAnalysisText(), QStringLiteral("Last analysis 0 sec. ago · 17 files · 4.2 MB"));
}

TEST(AnalyzePage, RowLimitFollowsAdvancedAndAnalyze)
{
    AnalyzeFixture f;
    // 45 file entries whose sizes fall with the index, so f0 is largest and f29 is the 30th row.
    f.services.analysis = [](const QString& root) {
        AnalysisReport r;
        r.path = root;
        for (int i = 0; i < 45; ++i)
            r.entries.append(item(root + QStringLiteral("/f") + QString::number(i), 1000 - i, false));
        return r;
    };
    AnalyzePage& page = f.start();
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    // An ordinary analysis shows 30 rows, while the tile still counts all 45 entries.
    EXPECT_EQ(page.rowLimit(), 30);
    EXPECT_EQ(page.entries()->rowCount(), 30);
    EXPECT_EQ(field(page.entries()->index(29), "name").toString(), QStringLiteral("f29"));
    EXPECT_EQ(page.topItemsValue(), QStringLiteral("45"));
    page.analyzeAdvanced();
    // showAdvancedResults changes when the call is made, before the run ends; the row limit then
    // follows it to 45 and back to 30.
    EXPECT_TRUE(page.showAdvancedResults());
    ASSERT_TRUE(spinUntil([&] { return f.idle(); }));
    EXPECT_EQ(page.entries()->rowCount(), 45);
    page.analyze();
    EXPECT_FALSE(page.showAdvancedResults());
    ASSERT_TRUE(spinUntil([&] { return f.idle(); }));
    EXPECT_EQ(page.entries()->rowCount(), 30);
}

TEST(AnalyzePage, DrillDownParentAndChoose)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    const QString library = f.env.home() + QStringLiteral("/Library");
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));

    // Only a drillable row of the first table starts an analysis of its folder.
    page.drillDown(int(AnalyzePage::Table::Entries), 1); // a file
    page.drillDown(int(AnalyzePage::Table::Entries), 2); // no path
    page.drillDown(int(AnalyzePage::Table::LargeFiles), 0);
    // Lets any queued request start. One analysed folder means none of the three drill-downs above
    // started a run: a file row, a pathless row, and any row of the large-files table.
    drainEvents();
    EXPECT_EQ(f.analysedFolders().size(), 1);
    // Drilling into Big changes the path and clears the old report at once, before the new run
    // ends.
    page.drillDown(int(AnalyzePage::Table::Entries), 0);
    EXPECT_EQ(page.analysisPath(), library + QStringLiteral("/Big"));
    EXPECT_FALSE(page.hasReport());
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    EXPECT_EQ(f.analysedFolders().last(), library + QStringLiteral("/Big"));

    page.goToParent();
    EXPECT_EQ(page.analysisPath(), library);
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    EXPECT_EQ(f.analysedFolders().last(), library);

    // Choosing a folder clears the tables and starts nothing.
    const int before = int(f.analysedFolders().size());
    // An empty URL is ignored, so the report stays.
    page.chooseFolder(QUrl());
    EXPECT_TRUE(page.hasReport());
    // Choosing the root clears the tables without analysing. goToParent there does nothing,
    // because the root has no parent step.
    page.chooseFolder(QUrl::fromLocalFile(QStringLiteral("/")));
    EXPECT_EQ(page.analysisPath(), QStringLiteral("/"));
    EXPECT_FALSE(page.hasReport());
    EXPECT_TRUE(page.parentPathUnavailable());
    page.goToParent();
    drainEvents();
    EXPECT_EQ(page.analysisPath(), QStringLiteral("/"));
    EXPECT_EQ(f.analysedFolders().size(), before);
}

TEST(AnalyzePage, OnlyTheLatestRequestsRowsAreShown)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    const QString library = f.env.home() + QStringLiteral("/Library");
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));

    // The analysis of Big is held back while the user steps to the parent folder, whose analysis
    // ends first; Big's report, coming last, must not replace it.
    f.holdFolder = library + QStringLiteral("/Big");
    page.drillDown(int(AnalyzePage::Table::Entries), 0);
    // Two recorded folders mean Big's run has entered the lambda and is now waiting.
    ASSERT_TRUE(spinUntil([&] { return f.analysedFolders().size() == 2; }));
    EXPECT_TRUE(page.busy());
    page.goToParent();
    // The parent's analysis is the third recorded one and completes while Big's is still blocked.
    ASSERT_TRUE(spinUntil([&] { return f.analysedFolders().size() == 3 && page.hasReport(); }));
    EXPECT_TRUE(page.busy()); // Big's run is still going
    // Releases Big's run, whose report now arrives after the parent's.
    f.release.release();
    ASSERT_TRUE(spinUntil([&] { return f.idle(); }));
    drainEvents();
    EXPECT_EQ(page.analysisPath(), library);
    ASSERT_TRUE(page.hasReport());
    EXPECT_EQ(page.scannedNote(), QStringLiteral("~/Library"));
    // Big's own report would list "Big/Big" first; "Library/Big" shows that the page kept the
    // parent's rows.
    EXPECT_EQ(column(*page.entries(), "path").first(), library + QStringLiteral("/Big"));
}

// Two pages' runs at once, the later one started while the first still waits: each page says it
// is working, with its own run's words, until its own run ends; a page shown anew does too.
TEST(AnalyzePage, StaysBusyWhileAnotherPagesRunStartedAfterItsOwn)
{
    AnalyzeFixture f;
    // The gate holds the purge preview's future open until the test resolves it.
    Gate<PurgePreviewReport> projects;
    f.services.purgePreview = [&projects](const QString&) { return projects.future(); };
    // Holds the page's own analysis of ~/Library, so its run outlasts the purge run started after
    // it.
    f.holdFolder = f.env.home() + QStringLiteral("/Library");
    AnalyzePage& page = f.start();
    PurgePage purge;
    purge.setModel(f.model.get());
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.analysedFolders().size() == 1; }));
    EXPECT_TRUE(page.busy());
    purge.preview();
    ASSERT_TRUE(spinUntil([&] { return projects.waiting() == 1; }));
    EXPECT_TRUE(purge.busy());
    EXPECT_EQ(purge.busyDetail(), QStringLiteral("Scanning the project folder, please wait."));
    EXPECT_TRUE(page.busy());
    EXPECT_EQ(page.busyDetail(), QStringLiteral("Working, please wait."));
    {
        // A page attached anew to the same model reads the running state at once, without any run
        // of its own starting.
        AnalyzePage again;
        again.setModel(f.model.get());
        EXPECT_TRUE(again.busy());
        EXPECT_EQ(again.busyDetail(), QStringLiteral("Working, please wait."));
    }
    // Ending the purge run ends only the purge page's busy state. The analysis page stays busy
    // until its own held run is released.
    projects.resolve(PurgePreviewReport{});
    ASSERT_TRUE(spinUntil([&] { return !purge.busy(); }));
    EXPECT_TRUE(page.busy());
    f.release.release();
    ASSERT_TRUE(spinUntil([&] { return f.idle(); }));
    EXPECT_FALSE(page.busy());
    EXPECT_TRUE(page.busyDetail().isEmpty());
}

TEST(AnalyzePage, AReportOfAnotherFolderIsNeverShownUnderThisOne)
{
    AnalyzeFixture f;
    f.reportPath = QStringLiteral("/somewhere/else");
    AnalyzePage& page = f.start();
    page.analyze();
    // The test waits on the model's report rather than the page's, because the page never shows
    // one whose path differs from its analysis path.
    ASSERT_TRUE(spinUntil([&] { return f.idle() && f.model->analysisReport().has_value(); }));
    EXPECT_FALSE(page.hasReport());
    EXPECT_EQ(page.entries()->rowCount(), 0);
}

TEST(AnalyzePage, RowActionsAndTheTrashConfirmation)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    const QString library = f.env.home() + QStringLiteral("/Library");
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    const int entries = int(AnalyzePage::Table::Entries);
    const int largeFiles = int(AnalyzePage::Table::LargeFiles);

    // A row without a path: nothing is revealed, opened or asked.
    page.reveal(entries, 2);
    // Row 2 is the pathless entry: reveal, open and Trash are all skipped for it.
    page.open(entries, 2);
    page.askTrash(entries, 2);
    EXPECT_TRUE(f.revealed.isEmpty());
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_FALSE(page.hasPendingTrash());

    // Reveal acts on the large-files table and open on the entries table, each with the path of
    // the row it is given.
    page.reveal(largeFiles, 0);
    page.open(entries, 1);
    EXPECT_EQ(f.revealed, QStringList{library + "/Big/movie.mov"});
    EXPECT_EQ(f.opened, QStringList{library + "/notes.txt"});

    page.askTrash(entries, 1);
    ASSERT_TRUE(spinUntil([&] { return page.hasPendingTrash(); }));
    EXPECT_EQ(page.pendingTrashPath(), library + "/notes.txt");
    // Cancelling drops the pending question, and nothing is moved.
    page.cancelTrash();
    EXPECT_FALSE(page.hasPendingTrash());
    EXPECT_TRUE(f.trashed.items().isEmpty());

    page.askTrash(largeFiles, 0);
    ASSERT_TRUE(spinUntil([&] { return page.hasPendingTrash(); }));
    // Confirming clears the pending question straight away; the move itself runs later, so the
    // test waits for the recorder and for the model to be idle.
    page.confirmTrash();
    EXPECT_FALSE(page.hasPendingTrash());
    ASSERT_TRUE(spinUntil([&] { return !f.trashed.items().isEmpty() && f.idle(); }));
    EXPECT_EQ(f.trashed.items(), QStringList{library + "/Big/movie.mov"});
    // The row stays until the next analysis, and the move does not count as a Project Cleanup.
    EXPECT_EQ(page.largeFiles()->rowCount(), 1);
    // The Project Cleanup counters stay at zero after a Trash move from this page.
    EXPECT_EQ(f.model->lastPurgeCleanedCount(), 0);
    EXPECT_EQ(f.model->lastPurgeScanDate(), 0);
}

TEST(AnalyzePage, LanguageSwitchRewritesTexts)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    page.analyze();
    ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport(); }));
    // Switching the language rewrites the last-analysis line without another analysis.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(page.lastAnalysisText(), QStringLiteral("上次分析 0秒前 · 17 个文件 · 4.2 MB"));
}

// What the Trash guard refuses was offered for the Trash and refused only after the confirmation:
// the Trash and what it holds (a move would bury the Trash's own records) and a place outside the
// home reached through a link. Their buttons are off and say why; nothing is asked for them.
TEST(AnalyzePage, WhatTheTrashGuardRefusesIsNeverOffered)
{
    AnalyzeFixture f;
    AnalyzePage& page = f.start();
    // Makes the desktop Trash's files folder under ~/.local/share, the place the guard treats as
    // the Trash.
    const QString files = f.env.makeDir(QStringLiteral(".local/share/Trash/files"));
    // The folder chooser lists links to folders: the Trash reached through one is still the Trash.
    const QString home = f.env.home();
    f.env.makeDir(QStringLiteral("Downloads"));
    // ~/Trash and ~/Shared reach the Trash through links, while ~/Saved links to Downloads inside
    // the home, which stays allowed.
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/.local/share/Trash"), home + QStringLiteral("/Trash")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/.local/share"), home + QStringLiteral("/Shared")));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/Downloads"), home + QStringLiteral("/Saved")));
    const QString outside = f.env.outside() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/Big")));
    // ~/Elsewhere links straight out of the home, and Downloads/Away reaches outside through a
    // link one level down.
    ASSERT_TRUE(QFile::link(outside, home + QStringLiteral("/Elsewhere")));
    ASSERT_TRUE(QFile::link(f.env.outside(), home + QStringLiteral("/Downloads/Away")));
    const QString inTrash = QStringLiteral("The Trash and what it holds are not moved to the Trash.");
    const QString beyond = QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash.");
    const struct {
        QString folder;
        QStringList trashable;
        QString refusal; // of the rows with a path
    } cases[] = {
        {files, {"false", "false", "false"}, inTrash},
        {home + QStringLiteral("/Trash"), {"false", "false", "false"}, inTrash},
        {home + QStringLiteral("/Trash/files"), {"false", "false", "false"}, inTrash},
        {home + QStringLiteral("/Shared/Trash/files"), {"false", "false", "false"}, inTrash},
        {home + QStringLiteral("/Downloads"), {"true", "true", "false"}, QString()},
        {home + QStringLiteral("/Saved"), {"true", "true", "false"}, QString()},
        {home + QStringLiteral("/Elsewhere"), {"false", "false", "false"}, beyond},
        {home + QStringLiteral("/Downloads/Away/data"), {"false", "false", "false"}, beyond},
        {outside, {"false", "false", "false"}, beyond},
    };
    // In each case the two rows with a path share one trashable value and one refusal text. The
    // pathless third row is never trashable and has no refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        page.chooseFolder(QUrl::fromLocalFile(c.folder));
        page.analyze();
        ASSERT_TRUE(spinUntil([&] { return f.idle() && page.hasReport() && page.analysisPath() == c.folder; }));
        ASSERT_TRUE(trashOffersArrived(*page.entries()));
        EXPECT_EQ(column(*page.entries(), "trashable"), c.trashable);
        EXPECT_EQ(column(*page.entries(), "trashRefusal"), (QStringList{c.refusal, c.refusal, QString()}));
        // Asks for notes.txt's row; a question is pending only when that row was offered for the
        // Trash.
        page.askTrash(int(AnalyzePage::Table::Entries), 1);
        ASSERT_TRUE(trashOffersArrived(*page.entries()));
        drainEvents();
        EXPECT_EQ(page.hasPendingTrash(), c.trashable.at(1) == "true");
        page.cancelTrash();
    }
    // The refusal text is rewritten in the new language. Row 0 of the last case, a folder outside
    // the home, gives the out-of-scope sentence.
    useLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(column(*page.entries(), "trashRefusal").value(0),
              QStringLiteral("这个路径不在允许范围内，无法移到废纸篓。"));
}
