/*
 * Keeps the Overview page's values in step with the AppModel. Model signals restart a
 * zero-interval single-shot timer, so that a burst of changes runs one rebuildAll. That rebuild
 * refreshes the hero, the hasReport flag, the status cards and the process rows, in that order.
 * The live refresh is started only when QML has finished setting properties, the page is live, a
 * model is set and the window, if there is one, has swapped its first frame. It is stopped on
 * leaving, on a model change and on destruction. Row actions (quit, force quit, reveal, menu) go
 * through ProcessUsageListModel::takeClick and act on the entry as it was shown. They check its
 * start time before ending anything.
 */
#include "app/dashboard/overview/DashboardPage.h"

#include "app/dashboard/DashboardText.h"
#include "app/dashboard/VariantList.h"
#include "app/dashboard/skeleton/SkeletonStatusCardKind.h"
#include "core/model/LocalizationSettings.h"
#include "core/status/ProcessControl.h"

#include <QSysInfo>

namespace roror {

// By default, start times come from the current process table, and reveals go to whatever model is
// set at the time of the call.
DashboardPage::DashboardPage(QObject* parent)
    : QObject(parent)
    , m_startTimes([] { return ProcessControl::listedStartTimes(); })
    , m_revealer([this](const QString& path) {
        // m_model is a QPointer, so a destroyed model reads as null here and the reveal is
        // skipped.
        if (m_model)
            m_model->revealFile(path);
    })
    , m_localHostName(QSysInfo::machineHostName())
{
    // A language switch changes every displayed text, so everything is rebuilt and each
    // text-bearing property is re-notified.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this, [this] {
        m_processes.setLanguage(language());
        rebuildAll();
        emit languageChanged();
        emit skeletonStatusTextChanged();
        emit forceQuitChanged();
        emit menuTargetChanged();
    });
    // With a zero interval and single shot, the timer fires after events already queued have run.
    // Restarts before that point merge into one timeout.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &DashboardPage::rebuildAll);
    connect(&m_processes, &ProcessUsageListModel::countChanged, this, &DashboardPage::processCountChanged);
    m_processes.setLanguage(language());
    m_hero.language = language();
    // Until a report arrives, the host line comes from the local host name alone.
    m_hero.hostSummary = DashboardView::hostSummary(std::nullopt, language(), m_localHostName);
}

DashboardPage::~DashboardPage()
{
    // Only a page that is live asked the model to run the live status, so only such a page stops
    // it.
    if (m_live && m_model)
        m_model->stopDashboardLiveStatus();
}

AppResolvedLanguage DashboardPage::language() const
{
    return DashboardText::currentLanguage();
}

void DashboardPage::setModel(AppModel* model)
{
    if (model == m_model)
        return;
    // Old connections are dropped first, so the previous model can no longer schedule rebuilds on
    // this page.
    for (const auto& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // The live refresh was started on the old model, so it is stopped there before the pointer
    // changes.
    if (m_live && m_model)
        m_model->stopDashboardLiveStatus();
    m_model = model;
    if (m_model) {
        // Report, process and live-state changes are all deferred to the timer, so one refresh
        // that changes several of them rebuilds once.
        const auto later = [this] { m_rebuild.start(); };
        m_modelConnections = {
            connect(m_model, &AppModel::statusReportChanged, this, later),
            connect(m_model, &AppModel::processUsageChanged, this, later),
            connect(m_model, &AppModel::isLiveStatusActiveChanged, this, later),
            connect(m_model, &AppModel::alertMessageChanged, this, &DashboardPage::messageShownChanged),
            // The skeleton's line shows only until the first report; after that, telling it of each
            // refresh would lay out and draw a hidden text twice a refresh.
            connect(m_model, &AppModel::isRefreshingStatusChanged, this,
                    [this] {
                        if (!m_hasReport)
                            emit skeletonStatusTextChanged();
                    }),
            connect(m_model, &QObject::destroyed, this,
                    [this] {
                        // The pointer is already cleared here; forget the connections and show nothing.
                        m_modelConnections.clear();
                        rebuildAll();
                        emit modelChanged();
                    }),
        };
        // A page that is already live restarts the refresh on the new model, subject to the same
        // conditions as startLiveWhenShown.
        if (m_live)
            startLiveWhenShown();
    }
    // Rebuilt at once, not through the timer, so the properties match the new model before
    // modelChanged is emitted.
    rebuildAll();
    emit modelChanged();
    emit skeletonStatusTextChanged();
    emit messageShownChanged();
}

void DashboardPage::setLive(bool live)
{
    if (live == m_live)
        return;
    // m_live is set before startLiveWhenShown runs, because that method reads it.
    m_live = live;
    if (live) {
        // Shown anew: the page's own choices start from their defaults.
        resetPageState();
        startLiveWhenShown();
    } else if (m_model) {
        m_model->stopDashboardLiveStatus();
    }
    emit liveChanged();
}

void DashboardPage::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    // Both frame hooks of the old window are cut, so its frames no longer start anything or mark
    // rows as drawn.
    disconnect(m_firstFrame);
    disconnect(m_framesShown);
    m_window = window;
    // A new window must draw again before the live refresh may start.
    m_windowDrawn = false;
    m_processes.setDrawnFramesTold(m_window != nullptr);
    if (m_window) {
        // A row's change counts from the frame that shows it.
        m_framesShown = connect(
            m_window, &QQuickWindow::frameSwapped, this, [this] { m_processes.placesDrawn(); }, Qt::QueuedConnection);
        // Swapped on the render thread where there is one; the start runs back on this one.
        m_firstFrame = connect(
            m_window, &QQuickWindow::frameSwapped, this,
            [this] {
                // Disconnected first, so only the first swapped frame starts the refresh.
                // m_framesShown stays connected for later frames.
                disconnect(m_firstFrame);
                m_windowDrawn = true;
                startLiveWhenShown();
            },
            Qt::QueuedConnection);
    }
    emit windowChanged();
}

