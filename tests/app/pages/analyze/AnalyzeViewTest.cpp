#include "app/pages/analyze/AnalyzePage.h"
#include "platform/SettingsStore.h"
#include "tests/app/pages/PageTestSupport.h"
#include "tests/app/pages/ViewTestSupport.h"
#include "tests/support/TabChain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace roror::test {
namespace {

using Entry = AnalysisReport::Entry;

Entry item(std::optional<QString> path, qint64 size, std::optional<bool> folder,
           std::optional<QString> name = std::nullopt)
{
    Entry e;
    e.path = path;
    e.name = name ? name : (path ? std::optional<QString>(path->section(QLatin1Char('/'), -1)) : std::nullopt);
    e.size = size;
    e.isDirectory = folder;
    return e;
}

class AnalyzeViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        // Tall enough for both tables without scrolling the page.
        options.size = QSize(1180, 1300);
        options.services = [this](AppModelServices& s, const TestEnv& env) {
            env.writeFile(QStringLiteral("Library/notes.txt"), "notes");
            env.writeFile(QStringLiteral("Library/Big/movie.mov"), "movie");
            s.analysis = [this](const QString& root) {
                analysed.add(root);
                AnalysisReport r;
                r.path = root;
                r.totalSize = 3'500'000;
                r.totalFiles = 12;
                r.entries = {item(root + "/Big", 3'000'000, true)};
                if (QFileInfo::exists(root + "/notes.txt"))
                    r.entries.append(item(root + "/notes.txt", 400'000, false));
                r.entries.append(item(std::nullopt, 100'000, true, QStringLiteral("nameless")));
                for (int i = 0; i < 40; ++i)
                    r.entries.append(item(root + QStringLiteral("/f%1").arg(i), 1'000 - i, false));
                r.largeFiles = {item(root + "/Big/movie.mov", 2'900'000, false)};
                if (sharesBelow)
                    r.skippedShares = {root + QStringLiteral("/Shares/nas")};
                return r;
            };
            // The mover takes real files away; it fails on the large file, which stays.
            s.moveToTrash = [this](const QString& path, const QString&, QString* error) {
                trashed.add(path);
                if (path.endsWith(QLatin1String("movie.mov"))) {
                    *error = QStringLiteral("Operation not permitted");
                    return false;
                }
                return QFile::remove(path);
            };
        };
    }
    void show()
    {
        QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Analyze"), QStringLiteral("AnalyzeView"));
        ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
        page = root->findChild<AnalyzePage*>(QStringLiteral("analyzePage"));
        ASSERT_NE(page, nullptr);
    }
    void waitForReport()
    {
        ASSERT_TRUE(settleUntil(view(), [this] { return !view().model().isRunning() && page->hasReport(); }));
        ASSERT_TRUE(trashOffersArrived(*page->entries()));
        ASSERT_TRUE(trashOffersArrived(*page->largeFiles()));
        listsAtRest(view());
    }
    QList<QQuickItem*> tableRows(const char* table)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* row : rows(view(), QStringLiteral("entryRow"))) {
            QQuickItem* owner = row;
            while (owner && owner->objectName() != QLatin1String(table))
                owner = owner->parentItem();
            if (owner)
                out.append(row);
        }
        return out;
    }
    QQuickItem* find(const char* name) { return view().find(QString::fromLatin1(name)); }

    Recorder analysed;
    Recorder trashed;
    AnalyzePage* page = nullptr;
    std::atomic<bool> sharesBelow{false};
};

// A fresh Linux home: no ~/Library, the real analysis.
class AnalyzeFreshHomeViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        options.services = [](AppModelServices& s, const TestEnv& env) {
            env.writeFile(QStringLiteral("Documents/notes.txt"), "notes");
            s.analysis = AppModelServices::real().analysis;
        };
    }
    QQuickItem* find(const char* name) { return view().find(QString::fromLatin1(name)); }
    QString headerTitle() { return textOf(findIn(find("analyzeHeaderLabel"), QStringLiteral("pageHeaderTitle"))); }
    QString headerDetail() { return textOf(findIn(find("analyzeHeaderLabel"), QStringLiteral("pageHeaderDetail"))); }
    QString headerSymbol()
    {
        return findIn(find("analyzeHeaderLabel"), QStringLiteral("pageHeaderSymbol"))
            ->property("systemName")
            .toString();
    }
};

TEST_F(AnalyzeFreshHomeViewTest, TheFirstAnalysisReadsTheHomeAndAFailureStaysOnThePage)
{
    QQuickItem* root = view().load(QStringLiteral("Roror.Pages.Analyze"), QStringLiteral("AnalyzeView"));
    ASSERT_NE(root, nullptr) << view().warnings().join('\n').toStdString();
    auto* page = root->findChild<AnalyzePage*>(QStringLiteral("analyzePage"));
    ASSERT_NE(page, nullptr);
    const QString home = view().env().home();
    // A path in the home is written from "~".
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~"));
    EXPECT_EQ(headerTitle(), QStringLiteral("Not analyzed yet"));

    // Analyze on a fresh home gives a report, not "Not analyzed yet" again.
    press(view(), find("analyzeButton"));
    ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning() && page->hasReport(); }));
    EXPECT_TRUE(headerTitle().startsWith(QStringLiteral("Last analysis "))) << headerTitle().toStdString();
    EXPECT_EQ(headerSymbol(), QStringLiteral("clock.arrow.circlepath"));

    // A chosen folder that is gone by the time Analyze is pressed: the page says so, in the
    // language of the moment.
    const QString gone = home + QStringLiteral("/Projects");
    QDir().mkpath(gone);
    const struct {
        AppLanguagePreference language;
        QString title;
        QString detail;
    } cases[] = {
        {AppLanguagePreference::english, QStringLiteral("Storage Analysis Failed"),
         QStringLiteral("The folder “~/Projects” doesn’t exist.")},
        {AppLanguagePreference::chinese, QStringLiteral("空间分析失败"), QStringLiteral("文件夹“~/Projects”不存在。")},
    };
    for (const auto& c : cases) {
        view().setLanguage(c.language);
        QDir().mkpath(gone);
        page->chooseFolder(QUrl::fromLocalFile(gone));
        view().settle();
        ASSERT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Projects"));
        ASSERT_TRUE(QDir(gone).removeRecursively());
        press(view(), find("analyzeButton"));
        ASSERT_TRUE(settleUntil(view(), [&] { return !view().model().isRunning() && page->hasFailure(); }));
        EXPECT_EQ(headerTitle(), c.title);
        EXPECT_EQ(headerDetail(), c.detail);
        EXPECT_EQ(headerSymbol(), QStringLiteral("exclamationmark.triangle"));
        EXPECT_FALSE(page->hasReport());
    }

    // Back to a folder that is there: the failure goes with the new choice.
    page->chooseFolder(QUrl::fromLocalFile(home));
    view().settle();
    EXPECT_TRUE(headerTitle().startsWith(QStringLiteral("上次分析 "))) << headerTitle().toStdString();
    EXPECT_EQ(headerDetail(), QStringLiteral("分析只读取目录信息，不会改动任何文件。"));
}

