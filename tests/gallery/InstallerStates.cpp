/*
 * Registers the gallery's installer-page states. Each state is a name, a function that drives the
 * view and, where needed, a function that sets up the services or settings first. Most states
 * build on one another: showInstaller opens the window at the installer feature, and previewed
 * runs the page's preview and settles the runs. The selection states then pick rows from the
 * report the model holds. Service hooks swap the installer preview for a run that never finishes,
 * or for real engine snapshots of small homes made for that one state.
 */
#include "tests/gallery/PageGallerySupport.h"

#include "core/engines/installer/InstallerPreviewService.h"

#include <QProcessEnvironment>
#include <QSettings>

namespace roror::gallery {
namespace {

// Seeds settings as if an earlier installer scan had run five hours before (5 * 3600 = 18000
// seconds back) and had cleaned 4 files of 2,310,000,000 bytes. The date is stored as a double of
// seconds since the epoch.
void withReport(AppModelServices& s, const test::TestEnv&)
{
    auto settings = s.openSettings();
    settings->setValue(QStringLiteral("lastInstallerScanDate"), double(QDateTime::currentSecsSinceEpoch() - 5 * 3600));
    settings->setValue(QStringLiteral("lastInstallerCleanedCount"), 4);
    settings->setValue(QStringLiteral("lastInstallerCleanedBytes"), 2'310'000'000LL);
}

void showInstaller(test::ViewFixture& view)
{
    showWindow(view, AppFeature::installer);
}

void previewed(test::ViewFixture& view)
{
    showInstaller(view);
    call(view, "installerPage", "preview");
    settleRuns(view);
}

// Selects rows by the paths of the report's entries, not by index, so each row given must exist
// for entries.at. The two selection states together need at least five entries (rows 0 to 4).
void select(test::ViewFixture& view, std::initializer_list<int> rows)
{
    const auto entries = view.model().installerPreviewReport()->entries();
    for (int row : rows)
        QMetaObject::invokeMethod(pageObject(view, "installerPage"), "setSelected",
                                  Q_ARG(QString, entries.at(row).path), Q_ARG(bool, true));
    view.settle();
}

const bool first
    = add({QStringLiteral("installer-first-visit"), [](test::ViewFixture& view) { showInstaller(view); }, {}});

// The scan card while the locations are looked for.
const bool looking = add({QStringLiteral("installer-looking-at-locations"),
                          [](test::ViewFixture& view) {
                              // Looks are held before the page is shown so it stays on the scan
                              // card; releaseLooks is handed to add as the state's last field to
                              // let them go.
                              holdLooks();
                              showInstaller(view);
                          },
                          {},
                          false,
                          false,
                          releaseLooks});

const bool busy = add({QStringLiteral("installer-busy"),
                       [](test::ViewFixture& view) {
                           showInstaller(view);
                           call(view, "installerPage", "preview");
                           view.settle();
                       },
                       [](AppModelServices& s, const test::TestEnv&) {
                           // The preview service returns a run that never finishes, so the page
                           // stays busy. The view is only settled here rather than going through
                           // previewed, which settles the runs.
                           s.installerPreview = [](const QString&) { return neverFinishing<InstallerPreviewReport>(); };
                       }});

const bool report = add({QStringLiteral("installer-report"), previewed, withReport});

const bool selection = add({QStringLiteral("installer-selection"),
                            [](test::ViewFixture& view) {
                                previewed(view);
                                call(view, "installerPage", "enterInstallerSelection");
                                select(view, {0, 3});
                            },
                            withReport});

const bool confirmation = add({QStringLiteral("installer-confirmation"),
                               [](test::ViewFixture& view) {
                                   previewed(view);
                                   call(view, "installerPage", "enterInstallerSelection");
                                   select(view, {1, 2, 4});
                                   call(view, "installerPage", "requestDelete");
                                   view.settle();
                               },
                               withReport});

const bool empty
    = add({QStringLiteral("installer-empty"), previewed, [](AppModelServices& s, const test::TestEnv& env) {
               // What the engine finds in a home without installers.
               const QString empty = env.makeDir(env.outside() + QStringLiteral("/empty/tester"));
               // The requested path is ignored: every preview snapshots the empty folder with the
               // process's own environment, so the empty state shows exactly what the engine
               // reports.
               s.installerPreview = [empty](const QString&) {
                   return InstallerPreviewService::snapshot(empty, QProcessEnvironment::systemEnvironment());
               };
           }});

// Files named by whoever made them: a line break, a direction override, an escape and a tab, a
// right-to-left script, as the engine finds them.
const bool oddNames = add(
    {QStringLiteral("installer-odd-names"), previewed,
     [](AppModelServices& s, const test::TestEnv& env) {
         const QString home = env.makeDir(env.outside() + QStringLiteral("/odd/tester"));
         // Each file gets megabytes * 1,000,000 bytes of 'x', so sizes run from 5,000,000 bytes
         // down to 1,000,000 and differ per file. The names are paths relative to the odd home,
         // split between Downloads and Desktop.
         const std::pair<const char16_t*, int> files[] = {{u"Downloads/invoice\u202Egpj.pkg", 5},
                                                          {u"Downloads/two\nlines.dmg", 4},
                                                          {u"Downloads/esc\x1b[31m\ttab.iso", 3},
                                                          {u"Desktop/مثبت البرنامج.pkg", 2},
                                                          {u"Downloads/plain-tool-1.2.dmg", 1}};
         for (const auto& [name, megabytes] : files)
             env.writeFile(home + QLatin1Char('/') + QString::fromUtf16(name), QByteArray(megabytes * 1'000'000, 'x'));
         // As in the empty state, the snapshot is of this home whatever path the page asks for.
         s.installerPreview = [home](const QString&) {
             return InstallerPreviewService::snapshot(home, QProcessEnvironment::systemEnvironment());
         };
     },
     false, true}); // in the dark appearance too

} // namespace
} // namespace roror::gallery
