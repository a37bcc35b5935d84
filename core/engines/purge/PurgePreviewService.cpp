#include "core/engines/purge/PurgePreviewService.h"

#include "core/engines/purge/LocalPurgePreview.h"
#include "core/model/FolderAccessError.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace roror::PurgePreviewService {

QFuture<PurgePreviewReport> snapshot(const QString& rootPath, const QProcessEnvironment& environment,
                                     const ProgressCallback& onProgress, std::chrono::milliseconds stallLimit)
{
    Q_UNUSED(environment);
    if (onProgress)
        onProgress(rootPath);
    return QtConcurrent::run([rootPath, stallLimit](QPromise<PurgePreviewReport>& promise) {
        try {
            promise.addResult(runUnlessStalled<PurgePreviewReport>(
                [rootPath](std::atomic<quint64>& progress) {
                    // A folder that cannot be listed would otherwise read as one without any build folder.
                    FolderAccessError::check(rootPath);
                    return LocalPurgePreview::snapshot(
                        rootPath, maxDepth, QString::fromLatin1(LocalPurgePreview::defaultGitProgram), {}, &progress);
                },
                stallLimit));
        } catch (const FolderAccessError&) {
            promise.setException(std::current_exception());
        } catch (const WorkStalled&) {
            promise.setException(std::make_exception_ptr(FolderAccessError::stoppedAnswering(rootPath)));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

} // namespace roror::PurgePreviewService