TEST_F(AnalyzeViewTest, AnalyzeAndAdvancedShowTheSummaryAndBothTables)
{
    show();
    const QString library = view().env().home() + QStringLiteral("/Library");
    EXPECT_TRUE(shown(find("analyzeScanContract")));
    EXPECT_EQ(find("analyzeButton")->property("title").toString(), QStringLiteral("Analyze"));
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Library"));
    EXPECT_EQ(textOf(find("pageHeaderTitle")), QStringLiteral("Not analyzed yet"));

    press(view(), find("analyzeButton"));
    waitForReport();
    EXPECT_EQ(analysed.items(), QStringList{library});
    EXPECT_FALSE(shown(find("analyzeScanContract")));
    EXPECT_EQ(find("analyzeButton")->property("title").toString(), QStringLiteral("Reanalyze"));
    EXPECT_EQ(textOf(findIn(find("scannedTile"), QStringLiteral("metricCardValue"))), QStringLiteral("3.5 MB"));
    EXPECT_EQ(textOf(findIn(find("filesTile"), QStringLiteral("metricCardValue"))), QStringLiteral("12"));
    EXPECT_EQ(textOf(findIn(find("topItemsTile"), QStringLiteral("metricCardValue"))), QStringLiteral("43"));
    EXPECT_EQ(textOf(findIn(find("largestItemsTable"), QStringLiteral("resultsTitle"))),
              QStringLiteral("Largest Items"));
    EXPECT_EQ(textOf(findIn(find("largeFilesTable"), QStringLiteral("resultsTitle"))), QStringLiteral("Large Files"));
    EXPECT_EQ(page->entries()->rowCount(), 30);

    press(view(), find("advancedButton"));
    waitForReport();
    EXPECT_EQ(analysed.items().size(), 2);
    EXPECT_EQ(page->entries()->rowCount(), 43);

    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(findIn(find("largestItemsTable"), QStringLiteral("resultsTitle"))),
              QStringLiteral("占用最多的项目"));
    EXPECT_EQ(textOf(findIn(find("largeFilesTable"), QStringLiteral("resultsTitle"))), QStringLiteral("大文件"));
    EXPECT_EQ(find("analyzeButton")->property("title").toString(), QStringLiteral("重新分析"));
}

