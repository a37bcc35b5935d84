/*
 * Builds the model and carries its plumbing. The constructor wires the language, settings and
 * background signals. Every setter goes through assign, which emits the property's own signal and
 * then changed(). Failures go to the log, the banner and, if asked, the alert; page failures are
 * kept in both languages and rendered only when read. Runs are counted in m_runs: beginRun,
 * setRunDetail and endRun each call publishRunState, which derives isRunning, runningFeature and
 * runningDetail from the list. Per-slot request numbers let a newer request supersede an older
 * one's result.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/model/SystemReason.h"
#include "platform/SettingsStore.h"

#include <QPromise>
#include <utility>

namespace roror {

QString BilingualText::shown() const
{
    return LocalizationSettings::shared().text(zh, en);
}

using namespace appmodel;

// Delegates to the services constructor with the real services.
AppModel::AppModel(QObject* parent)
    : AppModel(AppModelServices::real(), parent)
{
}

AppModel::AppModel(AppModelServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_versionText(QStringLiteral("未检查"))
    , m_statusTitle(QStringLiteral("准备就绪"))
    , m_statusDetail(QStringLiteral("选择一个项目开始检查。"))
    , m_relay(std::make_shared<ThreadRelay>(this))
{
    // Home is read once, and it seeds both the scan path and the search for the analysis start.
    const QString homeNow = home();
    m_scanPath = homeNow;
    startAnalysisPath(homeNow);
    // The update line is kept in both languages so that the language handler below can show it
    // again.
    m_updateStatusTexts = {QStringLiteral("还没有检查更新。"), QStringLiteral("Updates have not been checked yet.")};
    m_updateStatusDetail = text(m_updateStatusTexts.first, m_updateStatusTexts.second);
    // After a language change, runningDetail is rebuilt through Run::said().shown(). Page failures
    // are announced again because pageFailure() renders its texts only when it is read.
    connect(&LocalizationSettings::shared(), &LocalizationSettings::preferenceChanged, this, [this] {
        const QString shown = text(m_updateStatusTexts.first, m_updateStatusTexts.second);
        if (shown != m_updateStatusDetail)
            setUpdateStatusDetail(m_updateStatusTexts.first, m_updateStatusTexts.second);
        // What the pages keep showing is read again in the new language.
        publishRunState();
        if (!m_pageFailures.empty()) {
            emit pageFailuresChanged();
            emit changed();
        }
    });
    // A Trash move the end of the last run cut in two is put right before any other begins.
    if (m_services.recoverTrashMoves)
        runTrashJob({}, m_services.recoverTrashMoves);
    if (m_services.makeUpdateInstaller)
        m_updateInstaller = m_services.makeUpdateInstaller();
    // Single-shot: no tick fires again unless it is scheduled again.
    m_liveTimer.setSingleShot(true);
    connect(&m_liveTimer, &QTimer::timeout, this, &AppModel::liveTick);
    connect(SettingsStore::notifier(), &SettingsNotifier::changed, this, &AppModel::takeStoredSettings);
    // A settings file the store cannot read is named, not shown as the defaults without a word.
    const auto unreadableSettings = [this, said = std::make_shared<QString>()](const QString& failure) {
        // The failure read before this model was made may also come by the signal.
        if (*said == failure)
            return;
        *said = failure;
        showAlert(log::model(), text("无法读取设置：", "The settings could not be read: ") + failure);
    };
    // The lambda is copied into the connection and also called directly below. Both copies share
    // `said` through the shared pointer, so a failure that arrives both ways is said once.
    connect(SettingsStore::notifier(), &SettingsNotifier::unreadable, this, unreadableSettings);
    if (const QString failure = SettingsStore::readFailure(); !failure.isEmpty())
        unreadableSettings(failure);
    connect(this, &AppModel::customWindowBackgroundPathChanged, this, [this] {
        // The picture is looked at again only when the path differs from the one last asked for.
        if (customWindowBackgroundPath() != m_backgroundLookPath)
            lookAtWindowBackground();
    });
    // The first look, made when the model starts.
    lookAtWindowBackground();
}

AppModel::~AppModel()
{
    // Trash batches still queued are dropped before the model goes away. The relay, which queued
    // work still holds, then stops bringing results to this model.
    stopTrashMoves();
    m_relay->detach();
}

// ---------------------------------------------------------------------------------------------
// Property plumbing

template <typename T, typename Signal>
void AppModel::assign(T& field, const T& value, Signal signal)
{
    // Nothing is compared first, so an equal value still notifies. A caller that wants no signal
    // must check for itself.
    field = value;
    emit(this->*signal)();
    emit changed();
}

void AppModel::setSelectedFeature(AppFeature value)
{
    assign(m_selectedFeature, value, &AppModel::selectedFeatureChanged);
}
void AppModel::setVersionText(const QString& value)
{
    assign(m_versionText, value, &AppModel::versionTextChanged);
}
void AppModel::setIsRunning(bool value)
{
    assign(m_isRunning, value, &AppModel::isRunningChanged);
}
void AppModel::setRunningFeature(const std::optional<AppFeature>& value)
{
    assign(m_runningFeature, value, &AppModel::runningFeatureChanged);
}
void AppModel::setStatusTitle(const QString& value)
{
    assign(m_statusTitle, value, &AppModel::statusTitleChanged);
}
void AppModel::setStatusDetail(const QString& value)
{
    assign(m_statusDetail, value, &AppModel::statusDetailChanged);
}
void AppModel::setStatusReport(const std::optional<SystemReport>& value)
{
    assign(m_statusReport, value, &AppModel::statusReportChanged);
}
void AppModel::setIsRefreshingStatus(bool value)
{
    assign(m_isRefreshingStatus, value, &AppModel::isRefreshingStatusChanged);
}
void AppModel::setIsLiveStatusActive(bool value)
{
    assign(m_isLiveStatusActive, value, &AppModel::isLiveStatusActiveChanged);
}
void AppModel::setProcessUsage(const QList<SystemReport::ProcessInfo>& value)
{
    assign(m_processUsage, value, &AppModel::processUsageChanged);
}
void AppModel::setAnalysisReport(const std::optional<AnalysisReport>& value)
{
    assign(m_analysisReport, value, &AppModel::analysisReportChanged);
}
void AppModel::setCleanPreviewReport(const std::optional<CleanPreviewReport>& value)
{
    assign(m_cleanPreviewReport, value, &AppModel::cleanPreviewReportChanged);
    // Every report stored comes from a request started after the last change of the protection
    // list: that change makes older requests superseded.
    setCleanPreviewStale(false);
}
void AppModel::setCleanPreviewStale(bool value)
{
    assign(m_cleanPreviewStale, value, &AppModel::cleanPreviewStaleChanged);
}
void AppModel::setOptimizePreviewReport(const std::optional<OptimizePreviewReport>& value)
{
    assign(m_optimizePreviewReport, value, &AppModel::optimizePreviewReportChanged);
}
void AppModel::setInstallerPreviewReport(const std::optional<InstallerPreviewReport>& value)
{
    assign(m_installerPreviewReport, value, &AppModel::installerPreviewReportChanged);
}
void AppModel::setPurgePreviewReport(const std::optional<PurgePreviewReport>& value)
{
    assign(m_purgePreviewReport, value, &AppModel::purgePreviewReportChanged);
}
void AppModel::setUninstallPreviewReport(const std::optional<UninstallPreviewReport>& value)
{
    assign(m_uninstallPreviewReport, value, &AppModel::uninstallPreviewReportChanged);
}
void AppModel::setScanPath(const QString& value)
{
    assign(m_scanPath, value, &AppModel::scanPathChanged);
}
void AppModel::setAnalysisPath(const QString& value)
{
    assign(m_analysisPath, value, &AppModel::analysisPathChanged);
}
void AppModel::setRecentScanPaths(const QStringList& value)
{
    assign(m_recentScanPaths, value, &AppModel::recentScanPathsChanged);
}
void AppModel::setCleanWhitelistText(const QString& value)
{
    assign(m_cleanWhitelistText, value, &AppModel::cleanWhitelistTextChanged);
}
void AppModel::setShowingCleanProtectionSheet(bool value)
{
    assign(m_showingCleanProtectionSheet, value, &AppModel::showingCleanProtectionSheetChanged);
}
void AppModel::setOptimizeWhitelistSelection(const QSet<QString>& value)
{
    assign(m_optimizeWhitelistSelection, value, &AppModel::optimizeWhitelistSelectionChanged);
}
void AppModel::setOptimizeWhitelistCustomKeys(const QStringList& value)
{
    assign(m_optimizeWhitelistCustomKeys, value, &AppModel::optimizeWhitelistCustomKeysChanged);
}
void AppModel::setShowingOptimizeProtectionSheet(bool value)
{
    assign(m_showingOptimizeProtectionSheet, value, &AppModel::showingOptimizeProtectionSheetChanged);
}
void AppModel::setPendingAction(const std::optional<AppAction>& value)
{
    assign(m_pendingAction, value, &AppModel::pendingActionChanged);
}
void AppModel::setAlertMessage(const std::optional<QString>& value)
{
    assign(m_alertMessage, value, &AppModel::alertMessageChanged);
}
void AppModel::setIsCheckingForUpdates(bool value)
{
    assign(m_isCheckingForUpdates, value, &AppModel::isCheckingForUpdatesChanged);
}
void AppModel::setUpdateStatusDetail(const QString& zh, const QString& en)
{
    // Both texts are kept so that the one shown can follow the language; the text shown now is the
    // current language's.
    m_updateStatusTexts = {zh, en};
    assign(m_updateStatusDetail, text(zh, en), &AppModel::updateStatusDetailChanged);
}
void AppModel::setLatestUpdateVersionText(const std::optional<QString>& value)
{
    assign(m_latestUpdateVersionText, value, &AppModel::latestUpdateVersionTextChanged);
}
void AppModel::setUpdateDownloadURL(const std::optional<QUrl>& value)
{
    assign(m_updateDownloadURL, value, &AppModel::updateDownloadURLChanged);
}
void AppModel::setUpdateOwner(InstallTree::Owner value)
{
    assign(m_updateOwner, value, &AppModel::updateOwnerChanged);
}
void AppModel::setShowingUpdateSheet(bool value)
{
    assign(m_showingUpdateSheet, value, &AppModel::showingUpdateSheetChanged);
}
void AppModel::setWindowBackgroundRevision(int value)
{
    assign(m_windowBackgroundRevision, value, &AppModel::windowBackgroundRevisionChanged);
}

void AppModel::setStatus(const QString& title, const QString& detail)
{
    setStatusTitle(title);
    setStatusDetail(detail);
}

void AppModel::setUpdateInstallerState(const UpdateInstallerState& value)
{
    // The update sheet shows why the download or install failed.
    if (value.kind == UpdateInstallerState::Kind::failed)
        logShownError(log::update(), value.message);
    assign(m_updateInstallerState, value, &AppModel::updateInstallerStateChanged);
}

void AppModel::showAlert(const QLoggingCategory& category, const QString& message)
{
    // The raw message goes to the log, while the alert shows the reason rendered in the window's
    // language.
    logShownError(category, message);
    // A reason the system or a store wrote in English is said in the window's language.
    setAlertMessage(SystemReason::shown(message));
}

void AppModel::showFailure(const QLoggingCategory& category, const QString& title, const QString& error, bool alert)
{
    // A cancelled service leaves no text of its own.
    const QString detail
        = error.isEmpty() ? text("发生了未知错误。", "An unknown error occurred.") : SystemReason::shown(error);
    logShownError(category, title + QStringLiteral(": ") + detail);
    setStatus(title, detail);
    // The alert repeats the banner's detail only for runs the user started.
    if (alert)
        setAlertMessage(detail);
}

void AppModel::showPageFailure(AppFeature page, const QLoggingCategory& category, const BilingualText& title,
                               const QString& error)
{
    // A cancelled service leaves no text of its own.
    showPageFailure(
        page, category, title,
        error.isEmpty() ? both("发生了未知错误。", "An unknown error occurred.") : BilingualText::same(error), false);
}

void AppModel::showPageFailure(AppFeature page, const QLoggingCategory& category, const BilingualText& title,
                               const BilingualText& detail, bool alert, bool left)
{
    // The banner takes the texts of the current language, while the record keeps both for the page
    // to read again.
    showFailure(category, title.shown(), detail.shown(), alert);
    recordPageFailure(page, title, detail, left);
}

void AppModel::recordPageFailure(AppFeature page, const BilingualText& title, const BilingualText& detail, bool left)
{
    // This replaces any earlier failure of the page, one left behind by a run included.
    m_pageFailures[page] = RecordedFailure{title, detail, left};
    emit pageFailuresChanged();
    emit changed();
}

void AppModel::clearPageFailure(AppFeature page, bool evenLeft)
{
    const auto found = m_pageFailures.find(page);
    // A note left behind by a run stays unless `evenLeft` is set; beginRun passes false, so a new
    // run keeps it.
    if (found == m_pageFailures.end() || (found->second.left && !evenLeft))
        return;
    m_pageFailures.erase(found);
    emit pageFailuresChanged();
    emit changed();
}

std::optional<AppModel::PageFailure> AppModel::pageFailure(AppFeature feature) const
{
    const auto found = m_pageFailures.find(feature);
    if (found == m_pageFailures.end())
        return std::nullopt;
    return PageFailure{found->second.title.shown(), found->second.detail.shown()};
}

void AppModel::logShownError(const QLoggingCategory& category, const QString& message) const
{
    qCWarning(category).noquote() << message;
}

QString AppModel::home() const
{
    return m_services.homePath();
}

double AppModel::nowSeconds() const
{
    // Milliseconds become seconds: 1500 ms gives 1.5.
    return static_cast<double>(m_services.now().toMSecsSinceEpoch()) / 1000.0;
}

QFuture<void> AppModel::track(const std::function<void(Done)>& body)
{
    // The shared promise lives as long as some copy of the done callback does. QPromise cancels
    // its future if it is destroyed unfinished, so a body that drops `done` without calling it
    // ends the future cancelled.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    body([promise] { promise->finish(); });
    return future;
}

// ---------------------------------------------------------------------------------------------
// Busy state and superseded requests

quint64 AppModel::beginRun(std::optional<AppFeature> feature, const BilingualText& detail)
{
    // The id is pre-incremented, so ids start at 1 and 0 is never given out.
    const quint64 id = ++m_nextRunId;
    // A new run of a page's action replaces what its last one said; what a clean left stays named
    // until the next clean.
    if (feature)
        clearPageFailure(*feature, false);
    // Told from the kind's threads; the run's state is read again on this one.
    auto waits = std::make_shared<WorkWaits>([relay = m_relay, this] { relay->post([this] { publishRunState(); }); });
    // Runs are appended, so the newest run sits last, and each lookup below scans from the back.
    m_runs.append(Run{id, feature, detail, std::move(waits)});
    publishRunState();
    return id;
}

std::shared_ptr<WorkWaits> AppModel::waitsOf(quint64 run) const
{
    for (const Run& r : m_runs) {
        if (r.id == run)
            return r.waits;
    }
    return nullptr;
}

BilingualText AppModel::Run::said() const
{
    // A run with no waits, or one not waiting, says its own detail.
    if (!waits || !waits->waiting())
        return detail;
    const QString place = waits->place();
    if (place.isEmpty())
        return both("正在等待前一项任务结束。", "Waiting for the run before it to end.");
    return BilingualText{QStringLiteral("正在等待“%1”上的前一项任务结束。").arg(place),
                         QStringLiteral("Waiting for the run before it on “%1” to end.").arg(place)};
}

bool AppModel::runWaits(AppFeature feature) const
{
    // Only the newest run of the feature decides; older runs of the same feature are ignored.
    for (auto it = m_runs.crbegin(); it != m_runs.crend(); ++it) {
        if (it->feature == feature)
            return it->waits && it->waits->waiting();
    }
    return false;
}

void AppModel::setRunDetail(AppFeature feature, const BilingualText& detail)
{
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        if (it->feature == feature) {
            it->detail = detail;
            break;
        }
    }
    // The status line takes the detail even when the feature has no run.
    setStatusDetail(detail.shown());
    publishRunState();
}

std::optional<QString> AppModel::runDetail(AppFeature feature) const
{
    for (auto it = m_runs.crbegin(); it != m_runs.crend(); ++it) {
        if (it->feature == feature)
            return it->said().shown();
    }
    return std::nullopt;
}

void AppModel::endRun(quint64 run)
{
    // An unknown id removes nothing, but the state is still published again.
    m_runs.removeIf([run](const Run& r) { return r.id == run; });
    publishRunState();
}

void AppModel::publishRunState()
{
    // Runs without a feature count toward isRunning. With runs [clean, no feature], isRunning is
    // true while the feature and the detail come from the clean run.
    setIsRunning(!m_runs.isEmpty());
    std::optional<AppFeature> feature;
    QString detail;
    for (auto it = m_runs.crbegin(); it != m_runs.crend(); ++it) {
        if (it->feature) {
            feature = it->feature;
            detail = it->said().shown();
            break;
        }
    }
    // The line first: a page that becomes busy shows its own run's words from the start.
    assign(m_runningDetail, detail, &AppModel::runningDetailChanged);
    setRunningFeature(feature);
    // Emitted on every call, even when no derived property changed.
    emit runsChanged();
}

quint64 AppModel::startRequest(ReportSlot slot)
{
    // Each call bumps the slot's number. If request 3 is followed by request 4, the result of
    // request 3 compares 3 with 4 and is dropped.
    return ++m_requestGeneration[static_cast<size_t>(slot)];
}

bool AppModel::isCurrentRequest(ReportSlot slot, quint64 request) const
{
    return m_requestGeneration[static_cast<size_t>(slot)] == request;
}

} // namespace roror