void DashboardPage::classBegin()
{
    // Between classBegin and componentComplete, startLiveWhenShown does nothing, whatever order
    // QML sets live, model and window in.
    m_completing = true;
}

void DashboardPage::componentComplete()
{
    m_completing = false;
    startLiveWhenShown();
}

void DashboardPage::startLiveWhenShown()
{
    // With no window, no frame is waited for. With a window, m_windowDrawn must be set by its
    // first swap.
    if (!m_completing && m_live && m_model && (!m_window || m_windowDrawn))
        m_model->runDashboardLiveStatus();
}

void DashboardPage::resetPageState()
{
    // The sort goes back to CPU, and it emits only if it was something else.
    setProcessSort(ProcessUsageSort::cpu);
    closeMenu();
    if (m_forceQuitTarget) {
        m_forceQuitTarget.reset();
        emit forceQuitChanged();
    }
}

void DashboardPage::setProcessSort(ProcessUsageSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    // The user asked for this order: it shows at once, also while the rows are held.
    rebuildProcesses(true);
    emit processSortChanged();
}

void DashboardPage::setProcessSortRaw(const QString& raw)
{
    // A raw string that processUsageSortFromRaw does not recognise leaves the sort unchanged.
    if (const auto sort = processUsageSortFromRaw(raw))
        setProcessSort(*sort);
}

void DashboardPage::rebuildAll()
{
    // A pending deferred rebuild is cancelled, since this call already covers it.
    m_rebuild.stop();
    // The hero takes its figures while still hidden, so a first snapshot shows its ring in place
    // instead of sweeping up from nothing. The cards come after: a hidden grid layout would keep
    // laying out the cards a new list replaced.
    rebuildHero();
    updateHasReport();
    rebuildCards();
    rebuildProcesses();
}

void DashboardPage::updateHasReport()
{
    // No model counts the same as no report.
    const bool has = m_model && m_model->statusReport().has_value();
    if (has == m_hasReport)
        return;
    m_hasReport = has;
    emit hasReportChanged();
    emit skeletonStatusTextChanged();
}

void DashboardPage::rebuildCards()
{
    if (!m_model) {
        m_cards.setCards({});
        return;
    }
    // The cards come from both the report and the process usage, matching the two signals the
    // timer merges.
    m_cards.setCards(DashboardView::statusCards(m_model->statusReport(), m_model->processUsage(), language()));
}

void DashboardPage::rebuildHero()
{
    OverviewHeroCard hero;
    hero.language = language();
    // Without a model or report, the hero still gets the language, the disk text and host summary
    // for an empty report, and a false isLive.
    const std::optional<SystemReport> report = m_model ? m_model->statusReport() : std::nullopt;
    if (report) {
        hero.score = report->healthScore;
        hero.uptime = report->uptime;
    }
    hero.availableDiskText = DashboardView::availableDiskText(report, hero.language);
    hero.isLive = m_model && m_model->isLiveStatusActive();
    hero.hostSummary = DashboardView::hostSummary(report, hero.language, m_localHostName);
    // Comparing the whole value keeps heroChanged silent when a refresh changed nothing the hero
    // shows.
    if (hero == m_hero)
        return;
    m_hero = hero;
    emit heroChanged();
}

void DashboardPage::rebuildProcesses(bool reordered)
{
    QList<ProcessUsageEntry> entries;
    if (m_model) {
        const QList<SystemReport::ProcessInfo> rows
            = DashboardView::processRows(m_model->processUsage(), m_model->statusReport(), m_sort);
        // Start times are read once per rebuild, and each entry keeps the one listed for its pid
        // at this moment.
        entries = ProcessUsageRow::entries(rows, m_startTimes());
    }
    // Only a sort change pushes a new order past held rows; ordinary refreshes go through
    // setEntries.
    if (reordered)
        m_processes.setEntriesReordered(entries);
    else
        m_processes.setEntries(entries);
}

QString DashboardPage::forceQuitMessage() const
{
    if (!m_forceQuitTarget)
        return QString();
    return DashboardView::forceQuitMessage(m_forceQuitTarget->process.name, language());
}

QVariantList DashboardPage::skeletonCards() const
{
    return variantList(DashboardStatusSkeleton::cards(language()));
}