// A share the analysis passed over is named under the summary, with why, in both languages.
TEST_F(AnalyzeViewTest, ASharePassedOverIsNamedWithWhy)
{
    show();
    sharesBelow = true;
    press(view(), find("analyzeButton"));
    waitForReport();
    QQuickItem* panel = find("analysisSkippedShares");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(shown(panel));
    EXPECT_EQ(textOf(findIn(panel, QStringLiteral("skippedSharePath"))), QStringLiteral("~/Library/Shares/nas"));
    EXPECT_EQ(textOf(findIn(panel, QStringLiteral("skippedShareReason"))),
              QStringLiteral("skipped: a network or FUSE share"));
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(textOf(findIn(panel, QStringLiteral("skippedShareReason"))), QStringLiteral("已跳过：网络或 FUSE 共享"));

    // A report without any leaves no trace of the panel.
    sharesBelow = false;
    press(view(), find("analyzeButton"));
    waitForReport();
    EXPECT_FALSE(shown(panel));
}

// Right after an analysis the header reads it as now, and the line moves on as time passes while
// the page is shown.
TEST_F(AnalyzeViewTest, TheHeaderLineReadsTheLastAnalysisAsPastAndFollowsTheClock)
{
    show();
    QDateTime clock = fixedNow(); // the moment the fake services store the analysis at
    page->setClock([&clock] { return clock; });
    press(view(), find("analyzeButton"));
    waitForReport();
    EXPECT_EQ(textOf(find("pageHeaderTitle")), QStringLiteral("Last analysis 0 sec. ago · 12 files · 3.5 MB"));

    QTimer* refresh = page->findChild<QTimer*>(QStringLiteral("relativeRefresh"));
    ASSERT_TRUE(refresh && refresh->isActive());
    for (const auto& [seconds, expected] :
         {std::pair{1, "1 sec. ago"}, std::pair{65, "1 min. ago"}, std::pair{3 * 3600 + 5, "3 hr. ago"}}) {
        clock = fixedNow().addSecs(seconds);
        QMetaObject::invokeMethod(refresh, "timeout");
        view().settle();
        EXPECT_EQ(textOf(find("pageHeaderTitle")),
                  QStringLiteral("Last analysis ") + QLatin1String(expected) + QStringLiteral(" · 12 files · 3.5 MB"));
    }
}

