/*
 * Turns a user's action into work on the model. request sends the two whitelist kinds to their
 * editors. It parks a destructive action until confirmPendingAction, and otherwise queues execute
 * on the model's own event loop. execute opens a run for the action's feature, shows the working
 * text and dispatches by parsed kind to one branch. Each path through it ends with a shared done
 * that ends the run and clears the recent scan paths before the tracked future finishes. The
 * remaining helpers open a settings pane, reveal a file or open it through optional services,
 * alerting when nothing could show the item.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/model/AppActionKind.h"
#include "base/LocalFileUrl.h"

#include <QMetaObject>
#include <QPointer>

namespace roror {

using namespace appmodel;

void AppModel::request(const AppAction& action)
{
    // The two whitelist kinds never start a run from here: they only load their editor's file and
    // show its sheet, so the editor holds what is on disk before the user edits it.
    switch (parseAppAction(action).kind) {
    case AppActionKind::cleanWhitelist:
        loadCleanWhitelistEditor();
        setShowingCleanProtectionSheet(true);
        return;
    case AppActionKind::optimizeWhitelist:
        loadOptimizeWhitelistEditor();
        setShowingOptimizeProtectionSheet(true);
        return;
    default:
        break;
    }
    // A destructive action is only stored here and does nothing until confirmPendingAction takes
    // it.
    if (action.isDestructive) {
        setPendingAction(action);
        return;
    }
    // Queued, so execute starts on a later turn of the event loop in this object's thread, after
    // request has returned to its caller.
    QMetaObject::invokeMethod(
        this, [this, action] { execute(action); }, Qt::QueuedConnection);
}

void AppModel::confirmPendingAction()
{
    if (!m_pendingAction)
        return;
    // Copied before the pending action is cleared, because clearing empties the optional this
    // reads. Clearing before queuing also means a second confirm, arriving before execute runs,
    // finds nothing and returns.
    const AppAction action = *m_pendingAction;
    setPendingAction(std::nullopt);
    QMetaObject::invokeMethod(
        this, [this, action] { execute(action); }, Qt::QueuedConnection);
}

QFuture<void> AppModel::execute(const AppAction& action, bool parseOutput)
{
    Q_UNUSED(parseOutput);
    return track([this, action](Done finish) {
        // The run's number from beginRun is what done later hands to endRun. While `asking` lives,
        // work started in this call is told this run's waits, the ones whenDone picks up through
        // WorkWaits::current.
        const quint64 run = beginRun(featureForAction(action), workingText());
        const WorkWaits::Asking asking(waitsOf(run));
        setRecentScanPaths({});
        setStatusTitle(action.title);
        setStatusDetail(workingText().shown());

        // Branches that work asynchronously are handed done and call it when their work ends. The
        // synchronous ones below call it themselves right after their branch. Either way the run
        // ends before the tracked future finishes.
        const Done done = [this, run, finish] {
            endRun(run);
            setRecentScanPaths({});
            finish();
        };

        switch (parseAppAction(action).kind) {
        case AppActionKind::statusRefresh:
            refreshDashboardStatus(true, done);
            return;
        case AppActionKind::analysis:
            refreshAnalysisReport(m_analysisPath, done);
            return;
        case AppActionKind::cleanPreview:
            runCleanPreviewBranch(done);
            return;
        // An editor's words reach here only when run directly; they still name the real run.
        case AppActionKind::cleanWhitelist:
        case AppActionKind::clean:
            runCleanBranch(done);
            return;
        case AppActionKind::uninstallPreview:
            runUninstallPreviewBranch(done);
            return;
        case AppActionKind::optimizePreview:
            runOptimizePreviewBranch(done);
            return;
        case AppActionKind::optimizeWhitelist:
        case AppActionKind::optimize:
            runOptimizeBranch(done);
            return;
        case AppActionKind::installerPreview:
            runInstallerPreviewBranch(done);
            return;
        case AppActionKind::purgePreview:
            runPurgePreviewBranch(done);
            return;
        // The version and notAvailable branches finish at once, so done follows them directly.
        case AppActionKind::version:
            runVersionBranch();
            done();
            return;
        case AppActionKind::update:
            checkForUpdates(false, done);
            return;
        case AppActionKind::notAvailable:
            runNotAvailableBranch();
            done();
            return;
        // completed leaves the switch and ends in runCompletedBranch below.
        case AppActionKind::completed:
            break;
        }
        runCompletedBranch(action);
        done();
    });
}

std::optional<AppFeature> AppModel::featureForAction(const AppAction& action) const
{
    return parseAppAction(action).feature;
}

QString AppModel::completedTitle(const AppAction&) const
{
    return text("处理完成", "Completed");
}

QString AppModel::completedDetail(const AppAction& action) const
{
    // The action's own title leads, e.g. a title "Clean" gives "Clean is finished." in English.
    return action.title + text(" 已结束。", " is finished.");
}

void AppModel::runVersionBranch()
{
    const auto version = m_services.bundleShortVersion();
    // With no bundle version the text reads "Local Build" or its Chinese form.
    setVersionText(version ? *version : text("本地版本", "Local Build"));
    setStatusTitle(text("版本已更新", "Version Updated"));
    setStatusDetail(m_versionText);
}

void AppModel::runNotAvailableBranch()
{
    const QString message = text("这个功能还没有在 Roror 里提供。", "This feature is not available in Roror yet.");
    showAlert(log::model(), message);
    setStatusTitle(text("暂不可用", "Not Available"));
    setStatusDetail(message);
}

void AppModel::runCompletedBranch(const AppAction& action)
{
    setStatusTitle(completedTitle(action));
    setStatusDetail(completedDetail(action));
}

void AppModel::openSystemSettingsPane(const QString& url)
{
    // Parsed strictly, and ignored when empty, invalid or without a scheme, so a bare word such as
    // "Privacy" opens nothing; with no openURL service nothing opens either.
    const QUrl address(url, QUrl::StrictMode);
    if (url.isEmpty() || !address.isValid() || address.scheme().isEmpty())
        return;
    if (m_services.openURL)
        m_services.openURL(address);
}

void AppModel::revealFile(const QString& path)
{
    if (path.isEmpty() || !m_services.revealInFileManager)
        return;
    // The answer may come after the model is gone: the QPointer turns to null then, and the alert
    // is shown only while the model lives and the item was not shown.
    m_services.revealInFileManager(path, [model = QPointer<AppModel>(this), path](bool shown) {
        if (model && !shown)
            model->showAlert(log::model(),
                             text("没有文件管理器可以显示这个项目：\n%1", "No file manager could show this item:\n%1")
                                 .arg(ShownText::wholeHomePath(path, QDir::homePath())));
    });
}

void AppModel::openFile(const QString& path)
{
    if (path.isEmpty() || !m_services.openURL)
        return;
    // The name's bytes on disk, so that one that is not UTF-8 opens itself and not another.
    const std::optional<QUrl> url = localFileUrl(path);
    // One alert covers both failures: a path that gives no URL and an openURL that reports it
    // opened nothing.
    if (!url || !m_services.openURL(*url))
        showAlert(
            log::model(),
            text("这台电脑上没有可以打开这个项目的程序：\n%1", "Nothing on this computer could open this item:\n%1")
                .arg(ShownText::wholeHomePath(path, QDir::homePath())));
}

} // namespace roror
