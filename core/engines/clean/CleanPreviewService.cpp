/*
 * Runs LocalCleanPreview::snapshot for the user's home through folderScans().start, against the
 * place that holds the home, with the stoppedAnswering error for that home made up front as the
 * failure the start is given for the stall limit.
 */
#include "core/engines/clean/CleanPreviewService.h"

#include "core/engines/clean/LocalCleanPreview.h"
#include "core/model/FolderAccessError.h"

#include <QDir>

namespace roror::CleanPreviewService {

QFuture<CleanPreviewReport> snapshot(std::chrono::milliseconds stallLimit)
{
    // The lambda captures home by value, so the work keeps its own copy of the path.
    const QString home = QDir::homePath();
    // The walks move the progress on by themselves.
    return folderScans().start<CleanPreviewReport>(
        placeOfPath(home), [home](std::atomic<quint64>&) { return LocalCleanPreview::snapshot(home); }, stallLimit,
        std::make_exception_ptr(FolderAccessError::stoppedAnswering(home)));
}

} // namespace roror::CleanPreviewService
