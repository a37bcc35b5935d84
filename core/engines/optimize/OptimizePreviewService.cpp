#include "core/engines/optimize/OptimizePreviewService.h"

#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"
#include "core/engines/optimize/LocalOptimizePreview.h"

#include <QDir>

namespace roror::OptimizePreviewService {

QFuture<OptimizePreviewReport> snapshot()
{
    // Its tools and the files it reads live under the home.
    return startPageRun<OptimizePreviewReport>(QDir::homePath(), [] { return LocalOptimizePreview::snapshot(); });
}

} // namespace roror::OptimizePreviewService
