/*
 * Registers the uninstall page's gallery states. Most drivers go through previewed, which shows
 * the page, runs the preview and settles in short steps while icons load. They then act through
 * the uninstallPage object: toggling sorts, entering selection, choosing rows and asking to
 * uninstall. Setups either record a past uninstall in settings or replace uninstallPreview. The
 * replacement is a preview that never ends, a snapshot of an empty folder, or a scan of a
 * fabricated Linux home. That home is built under the fixture's outside folder, and LinuxAppScan
 * reads it each time a preview is requested.
 */
#include "tests/gallery/PageGallerySupport.h"

#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/engines/uninstall/LocalUninstallPreview.h"

#include <QSettings>

namespace roror::gallery {
namespace {

void showUninstall(test::ViewFixture& view)
{
    showWindow(view, AppFeature::uninstall);
}

// The env argument is unused; the date is two days (172,800 s) before now, stored as a double of
// seconds since the epoch.
void withReport(AppModelServices& s, const test::TestEnv&)
{
    // A past uninstall, so the header shows its line.
    auto settings = s.openSettings();
    settings->setValue(QStringLiteral("lastUninstallDate"), double(QDateTime::currentSecsSinceEpoch() - 2 * 86400));
    settings->setValue(QStringLiteral("lastUninstallCount"), 3);
}

// Shows the page, previews and waits with settleRuns, then settles twenty more times for 5 each.
void previewed(test::ViewFixture& view)
{
    showUninstall(view);
    call(view, "uninstallPage", "preview");
    settleRuns(view);
    // Icons arrive from their own threads.
    for (int i = 0; i < 20; ++i)
        view.settle(5);
}

// The first visit shows the page without previewing and has no setup.
const bool first
    = add({QStringLiteral("uninstall-first-visit"), [](test::ViewFixture& view) { showUninstall(view); }, {}});

const bool busy = add({QStringLiteral("uninstall-busy"),
                       [](test::ViewFixture& view) {
                           showUninstall(view);
                           call(view, "uninstallPage", "preview");
                           view.settle();
                       },
                       [](AppModelServices& s, const test::TestEnv&) {
                           // Every preview returns a future from neverFinishing, so the single
                           // settle below catches the page busy.
                           s.uninstallPreview = [] { return neverFinishing<UninstallPreviewReport>(); };
                       }});

// The fixture home's own preview, with a past uninstall recorded.
const bool report = add({QStringLiteral("uninstall-report"), previewed, withReport});

const bool bySize = add({QStringLiteral("uninstall-sorted-by-size"),
                         [](test::ViewFixture& view) {
                             previewed(view);
                             call(view, "uninstallPage", "toggleSizeSort");
                             view.settle();
                         },
                         withReport});

const bool bySizeAscending = add({QStringLiteral("uninstall-sorted-by-size-ascending"),
                                  [](test::ViewFixture& view) {
                                      previewed(view);
                                      call(view, "uninstallPage", "toggleSizeSort");
                                      // The same toggle called twice in a row; the state's name
                                      // marks the result as the ascending order.
                                      call(view, "uninstallPage", "toggleSizeSort");
                                      view.settle();
                                  },
                                  withReport});

const bool recentFirst = add({QStringLiteral("uninstall-sorted-recent-first"),
                              [](test::ViewFixture& view) {
                                  previewed(view);
                                  call(view, "uninstallPage", "toggleLastOpenedSort");
                                  view.settle();
                              },
                              withReport});

const bool selection = add({QStringLiteral("uninstall-selection"),
                            [](test::ViewFixture& view) {
                                previewed(view);
                                call(view, "uninstallPage", "enterUninstallSelection");
                                // at(1) and at(4) need the report to hold at least five entries.
                                const auto paths = view.model().uninstallPreviewReport()->entries();
                                // setSelected is invoked by name on the page object with an
                                // entry's path and true, marking two rows that are not next to
                                // each other.
                                QMetaObject::invokeMethod(pageObject(view, "uninstallPage"), "setSelected",
                                                          Q_ARG(QString, paths.at(1).path), Q_ARG(bool, true));
                                QMetaObject::invokeMethod(pageObject(view, "uninstallPage"), "setSelected",
                                                          Q_ARG(QString, paths.at(4).path), Q_ARG(bool, true));
                                view.settle();
                            },
                            withReport});

const bool confirmation = add({QStringLiteral("uninstall-confirmation"),
                               [](test::ViewFixture& view) {
                                   previewed(view);
                                   call(view, "uninstallPage", "enterUninstallSelection");
                                   // Selection mode, then every entry chosen, then the uninstall
                                   // request, so the confirmation covers all entries.
                                   call(view, "uninstallPage", "selectAll");
                                   call(view, "uninstallPage", "requestUninstall");
                                   view.settle();
                               },
                               withReport});

const bool empty = add({QStringLiteral("uninstall-empty"),
                        [](test::ViewFixture& view) {
                            showUninstall(view);
                            call(view, "uninstallPage", "enterUninstallSelection");
                            settleRuns(view);
                        },
                        [](AppModelServices& s, const test::TestEnv& env) {
                            // What the engine finds in a home without applications.
                            const QString empty = env.makeDir(env.outside() + QStringLiteral("/empty/tester"));
                            // Each preview takes a fresh snapshot of an empty folder outside the
                            // fixture home and returns it as a finished future.
                            s.uninstallPreview
                                = [empty] { return QtFuture::makeReadyFuture(LocalUninstallPreview::snapshot(empty)); };
                        }});

// A Linux home of its own beside the fixture home: a user Flatpak app, an AppImage with its desktop
// entry, an IDE unpacked into the home and a launcher whose program shares ~/bin with the user's files.
void withLinuxApps(AppModelServices& s, const test::TestEnv& env)
{
    // h lies under env.outside(), beside the fixture home, and is the home LinuxAppScan reads.
    const QString h = env.outside() + QStringLiteral("/linux/tester");
    // A minimal desktop entry: Type=Application, then the Name and Exec lines, each UTF-8 encoded.
    const auto entry = [](const QString& name, const QString& exec) {
        return "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec.toUtf8() + "\n";
    };
    const QString paint = h + QStringLiteral("/.local/share/flatpak/app/org.example.Paint");
    // A 2,400,000-byte binary installed as a user Flatpak app, exported with a desktop entry that
    // also has a zh_CN name.
    env.writeFile(paint + QStringLiteral("/current/active/files/bin/paint"), QByteArray(2400000, 'p'));
    env.writeFile(h + QStringLiteral("/.local/share/flatpak/exports/share/applications/org.example.Paint.desktop"),
                  entry(QStringLiteral("Paint"), QStringLiteral("flatpak run org.example.Paint"))
                      + "Name[zh_CN]=画图\n");
    // Twelve 9,000-byte files (108,000 bytes) under ~/.var/app and a 40,000-byte cache give the
    // app data outside its install folder.
    for (int i = 0; i < 12; ++i)
        env.writeFile(h + QStringLiteral("/.var/app/org.example.Paint/data/") + QString::number(i),
                      QByteArray(9000, 'v'));
    env.writeFile(h + QStringLiteral("/.cache/org.example.Paint/thumbs"), QByteArray(40000, 'c'));
    // An AppImage of 5,400,000 bytes whose desktop entry's Exec names the file directly, followed
    // by %U; its configuration lives under ~/.config.
    env.writeFile(h + QStringLiteral("/Applications/Editor-2.1.AppImage"), QByteArray(5400000, 'a'));
    env.writeFile(h + QStringLiteral("/.local/share/applications/appimagekit-editor.desktop"),
                  entry(QStringLiteral("Editor"), h + QStringLiteral("/Applications/Editor-2.1.AppImage %U")));
    env.writeFile(h + QStringLiteral("/.config/appimagekit-editor/editor.conf"), "x=1");
    // An IDE unpacked under ~/opt: a launcher script, an 8,800,000-byte jar, its desktop entry and
    // a 300,000-byte cache.
    env.writeFile(h + QStringLiteral("/opt/ide-x/bin/ide.sh"), "#!/bin/sh\n");
    env.writeFile(h + QStringLiteral("/opt/ide-x/lib/core.jar"), QByteArray(8800000, 'j'));
    env.writeFile(h + QStringLiteral("/.local/share/applications/ide-x.desktop"),
                  entry(QStringLiteral("IDE X"), h + QStringLiteral("/opt/ide-x/bin/ide.sh")));
    env.writeFile(h + QStringLiteral("/.cache/ide-x/index"), QByteArray(300000, 'i'));
    // A launcher script in ~/bin beside notes.txt, a user file sharing that folder.
    env.writeFile(h + QStringLiteral("/bin/runner.sh"), "#!/bin/sh\n");
    env.writeFile(h + QStringLiteral("/bin/notes.txt"), "mine");
    env.writeFile(h + QStringLiteral("/.local/share/applications/runner.desktop"),
                  entry(QStringLiteral("Runner"), h + QStringLiteral("/bin/runner.sh")));
    // h is captured by value; the scan runs each time a preview is requested, not when the setup
    // runs.
    s.uninstallPreview = [h] { return QtFuture::makeReadyFuture(LinuxAppScan::snapshot(h)); };
}

const bool linuxApps = add({QStringLiteral("uninstall-linux-apps"), previewed, withLinuxApps});

// The same selection and request as uninstall-confirmation, over the fabricated Linux apps.
const bool linuxConfirmation = add({QStringLiteral("uninstall-linux-confirmation"),
                                    [](test::ViewFixture& view) {
                                        previewed(view);
                                        call(view, "uninstallPage", "enterUninstallSelection");
                                        call(view, "uninstallPage", "selectAll");
                                        call(view, "uninstallPage", "requestUninstall");
                                        view.settle();
                                    },
                                    withLinuxApps});

} // namespace
} // namespace roror::gallery
