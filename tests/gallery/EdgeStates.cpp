// States at the edges of the pages, in both appearances: a run over a report the page already
// shows, every kind of Smart Clean row, a selection with nothing in it, the safeguards without
// custom checks, the update check running and failed, and the Overview's rarer notes.
#include "tests/gallery/PageGallerySupport.h"

#include "app/dashboard/overview/DashboardPage.h"
#include "app/dashboard/processes/ProcessUsageListModel.h"
#include "core/engines/optimize/OptimizePreviewCatalog.h"
#include "core/model/AppActionFactory.h"
#include "core/update/UpdateError.h"
#include "tests/app/dashboard/DashboardFixtures.h"
#include "tests/gallery/GalleryHome.h"

#include <QDeadlineTimer>
#include <memory>

namespace roror::gallery {
namespace {

// A state pictured in the light and the dark appearance.
bool addBoth(State state)
{
    state.dark = true;
    return add(std::move(state));
}

// The engine's answer to the first request, then a run that never ends: the page holds a report
// when its next run starts.
template <typename Result, typename... Args>
void firstThenNever(std::function<QFuture<Result>(Args...)>& service)
{
    auto calls = std::make_shared<int>(0);
    service = [engine = service, calls](Args... args) {
        return (*calls)++ == 0 ? engine(args...) : neverFinishing<Result>();
    };
}

// Lets the rows' icons, read on their own threads, arrive.
void iconsArrive(test::ViewFixture& view)
{
    QDeadlineTimer until(1500);
    while (!until.hasExpired()) {
        view.settle(2);
        QThread::msleep(5);
    }
}

// Runs the page's preview to its report, then starts it again and pictures the busy strip.
void busyOverReport(test::ViewFixture& view, AppFeature feature, const char* page, const char* method)
{
    showWindow(view, feature);
    call(view, page, method);
    settleRuns(view);
    iconsArrive(view);
    call(view, page, method);
    view.settle(40);
    finishTransitions(view);
}

const bool cleanBusy
    = addBoth({QStringLiteral("clean-busy-over-report"),
               [](test::ViewFixture& view) { busyOverReport(view, AppFeature::clean, "cleanPage", "preview"); },
               [](AppModelServices& s, const test::TestEnv&) { firstThenNever(s.cleanPreview); }});

const bool optimizeBusy
    = addBoth({QStringLiteral("optimize-busy-over-report"),
               [](test::ViewFixture& view) { busyOverReport(view, AppFeature::optimize, "optimizePage", "preview"); },
               [](AppModelServices& s, const test::TestEnv&) { firstThenNever(s.optimizePreview); }});

const bool uninstallBusy
    = addBoth({QStringLiteral("uninstall-busy-over-report"),
               [](test::ViewFixture& view) { busyOverReport(view, AppFeature::uninstall, "uninstallPage", "preview"); },
               [](AppModelServices& s, const test::TestEnv&) { firstThenNever(s.uninstallPreview); }});

const bool installerBusy
    = addBoth({QStringLiteral("installer-busy-over-report"),
               [](test::ViewFixture& view) { busyOverReport(view, AppFeature::installer, "installerPage", "preview"); },
               [](AppModelServices& s, const test::TestEnv&) { firstThenNever(s.installerPreview); }});

const bool purgeBusy = addBoth({QStringLiteral("purge-busy-over-report"),
                                [](test::ViewFixture& view) {
                                    view.model().chooseScanPath(projectsFolder(view.env()));
                                    busyOverReport(view, AppFeature::purge, "purgePage", "preview");
                                },
                                [](AppModelServices& s, const test::TestEnv&) { firstThenNever(s.purgePreview); }});

const bool analyzeBusy
    = addBoth({QStringLiteral("analyze-busy-over-report"),
               [](test::ViewFixture& view) { busyOverReport(view, AppFeature::analyze, "analyzePage", "analyze"); },
               [](AppModelServices& s, const test::TestEnv&) {
                   // The second walk outlasts the picture (and ends on its own, so the program can).
                   auto calls = std::make_shared<int>(0);
                   s.analysis = [engine = s.analysis, calls](const QString& root) {
                       if ((*calls)++ > 0)
                           QThread::msleep(1500);
                       return engine(root);
                   };
               }});

// One Smart Clean row of each status, as a clean that ran, skipped and left things for review says.
CleanPreviewReport everyStatus(const QString& home)
{
    using Status = CleanPreviewEntryStatus;
    const auto row = [](const QString& section, const QString& path, std::optional<QString> note, Status status) {
        return CleanPreviewReport::Entry{QUuid::createUuid(), section, path, std::move(note), status};
    };
    CleanPreviewReport report;
    report.generatedAt = QDateTime::currentDateTime();
    report.entries = {
        row(QStringLiteral("User essentials"), home + QStringLiteral("/.cache/thumbnails"),
            QStringLiteral("Thumbnails · 212 MB, 1,804 items"), Status::cleanable),
        row(QStringLiteral("User essentials"),
            home + QStringLiteral("/.var/app/com.visualstudio.code/config/Code/Default/Code Cache/js/index-dir"),
            QStringLiteral("Removed · 96 MB"), Status::done),
        row(QStringLiteral("Browsers"), QStringLiteral("Firefox is running; its caches are kept"),
            QStringLiteral("Quit Firefox and preview again"), Status::skipped),
        row(QStringLiteral("Trash"), home + QStringLiteral("/.local/share/Trash"), QStringLiteral("20 MB, 14 items"),
            Status::info),
        row(QStringLiteral("Logs"), home + QStringLiteral("/.local/state/roror/logs"), std::nullopt, Status::detail),
        row(QStringLiteral("Large files"), home + QStringLiteral("/Downloads/debian-12.5.0-amd64-DVD-1.iso"),
            QStringLiteral("3.7 GB · check before removing"), Status::review),
        row(QStringLiteral("Total"), QStringLiteral("Cleanable now"), QStringLiteral("328 MB"), Status::summary),
    };
    return report;
}

const bool cleanStatuses = addBoth({QStringLiteral("clean-rows-every-status"),
                                    [](test::ViewFixture& view) {
                                        showWindow(view, AppFeature::clean);
                                        view.model().request(AppActionFactory::clean(true, false));
                                        settleRuns(view);
                                    },
                                    [](AppModelServices& s, const test::TestEnv& env) {
                                        const CleanPreviewReport report = everyStatus(env.home());
                                        s.cleanPreview = [report] { return QtFuture::makeReadyFuture(report); };
                                    }});

void nothingSelected(test::ViewFixture& view, AppFeature feature, const char* page, const char* enter)
{
    showWindow(view, feature);
    call(view, page, "preview");
    settleRuns(view);
    iconsArrive(view);
    call(view, page, enter);
    view.settle();
}

const bool uninstallNone
    = addBoth({QStringLiteral("uninstall-selection-none"), [](test::ViewFixture& view) {
                   nothingSelected(view, AppFeature::uninstall, "uninstallPage", "enterUninstallSelection");
               }});

const bool installerNone
    = addBoth({QStringLiteral("installer-selection-none"), [](test::ViewFixture& view) {
                   nothingSelected(view, AppFeature::installer, "installerPage", "enterInstallerSelection");
               }});

const bool safeguardsPlain
    = addBoth({QStringLiteral("optimize-safeguards-sheet-no-custom"),
               [](test::ViewFixture& view) {
                   showWindow(view, AppFeature::optimize);
                   view.model().request(AppActionFactory::optimizeWhitelist());
                   view.settle(40);
                   finishTransitions(view);
               },
               [](AppModelServices& s, const test::TestEnv&) {
                   s.loadOptimizeWhitelist = [](const QString&) {
                       return OptimizeWhitelistState{{OptimizePreviewCatalog::items().at(1).id}, {}};
                   };
               }});

// The Settings page's update section with the feed configured and the check as `fetch` answers it.
void updatesSection(test::ViewFixture& view)
{
    qputenv("ROROR_UPDATE_FEED_URL", "https://example.invalid/feed.json");
    showWindow(view, AppFeature::maintenance);
    view.model().checkForUpdates(true);
    view.settle(20);
    if (QQuickItem* updates = view.find(QStringLiteral("settingsUpdates")))
        scrollTo(view, updates, 60);
    finishTransitions(view);
}

void withFeed(AppModelServices& s)
{
    s.updateFeedURL = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://example.invalid/feed.json"))); };
}

const bool checking = addBoth(
    {QStringLiteral("settings-checking-for-updates"), updatesSection, [](AppModelServices& s, const test::TestEnv&) {
         withFeed(s);
         s.fetchLatestUpdate = [](const QUrl&) { return neverFinishing<RororUpdateInfo>(); };
     }});

const bool checkFailed = addBoth(
    {QStringLiteral("settings-update-check-failed"), updatesSection, [](AppModelServices& s, const test::TestEnv&) {
         withFeed(s);
         s.fetchLatestUpdate = [](const QUrl&) {
             return QtFuture::makeExceptionalFuture<RororUpdateInfo>(std::make_exception_ptr(UpdateTransportError(
                 3, QStringLiteral("Host example.invalid not found"), QStringLiteral("example.invalid"))));
         };
     }});

// A row button's hover help over the Project Cleanup report.
const bool rowHelp = addBoth({QStringLiteral("purge-row-hover-help"), [](test::ViewFixture& view) {
                                  view.model().chooseScanPath(projectsFolder(view.env()));
                                  showWindow(view, AppFeature::purge);
                                  call(view, "purgePage", "preview");
                                  settleRuns(view);
                                  view.grab();
                                  QList<QQuickItem*> buttons = view.findAll(QStringLiteral("purgeRevealButton"));
                                  std::sort(buttons.begin(), buttons.end(), [](QQuickItem* a, QQuickItem* b) {
                                      return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
                                  });
                                  if (buttons.size() > 1)
                                      view.hover(buttons[1]);
                                  QDeadlineTimer until(1200);
                                  while (!until.hasExpired())
                                      view.settle(1);
                                  finishTransitions(view);
                              }});

// The Overview over one fixed snapshot, scrolled to `card` (a status card's English title).
using ProcessList = QList<SystemReport::ProcessInfo>;

std::function<void(AppModelServices&, const test::TestEnv&)> overviewOf(std::function<void(SystemReport&)> change)
{
    return [change](AppModelServices& s, const test::TestEnv&) {
        using test::proc;
        const ProcessList processes{
            proc(4321, QStringLiteral("firefox-esr"), 31.5, 8.2, QStringLiteral("/usr/lib/firefox-esr/firefox-esr")),
            proc(7302, std::nullopt, 12.0, 0.4, std::nullopt),
            proc(2210, QStringLiteral("Xorg"), 7.0, 2.1, QStringLiteral("/usr/lib/xorg/Xorg"))};
        s.processSnapshot = [processes] { return processes; };
        s.statusSnapshot = [change](const std::optional<ProcessList>& top) {
            SystemReport report = test::recordedReport();
            change(report);
            report.topProcesses = top.value_or(ProcessList{});
            return report;
        };
        s.liveStatusIntervalMs = 600000;
    };
}

void letAnimationsFinish(test::ViewFixture& view, int ms = 900)
{
    QDeadlineTimer until(ms);
    while (!until.hasExpired())
        view.settle(1);
}

void showOverview(test::ViewFixture& view)
{
    showWindow(view, AppFeature::dashboard);
    test::spinUntil([&] { return view.model().statusReport().has_value() && !view.model().isRefreshingStatus(); },
                    5000);
    letAnimationsFinish(view);
}

void showCard(test::ViewFixture& view, const QString& english, const QString& chinese)
{
    showOverview(view);
    for (QQuickItem* card : view.findAll(QStringLiteral("statusCard"))) {
        const QString title = card->property("title").toString();
        if (title == english || title == chinese)
            scrollTo(view, card);
    }
    letAnimationsFinish(view, 300);
}

const bool diskFull
    = addBoth({QStringLiteral("dashboard-disk-95"),
               [](test::ViewFixture& view) { showCard(view, QStringLiteral("Disk"), QStringLiteral("磁盘")); },
               overviewOf([](SystemReport& r) {
                   SystemReport::Disk& root = (*r.disks)[0];
                   root.used = 950'000'000'000;
                   root.usedPercent = 95.0;
               })});

// A second volume mounted at a long path, and a third with a long name: both cut in the middle,
// inside the card.
const bool diskLongMount
    = addBoth({QStringLiteral("dashboard-disk-long-mount"),
               [](test::ViewFixture& view) { showCard(view, QStringLiteral("Disk"), QStringLiteral("磁盘")); },
               overviewOf([](SystemReport& r) {
                   QString mount = QStringLiteral("/media/me");
                   while (mount.size() < 200)
                       mount += QStringLiteral("/Archive-%1").arg(mount.size());
                   mount.truncate(200);
                   SystemReport::Disk& usb = (*r.disks)[1];
                   usb.name = mount;
                   usb.mount = mount;
                   SystemReport::Disk named = usb;
                   named.name = QStringLiteral("Backup of everything from the old studio machine");
                   named.mount = mount + QStringLiteral("/studio");
                   r.disks->append(named);
               })});

const bool estimatedCores
    = addBoth({QStringLiteral("dashboard-cores-estimated"),
               [](test::ViewFixture& view) { showCard(view, QStringLiteral("CPU"), QStringLiteral("处理器")); },
               overviewOf([](SystemReport& r) {
                   r.cpu->perCore = QList<double>(8, 37.4);
                   r.cpu->perCoreEstimated = true;
                   r.cpu->logicalCPU = 8;
               })});

const bool namelessForceQuit
    = addBoth({QStringLiteral("dashboard-force-quit-nameless"),
               [](test::ViewFixture& view) {
                   showOverview(view);
                   QObject* shown = shownPage(view);
                   auto* overview = shown ? shown->findChild<DashboardPage*>() : nullptr;
                   if (!overview)
                       return;
                   ProcessUsageListModel* rows = overview->processes();
                   for (int row = 0; row < rows->rowCount(); ++row) {
                       if (rows->data(rows->index(row), ProcessUsageListModel::PidRole).toLongLong() == 7302)
                           overview->requestForceQuit(row);
                   }
                   letAnimationsFinish(view, 300);
               },
               overviewOf([](SystemReport&) {})});

} // namespace
} // namespace roror::gallery
