/*
 * Keeps the dashboard's system report and process table filled and fresh, and lets the user end a
 * process. Samples are taken in pool runs, and their results come back through the relay before
 * they are stored. Every path ends by calling its Done, also when a sample fails. One-off
 * refreshes and the live loop share m_isRefreshingStatus, so a refresh that finds it set either
 * gives up or waits for the next tick. m_liveLoopWanted and m_liveLoopRefreshing let the loop end
 * only after its refresh under way has returned.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"

namespace roror {

using namespace appmodel;

QFuture<void> AppModel::primeDashboardSnapshotIfNeeded()
{
    return track([this](Done done) { primeDashboardSnapshotIfNeeded(done); });
}

// Fills only what is missing: the report first, then the process table, each in its own pool run.
// A failed sample leaves its part empty and still calls done, so the next prime tries it again.
void AppModel::primeDashboardSnapshotIfNeeded(Done done)
{
    // Runs second, once a report is stored or its run has failed. A process table that is not
    // empty is kept as it is.
    const auto processes = [this, done] {
        if (!m_processUsage.isEmpty()) {
            done();
            return;
        }
        runOnPool<QList<SystemReport::ProcessInfo>>(m_relay, m_services.processSnapshot,
                                                    [this, done](Outcome<QList<SystemReport::ProcessInfo>> outcome) {
                                                        if (outcome.value)
                                                            setProcessUsage(*outcome.value);
                                                        done();
                                                    });
    };
    // A report already stored skips the status sample and goes straight to the processes.
    if (m_statusReport) {
        processes();
        return;
    }
    const auto snapshot = m_services.statusSnapshot;
    // The snapshot is handed the language: it never reads the settings file on its thread.
    const AppResolvedLanguage language = LocalizationSettings::shared().resolvedLanguage();
    runOnPool<SystemReport>(
        m_relay,
        [snapshot, language] {
            const AppLocalization::LanguageScope scope(language);
            // Sampled without a process table (nullopt); the table comes from the separate run in
            // processes.
            return snapshot(std::nullopt);
        },
        [this, processes](Outcome<SystemReport> outcome) {
            if (outcome.value)
                setStatusReport(*outcome.value);
            processes();
        });
}

QFuture<void> AppModel::refreshDashboardStatus(bool announce)
{
    return track([this, announce](Done done) { refreshDashboardStatus(announce, done); });
}

// A refresh already under way ends this one at once, without sampling, and still calls done.
// Priming comes first, so an empty dashboard is filled before the busy flag is raised.
void AppModel::refreshDashboardStatus(bool announce, Done done)
{
    if (m_isRefreshingStatus) {
        done();
        return;
    }
    primeDashboardSnapshotIfNeeded([this, announce, done] {
        setIsRefreshingStatus(true);
        refreshStatusReport(announce, [this, done] {
            setIsRefreshingStatus(false);
            done();
        });
    });
}

// Takes both samples in one pool run, so the stored report is built from the same table that is
// stored with it. On failure nothing is stored, no status text changes, and done still runs.
void AppModel::refreshStatusReport(bool announce, Done done)
{
    using Sample = std::pair<SystemReport, QList<SystemReport::ProcessInfo>>;
    const auto processSnapshot = m_services.processSnapshot;
    const auto statusSnapshot = m_services.statusSnapshot;
    const AppResolvedLanguage language = LocalizationSettings::shared().resolvedLanguage();
    runOnPool<Sample>(
        m_relay,
        [processSnapshot, statusSnapshot, language] {
            const AppLocalization::LanguageScope scope(language);
            // The table is read once and handed to the snapshot.
            const QList<SystemReport::ProcessInfo> processes = processSnapshot();
            return Sample{statusSnapshot(processes), processes};
        },
        [this, announce, done](Outcome<Sample> outcome) {
            if (outcome.value) {
                setStatusReport(outcome.value->first);
                setProcessUsage(outcome.value->second);
                // The live loop passes false, so its ticks leave the banner alone.
                if (announce) {
                    setStatusTitle(text("状态已更新", "Status Updated"));
                    setStatusDetail(text("电脑当前状态已经刷新。", "Current system status has been refreshed."));
                }
            }
            done();
        });
}

// Starting while the loop already runs restarts nothing. The timer is stopped, and either the
// refresh under way or this new one schedules the next tick.
void AppModel::runDashboardLiveStatus()
{
    m_liveLoopWanted = true;
    m_liveTimer.stop();
    setIsLiveStatusActive(true);
    if (m_liveLoopRefreshing)
        return; // the refresh under way schedules the next tick
    m_liveLoopRefreshing = true;
    refreshDashboardStatus(false, [this] {
        m_liveLoopRefreshing = false;
        scheduleLiveTick();
    });
}

void AppModel::stopDashboardLiveStatus()
{
    // scheduleLiveTick and liveTick read this flag and end the loop instead of starting the timer
    // again.
    m_liveLoopWanted = false;
    m_liveTimer.stop();
    // A refresh under way still stores its results; the loop ends when it is back.
    if (!m_liveLoopRefreshing && m_isLiveStatusActive)
        setIsLiveStatusActive(false);
}

void AppModel::scheduleLiveTick()
{
    if (!m_liveLoopWanted) {
        finishLiveLoop();
        return;
    }
    // Started here after each loop refresh or skipped tick, so the interval counts from the end of
    // the last refresh, not from the last start.
    m_liveTimer.start(m_services.liveStatusIntervalMs);
}

void AppModel::finishLiveLoop()
{
    m_liveTimer.stop();
    if (m_isLiveStatusActive)
        setIsLiveStatusActive(false);
}

// A tick that finds a one-off refresh running skips its sample and waits another interval.
// Otherwise it refreshes like refreshDashboardStatus, without that method's busy check, and marks
// the refresh as the loop's so that a restart or stop waits for it.
void AppModel::liveTick()
{
    if (!m_liveLoopWanted) {
        finishLiveLoop();
        return;
    }
    if (m_isRefreshingStatus) {
        scheduleLiveTick();
        return;
    }
    m_liveLoopRefreshing = true;
    primeDashboardSnapshotIfNeeded([this] {
        setIsRefreshingStatus(true);
        refreshStatusReport(false, [this] {
            setIsRefreshingStatus(false);
            m_liveLoopRefreshing = false;
            scheduleLiveTick();
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Process termination

void AppModel::terminateProcess(const SystemReport::ProcessInfo& process, bool force)
{
    // A process without a pid cannot be addressed, so nothing is done or shown.
    if (!process.pid)
        return;
    const qint64 pid = *process.pid;
    const QString name = SystemReport::ProcessInfo::shownName(process.name).value_or(text("进程", "the process"));
    // If the call fails, both lists stay untouched and the error is shown instead.
    try {
        m_services.terminateProcess(pid, force);
    } catch (...) {
        showAlert(log::status(), describeError(std::current_exception()));
        return;
    }
    // Drops the process from the table and from the report's top list at once, without waiting for
    // the next sample. Entries without a pid are kept.
    const auto samePid = [pid](const SystemReport::ProcessInfo& info) { return info.pid && *info.pid == pid; };
    QList<SystemReport::ProcessInfo> processes = m_processUsage;
    processes.removeIf(samePid);
    setProcessUsage(processes);
    if (m_statusReport) {
        SystemReport report = *m_statusReport;
        report.topProcesses.removeIf(samePid);
        setStatusReport(report);
    }
    if (force) {
        setStatusTitle(text("已强制结束", "Force Quit"));
        setStatusDetail(text(QStringLiteral("已强制结束 ") + name + QStringLiteral("。"),
                             QStringLiteral("Force-quit ") + name + QStringLiteral(".")));
    } else {
        setStatusTitle(text("已请求退出", "Termination Requested"));
        setStatusDetail(text(QStringLiteral("已请求 ") + name + QStringLiteral(" 退出。"),
                             QStringLiteral("Asked ") + name + QStringLiteral(" to quit.")));
    }
}

} // namespace roror
