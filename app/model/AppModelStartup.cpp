#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"

namespace roror {

using namespace appmodel;

QFuture<void> AppModel::runStartupSequence()
{
    return track([this](Done done) {
        refreshEnvironment();
        // The look at the picture runs off this thread, within its limit.
        whenEnded(sanitizeWindowBackgroundPathIfNeeded(), this, [this, done](const QFuture<void>& looked) {
            if (looked.isCanceled())
                return;
            // What comes next reads the settings file, so it waits for the path check's write to be there.
            m_services.writeSettings({}, [relay = m_relay, this, done](const std::optional<QString>&) {
                relay->post([this, done] {
                    // Read on a page run: a safeguard file that does not answer holds the start no
                    // longer than the read's limit.
                    whenEnded(loadOptimizeWhitelistEditor(), this, [this, done](const QFuture<void>& loaded) {
                        if (loaded.isCanceled())
                            return;
                        primeDashboardSnapshotIfNeeded([this, done] { checkForUpdates(true, done); });
                    });
                });
            });
        });
    });
}

void AppModel::refreshEnvironment()
{
    const auto version = m_services.bundleShortVersion();
    setVersionText(version ? *version : text("本地版本", "Local Build"));
    setStatusTitle(text("Roror 已就绪", "Roror Ready"));
    setStatusDetail(text("可以直接检查、预览和整理，不需要外部终端工具。",
                         "You can scan, preview, and clean directly without an external terminal tool."));
}

} // namespace roror
