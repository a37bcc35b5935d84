#pragma once

#include "app/model/AppModelServices.h"
#include "app/model/ThreadRelay.h"
#include "core/model/AppAction.h"
#include "core/model/AppFeature.h"
#include "core/model/AppLocalization.h"
#include "base/WorkKind.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <utility>

namespace roror {

// A text the model wrote in both languages: the one read follows the language choice of the moment
// it is read, so what a page keeps showing switches with the window.
struct BilingualText {
    QString zh;
    QString en;

    // The same text whatever the language (a name, a system's reason).
    static BilingualText same(const QString& text) { return {text, text}; }
    QString shown() const;
    bool operator==(const BilingualText&) const = default;
};

// The one view-model of the window. It lives on the GUI thread and every field changes only
// there. Each published property has its own NOTIFY signal, emitted on every assignment (also
// of an equal value), followed by the model-wide `changed()`. The persisted counters and
// appearance settings read and write the user-defaults store directly; they announce themselves
// through their own signal only. Work off the GUI thread comes back to the GUI thread as a posted
// event, so nothing arrives after the model is gone.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window owns the one model")

    // Published.
    Q_PROPERTY(
        roror::AppFeature selectedFeature READ selectedFeature WRITE setSelectedFeature NOTIFY selectedFeatureChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(std::optional<roror::AppFeature> runningFeature READ runningFeature NOTIFY runningFeatureChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusTitleChanged)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY statusDetailChanged)
    // What the run behind runningFeature says of its own work: the busy strip's line. The status
    // detail is whoever wrote last, which may be another page's run that ended meanwhile.
    Q_PROPERTY(QString runningDetail READ runningDetail NOTIFY runningDetailChanged)
    Q_PROPERTY(std::optional<roror::SystemReport> statusReport READ statusReport NOTIFY statusReportChanged)
    Q_PROPERTY(bool isRefreshingStatus READ isRefreshingStatus NOTIFY isRefreshingStatusChanged)
    Q_PROPERTY(bool isLiveStatusActive READ isLiveStatusActive NOTIFY isLiveStatusActiveChanged)
    Q_PROPERTY(QList<roror::SystemReport::ProcessInfo> processUsage READ processUsage NOTIFY processUsageChanged)
    Q_PROPERTY(std::optional<roror::AnalysisReport> analysisReport READ analysisReport NOTIFY analysisReportChanged)
    Q_PROPERTY(std::optional<roror::CleanPreviewReport> cleanPreviewReport READ cleanPreviewReport NOTIFY
                   cleanPreviewReportChanged)
    // The Smart Clean preview was measured before the protection list last changed: it is being
    // measured again, and no clean starts from it meanwhile.
    Q_PROPERTY(bool cleanPreviewStale READ cleanPreviewStale NOTIFY cleanPreviewStaleChanged)
    Q_PROPERTY(std::optional<roror::OptimizePreviewReport> optimizePreviewReport READ optimizePreviewReport NOTIFY
                   optimizePreviewReportChanged)
    Q_PROPERTY(std::optional<roror::InstallerPreviewReport> installerPreviewReport READ installerPreviewReport NOTIFY
                   installerPreviewReportChanged)
    Q_PROPERTY(std::optional<roror::PurgePreviewReport> purgePreviewReport READ purgePreviewReport NOTIFY
                   purgePreviewReportChanged)
    Q_PROPERTY(std::optional<roror::UninstallPreviewReport> uninstallPreviewReport READ uninstallPreviewReport NOTIFY
                   uninstallPreviewReportChanged)
    Q_PROPERTY(QString scanPath READ scanPath NOTIFY scanPathChanged)
    Q_PROPERTY(QString analysisPath READ analysisPath NOTIFY analysisPathChanged)
    Q_PROPERTY(QStringList recentScanPaths READ recentScanPaths NOTIFY recentScanPathsChanged)
    Q_PROPERTY(
        QString cleanWhitelistText READ cleanWhitelistText WRITE setCleanWhitelistText NOTIFY cleanWhitelistTextChanged)
    Q_PROPERTY(bool showingCleanProtectionSheet READ showingCleanProtectionSheet WRITE setShowingCleanProtectionSheet
                   NOTIFY showingCleanProtectionSheetChanged)
    Q_PROPERTY(QSet<QString> optimizeWhitelistSelection READ optimizeWhitelistSelection WRITE
                   setOptimizeWhitelistSelection NOTIFY optimizeWhitelistSelectionChanged)
    Q_PROPERTY(QStringList optimizeWhitelistCustomKeys READ optimizeWhitelistCustomKeys NOTIFY
                   optimizeWhitelistCustomKeysChanged)
    Q_PROPERTY(bool showingOptimizeProtectionSheet READ showingOptimizeProtectionSheet WRITE
                   setShowingOptimizeProtectionSheet NOTIFY showingOptimizeProtectionSheetChanged)
    Q_PROPERTY(std::optional<roror::AppAction> pendingAction READ pendingAction WRITE setPendingAction NOTIFY
                   pendingActionChanged)
    Q_PROPERTY(std::optional<QString> alertMessage READ alertMessage WRITE setAlertMessage NOTIFY alertMessageChanged)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY isCheckingForUpdatesChanged)
    Q_PROPERTY(QString updateStatusDetail READ updateStatusDetail NOTIFY updateStatusDetailChanged)
    Q_PROPERTY(std::optional<QString> latestUpdateVersionText READ latestUpdateVersionText NOTIFY
                   latestUpdateVersionTextChanged)
    Q_PROPERTY(std::optional<QUrl> updateDownloadURL READ updateDownloadURL NOTIFY updateDownloadURLChanged)
    Q_PROPERTY(roror::UpdateInstallerState updateInstallerState READ updateInstallerState WRITE setUpdateInstallerState
                   NOTIFY updateInstallerStateChanged)
    Q_PROPERTY(
        bool showingUpdateSheet READ showingUpdateSheet WRITE setShowingUpdateSheet NOTIFY showingUpdateSheetChanged)
    Q_PROPERTY(int windowBackgroundRevision READ windowBackgroundRevision NOTIFY windowBackgroundRevisionChanged)

    // Persisted in the user-defaults store.
    Q_PROPERTY(double lastInstallerScanDate READ lastInstallerScanDate NOTIFY lastInstallerScanDateChanged)
    Q_PROPERTY(qint64 lastInstallerCleanedCount READ lastInstallerCleanedCount NOTIFY lastInstallerCleanedCountChanged)
    Q_PROPERTY(qint64 lastInstallerCleanedBytes READ lastInstallerCleanedBytes NOTIFY lastInstallerCleanedBytesChanged)
    Q_PROPERTY(double lastPurgeScanDate READ lastPurgeScanDate NOTIFY lastPurgeScanDateChanged)
    Q_PROPERTY(qint64 lastPurgeCleanedCount READ lastPurgeCleanedCount NOTIFY lastPurgeCleanedCountChanged)
    Q_PROPERTY(qint64 lastPurgeCleanedBytes READ lastPurgeCleanedBytes NOTIFY lastPurgeCleanedBytesChanged)
    Q_PROPERTY(double lastAnalysisDate READ lastAnalysisDate NOTIFY lastAnalysisDateChanged)
    Q_PROPERTY(QString lastAnalysisPathStored READ lastAnalysisPathStored NOTIFY lastAnalysisPathStoredChanged)
    Q_PROPERTY(qint64 lastAnalysisTotalSize READ lastAnalysisTotalSize NOTIFY lastAnalysisTotalSizeChanged)
    Q_PROPERTY(qint64 lastAnalysisTotalFiles READ lastAnalysisTotalFiles NOTIFY lastAnalysisTotalFilesChanged)
    Q_PROPERTY(double lastOptimizeDate READ lastOptimizeDate NOTIFY lastOptimizeDateChanged)
    Q_PROPERTY(qint64 lastOptimizeCount READ lastOptimizeCount NOTIFY lastOptimizeCountChanged)
    Q_PROPERTY(double lastUninstallDate READ lastUninstallDate NOTIFY lastUninstallDateChanged)
    Q_PROPERTY(qint64 lastUninstallCount READ lastUninstallCount NOTIFY lastUninstallCountChanged)
    Q_PROPERTY(double lastCleanDate READ lastCleanDate NOTIFY lastCleanDateChanged)
    Q_PROPERTY(qint64 lastCleanCount READ lastCleanCount NOTIFY lastCleanCountChanged)
    Q_PROPERTY(bool showHealthAura READ showHealthAura WRITE setShowHealthAura NOTIFY showHealthAuraChanged)
    Q_PROPERTY(
        QString customWindowBackgroundPath READ customWindowBackgroundPath NOTIFY customWindowBackgroundPathChanged)

