#pragma once

#include "core/update/InstallTree.h"
#include "core/update/UpdateInstallerState.h"
#include "platform/DiskImage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTemporaryFile;

namespace roror {

// Carries an update from its download address to the relaunched application: downloads the archive,
// puts its files in place of the running install's (a copy the user owns; one the package manager
// or someone else owns is never written), and ends this process for the relaunch script to start
// the new one. Use it from one thread that runs
// an event loop; every report reaches onStateChanged on that thread.
class UpdateInstaller : public QObject {
    Q_OBJECT

public:
    using StateCallback = std::function<void(const UpdateInstallerState&)>;

    // What installing needs to know about the running application, and the steps that end it.
    // current() describes this process; tests replace it.
    struct RelaunchContext {
        QString installRoot;    // the running install's prefix; empty when this is not an installed copy
        QString executablePath; // the executable, relative to installRoot
        qint64 processId = 0;   // the process the script waits for
        // Who owns the install; only the user's own is ever written. Called on a pool thread.
        std::function<InstallTree::Owner()> owner;
        // The steps of replacing the install's files (InstallTree::replace); tests end it at each.
        InstallTree::StepHook replaceStep;
        // Starts the relaunch script (program and arguments) without waiting; false when it cannot start.
        // Called on a pool thread.
        std::function<bool(const QString&, const QStringList&)> startScript;
        // Asks the application to quit; called on the installer's thread once the script runs.
        std::function<void()> requestTermination;
        // Ends the process shortly afterwards, whatever became of the request.
        std::function<void()> scheduleExit;

        static RelaunchContext current();
    };

    // How large an update may be. A download or an archive past these is refused before it can fill the disk.
    struct Limits {
        qint64 downloadBytes = qint64(1) << 30; // the downloaded archive
        qint64 unpackedRatio = 20;              // unpacked bytes per downloaded byte
        qint64 unpackedBytes = qint64(2) << 30; // unpacked, whatever the ratio
        // A download ends as stalled when no byte arrives for downloadStall, and also when, past
        // downloadGrace, any downloadRateWindow of it brings less than downloadMinimumRate bytes per
        // second on average: a server that sends a byte now and then never stalls. One that keeps
        // above that ends as timed out once it passes downloadGrace plus its announced size (or what
        // has arrived, when none was announced) at downloadMinimumRate. The rate is far below any
        // real link, so a slow one still completes.
        std::chrono::milliseconds downloadStall{60000};
        std::chrono::milliseconds downloadGrace{60000};
        std::chrono::milliseconds downloadRateWindow{300000};
        qint64 downloadMinimumRate = 1024;
        // tar and gzip, while installing, are ended once they move nothing for this long (an image
        // on a share that stopped answering), and as the program stops; the install then fails.
        std::chrono::milliseconds toolStall{DiskImage::toolStallLimit};
    };

    explicit UpdateInstaller(QObject* parent = nullptr);
    ~UpdateInstaller() override;

    // Receives every report; called on the installer's thread. Unset drops the reports.
    StateCallback onStateChanged;

    // Starts downloading the image at `url` (https, or http to this machine); returns at once.
    void download(const QUrl& url);
    // Stops the running download; nothing more is reported for it.
    void cancel();
    // Installs the downloaded image and relaunches; returns at once. A call while an install is
    // under way does nothing.
    void performInstallAndRelaunch();

    // Makes the open file a download is written to: a temporary file in the temporary folder.
    // Tests replace it to meet a full disk.
    using DownloadFileFactory = std::function<std::unique_ptr<QTemporaryFile>()>;

    void setRelaunchContext(RelaunchContext context);
    void setLimits(const Limits& limits);
    void setDownloadFileFactory(DownloadFileFactory factory);

    // https anywhere, or http to a loopback address; anything else is never fetched.
    static bool isAllowedDownloadURL(const QUrl& url);

    // The file a download is written to (only the download's own steps touch it).
    struct DownloadFile;

private:
    struct Download;

    void report(const UpdateInstallerState& state);
    // Runs `action` later on this object's thread, unless download `generation` is no longer the current one.
    void post(quint64 generation, std::function<void()> action);
    void finishDownload(quint64 generation);
    // Stops the running transfer, if any, so that nothing more is heard from it; drops its partial file.
    void cancelTransfer();
    // Ends the running download as failed when `bytes` pass the download limit; true when they do.
    bool stopWhenTooLarge(qint64 bytes);
    // Ends the running download as timed out once it passes its time (Limits); else looks again
    // when it next could.
    void checkDownloadTime(quint64 generation);
    // Ends the running download as stalled when the last downloadRateWindow past the grace brought
    // less than the minimum rate; else notes what has arrived so far.
    void checkDownloadRate(quint64 generation);
    // Ends the running download with `failure` unless it has already been given one.
    void stopDownload(const QString& failure);
    // Runs `step` on the download's file off this thread, after the steps before it; then `then`
    // here with what failed (empty when nothing did), or, without `then`, ends the download when
    // something failed. Nothing is heard once the download was cancelled or replaced.
    void onDownloadFile(quint64 generation, std::shared_ptr<DownloadFile> disk,
                        std::function<QString(DownloadFile&)> step,
                        std::function<void(const QString& failure)> then = {});

    std::unique_ptr<Download> m_downloadTask;
    std::optional<QString> m_downloadedDMGPath;
    quint64 m_generation = 0;
    bool m_installing = false; // from the start of an install until its script runs or it fails
    QNetworkAccessManager* m_network = nullptr;
    RelaunchContext m_relaunch;
    Limits m_limits;
    DownloadFileFactory m_downloadFile;
};

} // namespace roror
