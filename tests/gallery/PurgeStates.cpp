/*
 * Registers the purge page's gallery states. Each add call pairs a state name with a driver and an
 * optional setup: the driver opens the page and works it through the purgePage object, and the
 * setup seeds settings or replaces the purgePreview service. Most drivers follow one order: choose
 * the scan path, show the purge feature, call preview, then wait before acting. withReport records
 * an earlier cleanup in settings. deepFolder and the skipped-shares setup swap the preview engine
 * for a fixed report or a post-processed one.
 */
#include "tests/gallery/PageGallerySupport.h"

#include "core/engines/purge/PurgePreviewReport.h"
#include "tests/gallery/GalleryHome.h"

#include <QSettings>
#include <QUuid>

namespace roror::gallery {
namespace {

// Writes the three last-purge keys so the page starts with a recorded earlier cleanup; the env
// argument is unused.
void withReport(AppModelServices& s, const test::TestEnv&)
{
    auto settings = s.openSettings();
    // Stored as a double of seconds since the epoch, 26 hours (93,600 s) before now.
    settings->setValue(QStringLiteral("lastPurgeScanDate"), double(QDateTime::currentSecsSinceEpoch() - 26 * 3600));
    settings->setValue(QStringLiteral("lastPurgeCleanedCount"), 3);
    // The LL suffix keeps 4,210,000,000 a 64-bit literal; it is above the 32-bit int maximum of
    // 2,147,483,647.
    settings->setValue(QStringLiteral("lastPurgeCleanedBytes"), 4'210'000'000LL);
}

// The scan path is chosen before the window switches to the purge feature.
void showPurge(test::ViewFixture& view)
{
    view.model().chooseScanPath(projectsFolder(view.env()));
    showWindow(view, AppFeature::purge);
}

// Each add result is kept in a namespace-scope bool so registration runs while this file is
// statically initialized; {} passes no setup.
const bool first = add({QStringLiteral("purge-first-visit"), [](test::ViewFixture& view) { showPurge(view); }, {}});

const bool busy = add({QStringLiteral("purge-busy"),
                       [](test::ViewFixture& view) {
                           showPurge(view);
                           call(view, "purgePage", "preview");
                           // Only a settle here: the preview set up below never finishes, so the
                           // page is pictured mid-run.
                           view.settle();
                       },
                       [](AppModelServices& s, const test::TestEnv&) {
                           // Every preview, whatever root it is given, returns a future from
                           // neverFinishing.
                           s.purgePreview = [](const QString&) { return neverFinishing<PurgePreviewReport>(); };
                       }});

const bool report = add({QStringLiteral("purge-report"),
                         [](test::ViewFixture& view) {
                             showPurge(view);
                             call(view, "purgePage", "preview");
                             settleRuns(view);
                         },
                         withReport});

// The Trash buttons while the list's offers are looked for, the first one's help under the pointer.
const bool trashPending = add({QStringLiteral("purge-trash-pending"),
                               [](test::ViewFixture& view) {
                                   holdLooks();
                                   showPurge(view);
                                   call(view, "purgePage", "preview");
                                   settleRuns(view);
                                   hoverFirst(view, QStringLiteral("purgeTrashButton"));
                               },
                               withReport, false, false, releaseLooks});

const bool confirm = add({QStringLiteral("purge-trash-question"),
                          [](test::ViewFixture& view) {
                              showPurge(view);
                              call(view, "purgePage", "preview");
                              settleRuns(view);
                              // Asks about the row at index 1, so the report must hold at least
                              // two entries.
                              call(view, "purgePage", "askTrash", 1);
                              view.settle();
                          },
                          withReport});

// The question for a folder at the end of a very deep chain: its path cut in the middle, and, under
// the pointer, the whole path to scroll through.
void askForDeepFolder(test::ViewFixture& view, bool pointerOnPath)
{
    showPurge(view);
    call(view, "purgePage", "preview");
    settleRuns(view);
    // Index 0 is the single entry that deepFolder's preview returns.
    call(view, "purgePage", "askTrash", 0);
    view.settle();
    // Transitions are finished before the hover and again after it, so neither the dialog opening
    // nor the hover reaction is caught halfway.
    finishTransitions(view);
    if (pointerOnPath)
        view.hover(view.find(QStringLiteral("alertMessage")));
    finishTransitions(view);
}

void deepFolder(AppModelServices& s, const test::TestEnv& env)
{
    withReport(s, env);
    QString path = projectsFolder(env);
    // Appends '/level-N-of-a-deep-folder-chain' segments of about 31 characters each until the
    // path reaches 10,000 characters, a few hundred levels; i only numbers them.
    for (int i = 0; path.size() < 10'000; ++i)
        path += QStringLiteral("/level-%1-of-a-deep-folder-chain").arg(i);
    path += QStringLiteral("/node_modules");
    PurgePreviewReport::Entry entry;
    entry.id = QUuid::createUuid();
    entry.path = path;
    entry.name = QStringLiteral("node_modules");
    entry.target = entry.name;
    entry.byteCount = 312'000'000;
    entry.fileCount = 4210;
    // entry is captured by copy. Each call therefore builds a fresh report with the requested
    // root, the same single entry and the current time, returned as an already finished future.
    s.purgePreview = [entry](const QString& root) {
        return QtFuture::makeReadyFuture(PurgePreviewReport(root, {entry}, QDateTime::currentDateTime()));
    };
}

const bool deepQuestion
    = add({QStringLiteral("purge-trash-question-deep"), [](test::ViewFixture& view) { askForDeepFolder(view, false); },
           deepFolder, false, true});

const bool deepQuestionWhole
    = add({QStringLiteral("purge-trash-question-deep-whole"),
           [](test::ViewFixture& view) { askForDeepFolder(view, true); }, deepFolder, false, true});

// Projects found through a link that leads out of the home: the Trash guard refuses them, so their
// Trash buttons are off, and the one under the pointer says why.
const bool outsideHome = add({QStringLiteral("purge-outside-home"),
                              [](test::ViewFixture& view) {
                                  view.model().chooseScanPath(view.env().home() + QStringLiteral("/External Disk"));
                                  showWindow(view, AppFeature::purge);
                                  call(view, "purgePage", "preview");
                                  settleRuns(view);
                                  // Rests the pointer on the topmost shown Trash button, so that
                                  // button's help is what gets pictured.
                                  restPointerOn(view, topmostShown(view, QStringLiteral("purgeTrashButton")));
                              },
                              [](AppModelServices& s, const test::TestEnv& env) {
                                  withReport(s, env);
                                  linkedOutsideFolder(env);
                              },
                              false, true});

// A folder without projects.
const bool empty = add({QStringLiteral("purge-empty"),
                        [](test::ViewFixture& view) {
                            // Documents serves as the folder without projects; no setup touches
                            // the preview engine.
                            view.model().chooseScanPath(view.env().home() + QStringLiteral("/Documents"));
                            showWindow(view, AppFeature::purge);
                            call(view, "purgePage", "preview");
                            settleRuns(view);
                        },
                        {}});

// Shares below the projects folder were passed over: named above the list.
const bool skippedShares = add({QStringLiteral("purge-skipped-shares"),
                                [](test::ViewFixture& view) {
                                    showPurge(view);
                                    call(view, "purgePage", "preview");
                                    settleRuns(view);
                                },
                                [](AppModelServices& s, const test::TestEnv& env) {
                                    withReport(s, env);
                                    // The existing engine is captured by value before the member
                                    // is replaced. Calling s.purgePreview from inside would call
                                    // this wrapper itself and never reach the engine.
                                    s.purgePreview = [engine = s.purgePreview](const QString& root) {
                                        // then takes the finished report, sets root + '/nas' as
                                        // its only skipped share and passes the report on.
                                        return engine(root).then([root](PurgePreviewReport report) {
                                            report.setSkippedShares({root + QStringLiteral("/nas")});
                                            return report;
                                        });
                                    };
                                }});

} // namespace
} // namespace roror::gallery