public:
    // The user-defaults keys of the eighteen persisted properties, in declaration order.
    static const QStringList& persistedKeys();
    // The name of the picture the user chose, beside the installed copy it belongs to, so a copy
    // stored without it (by an earlier version) is never shown under another picture's name.
    inline static const QString customWindowBackgroundChosenNameKey
        = QStringLiteral("customWindowBackgroundChosenName");

    // With the real engines, probes, update service and platform.
    explicit AppModel(QObject* parent = nullptr);
    explicit AppModel(AppModelServices services, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Published state ----
    AppFeature selectedFeature() const { return m_selectedFeature; }
    void setSelectedFeature(AppFeature value);
    QString versionText() const { return m_versionText; }
    bool isRunning() const { return m_isRunning; }
    std::optional<AppFeature> runningFeature() const { return m_runningFeature; }
    QString statusTitle() const { return m_statusTitle; }
    QString statusDetail() const { return m_statusDetail; }
    QString runningDetail() const { return m_runningDetail; }
    // What the newest run of `feature` still queued or under way says of its work; none while the
    // feature has no run, whatever runs beside it.
    std::optional<QString> runDetail(AppFeature feature) const;
    // The newest run of `feature` waits its turn behind other work and has not started yet.
    bool runWaits(AppFeature feature) const;
    std::optional<SystemReport> statusReport() const { return m_statusReport; }
    bool isRefreshingStatus() const { return m_isRefreshingStatus; }
    bool isLiveStatusActive() const { return m_isLiveStatusActive; }
    QList<SystemReport::ProcessInfo> processUsage() const { return m_processUsage; }
    std::optional<AnalysisReport> analysisReport() const { return m_analysisReport; }
    std::optional<CleanPreviewReport> cleanPreviewReport() const { return m_cleanPreviewReport; }
    bool cleanPreviewStale() const { return m_cleanPreviewStale; }
    std::optional<OptimizePreviewReport> optimizePreviewReport() const { return m_optimizePreviewReport; }
    std::optional<InstallerPreviewReport> installerPreviewReport() const { return m_installerPreviewReport; }
    std::optional<PurgePreviewReport> purgePreviewReport() const { return m_purgePreviewReport; }
    std::optional<UninstallPreviewReport> uninstallPreviewReport() const { return m_uninstallPreviewReport; }
    QString scanPath() const { return m_scanPath; }
    QString analysisPath() const { return m_analysisPath; }
    QStringList recentScanPaths() const { return m_recentScanPaths; }
    QString cleanWhitelistText() const { return m_cleanWhitelistText; }
    void setCleanWhitelistText(const QString& value);
    bool showingCleanProtectionSheet() const { return m_showingCleanProtectionSheet; }
    void setShowingCleanProtectionSheet(bool value);
    QSet<QString> optimizeWhitelistSelection() const { return m_optimizeWhitelistSelection; }
    void setOptimizeWhitelistSelection(const QSet<QString>& value);
    QStringList optimizeWhitelistCustomKeys() const { return m_optimizeWhitelistCustomKeys; }
    bool showingOptimizeProtectionSheet() const { return m_showingOptimizeProtectionSheet; }
    void setShowingOptimizeProtectionSheet(bool value);
    std::optional<AppAction> pendingAction() const { return m_pendingAction; }
    void setPendingAction(const std::optional<AppAction>& value);
    std::optional<QString> alertMessage() const { return m_alertMessage; }
    void setAlertMessage(const std::optional<QString>& value);
    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    QString updateStatusDetail() const { return m_updateStatusDetail; }
    std::optional<QString> latestUpdateVersionText() const { return m_latestUpdateVersionText; }
    std::optional<QUrl> updateDownloadURL() const { return m_updateDownloadURL; }
    // Who owns the running install, known once a check found an update to install.
    InstallTree::Owner updateOwner() const { return m_updateOwner; }
    UpdateInstallerState updateInstallerState() const { return m_updateInstallerState; }
    void setUpdateInstallerState(const UpdateInstallerState& value);
    bool showingUpdateSheet() const { return m_showingUpdateSheet; }
    void setShowingUpdateSheet(bool value);
    UpdateInstaller* updateInstaller() const { return m_updateInstaller.get(); }
    int windowBackgroundRevision() const { return m_windowBackgroundRevision; }

    // ---- Persisted state (read from and written to the store at each use) ----
    double lastInstallerScanDate() const;
    qint64 lastInstallerCleanedCount() const;
    qint64 lastInstallerCleanedBytes() const;
    double lastPurgeScanDate() const;
    qint64 lastPurgeCleanedCount() const;
    qint64 lastPurgeCleanedBytes() const;
    double lastAnalysisDate() const;
    QString lastAnalysisPathStored() const;
    qint64 lastAnalysisTotalSize() const;
    qint64 lastAnalysisTotalFiles() const;
    double lastOptimizeDate() const;
    qint64 lastOptimizeCount() const;
    double lastUninstallDate() const;
    qint64 lastUninstallCount() const;
    double lastCleanDate() const;
    qint64 lastCleanCount() const;
    bool showHealthAura() const;
    // Shown at once and saved off the GUI thread; a value the file did not take goes back, with
    // the alert.
    void setShowHealthAura(bool value);
    QString customWindowBackgroundPath() const;
    // Saves the language choice off the GUI thread and takes it once the file has it; a choice the
    // file did not take is not taken (the earlier one is announced again) and the alert says why.
    void chooseLanguage(AppLanguagePreference preference);

    // ---- Start-up ----
    // The window's start-up task, strictly in order: environment texts, background path check,
    // optimization safeguards, first status snapshot, silent update check.
    QFuture<void> runStartupSequence();
    void refreshEnvironment();

    // ---- Actions ----
    // Opens a protection-list editor, parks a destructive action, or runs the action soon
    // (after the caller returns).
    void request(const AppAction& action);
    void confirmPendingAction();
    // The dispatcher. The future finishes after the branch has stored its results and the busy
    // state has been released.
    QFuture<void> execute(const AppAction& action, bool parseOutput = false);
    void openSystemSettingsPane(const QString& url);

    // ---- The desktop ----
    // Show an item in the desktop's file manager (else open its folder), or open the item itself;
    // when nothing on the desktop answers, the alert says so and names the path.
    void revealFile(const QString& path);
    void openFile(const QString& path);

    // ---- Protection-list editors ----
    // How a save ended. Only a saved list closes its sheet: a save refused for what the editor
    // holds (a line that can never match, a list that could not be read) or one the disk did not
    // take keeps the sheet open with what was typed, to be mended or saved again.
    enum class EditorSave { saved, refused, notWritten };
    // The file is read on a page run (the home may lie on a share that stopped answering); the
    // editor takes it on the model's thread once it arrives, and only the newest load counts. The
    // future ends once the model has taken it (or a newer load took its place). A read that stands
    // still past the read limit ends as the folder having stopped answering.
    QFuture<void> loadCleanWhitelistEditor();
    // A refusal ends the future at once; a write runs off the GUI thread and the future ends once
    // the model has taken its outcome (the banner, or the alert).
    QFuture<EditorSave> saveCleanWhitelistEditor();
    QFuture<void> loadOptimizeWhitelistEditor();
    QFuture<EditorSave> saveOptimizeWhitelistEditor();
    // Why the last load of each list failed; absent once a load succeeds. While it is set the
    // editor's save refuses to write over the file.
    std::optional<QString> cleanWhitelistLoadError() const { return m_cleanWhitelistLoadError; }
    std::optional<QString> optimizeWhitelistLoadError() const { return m_optimizeWhitelistLoadError; }
    // A load is on its way: what the editor holds is not the file yet, so it is not saved.
    bool cleanWhitelistLoading() const { return m_cleanWhitelistLoad.pending; }
    bool optimizeWhitelistLoading() const { return m_optimizeWhitelistLoad.pending; }
    // How long a protection file's read may stand still before it is given up (tests).
    static void setProtectionReadLimit(std::chrono::milliseconds limit);

    // ---- Trash moves ----
    // Every move runs off the GUI thread, one batch after the other, with the busy state set for the
    // asking page; the results are stored back on the GUI thread. Each future finishes once they are.
    // The uninstall starts soon (after the caller returns) unless the selection is empty.
    QFuture<void> uninstallSelectedApps(const QList<UninstallPreviewReport::Entry>& entries);
    // `fromPage` is the page that asked: only a move from Project Cleanup counts in its counters.
    QFuture<void> moveToTrash(const std::optional<QString>& path, AppFeature fromPage = AppFeature::purge);
    QFuture<void> moveInstallersToTrash(const QStringList& paths);
    // Lets the move under way finish and drops every item after it, so closing never waits on a
    // batch (the model's destruction calls it). The futures of dropped batches end cancelled.
    void stopTrashMoves();

    // ---- Folder choices (the view runs the dialog; an empty path means it was cancelled) ----
    void chooseScanPath(const QString& chosenPath);
    void chooseAnalysisPath(const QString& chosenPath);

    // ---- Live status ----
    // Refreshes once, then again each interval after the end of the previous refresh, until
    // stopDashboardLiveStatus(). A tick that finds a refresh in flight is skipped.
    void runDashboardLiveStatus();
    void stopDashboardLiveStatus();
    QFuture<void> primeDashboardSnapshotIfNeeded();
    QFuture<void> refreshDashboardStatus(bool announce);

    // ---- Process termination ----
    void terminateProcess(const SystemReport::ProcessInfo& process, bool force);

    // ---- Storage analysis ----
    void analyzePath(const QString& path);
    void analyzeParentPath();

    // ---- Updates ----
    QFuture<void> checkForUpdates(bool silent);
    void installUpdate();

    // ---- Page failures ----
    // Why the latest run of a page's own action failed, for that page to show until the page's
    // next run starts (or, on the folder pages, another folder is chosen).
    struct PageFailure {
        QString title;
        QString detail;
        bool operator==(const PageFailure&) const = default;
    };
    std::optional<PageFailure> pageFailure(AppFeature feature) const;

    // ---- Window background ----
    // The installed image unless a look at the stored path found no file there. The looks run on
    // the background readings (the picture may lie on a share that stopped answering): one when the
    // model starts, one at each change of the path, and one after each ask once the last answered,
    // so a picture removed meanwhile is found gone. Until a look answers, the picture counts as there
    // (the backdrop's own reading then shows the plain base). Touches no disk.
    std::optional<QUrl> customWindowBackgroundURL() const;
    // The name of the picture the user chose for the installed image; the installed copy's own
    // name when the store does not say (a store written before the name was kept).
    QString customWindowBackgroundName() const;
    // The picture is decoded, copied and remembered off the GUI thread, one change after the other;
    // until all of that succeeded the earlier image, its file and the setting stay as they were, and
    // a failure is said in the alert. The future finishes once the outcome is in the model.
    QFuture<void> chooseWindowBackgroundImage(const QString& chosenPath);
    // Forgets the image, and removes the installed copies only once that is saved.
    QFuture<void> clearWindowBackgroundImage();
    // Looks at the stored picture again and forgets the path once the look found no file there; a
    // look that does not answer forgets nothing. The future ends once the look answered or was
    // given up, with the path forgotten by then.
    QFuture<void> sanitizeWindowBackgroundPathIfNeeded();
    // How long a look at the background picture may stand still before it is given up (tests).
    static void setBackgroundLookLimit(std::chrono::milliseconds limit);

signals:
    // After every change of any published property.
    void changed();

    void selectedFeatureChanged();
    void versionTextChanged();
    void isRunningChanged();
    void runningFeatureChanged();
    void statusTitleChanged();
    void statusDetailChanged();
    void runningDetailChanged();
    // A run began, ended, said more, or started after waiting its turn.
    void runsChanged();
    void statusReportChanged();
    void isRefreshingStatusChanged();
    void isLiveStatusActiveChanged();
    void processUsageChanged();
    void analysisReportChanged();
    void cleanPreviewReportChanged();
    void cleanPreviewStaleChanged();
    void optimizePreviewReportChanged();
    void installerPreviewReportChanged();
    void purgePreviewReportChanged();
    void uninstallPreviewReportChanged();
    void scanPathChanged();
    void analysisPathChanged();
    void recentScanPathsChanged();
    void cleanWhitelistTextChanged();
    void showingCleanProtectionSheetChanged();
    void optimizeWhitelistSelectionChanged();
    void optimizeWhitelistCustomKeysChanged();
    void showingOptimizeProtectionSheetChanged();
    void pendingActionChanged();
    void alertMessageChanged();
    void isCheckingForUpdatesChanged();
    void updateStatusDetailChanged();
    void latestUpdateVersionTextChanged();
    void updateDownloadURLChanged();
    void updateOwnerChanged();
    void updateInstallerStateChanged();
    void showingUpdateSheetChanged();
    void windowBackgroundRevisionChanged();

    void lastInstallerScanDateChanged();
    void lastInstallerCleanedCountChanged();
    void lastInstallerCleanedBytesChanged();
    void lastPurgeScanDateChanged();
    void lastPurgeCleanedCountChanged();
    void lastPurgeCleanedBytesChanged();
    void lastAnalysisDateChanged();
    void lastAnalysisPathStoredChanged();
    void lastAnalysisTotalSizeChanged();
    void lastAnalysisTotalFilesChanged();
    void lastOptimizeDateChanged();
    void lastOptimizeCountChanged();
    void lastUninstallDateChanged();
    void lastUninstallCountChanged();
    void lastCleanDateChanged();
    void lastCleanCountChanged();
    void showHealthAuraChanged();
    void customWindowBackgroundPathChanged();

    // A page's failure was recorded or cleared.
    void pageFailuresChanged();

    // After each load of a list editor, whether it failed or not, and when one starts.
    void cleanWhitelistLoadErrorChanged();
    void optimizeWhitelistLoadErrorChanged();

private:
    using Done = std::function<void()>;
    // Pages whose newest request wins: a result of an older request is dropped.
    enum class ReportSlot { clean, uninstall, optimize, installer, purge, analysis, count };

    template <typename T, typename Signal>
    void assign(T& field, const T& value, Signal signal);
    // The persisted properties (AppModelInternal.h), each with one row of key, default and signal.
    enum class Persisted : int;
    struct PersistedSetting;
    static const QList<PersistedSetting>& persistedSettings();
    static const PersistedSetting& persistedSetting(Persisted property);
    struct PersistedWrite {
        Persisted property;
        QVariant value;
    };
    // Values that belong together (a run's date, count and size) are stored in one write, and
    // their signals follow it, so no reader ever sees the new date beside the old count.
    // Nothing when the store took the values, else the reason; the earlier values then stay.
    std::optional<QString> writePersisted(std::initializer_list<PersistedWrite> writes);
    // The same for a run's summary (its date, count, size), synced to the file on the store's own
    // thread so that the view does not wait for the disk after a run.
    void writeRunSummary(std::initializer_list<PersistedWrite> writes);
    // The same for a choice of the user's: shown at once, synced on the store's own thread, and
    // taken back with the alert when the file did not take it.
    void saveChoice(std::initializer_list<PersistedWrite> writes);
    // Runs a protection file's save off the GUI thread; `saved` sets the banner once it is written.
    QFuture<EditorSave> saveProtectionFile(const QLoggingCategory& category, std::function<void()> save,
                                           std::function<void()> saved);
    // The stored value (from the store's copy), or the property's default when the key is absent;
    // a value still on its way to the file is read from the model's own copy.
    QVariant readPersisted(Persisted property) const;
    // Announces the persisted properties whose keys changed in the store's copy.
    void takeStoredSettings(const QStringList& keys);

    void setVersionText(const QString& value);
    void setIsRunning(bool value);
    void setRunningFeature(const std::optional<AppFeature>& value);
    void setStatusTitle(const QString& value);
    void setStatusDetail(const QString& value);
    void setStatus(const QString& title, const QString& detail);
    // Every error or refusal the user is shown goes through these, which also log it once as a
    // warning in the category of the subsystem it concerns.
    // The message alert.
    void showAlert(const QLoggingCategory& category, const QString& message);
    // A failure in the banner: its title with the error as the detail (an unknown error when the
    // error has no text of its own), and, for a run the user started, the same text in the alert.
    void showFailure(const QLoggingCategory& category, const QString& title, const QString& error, bool alert);
    // A failed run of `page`'s own action: in the banner as above, and on that page itself.
    void showPageFailure(AppFeature page, const QLoggingCategory& category, const BilingualText& title,
                         const QString& error);
    // The same with both texts written by the model. What a run left behind (`left`) is kept over
    // the page's previews: only its next run of the same action, or another failure, replaces it.
    void showPageFailure(AppFeature page, const QLoggingCategory& category, const BilingualText& title,
                         const BilingualText& detail, bool alert, bool left = false);
    void recordPageFailure(AppFeature page, const BilingualText& title, const BilingualText& detail, bool left = false);
    // `evenLeft`: also the note of what a run left behind.
    void clearPageFailure(AppFeature page, bool evenLeft = true);
    void logShownError(const QLoggingCategory& category, const QString& message) const;
    void setStatusReport(const std::optional<SystemReport>& value);
    void setIsRefreshingStatus(bool value);
    void setIsLiveStatusActive(bool value);
    void setProcessUsage(const QList<SystemReport::ProcessInfo>& value);
    void setAnalysisReport(const std::optional<AnalysisReport>& value);
    void setCleanPreviewReport(const std::optional<CleanPreviewReport>& value);
    void setCleanPreviewStale(bool value);
    void setOptimizePreviewReport(const std::optional<OptimizePreviewReport>& value);
    void setInstallerPreviewReport(const std::optional<InstallerPreviewReport>& value);
    void setPurgePreviewReport(const std::optional<PurgePreviewReport>& value);
    void setUninstallPreviewReport(const std::optional<UninstallPreviewReport>& value);
    void setScanPath(const QString& value);
    void setAnalysisPath(const QString& value);
    void setRecentScanPaths(const QStringList& value);
    void setOptimizeWhitelistCustomKeys(const QStringList& value);
    void setIsCheckingForUpdates(bool value);
    // The line in both languages: the one shown follows the language choice at once.
    void setUpdateStatusDetail(const QString& zh, const QString& en);
    void setLatestUpdateVersionText(const std::optional<QString>& value);
    void setUpdateDownloadURL(const std::optional<QUrl>& value);
    void setUpdateOwner(InstallTree::Owner value);
    void setWindowBackgroundRevision(int value);
    void setCustomWindowBackgroundPath(const QString& value);
    // Runs `work` (which changes the installed image and the setting) on the background thread,
    // then announces the outcome: a new revision, or the alert `failure` followed by the reason.
    struct BackgroundChange;
    QFuture<void> changeWindowBackground(const std::function<BackgroundChange()>& work, const QString& failure);

    // Busy state: every run still going is counted, so one run ending never hides another.
    // `detail` is what the run says of its work while it goes.
    quint64 beginRun(std::optional<AppFeature> feature, const BilingualText& detail);
    // The waits of `run`, to be told by the work it asks for (WorkWaits::Asking).
    std::shared_ptr<WorkWaits> waitsOf(quint64 run) const;
    void endRun(quint64 run);
    // The newest run of `feature` says `detail` of its work; so does the status line.
    void setRunDetail(AppFeature feature, const BilingualText& detail);
    void publishRunState();

    quint64 startRequest(ReportSlot slot);
    bool isCurrentRequest(ReportSlot slot, quint64 request) const;

    std::optional<AppFeature> featureForAction(const AppAction& action) const;
    QString completedTitle(const AppAction& action) const;
    QString completedDetail(const AppAction& action) const;

    void runCleanBranch(Done done);
    void runOptimizeBranch(Done done);
    void runCleanPreviewBranch(Done done);
    // After the protection list changed: the shown preview (or one being made) is measured again.
    void measureCleanPreviewAgain();
    void runUninstallPreviewBranch(Done done);
    void runOptimizePreviewBranch(Done done);
    void runInstallerPreviewBranch(Done done);
    void runPurgePreviewBranch(Done done);
    void runVersionBranch();
    void runNotAvailableBranch();
    void runCompletedBranch(const AppAction& action);
    void refreshDashboardStatus(bool announce, Done done);
    void primeDashboardSnapshotIfNeeded(Done done);
    void checkForUpdates(bool silent, Done done);
    QFuture<void> track(const std::function<void(Done)>& body);
    void refreshStatusReport(bool announce, Done done);
    void refreshAnalysisReport(const QString& path, Done done);

    void performUninstall(const QList<UninstallPreviewReport::Entry>& entries, Done done);
    quint64 beginTrashRun(AppFeature feature, const QString& title, const QString& detail);
    // Ends a move: `result` becomes the banner, or (none) the banner goes back to the last result.
    void endTrashRun(quint64 run, const std::optional<std::pair<QString, QString>>& result);
    void runTrashJob(const QStringList& items, std::function<void()> work);
    // Runs `work` on the Trash thread; `continuation` gets its value (none if it threw) on the GUI thread.
    template <typename T>
    void runOnTrashThread(const QStringList& items, std::function<T()> work,
                          std::function<void(std::optional<T>)> continuation);

    void scheduleLiveTick();
    void liveTick();
    void finishLiveLoop();

    QString home() const;
    double nowSeconds() const;

    AppModelServices m_services;

    AppFeature m_selectedFeature = AppFeature::dashboard;
    QString m_versionText;
    bool m_isRunning = false;
    std::optional<AppFeature> m_runningFeature;
    QString m_runningDetail;
    struct RecordedFailure {
        BilingualText title;
        BilingualText detail;
        bool left = false;
    };
    std::map<AppFeature, RecordedFailure> m_pageFailures;
    QString m_statusTitle;
    QString m_statusDetail;
    std::optional<SystemReport> m_statusReport;
    bool m_isRefreshingStatus = false;
    bool m_isLiveStatusActive = false;
    QList<SystemReport::ProcessInfo> m_processUsage;
    std::optional<AnalysisReport> m_analysisReport;
    std::optional<CleanPreviewReport> m_cleanPreviewReport;
    bool m_cleanPreviewStale = false;
    std::optional<OptimizePreviewReport> m_optimizePreviewReport;
    std::optional<InstallerPreviewReport> m_installerPreviewReport;
    std::optional<PurgePreviewReport> m_purgePreviewReport;
    std::optional<UninstallPreviewReport> m_uninstallPreviewReport;
    QString m_scanPath;
    QString m_analysisPath;
    QStringList m_recentScanPaths;
    QString m_cleanWhitelistText;
    bool m_showingCleanProtectionSheet = false;
    QSet<QString> m_optimizeWhitelistSelection;
    QStringList m_optimizeWhitelistCustomKeys;
    bool m_showingOptimizeProtectionSheet = false;
    std::optional<AppAction> m_pendingAction;
    std::optional<QString> m_alertMessage;
    bool m_isCheckingForUpdates = false;
    QString m_updateStatusDetail;
    std::pair<QString, QString> m_updateStatusTexts;
    std::optional<QString> m_latestUpdateVersionText;
    std::optional<QUrl> m_updateDownloadURL;
    InstallTree::Owner m_updateOwner = InstallTree::Owner::user;
    UpdateInstallerState m_updateInstallerState;
    bool m_showingUpdateSheet = false;
    std::unique_ptr<UpdateInstaller> m_updateInstaller;
    int m_windowBackgroundRevision = 0;
    // Changes of the background on their way: the store's word of their new path waits for their
    // end, which announces it with its revision, so the window never reads the new picture under
    // the old revision and then again.
    int m_backgroundChangesUnderway = 0;
    // The last look at the background picture that answered, the path of the newest one asked for,
    // and whether its answer of "no file" forgets the path.
    struct BackgroundLook {
        QString path;
        bool found = false;
    };
    std::optional<BackgroundLook> m_backgroundLook;
    QString m_backgroundLookPath;
    quint64 m_backgroundLooks = 0;
    bool m_backgroundLookUnderway = false;
    bool m_forgetMissingBackground = false;
    std::shared_ptr<QPromise<void>> m_backgroundSanitized;
    void lookAtWindowBackground();
    // Where Storage Analysis starts: ~/Library when it is there, looked for off the window thread.
    void startAnalysisPath(const QString& homeNow);
    std::optional<QUrl> windowBackgroundURLAsLooked(const QString& path) const;

    struct Run {
        quint64 id = 0;
        std::optional<AppFeature> feature;
        BilingualText detail;
        // Whether the work it asked for waits its turn.
        std::shared_ptr<WorkWaits> waits;
        // What the run says of its work: what it waits for while it waits.
        BilingualText said() const;
    };
    QList<Run> m_runs;
    quint64 m_nextRunId = 0;
    std::array<quint64, static_cast<size_t>(ReportSlot::count)> m_requestGeneration{};
    // A list that could not be read is never saved over from its editor.
    std::optional<QString> m_cleanWhitelistLoadError;
    std::optional<QString> m_optimizeWhitelistLoadError;
    // The editors' loads under way: only the newest one's answer is taken.
    struct EditorLoad {
        quint64 latest = 0;
        bool pending = false;
    };
    EditorLoad m_cleanWhitelistLoad;
    EditorLoad m_optimizeWhitelistLoad;
    // What the editors hold the files to be, as loaded or last saved: a save keeps what another
    // window or process saved since.
    std::optional<CleanWhitelistState> m_cleanWhitelistLoaded;
    std::optional<OptimizeWhitelistState> m_optimizeWhitelistLoaded;
    // Brings results and installer reports from other threads back to the model while it exists.
    std::shared_ptr<ThreadRelay> m_relay;
    // Persisted values handed to the store and not yet known to be in its file, by property, with
    // the number of the write that carries them.
    struct UnwrittenValue {
        quint64 write;
        QVariant value;
    };
    QHash<int, UnwrittenValue> m_unwrittenPersisted;
    quint64 m_persistedWrites = 0;

    // Set once the model closes: the Trash moves (trashMoves) stop after the item under way; the
    // model never waits for them.
    std::shared_ptr<std::atomic<bool>> m_trashStop = std::make_shared<std::atomic<bool>>(false);
    // The banner a failed move goes back to: what showed before the moves under way began, or the
    // result of the last move that ended.
    int m_trashRunsPending = 0;
    QString m_trashStatusTitle;
    QString m_trashStatusDetail;

    QTimer m_liveTimer;
    bool m_liveLoopWanted = false;
    bool m_liveLoopRefreshing = false;
};

} // namespace roror
