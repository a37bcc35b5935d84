/*
 * Starts an Uninstall Apps dry run on the page runs, choosing the Linux desktop scan or the local
 * preview by the place catalogue.
 */
#include "core/engines/uninstall/UninstallPreviewService.h"

#include "core/engines/uninstall/LinuxAppScan.h"
#include "core/engines/uninstall/LocalUninstallPreview.h"
#include "base/WorkKinds.h"
#include "core/model/PageRuns.h"
#include "base/PlaceCatalogue.h"

#include <QDir>

namespace roror::UninstallPreviewService {

QFuture<UninstallPreviewReport> snapshot()
{
    // Both values are read once here and captured by value, so the run uses what held when it was
    // started.
    const QString home = QDir::homePath();
    const PlaceCatalogue catalogue = placeCatalogue();
    return startPageRun<UninstallPreviewReport>(home, [home, catalogue] {
        return catalogue == PlaceCatalogue::linuxDesktop ? LinuxAppScan::snapshot(home)
                                                         : LocalUninstallPreview::snapshot(home);
    });
}

} // namespace roror::UninstallPreviewService