QString DashboardPage::skeletonStatusText() const
{
    return DashboardStatusSkeleton::statusText(m_model && m_model->isRefreshingStatus(), language());
}

bool DashboardPage::quit(int row)
{
    // A refused click returns false and does nothing more. A row whose process has already ended
    // still returns true, but nothing is ended.
    if (!m_processes.takeClick(row))
        return false;
    if (const auto entry = m_processes.entry(row); entry && !entry->ended)
        end(*entry, false);
    return true;
}

bool DashboardPage::requestForceQuit(int row)
{
    if (!m_processes.takeClick(row))
        return false;
    if (const auto entry = m_processes.entry(row))
        requestForceQuit(*entry);
    return true;
}

void DashboardPage::requestForceQuit(const ProcessUsageEntry& entry)
{
    // An ended process is not asked about, so forceQuitPending stays unchanged.
    if (entry.ended)
        return;
    m_forceQuitTarget = entry;
    emit forceQuitChanged();
}

void DashboardPage::confirmForceQuit()
{
    if (!m_forceQuitTarget)
        return;
    // The target is copied, so end works on a value that does not depend on m_forceQuitTarget
    // while it runs. The question is closed only afterwards.
    const ProcessUsageEntry target = *m_forceQuitTarget;
    end(target, true);
    m_forceQuitTarget.reset();
    emit forceQuitChanged();
}

void DashboardPage::cancelForceQuit()
{
    if (!m_forceQuitTarget)
        return;
    m_forceQuitTarget.reset();
    emit forceQuitChanged();
}

void DashboardPage::end(const ProcessUsageEntry& entry, bool force)
{
    if (!m_model)
        return;
    // Without a pid, there is nothing to compare, and the request goes straight to the model.
    if (entry.process.pid) {
        const QHash<qint64, quint64> listed = m_startTimes();
        const auto now = listed.constFind(*entry.process.pid);
        // A pid missing from the current table gives nullopt, which isSameProcess compares against
        // the start time kept from when the row was shown.
        const std::optional<quint64> listedNow = now != listed.constEnd() ? std::optional<quint64>(*now) : std::nullopt;
        if (!ProcessUsageRow::isSameProcess(entry.startTime, listedNow)) {
            // The process the user saw has ended, and its pid may belong to another one by now.
            m_model->setAlertMessage(ProcessControl::Failure::noSuchProcess().errorDescription());
            return;
        }
    }
    m_model->terminateProcess(entry.process, force);
}

void DashboardPage::reveal(int row)
{
    const auto entry = m_processes.entry(row);
    // Rows without a command have nothing to reveal, and the call does nothing.
    if (entry && entry->process.command)
        m_revealer(*entry->process.command);
}

bool DashboardPage::canReveal(int row) const
{
    const auto entry = m_processes.entry(row);
    return entry && ProcessUsageRow::hasRevealPath(entry->process);
}

bool DashboardPage::openMenuFor(int row)
{
    if (!m_processes.takeClick(row))
        return false;
    // An invalid row gives nullopt. menuTargetChanged is still emitted, and false is returned.
    m_menuTarget = m_processes.entry(row);
    emit menuTargetChanged();
    return m_menuTarget.has_value();
}

void DashboardPage::closeMenu()
{
    if (!m_menuTarget)
        return;
    m_menuTarget.reset();
    emit menuTargetChanged();
}

bool DashboardPage::menuCanTerminate() const
{
    // Needs an open menu on a process that has not ended, and a pid that ProcessControl allows
    // terminating.
    return m_menuTarget && !m_menuTarget->ended && ProcessControl::canTerminate(m_menuTarget->process.pid);
}

QString DashboardPage::menuQuitTitle() const
{
    return m_menuTarget ? ProcessUsageRow::quitTitle(m_menuTarget->process, language()) : QString();
}

QString DashboardPage::menuForceQuitTitle() const
{
    return m_menuTarget ? ProcessUsageRow::forceQuitTitle(m_menuTarget->process, language()) : QString();
}

bool DashboardPage::menuCanReveal() const
{
    return m_menuTarget && ProcessUsageRow::hasRevealPath(m_menuTarget->process);
}

void DashboardPage::quitMenuTarget()
{
    if (menuCanTerminate())
        end(*m_menuTarget, false);
}

void DashboardPage::forceQuitMenuTarget()
{
    // Even from the menu, force quit only raises the confirmation. confirmForceQuit does the
    // ending.
    if (menuCanTerminate())
        requestForceQuit(*m_menuTarget);
}

void DashboardPage::revealMenuTarget()
{
    if (m_menuTarget && m_menuTarget->process.command)
        m_revealer(*m_menuTarget->process.command);
}

void DashboardPage::setStartTimeSource(std::function<QHash<qint64, quint64>()> source)
{
    m_startTimes = std::move(source);
    // Rebuilt at once, so the rows carry start times from the new source before any action
    // compares them.
    rebuildProcesses();
}

void DashboardPage::setRevealer(std::function<void(const QString&)> revealer)
{
    m_revealer = std::move(revealer);
}

} // namespace roror