// After a restart the page opens at its first folder while the stored totals are another
// folder's: the header shows them only over the folder they were counted in.
TEST_F(AnalyzeViewTest, TheHeaderShowsTheLastAnalysisOnlyOverItsOwnFolder)
{
    const auto services = options.services;
    options.services = [services](AppModelServices& s, const TestEnv& env) {
        services(s, env);
        env.makeDir(QStringLiteral("Documents"));
        // What the last run of the program stored: an analysis of ~/Documents five minutes ago.
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("lastAnalysisDate"), double(fixedNow().toSecsSinceEpoch() - 300));
        store->setValue(QStringLiteral("lastAnalysisPath"), env.home() + QStringLiteral("/Documents"));
        store->setValue(QStringLiteral("lastAnalysisTotalSize"), 7'000'000);
        store->setValue(QStringLiteral("lastAnalysisTotalFiles"), 99);
        store->sync();
        SettingsStore::loadCopy();
    };
    show();
    page->setClock([] { return fixedNow(); });
    const QString home = view().env().home();
    const auto header = [this] { return std::pair(textOf(find("analysisPathText")), textOf(find("pageHeaderTitle"))); };
    const QString documentsFolder = home + QStringLiteral("/Documents");
    const auto documents
        = std::pair(QStringLiteral("~/Documents"), QStringLiteral("Last analysis 5 min. ago · 99 files · 7 MB"));
    EXPECT_EQ(header(), std::pair(QStringLiteral("~/Library"), QStringLiteral("Not analyzed yet")));
    view().setLanguage(AppLanguagePreference::chinese);
    EXPECT_EQ(header(), std::pair(QStringLiteral("~/Library"), QStringLiteral("还没分析过")));
    view().setLanguage(AppLanguagePreference::english);

    // The folder of the stored totals brings them back.
    page->chooseFolder(QUrl::fromLocalFile(documentsFolder));
    view().settle();
    EXPECT_EQ(header(), documents);

    // An analysis of another folder replaces them, and they go with their folder.
    page->chooseFolder(QUrl::fromLocalFile(home + QStringLiteral("/Library")));
    press(view(), find("analyzeButton"));
    waitForReport();
    EXPECT_EQ(header(),
              std::pair(QStringLiteral("~/Library"), QStringLiteral("Last analysis 0 sec. ago · 12 files · 3.5 MB")));
    page->chooseFolder(QUrl::fromLocalFile(documentsFolder));
    view().settle();
    EXPECT_EQ(header(), std::pair(QStringLiteral("~/Documents"), QStringLiteral("Not analyzed yet")));
}

// With a report on screen every control, its rows' buttons included, is reached with Tab.
TEST_F(AnalyzeViewTest, TabReachesEveryControlOfTheReport)
{
    show();
    press(view(), find("analyzeButton"));
    waitForReport();
    expectEveryControlReached(view(), walkTabChain(view(), find("analyzeButton")));
}

TEST_F(AnalyzeViewTest, DrillDownByButtonOrRowAndBackUp)
{
    show();
    const QString library = view().env().home() + QStringLiteral("/Library");
    press(view(), find("analyzeButton"));
    waitForReport();
    const auto top = tableRows("largestItemsTable");
    ASSERT_GE(top.size(), 3);
    EXPECT_TRUE(shown(findIn(top[0], QStringLiteral("entryDrillButton"))));
    EXPECT_FALSE(shown(findIn(top[1], QStringLiteral("entryDrillButton"))));
    EXPECT_FALSE(shown(findIn(top[2], QStringLiteral("entryDrillButton"))));
    for (QQuickItem* row : tableRows("largeFilesTable"))
        EXPECT_FALSE(shown(findIn(row, QStringLiteral("entryDrillButton"))));

    // A click on a file's row or on a large file does nothing.
    press(view(), findIn(top[1], QStringLiteral("entryRowName")));
    press(view(), findIn(tableRows("largeFilesTable").value(0), QStringLiteral("entryRowName")));
    view().settle();
    EXPECT_EQ(analysed.items().size(), 1);

    press(view(), findIn(top[0], QStringLiteral("entryDrillButton")));
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Library/Big"));
    waitForReport();
    EXPECT_EQ(analysed.items().last(), library + "/Big");

    // A click on a folder's row drills as well.
    press(view(), findIn(tableRows("largestItemsTable").value(0), QStringLiteral("entryRowName")));
    waitForReport();
    EXPECT_EQ(analysed.items().last(), library + "/Big/Big");

    press(view(), find("parentFolderButton"));
    waitForReport();
    EXPECT_EQ(analysed.items().last(), library + "/Big");
}

