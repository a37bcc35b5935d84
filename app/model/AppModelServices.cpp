/*
 * Builds the production AppModelServices, wiring each function member to a static engine, store,
 * probe, update or platform call. It also turns a thrown exception into display text. Every lambda
 * has an empty capture list, so the home folder, clock and environment are read at each call, not
 * when real() runs. describeError prefers the program's own error descriptions and falls back to a
 * bilingual unknown-error message.
 */
#include "app/model/AppModelServices.h"

#include "core/engines/analysis/LocalAnalysis.h"
#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanPreviewService.h"
#include "core/engines/clean/CleanWhitelistStore.h"
#include "core/engines/clean/LocalCleanExecutor.h"
#include "core/engines/installer/InstallerPreviewService.h"
#include "core/engines/purge/PurgePreviewService.h"
#include "core/engines/uninstall/UninstallPreviewService.h"
#include "core/engines/optimize/LocalOptimizeExecutor.h"
#include "core/engines/optimize/OptimizePreviewService.h"
#include "core/engines/optimize/OptimizeWhitelistStore.h"
#include "core/model/LocalizationSettings.h"
#include "core/status/LocalSystemStatus.h"
#include "core/status/ProcessControl.h"
#include "core/update/UpdateConfiguration.h"
#include "core/update/UpdateError.h"
#include "core/update/UpdateService.h"
#include "base/StandardPath.h"
#include "platform/AppBundle.h"
#include "platform/SettingsStore.h"
#include "core/model/TrashMoveText.h"
#include "platform/desktop/FileManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QException>
#include <QDir>
#include <QProcessEnvironment>
#include <QUrl>
#include <stdexcept>

