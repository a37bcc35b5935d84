#pragma once

#include "core/engines/purge/PurgePreviewReport.h"
#include "base/WorkKinds.h"

#include <QFuture>
#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <functional>

namespace roror::PurgePreviewService {

inline constexpr int maxDepth = 6;

using ProgressCallback = std::function<void(const QString&)>;

// Calls `onProgress` (when given) once with `rootPath` on the calling thread, then runs
// LocalPurgePreview::snapshot with depth 6 on a thread of its own. `environment` is not used. The
// future fails with FolderAccessError when `rootPath` is not a folder that can be listed, and also
// when the scan stops moving for `stallLimit` (the folder lies on a share that stopped answering);
// such a scan is left behind, never waited for.
QFuture<PurgePreviewReport> snapshot(const QString& rootPath,
                                     const QProcessEnvironment& environment = QProcessEnvironment(),
                                     const ProgressCallback& onProgress = {},
                                     std::chrono::milliseconds stallLimit = scanStallLimit);

} // namespace roror::PurgePreviewService
