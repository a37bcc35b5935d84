#include "core/engines/purge/PurgePreviewService.h"

#include "core/engines/purge/LocalPurgePreview.h"
#include "core/model/FolderAccessError.h"

namespace roror::PurgePreviewService {

QFuture<PurgePreviewReport> snapshot(const QString& rootPath, const QProcessEnvironment& environment,
                                     const ProgressCallback& onProgress, std::chrono::milliseconds stallLimit)
{
    Q_UNUSED(environment);
    if (onProgress)
        onProgress(rootPath);
    // No thread of the global pool waits for the scan: its own kind runs it and gives it up.
    return folderScans().start<PurgePreviewReport>(
        placeOfPath(rootPath),
        [rootPath](std::atomic<quint64>& progress) {
            // A folder that cannot be listed would otherwise read as one without any build folder.
            FolderAccessError::check(rootPath);
            try {
                return LocalPurgePreview::snapshot(
                    rootPath, maxDepth, QString::fromLatin1(LocalPurgePreview::defaultGitProgram), {}, &progress);
            } catch (const WorkStalled&) {
                throw FolderAccessError::stoppedAnswering(rootPath);
            }
        },
        stallLimit, std::make_exception_ptr(FolderAccessError::stoppedAnswering(rootPath)));
}

} // namespace roror::PurgePreviewService
