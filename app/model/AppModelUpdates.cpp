/*
 * Checks a configured update feed and records what it finds: the status text, the latest version,
 * a download address, and who owns this installation. The check fetches the update info and hands
 * the outcome back through `m_relay` with `whenDone`. When there is an installable download and an
 * owner lookup is available, a second `whenDone` step finds the owner first, and only that step
 * finishes the check. `installUpdate` starts a download only for a known address and a user-owned
 * copy, and it depends on the installer's current state. Installer state reports reach the model
 * through the relay's `deliver`.
 */
#include "app/model/AppModel.h"

#include "app/model/AppModelInternal.h"
#include "base/WorkKinds.h"
#include "core/update/UpdateVersionComparator.h"

namespace roror {

using namespace appmodel;

// Adapts the callback form below into a `QFuture` by way of `track()`.
QFuture<void> AppModel::checkForUpdates(bool silent)
{
    return track([this, silent](Done done) { checkForUpdates(silent, done); });
}

void AppModel::checkForUpdates(bool silent, Done done)
{
    std::optional<QUrl> feed;
    // A feed lookup that throws is handled the same as an unconfigured feed.
    try {
        feed = m_services.updateFeedURL();
    } catch (...) {
        feed = std::nullopt;
    }
    // Without a feed, any earlier version text and download address are cleared so no stale button
    // remains, and `done()` runs at once without the checking flag ever being set.
    if (!feed) {
        setUpdateStatusDetail(QStringLiteral("还没有配置更新地址。"),
                              QStringLiteral("The update feed URL has not been configured."));
        setLatestUpdateVersionText(std::nullopt);
        setUpdateDownloadURL(std::nullopt);
        done();
        return;
    }
    setIsCheckingForUpdates(true);
    // A missing short version falls back to "0" for the comparison and the download choice.
    const QString currentVersion = m_services.bundleShortVersion().value_or(QStringLiteral("0"));
    const std::optional<QString> currentBuild = m_services.bundleVersion();
    // The fetch function and address are copied so the fetch lambda captures only values and never
    // touches the model.
    const auto fetch = m_services.fetchLatestUpdate;
    const QUrl address = *feed;
    whenDone<RororUpdateInfo>(
        m_relay, [fetch, address] { return fetch(address); },
        [this, silent, done, currentVersion, currentBuild](Outcome<RororUpdateInfo> outcome) {
            if (outcome.value) {
                const RororUpdateInfo& info = *outcome.value;
                const QString shown = info.displayVersion();
                setLatestUpdateVersionText(shown);
                // The download address is worked out from the current version and build whether or
                // not `isUpdateAvailable` reports a newer one.
                const std::optional<QUrl> download = info.installableDownloadURL(currentVersion, currentBuild);
                if (UpdateVersionComparator::isUpdateAvailable(currentVersion, currentBuild, info.version,
                                                               info.build)) {
                    setUpdateStatusDetail(QStringLiteral("发现新版本 ") + shown + QStringLiteral("。"),
                                          QStringLiteral("New version available: ") + shown + QStringLiteral("."));
                    // A silent check changes only the detail text, not the status line.
                    if (!silent)
                        setStatus(text("发现新版本", "Update Available"), m_updateStatusDetail);
                } else {
                    setUpdateStatusDetail(QStringLiteral("当前已经是最新版。"),
                                          QStringLiteral("You are already on the latest version."));
                    if (!silent)
                        setStatus(text("已是最新版", "Up to Date"), m_updateStatusDetail);
                }
                // Here clearing the checking flag and calling `done()` wait for the owner result,
                // and the early return keeps `done()` from also running at the end of the outer
                // handler.
                if (download && m_services.installOwner) {
                    // The button shows only once it is known whether this copy is the user's to replace.
                    whenDone<InstallTree::Owner>(
                        m_relay,
                        [owner = m_services.installOwner] {
                            return updateInstalls().startUnlimited<InstallTree::Owner>(QString(), owner,
                                                                                       std::chrono::minutes(1));
                        },
                        [this, done, download](Outcome<InstallTree::Owner> owner) {
                            // A failed or empty lookup counts as `someoneElse`, which
                            // `installUpdate` refuses to download for.
                            setUpdateOwner(owner.value.value_or(InstallTree::Owner::someoneElse));
                            setUpdateDownloadURL(download);
                            setIsCheckingForUpdates(false);
                            done();
                        });
                    return;
                }
                // Without an owner lookup, `m_updateOwner` keeps whatever value it already had.
                setUpdateDownloadURL(download);
            } else {
                const QString description = outcome.error;
                // Shown on the Settings page even when the check was silent.
                setUpdateStatusDetail(QStringLiteral("检查更新失败：") + description,
                                      QStringLiteral("Update check failed: ") + description);
                logShownError(log::update(), m_updateStatusDetail);
                if (!silent)
                    setAlertMessage(description);
            }
            // Reached by a success without an owner lookup and by a failed fetch.
            setIsCheckingForUpdates(false);
            done();
        });
}

void AppModel::installUpdate()
{
    // A copy the package manager or another owner installed is never downloaded for.
    if (!m_updateDownloadURL || m_updateOwner != InstallTree::Owner::user)
        return;
    // A press while downloading or installing is ignored, `readyToInstall` only reopens the sheet,
    // and `idle` or `failed` start a fresh download.
    switch (m_updateInstallerState.kind) {
    case UpdateInstallerState::Kind::downloading:
    case UpdateInstallerState::Kind::installing:
        return;
    case UpdateInstallerState::Kind::readyToInstall:
        setShowingUpdateSheet(true);
        return;
    case UpdateInstallerState::Kind::idle:
    case UpdateInstallerState::Kind::failed:
        break;
    }
    // Without an installer, the call returns before the sheet is shown.
    if (!m_updateInstaller)
        return;
    setShowingUpdateSheet(true);
    // Set to `downloading(0)` before starting, so a second call in the meantime returns at the
    // switch.
    setUpdateInstallerState(UpdateInstallerState::downloading(0));
    // Every state is stored on the model's thread, in order. A report made on that thread is stored
    // at once: deferred, it could land after the update sheet has cancelled the download and reset
    // the state, leaving a download shown as running that no longer exists.
    const std::weak_ptr<ThreadRelay> weakRelay = m_relay;
    // The handler is replaced on each start. Reports that come after the relay is destroyed or
    // detached are dropped.
    m_updateInstaller->onStateChanged = [weakRelay, this](const UpdateInstallerState& state) {
        if (const auto relay = weakRelay.lock())
            relay->deliver([this, state] { setUpdateInstallerState(state); });
    };
    m_services.startUpdateDownload(*m_updateInstaller, *m_updateDownloadURL);
}

} // namespace roror