TEST_F(AnalyzeViewTest, PathlessRowsOfferNothingAndTheTrashIsConfirmed)
{
    show();
    const QString library = view().env().home() + QStringLiteral("/Library");
    press(view(), find("analyzeButton"));
    waitForReport();
    DesktopRecorder desktop;
    const auto top = tableRows("largestItemsTable");
    QQuickItem* nameless = top.value(2);
    ASSERT_NE(nameless, nullptr);
    for (const char* button : {"entryRevealButton", "entryOpenButton", "entryTrashButton"}) {
        QQuickItem* b = findIn(nameless, QString::fromLatin1(button));
        EXPECT_FALSE(b->isEnabled()) << button;
        press(view(), b);
    }
    EXPECT_TRUE(desktop.revealed.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(page->hasPendingTrash());
    EXPECT_FALSE(shown(find("alertTitle")));

    press(view(), findIn(top[1], QStringLiteral("entryRevealButton")));
    press(view(), findIn(top[1], QStringLiteral("entryOpenButton")));
    EXPECT_EQ(desktop.revealed, QStringList{library + "/notes.txt"});
    EXPECT_EQ(desktop.opened, QStringList{library + "/notes.txt"});

    press(view(), findIn(top[1], QStringLiteral("entryTrashButton")));
    ASSERT_TRUE(settleUntil(view(), [this] { return page->hasPendingTrash(); }));
    ASSERT_TRUE(shown(find("alertTitle")));
    EXPECT_EQ(textOf(find("alertMessage")), QStringLiteral("~/Library/notes.txt"));
    press(view(), find("alertConfirm"));
    ASSERT_TRUE(settleUntil(view(), [&] { return analysed.items().size() == 2; }));
    waitForReport();
    EXPECT_EQ(trashed.items(), QStringList{library + "/notes.txt"});
    // The folder was analysed again, so the moved file's row is gone.
    EXPECT_EQ(analysed.items().last(), library);
    EXPECT_EQ(textOf(findIn(find("topItemsTile"), QStringLiteral("metricCardValue"))), QStringLiteral("42"));
    EXPECT_EQ(textOf(findIn(tableRows("largestItemsTable").value(1), QStringLiteral("entryRowName"))),
              QStringLiteral("nameless"));

    // A failed move keeps the report and says why.
    press(view(), findIn(tableRows("largeFilesTable").value(0), QStringLiteral("entryTrashButton")));
    ASSERT_TRUE(settleUntil(view(), [this] { return page->hasPendingTrash(); }));
    press(view(), find("alertConfirm"));
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().alertMessage().has_value(); }));
    view().settle();
    EXPECT_EQ(view().model().alertMessage(), QStringLiteral("Operation not permitted"));
    EXPECT_EQ(analysed.items().size(), 2);
    EXPECT_TRUE(page->hasReport());
}

// A row button says what it does when the pointer rests on it, and stops when the pointer leaves.
TEST_F(AnalyzeViewTest, RowButtonsShowTheirHelpOnHover)
{
    show();
    press(view(), find("analyzeButton"));
    waitForReport();
    QQuickItem* reveal = findIn(tableRows("largestItemsTable").value(1), QStringLiteral("entryRevealButton"));
    ASSERT_NE(reveal, nullptr);
    // The button's hover help, made when the pointer first comes over it.
    const auto tip = [reveal](const char* name) {
        QObject* help = reveal->findChild<QObject*>(QStringLiteral("hoverHelp"));
        return help ? help->property(name) : QVariant();
    };
    view().hover(reveal);
    EXPECT_EQ(tip("text").toString(), QStringLiteral("Reveal in Finder"));
    EXPECT_EQ(tip("delay").toInt(), 600);
    EXPECT_TRUE(settleUntil(view(), [&] { return tip("visible").toBool(); }));
    view().hover(find("analyzeButton"));
    EXPECT_TRUE(settleUntil(view(), [&] { return !tip("visible").toBool(); }));
}

