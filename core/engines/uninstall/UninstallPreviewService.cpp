#include "core/engines/uninstall/UninstallPreviewService.h"

#include "core/support/WorkKinds.h"
#include "core/engines/uninstall/LocalUninstallPreview.h"

#include <QDir>

namespace roror::UninstallPreviewService {

QFuture<UninstallPreviewReport> snapshot()
{
    const QString home = QDir::homePath();
    return startPageRun<UninstallPreviewReport>(home, [home] { return LocalUninstallPreview::snapshot(home); });
}

} // namespace roror::UninstallPreviewService
