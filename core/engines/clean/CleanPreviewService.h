#pragma once

#include "core/engines/clean/CleanPreviewReport.h"
#include "base/WorkKinds.h"

#include <QFuture>
#include <chrono>

namespace roror::CleanPreviewService {

// The Smart Clean dry run of the current user's home folder, on a thread of the folder scans. Fails
// with the CleanFileError of a protection list the clean would stop on, and with FolderAccessError
// when the run stops moving for `stallLimit` (the home or a location lies on a share that stopped
// answering); such a run is left behind, never waited for.
QFuture<CleanPreviewReport> snapshot(std::chrono::milliseconds stallLimit = scanStallLimit);

} // namespace roror::CleanPreviewService
