#include "tests/gallery/PageGallerySupport.h"

#include "tests/gallery/GalleryHome.h"

#include <QSettings>

namespace roror::gallery {
namespace {

void withReport(AppModelServices& s, const test::TestEnv&)
{
    auto settings = s.openSettings();
    settings->setValue(QStringLiteral("lastPurgeScanDate"), double(QDateTime::currentSecsSinceEpoch() - 26 * 3600));
    settings->setValue(QStringLiteral("lastPurgeCleanedCount"), 3);
    settings->setValue(QStringLiteral("lastPurgeCleanedBytes"), 4'210'000'000LL);
}

void showPurge(test::ViewFixture& view)
{
    view.model().chooseScanPath(projectsFolder(view.env()));
    showWindow(view, AppFeature::purge);
}

const bool first = add({QStringLiteral("purge-first-visit"), [](test::ViewFixture& view) { showPurge(view); }, {}});

const bool busy = add({QStringLiteral("purge-busy"),
                       [](test::ViewFixture& view) {
                           showPurge(view);
                           call(view, "purgePage", "preview");
                           view.settle();
                       },
                       [](AppModelServices& s, const test::TestEnv&) {
                           s.purgePreview = [](const QString&) { return neverFinishing<PurgePreviewReport>(); };
                       }});

const bool report = add({QStringLiteral("purge-report"),
                         [](test::ViewFixture& view) {
                             showPurge(view);
                             call(view, "purgePage", "preview");
                             settleRuns(view);
                         },
                         withReport});

const bool confirm = add({QStringLiteral("purge-trash-question"),
                          [](test::ViewFixture& view) {
                              showPurge(view);
                              call(view, "purgePage", "preview");
                              settleRuns(view);
                              call(view, "purgePage", "askTrash", 1);
                              view.settle();
                          },
                          withReport});

// Projects found through a link that leads out of the home: the Trash guard refuses them, so their
// Trash buttons are off, and the one under the pointer says why.
const bool outsideHome = add({QStringLiteral("purge-outside-home"),
                              [](test::ViewFixture& view) {
                                  view.model().chooseScanPath(view.env().home() + QStringLiteral("/External Disk"));
                                  showWindow(view, AppFeature::purge);
                                  call(view, "purgePage", "preview");
                                  settleRuns(view);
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
                                    s.purgePreview = [engine = s.purgePreview](const QString& root) {
                                        return engine(root).then([root](PurgePreviewReport report) {
                                            report.setSkippedShares({root + QStringLiteral("/nas")});
                                            return report;
                                        });
                                    };
                                }});

} // namespace
} // namespace roror::gallery
