#pragma once

#include "core/engines/optimize/OptimizePreviewReport.h"

#include <QFuture>

namespace roror::OptimizePreviewService {

// LocalOptimizePreview::snapshot() on the page runs.
QFuture<OptimizePreviewReport> snapshot();

} // namespace roror::OptimizePreviewService
