#include "tests/gallery/PageGallerySupport.h"

#include "app/pages/common/FolderBrowser.h"
#include "core/model/AppActionFactory.h"
#include "platform/SettingsStore.h"
#include "core/model/FolderAccessError.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QUrl>
#include <QThread>
#include <QTimer>

namespace roror::gallery {
namespace {

void withReport(AppModelServices& s, const test::TestEnv&)
{
    // The analysis "finished" a little while ago, so the header reads like a real one.
    s.now = [] { return QDateTime::currentDateTime().addSecs(-25 * 60); };
}

void showAnalyze(test::ViewFixture& view)
{
    showWindow(view, AppFeature::analyze);
}

void analysed(test::ViewFixture& view, const char* how)
{
    showAnalyze(view);
    call(view, "analyzePage", how);
    settleRuns(view);
}

const bool first = add({QStringLiteral("analyze-first-visit"), [](test::ViewFixture& view) { showAnalyze(view); }, {}});

const bool busy = add({QStringLiteral("analyze-busy"),
                       [](test::ViewFixture& view) {
                           showAnalyze(view);
                           call(view, "analyzePage", "analyze");
                           view.settle();
                       },
                       [](AppModelServices& s, const test::TestEnv&) {
                           // A walk that outlasts the picture (and ends on its own, so the program can).
                           s.analysis = [engine = s.analysis](const QString& root) {
                               QThread::msleep(1500);
                               return engine(root);
                           };
                       }});

// A Smart Clean preview that started and ended while the walk went on: the busy card still says
// what the analysis is doing.
const bool busyAfterClean = add({QStringLiteral("analyze-busy-after-clean-preview"),
                                 [](test::ViewFixture& view) {
                                     showAnalyze(view);
                                     call(view, "analyzePage", "analyze");
                                     view.settle();
                                     view.model().request(AppActionFactory::clean(true, false));
                                     QDeadlineTimer until(5000);
                                     while (!view.model().cleanPreviewReport() && !until.hasExpired())
                                         view.settle(2);
                                     view.settle();
                                 },
                                 [](AppModelServices& s, const test::TestEnv&) {
                                     s.analysis = [engine = s.analysis](const QString& root) {
                                         QThread::msleep(1500);
                                         return engine(root);
                                     };
                                 },
                                 false, true});

// What the last run of the program stored: an analysis of ~/Documents 25 minutes ago.
void analysedDocumentsBefore(AppModelServices&, const test::TestEnv& env)
{
    env.writeFile(QStringLiteral("Documents/report.pdf"), QByteArray(80'000, 'p'));
    auto store = SettingsStore::open();
    store->setValue(QStringLiteral("lastAnalysisDate"), double(QDateTime::currentSecsSinceEpoch() - 25 * 60));
    store->setValue(QStringLiteral("lastAnalysisPath"), env.home() + QStringLiteral("/Documents"));
    store->setValue(QStringLiteral("lastAnalysisTotalSize"), Q_INT64_C(7'400'000'000));
    store->setValue(QStringLiteral("lastAnalysisTotalFiles"), 18'250);
    store->sync();
    SettingsStore::loadCopy();
}

// After a restart the page opens at its first folder: the totals of ~/Documents are not its own.
const bool restartedElsewhere
    = add({QStringLiteral("analyze-restart-other-folder"), showAnalyze, analysedDocumentsBefore, false, true});

// The folder of the stored totals chosen again: the header reads them over their own path.
const bool restartedSameFolder
    = add({QStringLiteral("analyze-restart-same-folder"),
           [](test::ViewFixture& view) {
               view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/Documents"));
               showAnalyze(view);
           },
           analysedDocumentsBefore, false, true});

const bool report
    = add({QStringLiteral("analyze-report"), [](test::ViewFixture& view) { analysed(view, "analyze"); }, withReport});

// The home folder analysed: the page says what its figures leave out.
const bool homeReport = add({QStringLiteral("analyze-report-home"),
                             [](test::ViewFixture& view) {
                                 view.model().chooseAnalysisPath(view.env().home());
                                 analysed(view, "analyze");
                             },
                             withReport});

// An analysis that waits while a project preview started after it runs: the page still says it
// is working.
const bool busyBehindProjects = add({QStringLiteral("analyze-busy-behind-project-preview"),
                                     [](test::ViewFixture& view) {
                                         showAnalyze(view);
                                         call(view, "analyzePage", "analyze");
                                         view.settle();
                                         view.model().request(AppActionFactory::purge(true, false));
                                         view.settle(5);
                                         finishTransitions(view);
                                     },
                                     [](AppModelServices& s, const test::TestEnv&) {
                                         s.analysis = [engine = s.analysis](const QString& root) {
                                             QThread::msleep(1500);
                                             return engine(root);
                                         };
                                         s.purgePreview
                                             = [](const QString&) { return neverFinishing<PurgePreviewReport>(); };
                                     },
                                     false, true});

const bool advanced
    = add({QStringLiteral("analyze-advanced"),
           [](test::ViewFixture& view) {
               analysed(view, "analyzeAdvanced");
               // The page scrolled to the tables, the first one to its last rows.
               scrollTo(view, view.find(QStringLiteral("largestItemsTable")), 60);
               if (QQuickItem* table = view.find(QStringLiteral("largestItemsTable")))
                   QMetaObject::invokeMethod(table->property("listView").value<QObject*>(), "positionViewAtEnd");
               view.settle();
           },
           withReport});

const bool question
    = add({QStringLiteral("analyze-trash-question"),
           [](test::ViewFixture& view) {
               analysed(view, "analyze");
               QMetaObject::invokeMethod(pageObject(view, "analyzePage"), "askTrash", Q_ARG(int, 1), Q_ARG(int, 0));
               view.settle();
           },
           withReport});

// A folder with nothing in it.
const bool empty = add({QStringLiteral("analyze-empty"),
                        [](test::ViewFixture& view) {
                            view.model().chooseAnalysisPath(view.env().makeDir(QStringLiteral("Documents")));
                            analysed(view, "analyze");
                        },
                        [](AppModelServices& s, const test::TestEnv&) {
                            s.now = [] { return QDateTime::currentDateTime().addSecs(-2 * 60); };
                        }});

// The Trash's own items: their sizes are shown, and none is offered for the Trash.
const bool trashFolder
    = add({QStringLiteral("analyze-trash-folder"),
           [](test::ViewFixture& view) {
               view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/.local/share/Trash/files"));
               analysed(view, "analyze");
           },
           [](AppModelServices& s, const test::TestEnv& env) {
               withReport(s, env);
               env.writeFile(QStringLiteral(".local/share/Trash/files/old notes.txt"), QByteArray(120'000, 'n'));
               env.writeFile(QStringLiteral(".local/share/Trash/files/project/main.c"), QByteArray(40'000, 'c'));
           },
           false, true}); // in the dark appearance too

// The Trash's own items again, the pointer resting on a Trash button that says why it is off.
const bool trashFolderHelp
    = add({QStringLiteral("analyze-trash-folder-help"),
           [](test::ViewFixture& view) {
               view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/.local/share/Trash/files"));
               analysed(view, "analyze");
               restPointerOn(view, topmostShown(view, QStringLiteral("entryTrashButton")));
           },
           [](AppModelServices& s, const test::TestEnv& env) {
               withReport(s, env);
               env.writeFile(QStringLiteral(".local/share/Trash/files/old notes.txt"), QByteArray(120'000, 'n'));
           },
           false, true});

// A folder reached through a link that leads out of the home: the Trash guard refuses its items,
// so their Trash buttons are off, and the one under the pointer says why.
const bool outsideHome = add({QStringLiteral("analyze-outside-home"),
                              [](test::ViewFixture& view) {
                                  view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/External Disk"));
                                  analysed(view, "analyze");
                                  restPointerOn(view, topmostShown(view, QStringLiteral("entryTrashButton")));
                              },
                              [](AppModelServices& s, const test::TestEnv& env) {
                                  withReport(s, env);
                                  linkedOutsideFolder(env);
                              },
                              false, true});

// A desktop where nothing answers: no file manager shows an item and nothing opens one.
void desktopAnswersNothing(AppModelServices& s, const test::TestEnv& env)
{
    withReport(s, env);
    s.revealInFileManager = [](const QString&, std::function<void(bool)> done) {
        QTimer::singleShot(0, [done = std::move(done)] { done(false); });
    };
    s.openURL = [](const QUrl&) { return false; };
}

// A row's reveal (`method` "reveal") or open on that desktop: the alert names the item.
std::function<void(test::ViewFixture&)> askTheDesktop(const char* method, int table)
{
    return [method, table](test::ViewFixture& view) {
        analysed(view, "analyze");
        QMetaObject::invokeMethod(pageObject(view, "analyzePage"), method, Q_ARG(int, table), Q_ARG(int, 0));
        settleRuns(view);
    };
}

const bool revealFailed
    = add({QStringLiteral("analyze-reveal-failed"), askTheDesktop("reveal", 0), desktopAnswersNothing, false, true});
const bool openFailed
    = add({QStringLiteral("analyze-open-failed"), askTheDesktop("open", 1), desktopAnswersNothing, false, true});

// A chosen folder that is gone when Analyze is pressed: the header says why.
const bool failed = add({QStringLiteral("analyze-folder-gone"),
                         [](test::ViewFixture& view) {
                             view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/Old Projects"));
                             analysed(view, "analyze");
                         },
                         {}});

// Two shares below the folder were passed over: the page names them under the summary (also dark).
const bool skippedShares
    = add({QStringLiteral("analyze-skipped-shares"), [](test::ViewFixture& view) { analysed(view, "analyze"); },
           [](AppModelServices& s, const test::TestEnv& env) {
               withReport(s, env);
               s.analysis = [engine = s.analysis](const QString& root) {
                   AnalysisReport report = engine(root);
                   report.skippedShares = {
                       root + QStringLiteral("/Shares/nas"),
                       root + QStringLiteral("/Shares/Team Drive/Design Archive 2019-2024"),
                   };
                   return report;
               };
           },
           false, true});

// The chosen folder lies on a share that stopped answering: the walk is given up with a failure.
const bool shareStopped = add({QStringLiteral("analyze-share-stopped"),
                               [](test::ViewFixture& view) {
                                   view.model().chooseAnalysisPath(view.env().home() + QStringLiteral("/Shares/nas"));
                                   analysed(view, "analyze");
                               },
                               [](AppModelServices& s, const test::TestEnv&) {
                                   s.analysis = [](const QString& root) -> AnalysisReport {
                                       throw FolderAccessError::stoppedAnswering(root);
                                   };
                               }});

// The page's folder chooser (the window's own, as on a desktop without a dialog) over the fixture
// home, listed off the window thread as always; and over a folder whose listing never comes back
// (a share that stopped answering, or a link into one among its entries): it says so. The lister
// that never answers stands in for the listing a dead share holds.
void showFolderChooser(test::ViewFixture& view, const QString& folder)
{
    showAnalyze(view);
    QObject* page = shownPage(view);
    QObject* chooser = page ? page->findChild<QObject*>(QStringLiteral("analysisFolderDialog")) : nullptr;
    if (!chooser)
        return;
    chooser->setProperty("startFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(chooser, "choose");
    auto* browser = chooser->property("browser").value<FolderBrowser*>();
    const QDeadlineTimer deadline(FolderBrowser::answerLimit * 5);
    while (browser && browser->listing() && !deadline.hasExpired())
        view.settle();
    finishTransitions(view);
}

void closeFolderChooser(test::ViewFixture& view)
{
    if (QObject* page = shownPage(view)) {
        if (QObject* chooser = page->findChild<QObject*>(QStringLiteral("analysisFolderDialog")))
            QMetaObject::invokeMethod(chooser, "reject");
    }
    FolderBrowser::setLister({});
    finishTransitions(view);
}

const bool folderChooser = add({QStringLiteral("analyze-folder-chooser"),
                                [](test::ViewFixture& view) { showFolderChooser(view, view.env().home()); },
                                {},
                                false,
                                true,
                                closeFolderChooser});

const bool folderChooserNotAnswering
    = add({QStringLiteral("analyze-folder-chooser-not-answering"),
           [](test::ViewFixture& view) {
               FolderBrowser::setLister([](const QString&, const FolderBrowser::Listed&) {});
               showFolderChooser(view, view.env().home() + QStringLiteral("/Shares/nas"));
           },
           {},
           false,
           true,
           closeFolderChooser});

// A folder holding a link into a share that stopped answering: its own folders listed, the link
// marked.
const bool folderChooserDeadLink
    = add({QStringLiteral("analyze-folder-chooser-dead-link"),
           [](test::ViewFixture& view) {
               FolderBrowser::setLister([](const QString& path, const FolderBrowser::Listed& done) {
                   const QStringList folders{QStringLiteral("Documents"), QStringLiteral("Music"),
                                             QStringLiteral("Photos"), QStringLiteral("Projects")};
                   done(path, folders, {}, {QStringLiteral("Projects")});
               });
               showFolderChooser(view, view.env().home());
           },
           {},
           false,
           true,
           closeFolderChooser});

} // namespace
} // namespace roror::gallery