// A row reached through a link that leads out of the home: its Trash button is off before any
// question, its hover help says why, and a click asks nothing; reveal and open still act, and
// when nothing on the desktop answers them the alert names the path.
TEST_F(AnalyzeViewTest, TheTrashGuardsRefusalIsShownOnTheButtonAndDesktopFailuresAreSaid)
{
    show();
    const QString outside = view().env().outside() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/Big")));
    const QString link = view().env().home() + QStringLiteral("/Disk");
    ASSERT_TRUE(QFile::link(outside, link));
    page->chooseFolder(QUrl::fromLocalFile(link));
    press(view(), find("analyzeButton"));
    waitForReport();
    QQuickItem* row = tableRows("largestItemsTable").value(0);
    QQuickItem* trash = findIn(row, QStringLiteral("entryTrashButton"));
    ASSERT_NE(trash, nullptr);
    EXPECT_FALSE(trash->property("acts").toBool());
    EXPECT_FALSE(trash->property("activeFocusOnTab").toBool());
    view().hover(trash);
    QObject* help = trash->findChild<QObject*>(QStringLiteral("hoverHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->property("text").toString(),
              QStringLiteral("This path is outside the allowed scope and cannot be moved to Trash."));
    EXPECT_TRUE(settleUntil(view(), [&] { return help->property("visible").toBool(); }));
    press(view(), trash);
    EXPECT_FALSE(page->hasPendingTrash());
    EXPECT_FALSE(shown(find("alertTitle")));
    EXPECT_TRUE(trashed.items().isEmpty());

    // A row of the home keeps its button on.
    page->chooseFolder(QUrl::fromLocalFile(view().env().home() + QStringLiteral("/Library")));
    press(view(), find("analyzeButton"));
    waitForReport();
    EXPECT_TRUE(
        findIn(tableRows("largestItemsTable").value(0), QStringLiteral("entryTrashButton"))->property("acts").toBool());

    DesktopRecorder desktop;
    fakeDesktop().answers = false;
    const QString big = view().env().home() + QStringLiteral("/Library/Big");
    press(view(), findIn(tableRows("largestItemsTable").value(0), QStringLiteral("entryRevealButton")));
    ASSERT_TRUE(settleUntil(view(), [&] { return view().model().alertMessage().has_value(); }));
    // The failures name the item from the home, as its row does.
    EXPECT_EQ(view().model().alertMessage(), QStringLiteral("No file manager could show this item:\n~/Library/Big"));
    view().model().setAlertMessage(std::nullopt);
    press(view(), findIn(tableRows("largestItemsTable").value(0), QStringLiteral("entryOpenButton")));
    EXPECT_EQ(view().model().alertMessage(),
              QStringLiteral("Nothing on this computer could open this item:\n~/Library/Big"));
    EXPECT_EQ(desktop.revealed, QStringList{big});
    EXPECT_EQ(desktop.opened, QStringList{big});
}

// A folder named by whoever made it: the chooser's row and path, the page's path and the scanned
// card show its line break and direction override as codes, on one line; the choice and the
// analysis go to the folder as it is named on disk.
TEST_F(AnalyzeViewTest, AnOddlyNamedFolderIsShownOnOneLineAndChosenAsNamed)
{
    show();
    // The chooser opens at the page's folder, ~/Library at first.
    const QString odd = view().env().makeDir(QStringLiteral("Library/two\nlines\u202Edlo"));
    const QString shownOdd = QStringLiteral("~/Library/two<U+000A>lines<U+202E>dlo");
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    ASSERT_TRUE(shown(find("folderChooserChoose")));
    QQuickItem* oddRow = nullptr;
    for (QQuickItem* row : rows(view(), QStringLiteral("folderChooserRow")))
        if (textOf(findIn(row, QStringLiteral("folderChooserRowName")))
            == QStringLiteral("two<U+000A>lines<U+202E>dlo"))
            oddRow = row;
    ASSERT_NE(oddRow, nullptr);
    press(view(), oddRow);
    press(view(), find("folderChooserChoose"));
    view().settle();
    EXPECT_EQ(page->analysisPath(), odd);
    EXPECT_EQ(textOf(find("analysisPathText")), shownOdd);
    EXPECT_EQ(find("analysisPathText")->property("lineCount").toInt(), 1);
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    EXPECT_EQ(textOf(find("folderChooserPath")), shownOdd);
    EXPECT_EQ(find("folderChooserPath")->property("lineCount").toInt(), 1);
}

// The chooser opens at the folder shown; Choose gives that folder unless a sub-folder was selected.
// Cancel and Escape change nothing; the parent step goes up to the root, where it is disabled.
TEST_F(AnalyzeViewTest, TheFolderChooserGivesTheFolderOnScreenOrTheSelectedChild)
{
    show();
    const QString library = view().env().home() + QStringLiteral("/Library");
    view().env().makeDir(QStringLiteral("Library/Application Support"));
    const auto choose = [&] {
        press(view(), find("folderChooserChoose"));
        view().settle();
        EXPECT_FALSE(shown(find("folderChooserChoose")));
    };
    const auto rowNamed = [&](const QString& name) -> QQuickItem* {
        for (QQuickItem* row : rows(view(), QStringLiteral("folderChooserRow")))
            if (textOf(findIn(row, QStringLiteral("folderChooserRowName"))) == name)
                return row;
        return nullptr;
    };

    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    ASSERT_TRUE(shown(find("folderChooserChoose")));
    EXPECT_EQ(textOf(find("folderChooserPath")), QStringLiteral("~/Library"));
    EXPECT_EQ(textOf(findIn(rows(view(), QStringLiteral("folderChooserRow")).value(0),
                            QStringLiteral("folderChooserRowName"))),
              QStringLiteral("Application Support"));
    EXPECT_EQ(find("folderChooserCancel")->property("title").toString(), QStringLiteral("Cancel"));
    choose();
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Library"));

    // Selected, then chosen.
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    ASSERT_NE(rowNamed(QStringLiteral("Big")), nullptr);
    press(view(), rowNamed(QStringLiteral("Big")));
    choose();
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Library/Big"));

    // Up twice from Big, nothing selected: the home folder. Cancel first changes nothing.
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    EXPECT_EQ(textOf(find("folderChooserPath")), QStringLiteral("~/Library/Big"));
    press(view(), find("folderChooserCancel"));
    view().settle();
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~/Library/Big"));
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    press(view(), find("folderChooserUp"));
    choosersListed(view());
    press(view(), find("folderChooserUp"));
    choosersListed(view());
    EXPECT_EQ(textOf(find("folderChooserPath")), QStringLiteral("~"));
    choose();
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("~"));
    EXPECT_TRUE(analysed.items().isEmpty());

    // In Chinese the buttons say so.
    view().setLanguage(AppLanguagePreference::chinese);
    press(view(), find("chooseAnalysisFolderButton"));
    choosersListed(view());
    EXPECT_EQ(find("folderChooserChoose")->property("title").toString(), QStringLiteral("选择"));
    EXPECT_EQ(find("folderChooserCancel")->property("title").toString(), QStringLiteral("取消"));
    press(view(), find("folderChooserCancel"));
    view().settle();

    view().model().chooseAnalysisPath(QStringLiteral("/"));
    view().settle();
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("/"));
    EXPECT_FALSE(find("parentFolderButton")->isEnabled());
    press(view(), find("parentFolderButton"));
    view().settle();
    EXPECT_TRUE(analysed.items().isEmpty());
    EXPECT_EQ(textOf(find("analysisPathText")), QStringLiteral("/"));
}