namespace roror {

// Rethrows the stored exception and maps its type to text, recursing once through a wrapper to
// reach the inner exception.
QString describeError(std::exception_ptr error)
{
    try {
        // A null pointer skips the rethrow and falls through to the generic message.
        if (error)
            std::rethrow_exception(error);
    } catch (const QUnhandledException& e) {
        // A pool job's own exception, wrapped on its way through the future.
        if (e.exception())
            return describeError(e.exception());
    } catch (const CleanFileError& e) {
        // The program's error types are caught before std::exception, so if they derive from it,
        // their own description wins over what().
        return e.description();
    } catch (const OptimizeWhitelistStoreError& e) {
        return e.description();
    } catch (const ProcessControl::Failure& e) {
        return e.errorDescription();
    } catch (const UpdateError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        // what() is read as UTF-8.
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached for a null pointer, a wrapper with no inner exception, or an exception of no listed
    // type.
    return LocalizationSettings::shared().text(QStringLiteral("发生了未知错误。"),
                                               QStringLiteral("An unknown error occurred."));
}

AppModelServices AppModelServices::real()
{
    AppModelServices s;
    // Read at each call, so a changed home is seen by the next use.
    s.homePath = [] { return QDir::homePath(); };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.openSettings = [] { return SettingsStore::open(); };
    s.settingValue = [](const QString& key, const QVariant& fallback) { return SettingsStore::value(key, fallback); };
    s.saveSettings = [](const QList<std::pair<QString, QVariant>>& values) { return SettingsStore::write(values); };
    s.writeSettings = [](QList<std::pair<QString, QVariant>> values,
                         std::function<void(const std::optional<QString>& error)> done) {
        // The values and the callback are moved into the background writer, so the caller's list
        // is not kept.
        SettingsStore::writeInBackground(std::move(values), std::move(done));
    };

    s.processSnapshot = [] { return LocalSystemStatus::processSnapshot(); };
    s.statusSnapshot = [](const std::optional<QList<SystemReport::ProcessInfo>>& topProcesses) {
        return LocalSystemStatus::snapshot(topProcesses);
    };
    // Any failure is thrown by ProcessControl and can be turned into text by describeError through
    // ProcessControl::Failure.
    s.terminateProcess = [](qint64 pid, bool force) { ProcessControl::terminate(pid, force); };

    s.updateFeedURL = [] { return UpdateConfiguration::feedURL(); };
    s.bundleShortVersion = []() -> std::optional<QString> { return AppBundle::shortVersion(); };
    s.bundleVersion = [] { return AppBundle::buildVersion(); };
    // A new UpdateService is made for each fetch.
    s.fetchLatestUpdate = [](const QUrl& feed) { return UpdateService().fetchLatest(feed); };
    s.makeUpdateInstaller = [] { return std::make_unique<UpdateInstaller>(); };
    s.startUpdateDownload = [](UpdateInstaller& installer, const QUrl& url) { installer.download(url); };
    s.installOwner = [] {
        // A program that runs from a build folder is no install: the install step says so itself.
        const std::optional<AppBundle::Location> location = AppBundle::current();
        // The install's owner is judged from the bundle root joined with the executable path;
        // without a bundle location the user is returned.
        return location ? InstallTree::ownerOf(joinPath(location->rootPath, location->executablePath))
                        : InstallTree::Owner::user;
    };

    s.cleanPreview = [] { return CleanPreviewService::snapshot(); };
    s.cleanExecutor = [](const CleanPreviewReport& report, const QStringList& allowedRoots) {
        return LocalCleanExecutor::clean(report, allowedRoots);
    };
    // The home folder is passed in by the caller, not read here.
    s.loadCleanWhitelist = [](const QString& home) { return CleanWhitelistStore::load(home); };
    s.saveCleanWhitelist
        = [](const CleanWhitelistState& state, const QString& home, const std::optional<CleanWhitelistState>& loaded) {
              CleanWhitelistStore::save(state, home, loaded);
          };

    s.optimizePreview = [] { return OptimizePreviewService::snapshot(); };
    s.optimizeExecutor = [](const OptimizePreviewReport& report, const QSet<QString>& skippedIDs) {
        return LocalOptimizeExecutor::run(report, skippedIDs);
    };
    s.loadOptimizeWhitelist = [](const QString& home) { return OptimizeWhitelistStore::load(home); };
    s.saveOptimizeWhitelist = [](const OptimizeWhitelistState& state, const QString& home,
                                 const std::optional<OptimizeWhitelistState>& loaded) {
        OptimizeWhitelistStore::save(state, home, loaded);
    };

    s.uninstallPreview = [] { return UninstallPreviewService::snapshot(); };
    s.installerPreview = [](const QString& home) {
        // The system environment is read anew at each call, along with the given home folder.
        return InstallerPreviewService::snapshot(home, QProcessEnvironment::systemEnvironment());
    };
    s.purgePreview = [](const QString& rootPath) {
        // Same as the installer scan, but rooted at the chosen folder instead of the home.
        return PurgePreviewService::snapshot(rootPath, QProcessEnvironment::systemEnvironment());
    };

    s.analysis = [](const QString& rootPath) { return LocalAnalysis::checkedSnapshot(rootPath); };

    // Runs on the model's Trash thread, so the platform move reads the language from the store.
    s.moveToTrash = [](const QString& path, const QString& folder, QString* error) {
        // The home folder is read on the calling thread, at the time of the move.
        return TrashMove::moveToTrash(path, folder, QDir::homePath(), error);
    };
    // Recovery is rooted at the home folder as read at the time of the call.
    s.recoverTrashMoves = [] { TrashMove::recoverInterruptedMoves(QDir::homePath()); };
    s.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    s.revealInFileManager = [](const QString& path, std::function<void(bool)> done) {
        // The application object is passed as the context for the reveal's callback.
        FileManager::reveal(path, QCoreApplication::instance(), std::move(done));
    };
    // Members without a lambda here, such as liveStatusIntervalMs, keep the defaults given in the
    // struct.
    return s;
}

} // namespace roror
