/*
 * Starts the installer scan through startPageRun, with the fixed shared root and the depth limit
 * from the header.
 */
#include "core/engines/installer/InstallerPreviewService.h"

#include "core/engines/installer/LocalInstallerPreview.h"

#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"

namespace roror::InstallerPreviewService {

QString sharedRoot()
{
    return QStringLiteral("/Users/Shared");
}

QFuture<InstallerPreviewReport> snapshot(const QString& home, const QProcessEnvironment& environment)
{
    Q_UNUSED(environment);
    // The lambda captures home by value, so it keeps its own copy of the path after this call
    // returns.
    return startPageRun<InstallerPreviewReport>(
        home, [home] { return LocalInstallerPreview::snapshot(home, sharedRoot(), maxDepth); });
}

} // namespace roror::InstallerPreviewService
