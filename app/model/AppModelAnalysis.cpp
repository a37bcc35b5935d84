#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "core/model/AppActionFactory.h"
#include "core/model/FolderAccessError.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "base/WorkKinds.h"
#include "base/LocalMounts.h"
#include "base/PlaceCatalogue.h"

#include <QFileInfo>

namespace roror {

using namespace appmodel;

void AppModel::startAnalysisPath(const QString& homeNow)
{
    // Analysis only reads, so a home without ~/Library starts at the home itself.
    // The window thread reads nothing of the home: ~/Library is looked for on a scan thread, and
    // taken if it is there while the user has not chosen another folder.
    m_analysisPath = homeNow;
    // A Linux desktop keeps nothing of its own in ~/Library: a folder of that name is the user's.
    if (placeCatalogue() == PlaceCatalogue::linuxDesktop)
        return;
    const QString library = joinPath(homeNow, QStringLiteral("Library"));
    const QFuture<bool> looked = folderScans().start<bool>(
        placeOfPath(library), [library](std::atomic<quint64>&) { return QFileInfo(library).isDir(); }, scanStallLimit);
    m_relay->whenEnded(looked, [this, library, homeNow](QFuture<bool> isDir) {
        try {
            if (!isDir.result())
                return;
        } catch (...) {
            return; // a share that does not answer leaves the home
        }
        if (m_analysisPath == homeNow)
            setAnalysisPath(library);
    });
}

void AppModel::analyzePath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return;
    startRequest(ReportSlot::analysis);
    setAnalysisPath(trimmed);
    setAnalysisReport(std::nullopt);
    request(AppActionFactory::analyze(trimmed, true));
}

void AppModel::analyzeParentPath()
{
    QString path = m_analysisPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (!parent.isEmpty() && parent != m_analysisPath)
        analyzePath(parent);
}

void AppModel::refreshAnalysisReport(const QString& path, Done done)
{
    const quint64 request = startRequest(ReportSlot::analysis);
    const auto analysis = m_services.analysis;
    // The walk waits on the folder's file system, which may stop answering: a thread of its own
    // kind waits for it, never one of the global pool. The walk's own limit ends it first; this one
    // only backs it up, and says the same: a walk still waiting behind another on the same share
    // never began, and the page names the folder that stopped answering.
    whenDone<AnalysisReport>(
        m_relay,
        [analysis, path] {
            return scanWaits().start<AnalysisReport>(
                QString(), [analysis, path](std::atomic<quint64>&) { return analysis(path); }, 2 * scanStallLimit,
                std::make_exception_ptr(FolderAccessError::stoppedAnswering(path)));
        },
        [this, done, request, path](Outcome<AnalysisReport> outcome) {
            if (!isCurrentRequest(ReportSlot::analysis, request)) {
                done();
                return;
            }
            if (!outcome.value) {
                showPageFailure(AppFeature::analyze, log::analysis(), both("空间分析失败", "Storage Analysis Failed"),
                                outcome.error);
                done();
                return;
            }
            const AnalysisReport& report = *outcome.value;
            qCInfo(log::analysis).noquote() << "analysed" << path << "-" << report.entries.size() << "items,"
                                            << report.totalFiles.value_or(0) << "files";
            setAnalysisReport(report);
            setStatusTitle(text("空间分析完成", "Storage Analysis Complete"));
            setStatusDetail(
                text("下面列出了最占空间的文件和文件夹。", "Below are the files and folders using the most space."));
            writeRunSummary({{Persisted::lastAnalysisDate, nowSeconds()},
                             {Persisted::lastAnalysisPathStored, report.path.value_or(path)},
                             {Persisted::lastAnalysisTotalSize, report.totalSize.value_or(0)},
                             {Persisted::lastAnalysisTotalFiles, report.totalFiles.value_or(0)}});
            done();
        });
}

void AppModel::chooseAnalysisPath(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    qCInfo(log::analysis).noquote() << "folder chosen:" << chosenPath;
    startRequest(ReportSlot::analysis);
    // What went wrong with the previous folder says nothing about this one.
    clearPageFailure(AppFeature::analyze);
    setAnalysisPath(chosenPath);
    setAnalysisReport(std::nullopt);
}

} // namespace roror