// Folder rows carry one button more than file rows; their sizes still end in one column, in both
// tables, and a row without a path centres its name.
TEST_F(AnalyzeViewTest, SizesFormOneColumnAndAPathlessNameIsCentred)
{
    show();
    press(view(), find("analyzeButton"));
    waitForReport();
    const auto right = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width(), 0)).x(); };
    const auto middle = [](QQuickItem* item) { return item->mapToScene(QPointF(0, item->height() / 2)).y(); };
    for (const AppLanguagePreference language : {AppLanguagePreference::english, AppLanguagePreference::chinese}) {
        view().setLanguage(language);
        sync(view());
        QList<QQuickItem*> all = tableRows("largestItemsTable") + tableRows("largeFilesTable");
        ASSERT_GE(all.size(), 4);
        const qreal edge = right(findIn(all[0], QStringLiteral("entryRowSize")));
        for (QQuickItem* row : all)
            EXPECT_EQ(right(findIn(row, QStringLiteral("entryRowSize"))), edge)
                << textOf(findIn(row, QStringLiteral("entryRowName"))).toStdString();
        QQuickItem* nameless = tableRows("largestItemsTable").value(2);
        ASSERT_NE(nameless, nullptr);
        EXPECT_NEAR(middle(findIn(nameless, QStringLiteral("entryRowName"))), middle(nameless), 1.0);
        EXPECT_EQ(textsCutWithRoom(view().root()), QStringList());
    }
}

} // namespace
} // namespace roror::test
