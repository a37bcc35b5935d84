#pragma once

#include "core/model/AnalysisReport.h"
#include "base/WorkKinds.h"

#include <QString>
#include <atomic>
#include <chrono>

namespace roror::LocalAnalysis {

// Most entries and most large files a report carries.
inline constexpr int listLimit = 80;

// Walks `rootPath` and reports its direct children by size, its largest files and the totals
// (logical sizes). Bundles count as one unit, hidden items are ignored, and the personal folders
// are left out when the root is the home folder. Shares mounted below the root are not entered and
// are listed as skipped. Never fails: what cannot be read is not counted.
AnalysisReport snapshot(const QString& rootPath);

// The same walk on `workerCount` threads (1 walks on the caller's thread alone; 0 or less takes two
// per core). The report does not depend on the count.
AnalysisReport snapshot(const QString& rootPath, int workerCount);

// The same, moving `progress` on as the walk reads listings and counts files, so a watcher can
// tell a walk held up by a file system that stopped answering.
AnalysisReport snapshot(const QString& rootPath, int workerCount, std::atomic<quint64>* progress);

// The analysis a page asks for, on a thread of its own: throws FolderAccessError when the folder
// cannot be listed, and also when the walk stops moving for `limit` (the folder lies on a share that
// stopped answering). Such a walk is left behind, never waited for.
AnalysisReport checkedSnapshot(const QString& rootPath, std::chrono::milliseconds limit = scanStallLimit);

} // namespace roror::LocalAnalysis
