/*
 * Registers a gallery of named states of the dashboard's Overview page; each `add` call, run
 * during static initialisation, pairs a name, a driver that brings a ViewFixture into that state,
 * and a setup that replaces the model's status and process probes with fixed data. Most setups
 * come from `snapshot`, which answers every probe with one report factory and one process table
 * and pushes live refresh far out. Drivers share one order: show the window, wait until a report
 * exists and no refresh is running, let animations run out, then scroll or interact. The rested
 * state also relies on the file-level flag `restedTableIsLater`, which its setup resets and its
 * driver raises.
 */
#include "app/dashboard/overview/DashboardPage.h"
#include "app/kit/PointerOver.h"
#include "core/status/LocalSystemStatus.h"
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/gallery/PageGallerySupport.h"

#include <QDeadlineTimer>
#include <atomic>
#include <stdexcept>

namespace roror::gallery {
namespace {

using ProcessList = QList<SystemReport::ProcessInfo>;

// A fixed table of ten processes in no particular order, so the rows' order comes only from the
// page's chosen sort; it includes a long executable path, a process given no path (pid 77) and one
// with an empty name, no CPU or memory figure and an empty path (pid 7302).
ProcessList recordedProcesses()
{
    using test::proc;
    return {proc(4321, QStringLiteral("firefox-esr"), 31.5, 8.2, QStringLiteral("/usr/lib/firefox-esr/firefox-esr")),
            proc(2210, QStringLiteral("Xorg"), 7.0, 2.1, QStringLiteral("/usr/lib/xorg/Xorg")),
            proc(5120, QStringLiteral("code"), 4.2, 12.5, QStringLiteral("/usr/share/code/code")),
            proc(918, QStringLiteral("pipewire"), 2.8, 0.4, QStringLiteral("/usr/bin/pipewire")),
            proc(1450, QStringLiteral("gnome-shell"), 91.2, 5.6, QStringLiteral("/usr/bin/gnome-shell")),
            proc(6001, QStringLiteral("thunderbird"), 0.9, 74.3,
                 QStringLiteral("/usr/lib/thunderbird/thunderbird-bin-with-a-rather-long-name")),
            proc(77, QStringLiteral("kworker/u16:2"), 0.1, 0.0),
            proc(7302, QString(), std::nullopt, std::nullopt, QString()),
            proc(6420, QStringLiteral("rustc"), 72.4, 3.3, QStringLiteral("/home/me/.cargo/bin/rustc")),
            proc(3001, QStringLiteral("systemd-journald"), 0.0, 0.2, QStringLiteral("/lib/systemd/systemd-journald"))};
}

// Fake probes answering with one fixed snapshot and process table.
std::function<void(AppModelServices&, const test::TestEnv&)> snapshot(std::function<SystemReport()> report,
                                                                      ProcessList processes)
{
    // The returned setup copies both the report factory and the table into the probes, so each
    // probe call answers from them alone.
    return [report, processes](AppModelServices& s, const test::TestEnv&) {
        s.processSnapshot = [processes] { return processes; };
        // The factory is called anew on every status request, and its topProcesses is always
        // overwritten: with the table the caller passes, or with an empty list when none is
        // passed.
        s.statusSnapshot = [report](const std::optional<ProcessList>& top) {
            SystemReport r = report();
            r.topProcesses = top.value_or(ProcessList{});
            return r;
        };
        // 600000 ms is ten minutes, far longer than any driver here runs, so no live refresh
        // replaces the state while it is being shown.
        s.liveStatusIntervalMs = 600000;
    };
}

// Runs the event loop for a while, so that fills and rings have finished sliding in.
void letAnimationsFinish(test::ViewFixture& view, int ms = 900)
{
    // Keeps pumping events in 1 ms steps until the deadline passes, so the wait lasts the full
    // time even when nothing is animating.
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        view.settle(1);
}

// The Overview in the window.
QQuickItem* loadPage(test::ViewFixture& view)
{
    QQuickItem* root = showWindow(view, AppFeature::dashboard);
    letAnimationsFinish(view, 300);
    return root;
}

// Null when no page is shown or the shown page holds no DashboardPage; callers check before use.
DashboardPage* page(test::ViewFixture& view)
{
    QObject* shown = shownPage(view);
    return shown ? shown->findChild<DashboardPage*>() : nullptr;
}

QQuickItem* loadDashboard(test::ViewFixture& view)
{
    QQuickItem* root = loadPage(view);
    // Waits up to 5000 ms for both a report and an idle refresh; the result is not checked, so the
    // driver goes on either way.
    test::spinUntil([&] { return view.model().statusReport().has_value() && !view.model().isRefreshingStatus(); },
                    5000);
    letAnimationsFinish(view);
    return root;
}

// Scrolls the page so that the named item starts near the top of the window.
void scrollAndSettle(test::ViewFixture& view, QQuickItem* item, qreal above = 24)
{
    scrollTo(view, item, above);
    letAnimationsFinish(view, 300);
}

// Accepts either the English or the Chinese title, so the same lookup works in both languages;
// null when no card matches.
QQuickItem* cardTitled(test::ViewFixture& view, const QString& english, const QString& chinese)
{
    for (QQuickItem* card : view.findAll(QStringLiteral("statusCard"))) {
        const QString title = card->property("title").toString();
        if (title == english || title == chinese)
            return card;
    }
    return nullptr;
}

// The process rows, top to bottom.
QList<QQuickItem*> rowsInOrder(test::ViewFixture& view)
{
    QList<QQuickItem*> rows = view.findAll(QStringLiteral("processRow"));
    // Sorting by y gives screen order regardless of the order findAll returns, so rows[0] and
    // rows[1] are the top two rows.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return rows;
}

// Applies the sort before scrolling, so the rows are already in their final order when the section
// is brought 180 px from the top.
void showProcesses(test::ViewFixture& view, const QString& sort)
{
    loadDashboard(view);
    if (DashboardPage* overview = page(view))
        overview->setProcessSortRaw(sort);
    scrollAndSettle(view, view.find(QStringLiteral("processSection")), 180);
    const QList<QQuickItem*> rows = rowsInOrder(view);
    // Brought there from another row: a pointer still resting where the last state left it shows
    // no quit button.
    if (rows.size() > 1) {
        // Hovering the first row and then the second makes the pointer arrive at rows[1] by
        // moving, rather than already resting there.
        view.hover(rows[0]);
        view.hover(rows[1]);
    }
    letAnimationsFinish(view, 400);
}

SystemReport noBattery()
{
    // Copies the recorded report and empties its battery list, so the Power card has no battery to
    // show.
    SystemReport r = test::recordedReport();
    r.batteries.clear();
    return r;
}

SystemReport lowBattery()
{
    // Indexes the first battery and dereferences thermal, so this relies on the recorded report
    // having at least one battery and a thermal reading.
    SystemReport r = test::recordedReport();
    r.batteries[0].percent = 9.0;
    r.batteries[0].charging = false;
    r.batteries[0].status = QStringLiteral("discharging");
    r.batteries[0].timeLeft = QStringLiteral("0:41");
    r.batteries[0].capacity = 58;
    r.thermal->batteryPower = -16.4;
    r.thermal->adapterPower = 0;
    r.thermal->fanSpeed = 3100;
    return r;
}

// Only loadPage: waiting for a report, as loadDashboard does, would spend its whole timeout, since
// the throwing probe below never yields one.
const bool skeleton = add({QStringLiteral("dashboard-skeleton"), [](test::ViewFixture& view) { loadPage(view); },
                           [](AppModelServices& s, const test::TestEnv&) {
                               // The snapshot never arrives: the page stays on its placeholder.
                               s.statusSnapshot = [](const std::optional<ProcessList>&) -> SystemReport {
                                   throw std::runtime_error("no snapshot in the gallery");
                               };
                               s.liveStatusIntervalMs = 600000;
                           }});

// The unscrolled page with the recorded report and the recorded table.
const bool full = add({QStringLiteral("dashboard-full"), [](test::ViewFixture& view) { loadDashboard(view); },
                       snapshot(test::recordedReport, recordedProcesses())});

const bool cards = add({QStringLiteral("dashboard-cards"),
                        [](test::ViewFixture& view) {
                            loadDashboard(view);
                            scrollAndSettle(view, view.find(QStringLiteral("cardGrid")));
                        },
                        snapshot(test::recordedReport, recordedProcesses())});

// A default SystemReport and an empty table: every reading is absent, and the page is shown from
// its hero panel.
const bool absent = add({QStringLiteral("dashboard-absent"),
                         [](test::ViewFixture& view) {
                             loadDashboard(view);
                             scrollAndSettle(view, view.find(QStringLiteral("heroPanel")));
                         },
                         snapshot([] { return SystemReport(); }, {})});

// The same absent data, scrolled to the process section to show it without rows.
const bool absentProcesses = add({QStringLiteral("dashboard-absent-processes"),
                                  [](test::ViewFixture& view) {
                                      loadDashboard(view);
                                      scrollAndSettle(view, view.find(QStringLiteral("processSection")), 180);
                                  },
                                  snapshot([] { return SystemReport(); }, {})});

// The recorded report with the first battery at 9 percent and not charging, scrolled to the Power
// card.
const bool battery = add({QStringLiteral("dashboard-power-battery"),
                          [](test::ViewFixture& view) {
                              loadDashboard(view);
                              scrollAndSettle(view, cardTitled(view, QStringLiteral("Power"), QStringLiteral("电源")));
                          },
                          snapshot(lowBattery, recordedProcesses())});

// The recorded report with no batteries, scrolled to the Power card.
const bool noBatteryCard
    = add({QStringLiteral("dashboard-power-none"),
           [](test::ViewFixture& view) {
               loadDashboard(view);
               scrollAndSettle(view, cardTitled(view, QStringLiteral("Power"), QStringLiteral("电源")));
           },
           snapshot(noBattery, recordedProcesses())});

const bool byCpu = add({QStringLiteral("dashboard-processes-cpu"),
                        [](test::ViewFixture& view) { showProcesses(view, QStringLiteral("cpu")); },
                        snapshot(test::recordedReport, recordedProcesses()), false, true});

const bool byMemory = add({QStringLiteral("dashboard-processes-memory"),
                           [](test::ViewFixture& view) { showProcesses(view, QStringLiteral("memory")); },
                           snapshot(test::recordedReport, recordedProcesses()), false, true});

// The next snapshot of the recorded table: Xorg and rustc ended, two processes started, the
// figures moved.
ProcessList laterProcesses()
{
    using test::proc;
    // Removing pids 2210 (Xorg) and 6420 (rustc) shifts the indices: later[0] is still firefox-esr
    // (now 12.3), but later[1] becomes code, which was at index 2 (now 22.4 instead of 4.2).
    ProcessList later = recordedProcesses();
    later.removeIf([](const SystemReport::ProcessInfo& p) { return p.pid == 2210 || p.pid == 6420; });
    later[0].cpu = 12.3;
    later[1].cpu = 22.4;
    // make at 64.0 and cc1plus at 38.5 are appended at the end; only the page's sort moves them up
    // among the rows.
    later.append(proc(8830, QStringLiteral("make"), 64.0, 0.6, QStringLiteral("/usr/bin/make")));
    later.append(
        proc(8842, QStringLiteral("cc1plus"), 38.5, 4.1, QStringLiteral("/usr/lib/gcc/x86_64-linux-gnu/12/cc1plus")));
    return later;
}

// Chooses which table the process probe answers with; the rested setup clears it on each
// preparation, so the later table from an earlier run never carries over.
std::atomic<bool> restedTableIsLater = false;

// The pointer came to rest on a row while a refresh brought the next snapshot: once it has rested a
// while the rows are in the new order, without the ended processes, and the row now under the
// pointer shows no quit button until the pointer moves.
const bool rested = add({QStringLiteral("dashboard-processes-rested"),
                         [](test::ViewFixture& view) {
                             showProcesses(view, QStringLiteral("cpu"));
                             QObject* shown = shownPage(view);
                             PointerOver* pointer
                                 = shown ? shown->findChild<PointerOver*>(QStringLiteral("processPointer")) : nullptr;
                             // Without the named PointerOver the state stops after showProcesses,
                             // with the recorded table still on screen.
                             if (!pointer)
                                 return;
                             // The clock lambda holds a copy of the shared pointer, so raising
                             // *now afterwards changes what the PointerOver reads; time starts at
                             // 0.
                             auto now = std::make_shared<qint64>(0);
                             pointer->setClock([now] { return *now; });
                             // Raised before the refresh, so the refresh's process probe answers
                             // with laterProcesses().
                             restedTableIsLater = true;
                             view.model().refreshDashboardStatus(false);
                             test::spinUntil([&] { return !view.model().isRefreshingStatus(); }, 5000);
                             letAnimationsFinish(view, 400);
                             *now += pointer->restAfter();
                             pointer->checkRest();
                             letAnimationsFinish(view, 400);
                             // Clears the injected clock before the driver returns.
                             pointer->setClock({});
                         },
                         [](AppModelServices& s, const test::TestEnv& env) {
                             // Reuses snapshot for the status probe with an empty table, then
                             // replaces the process probe with one that reads the flag on each
                             // call.
                             snapshot(test::recordedReport, {})(s, env);
                             restedTableIsLater = false;
                             s.processSnapshot
                                 = [] { return restedTableIsLater ? laterProcesses() : recordedProcesses(); };
                         },
                         false, true});

// The root disk and 31 shares, named as the status probe names them from a mount table: by
// their source, a few without one by their mount point's last folder.
SystemReport manyShares()
{
    SystemReport r = test::recordedReport();
    // Keeps only the first recorded disk, so this relies on the recorded report having disks.
    QList<SystemReport::Disk> disks{r.disks->first()};
    const char* const types[] = {"fuse.sshfs", "nfs4", "cifs"};
    const char* const hosts[] = {"nas05", "nas06", "backup-01", "studio"};
    const char* const folders[] = {"data", "photos", "projects", "music", "archive-2019", "home/me/renders"};
    // Type cycles through i % 3, host through i % 4 and folder through i % 6; i = 0 gives
    // fuse.sshfs on nas05 mounted at /home/me/mnt/nas05-1 with device me@nas05:/data.
    for (int i = 0; i < 31; ++i) {
        const QString type = QString::fromUtf8(types[i % 3]);
        const QString host = QString::fromUtf8(hosts[i % 4]);
        const QString folder = QString::fromUtf8(folders[i % 6]);
        VolumeReading v;
        v.mountPath = QStringLiteral("/home/me/mnt/%1-%2").arg(host).arg(i + 1);
        v.fstype = type;
        // i = 9, 19 and 29 get no device, the three shares named by their mount point; elsewhere
        // devices repeat every 12 (i = 0 and i = 12 both give me@nas05:/data) while mount paths
        // stay distinct.
        v.device = i % 10 == 9                    ? QString()
            : type == QLatin1String("cifs")       ? QStringLiteral("//%1/%2").arg(host, folder)
            : type == QLatin1String("fuse.sshfs") ? QStringLiteral("me@%1:/%2").arg(host, folder)
                                                  : QStringLiteral("%1:/%2").arg(host, folder);
        v.totalCapacity = 4'000'000'000'000LL;
        // Each share is 4 TB with 125 GB per step free: i = 0 has 125 GB available and i = 30 has
        // 3.875 TB.
        v.availableCapacity = 4'000'000'000'000LL / 32 * (i + 1);
        disks.append(LocalSystemStatus::diskFromVolume(v));
    }
    // The list passes through the same conversion and deduplication the status probe uses, so the
    // card shows whatever that step keeps.
    r.disks = LocalSystemStatus::deduplicatedDisks(disks);
    return r;
}

const bool shares = add({QStringLiteral("dashboard-disk-shares"),
                         [](test::ViewFixture& view) {
                             loadDashboard(view);
                             scrollAndSettle(view, view.find(QStringLiteral("cardGrid")));
                         },
                         snapshot(manyShares, recordedProcesses())});

// The same scrolled inside the card to its last volumes.
const bool sharesScrolled
    = add({QStringLiteral("dashboard-disk-shares-scrolled"),
           [](test::ViewFixture& view) {
               loadDashboard(view);
               scrollAndSettle(view, view.find(QStringLiteral("cardGrid")));
               if (QQuickItem* volumes = view.find(QStringLiteral("diskVolumes")))
                   volumes->setProperty("contentY", volumes->property("contentHeight").toReal() - volumes->height());
               letAnimationsFinish(view, 300);
           },
           snapshot(manyShares, recordedProcesses())});

// A machine without a GPU card: the Disk card stands beside CPU and Memory in the first row (or
// below them in a narrower window), its shares scrolling inside it.
SystemReport manySharesNoGpu()
{
    SystemReport r = manyShares();
    // Removes the GPU reading, leaving room in the first row for the Disk card.
    r.gpu.clear();
    return r;
}

const bool sharesNoGpu = add({QStringLiteral("dashboard-disk-shares-no-gpu"),
                              [](test::ViewFixture& view) {
                                  loadDashboard(view);
                                  scrollAndSettle(view, view.find(QStringLiteral("cardGrid")));
                              },
                              snapshot(manySharesNoGpu, recordedProcesses())});

// The same page scrolled to the cards below the first row.
const bool sharesNoGpuBelow
    = add({QStringLiteral("dashboard-disk-shares-no-gpu-below"),
           [](test::ViewFixture& view) {
               loadDashboard(view);
               scrollAndSettle(view, cardTitled(view, QStringLiteral("Power"), QStringLiteral("电源")));
           },
           snapshot(manySharesNoGpu, recordedProcesses())});

// Names programs gave themselves: a line break, a direction override, an escape and a tab, a
// right-to-left script, markup.
ProcessList oddlyNamedProcesses()
{
    using test::proc;
    // CPU figures fall in the order given, from 64.0 down to firefox-esr at 3.5, so sorting by CPU
    // keeps the odd names at the top.
    return {proc(8101, QStringLiteral("worker\nsecond line"), 64.0, 1.2, QStringLiteral("/usr/bin/python3.11")),
            proc(8102, QStringLiteral("\u202Eexe.suoicilam"), 48.5, 0.8, QStringLiteral("/tmp/build/\u202Ehs.tpircs")),
            proc(8103, QStringLiteral("esc\x1b[31mred\ttab"), 31.0, 0.3, QStringLiteral("/usr/bin/perl")),
            proc(8104, QStringLiteral("محرر النصوص"), 12.6, 2.4, QStringLiteral("/opt/محرر/bin/محرر")),
            proc(8105, QStringLiteral("<b>bold</b>"), 6.1, 0.5, QStringLiteral("/usr/local/bin/<b>bold</b>")),
            proc(4321, QStringLiteral("firefox-esr"), 3.5, 8.2, QStringLiteral("/usr/lib/firefox-esr/firefox-esr"))};
}

const bool oddNames
    = add({QStringLiteral("dashboard-processes-odd-names"),
           [](test::ViewFixture& view) { showProcesses(view, QStringLiteral("cpu")); },
           snapshot(test::recordedReport, oddlyNamedProcesses()), false, true}); // in the dark appearance too

const bool forceQuit = add({QStringLiteral("dashboard-force-quit"),
                            [](test::ViewFixture& view) {
                                showProcesses(view, QStringLiteral("cpu"));
                                // firefox-esr: a name that makes the Chinese question wrap.
                                if (DashboardPage* overview = page(view))
                                    overview->requestForceQuit(2);
                                letAnimationsFinish(view, 300);
                            },
                            snapshot(test::recordedReport, recordedProcesses()), false, true});

// The pointer on a row's quit button: its help names the process it ends.
const bool quitHelp = add({QStringLiteral("dashboard-process-quit-help"),
                           [](test::ViewFixture& view) {
                               showProcesses(view, QStringLiteral("cpu"));
                               const QList<QQuickItem*> rows = rowsInOrder(view);
                               // With fewer than two rows the pointer is not placed and the state
                               // shows the list as it is.
                               if (rows.size() > 1)
                                   restPointerOn(view, rows[1]->findChild<QQuickItem*>(QStringLiteral("killButton")));
                           },
                           snapshot(test::recordedReport, recordedProcesses()), false, true});

// A quit click the row did not take (the list had just moved under it): the row says so.
const bool clickNotTaken
    = add({QStringLiteral("dashboard-process-click-not-taken"),
           [](test::ViewFixture& view) {
               showProcesses(view, QStringLiteral("cpu"));
               const QList<QQuickItem*> rows = rowsInOrder(view);
               if (rows.size() > 1) {
                   restPointerOn(view, rows[1]->findChild<QQuickItem*>(QStringLiteral("killButton")));
                   // Calls the row's QML refuseClick by name, with the pointer already resting on
                   // its quit button; if the row has no such method the call does nothing.
                   QMetaObject::invokeMethod(rows[1], "refuseClick");
               }
               letAnimationsFinish(view, 300);
           },
           snapshot(test::recordedReport, recordedProcesses()), false, true});

const bool processMenu = add({QStringLiteral("dashboard-process-menu"),
                              [](test::ViewFixture& view) {
                                  showProcesses(view, QStringLiteral("cpu"));
                                  const QList<QQuickItem*> rows = rowsInOrder(view);
                                  if (rows.size() > 1)
                                      view.click(rows[1], Qt::RightButton);
                                  letAnimationsFinish(view, 300);
                              },
                              snapshot(test::recordedReport, recordedProcesses())});

// The menu of a process that may not be ended: Quit and Force Quit… drawn disabled.
const bool processMenuDisabled
    = add({QStringLiteral("dashboard-process-menu-disabled"),
           [](test::ViewFixture& view) {
               showProcesses(view, QStringLiteral("cpu"));
               if (QQuickItem* list = view.find(QStringLiteral("processList")))
                   QMetaObject::invokeMethod(list, "positionViewAtEnd");
               letAnimationsFinish(view, 300);
               for (QQuickItem* row : view.findAll(QStringLiteral("processRow"))) {
                   // Matches on visibility and pid text rather than on position, since after
                   // scrolling the list may still hold rows that are off screen; pid 77 is
                   // kworker/u16:2 from the recorded table.
                   if (row->isVisible() && row->property("pidText").toString() == QLatin1String("77"))
                       view.click(row, Qt::RightButton);
               }
               letAnimationsFinish(view, 300);
           },
           snapshot(test::recordedReport, recordedProcesses())});

} // namespace
} // namespace roror::gallery
