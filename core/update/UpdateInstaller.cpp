#include "core/update/UpdateInstaller.h"

#include "core/model/SystemReason.h"
#include "base/WorkKinds.h"

#include "core/model/AppLocalization.h"
#include "core/model/SizeText.h"
#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "base/WhenEnded.h"
#include "base/WorkKind.h"
#include "core/update/UpdateConfiguration.h"
#include "core/update/UpdateFetch.h"
#include "core/update/UpdateRelaunchScript.h"
#include "platform/AppBundle.h"
#include "platform/DiskImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace roror {

namespace {

// How long the application may take to quit before the process is ended anyway.
constexpr int forcedExitDelayMs = 1500;

enum class InstallOutcome { scriptStarted, installFailed, appNotFound };

struct InstallResult {
    InstallOutcome outcome = InstallOutcome::installFailed;
    QString detail; // why installFailed, in the user's language; empty for the plain message
};

QString shortRandomName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

// A limit as people write it: "1 GiB", "512 MiB".
QString limitText(qint64 bytes)
{
    constexpr qint64 KiB = 1024;
    if (bytes > 0 && bytes % (KiB * KiB * KiB) == 0)
        return QStringLiteral("%1 GiB").arg(bytes / (KiB * KiB * KiB));
    if (bytes > 0 && bytes % (KiB * KiB) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (KiB * KiB));
    if (bytes > 0 && bytes % KiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    return SizeText::bytes(bytes);
}

QString downloadTooLarge(qint64 limit)
{
    return UpdateInstallerError::downloadFailed(
               AppLocalization::coreText(
                   QStringLiteral("更新超过了 %1 的下载上限").arg(limitText(limit)),
                   QStringLiteral("the update is larger than the download limit of %1").arg(limitText(limit))))
        .errorDescription();
}

// Writes all of `data` to the download's file; the failure to show, or nothing. The file's own
// descriptor is written so that every error keeps the system's reason (a buffered write that ends
// short would report none).
std::optional<QString> writeDownload(QTemporaryFile& file, const QByteArray& data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(file.handle(), data.constData() + written, size_t(data.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count > 0) {
            written += count;
            continue;
        }
        // A regular file that takes nothing has no room left.
        const int error = count < 0 ? errno : ENOSPC;
        qCWarning(roror::log::update) << "cannot write" << file.fileName() << ":" << std::strerror(error);
        if (error == ENOSPC || error == EDQUOT) {
            const QString folder = QFileInfo(file.fileName()).absolutePath();
            return UpdateInstallerError::downloadFailed(
                       AppLocalization::coreText(QStringLiteral("%1 所在的磁盘已满").arg(folder),
                                                 QStringLiteral("the disk holding %1 is full").arg(folder)))
                .errorDescription();
        }
        return UpdateInstallerError::downloadFailed(SystemReason::text(error)).errorDescription();
    }
    return std::nullopt;
}

QString downloadRefused(const char* zh, const char* en)
{
    return UpdateInstallerError::downloadFailed(AppLocalization::coreText(QString::fromUtf8(zh), QString::fromUtf8(en)))
        .errorDescription();
}

QString stalled()
{
    return downloadRefused("下载停滞：服务器不再发送更新",
                           "the download stalled: the server stopped sending the update");
}

QString tooManyRedirects()
{
    return downloadRefused("下载地址重定向的次数太多", "the download address redirected too many times");
}

QString onlyHttps()
{
    return downloadRefused("更新只能通过 https 下载", "updates are only downloaded over https");
}

bool isSuccessStatus(const QVariant& status)
{
    const int code = status.toInt();
    return code >= 200 && code <= 299;
}

QString foreignEntryReason(const QString& entry)
{
    return AppLocalization::coreText(
        QStringLiteral("磁盘映像里的 %1 不是文件、文件夹或链接。").arg(entry),
        QStringLiteral("The disk image holds %1, which is neither a file, a folder nor a link.").arg(entry));
}

// Which unpacked-size limit an archive of `archiveBytes` is held to, and how to say it was passed.
struct UnpackLimit {
    qint64 bytes = 0;
    QString message;
};

UnpackLimit unpackLimit(qint64 archiveBytes, const UpdateInstaller::Limits& limits)
{
    using AppLocalization::coreText;
    const qint64 ratio = std::max<qint64>(limits.unpackedRatio, 1);
    if (archiveBytes < limits.unpackedBytes / ratio)
        return {
            archiveBytes * ratio,
            coreText(QStringLiteral("更新解压后会超过其下载大小的 %1 倍。").arg(ratio),
                     QStringLiteral("The update would unpack to more than %1 times its download size.").arg(ratio))};
    return {limits.unpackedBytes,
            coreText(QStringLiteral("更新解压后会超过 %1。").arg(limitText(limits.unpackedBytes)),
                     QStringLiteral("The update would unpack to more than %1.").arg(limitText(limits.unpackedBytes)))};
}

// Writes the relaunch script as an executable file; false when any step fails.
bool writeScript(const QString& scriptPath)
{
    if (const auto error = writeFileAtomically(scriptPath, UpdateRelaunchScript::text().toUtf8(), 0755)) {
        qCWarning(roror::log::update) << "cannot write" << scriptPath << ":" << *error;
        return false;
    }
    return QFile::setPermissions(scriptPath,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                     | QFileDevice::ExeOther);
}

QString notUsersToReplace(InstallTree::Owner owner)
{
    return AppLocalization::coreText(InstallTree::ownerWords(owner, true), InstallTree::ownerWords(owner, false));
}

InstallResult doInstall(const QString& dmgPath, const UpdateInstaller::RelaunchContext& context,
                        const UpdateInstaller::Limits& limits)
{
    // Only an installed copy can be replaced; anything else (a build tree) is left alone.
    if (context.installRoot.isEmpty() || context.executablePath.isEmpty()) {
        qCWarning(roror::log::update) << "not an installed copy; nothing to replace";
        return {InstallOutcome::installFailed, {}};
    }
    // Never written: the files of another owner, or of the package manager, which updates them.
    const InstallTree::Owner owner = context.owner ? context.owner() : InstallTree::Owner::someoneElse;
    if (owner != InstallTree::Owner::user) {
        qCWarning(roror::log::update) << "the install at" << context.installRoot << "is not the user's to replace";
        return {InstallOutcome::installFailed, notUsersToReplace(owner)};
    }

    const QString mountFolder = joinPath(QFileInfo(dmgPath).absolutePath(), QStringLiteral("mnt"));
    QDir().mkpath(mountFolder);
    const UnpackLimit limit = unpackLimit(QFileInfo(dmgPath).size(), limits);
    qCInfo(roror::log::update) << "unpacking" << dmgPath << "into" << mountFolder << "up to" << limit.bytes << "bytes";
    QString foreignEntry;
    switch (DiskImage::attach(dmgPath, mountFolder, limit.bytes, &foreignEntry, limits.toolStall)) {
    case DiskImage::AttachResult::attached:
        break;
    case DiskImage::AttachResult::foreignEntry:
        qCWarning(roror::log::update) << "refused" << dmgPath << ": it holds" << foreignEntry;
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed, foreignEntryReason(foreignEntry)};
    case DiskImage::AttachResult::unreadable:
        // The update is an archive here, not a disk image to mount: say what really failed.
        qCWarning(roror::log::update) << "cannot unpack" << dmgPath;
        return {InstallOutcome::installFailed,
                AppLocalization::coreText(QStringLiteral("无法读取或解压更新包。"),
                                          QStringLiteral("The update archive could not be read or unpacked."))};
    case DiskImage::AttachResult::tooLarge:
        qCWarning(roror::log::update) << "refused" << dmgPath << ": it unpacks to more than" << limit.bytes << "bytes";
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed, limit.message};
    case DiskImage::AttachResult::stalled:
        qCWarning(roror::log::update) << "ended the unpacking of" << dmgPath << ": it moved no further for"
                                      << limits.toolStall.count() << "ms";
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed,
                AppLocalization::coreText(QStringLiteral("解压更新没有响应，已被终止。"),
                                          QStringLiteral("Unpacking the update stopped answering and was ended."))};
    case DiskImage::AttachResult::stopped:
        qCWarning(roror::log::update) << "ended the unpacking of" << dmgPath << ": the program is quitting";
        DiskImage::detach(mountFolder);
        return {
            InstallOutcome::installFailed,
            AppLocalization::coreText(QStringLiteral("应用正在退出，安装已停止。"),
                                      QStringLiteral("The install was stopped because the application is quitting."))};
    }

    if (const std::optional<QString> problem = InstallTree::problemWith(mountFolder)) {
        qCWarning(roror::log::update) << "cannot install" << dmgPath << ":" << *problem;
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed, *problem};
    }

    // Written before the files are replaced: once they are, the relaunch is all that is left.
    const QString scriptPath
        = joinPath(QDir::tempPath(), QStringLiteral("roror-update-") + shortRandomName() + QStringLiteral(".sh"));
    if (!writeScript(scriptPath)) {
        qCWarning(roror::log::update) << "cannot write the relaunch script" << scriptPath;
        QFile::remove(scriptPath);
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed,
                AppLocalization::coreText(QStringLiteral("无法写入重新启动脚本。"),
                                          QStringLiteral("The relaunch script could not be written."))};
    }
    if (const std::optional<QString> failure
        = InstallTree::replace(context.installRoot, mountFolder, context.replaceStep)) {
        QFile::remove(scriptPath);
        DiskImage::detach(mountFolder);
        return {InstallOutcome::installFailed, *failure};
    }
    DiskImage::detach(mountFolder);

    const QString program = joinPath(context.installRoot, context.executablePath);
    const QStringList arguments = QStringList{scriptPath}
        + UpdateRelaunchScript::arguments(context.processId, program, QFileInfo(dmgPath).absolutePath());
    if (!context.startScript || !context.startScript(QStringLiteral("/bin/bash"), arguments)) {
        qCWarning(roror::log::update) << "cannot start the relaunch script" << scriptPath;
        QFile::remove(scriptPath);
        return {InstallOutcome::installFailed,
                AppLocalization::coreText(QStringLiteral("新版本已经安装，请重新打开 Roror。"),
                                          QStringLiteral("The new version is installed; open Roror again to use it."))};
    }
    qCInfo(roror::log::update) << "relaunch script started:" << scriptPath << "starts" << program;
    return {InstallOutcome::scriptStarted, {}};
}

// Removes the folder a download was stored in (with its image and mount folder), and only that.
void removeDownloadFolder(const QString& dmgPath)
{
    const QString folder = QFileInfo(dmgPath).absolutePath();
    if (lastPathComponent(folder).startsWith(QLatin1String("RororUpdate-")))
        DiskImage::detach(folder);
}

} // namespace

// The file a download is written to. Only the download's own steps touch it, one at a time, on the
// update's file threads: the temporary folder may lie on a share that stopped answering, and the
// window thread, where the transfer is heard from, never waits for a write.
struct UpdateInstaller::DownloadFile {
    std::unique_ptr<QTemporaryFile> file;
    QString failure;     // of the first step that failed; the writes after it do nothing
    QString destination; // where the finished image was moved
};

namespace {

// One download's steps are taken in turn, never side by side.
QString downloadPlace()
{
    return QStringLiteral("update download");
}

constexpr std::chrono::seconds downloadFileLimit{30};

// Removes a download's partial file.
QString dropFile(UpdateInstaller::DownloadFile& disk)
{
    disk.file.reset();
    return QString();
}

} // namespace

struct UpdateInstaller::Download {
    quint64 generation = 0;
    std::unique_ptr<UpdateFetch> fetch;
    std::shared_ptr<DownloadFile> disk;
    qint64 received = 0;
    qint64 announced = 0; // the answer's Content-Length, when it gave one
    QString failure;      // set when the transfer itself must end as failed
    QElapsedTimer started;
    std::unique_ptr<QTimer> timeCheck;
    std::unique_ptr<QTimer> stall; // restarted by everything that arrives
    std::unique_ptr<QTimer> rateCheck;
    // (elapsed ms, bytes received) noted at each rate check past the grace, oldest first
    QList<std::pair<qint64, qint64>> arrivals;
};

UpdateInstaller::RelaunchContext UpdateInstaller::RelaunchContext::current()
{
    RelaunchContext context;
    if (const std::optional<AppBundle::Location> location = AppBundle::current()) {
        context.installRoot = location->rootPath;
        context.executablePath = location->executablePath;
        context.owner = [program = joinPath(location->rootPath, location->executablePath)] {
            return InstallTree::ownerOf(program);
        };
    }
    context.processId = QCoreApplication::applicationPid();
    context.startScript = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        return process.startDetached();
    };
    context.requestTermination = [] { QCoreApplication::quit(); };
    context.scheduleExit = [] {
        // The install that came before has ended: its kind's thread is free for the wait.
        updateInstalls().startUnlimited<bool>(
            QString(),
            []() -> bool {
                std::this_thread::sleep_for(std::chrono::milliseconds(forcedExitDelayMs));
                ::_exit(0);
            },
            std::chrono::hours(24));
    };
    return context;
}

UpdateInstaller::UpdateInstaller(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_relaunch(RelaunchContext::current())
    , m_downloadFile([] {
        auto file
            = std::make_unique<QTemporaryFile>(joinPath(QDir::tempPath(), QStringLiteral("roror-download-XXXXXX")));
        file->open();
        return file;
    })
{
}

UpdateInstaller::~UpdateInstaller()
{
    if (m_downloadTask && m_downloadTask->fetch)
        disconnect(m_downloadTask->fetch.get(), nullptr, this, nullptr);
}

void UpdateInstaller::setRelaunchContext(RelaunchContext context)
{
    m_relaunch = std::move(context);
}

void UpdateInstaller::setLimits(const Limits& limits)
{
    m_limits = limits;
}

void UpdateInstaller::setDownloadFileFactory(DownloadFileFactory factory)
{
    m_downloadFile = std::move(factory);
}

bool UpdateInstaller::isAllowedDownloadURL(const QUrl& url)
{
    return UpdateConfiguration::isSecureAddress(url);
}

void UpdateInstaller::report(const UpdateInstallerState& state)
{
    if (state.kind == UpdateInstallerState::Kind::failed)
        qCWarning(roror::log::update) << "update failed:" << state.message;
    if (onStateChanged)
        onStateChanged(state);
}

void UpdateInstaller::post(quint64 generation, std::function<void()> action)
{
    // Reports of a download that was cancelled or replaced meanwhile are dropped on arrival.
    QMetaObject::invokeMethod(
        this,
        [this, generation, action = std::move(action)] {
            if (generation == m_generation)
                action();
        },
        Qt::QueuedConnection);
}

void UpdateInstaller::download(const QUrl& url)
{
    m_downloadedDMGPath.reset();
    report(UpdateInstallerState::downloading(0.0));

    // A replaced download is stopped and never heard from again.
    cancelTransfer();

    const quint64 generation = ++m_generation;
    auto task = std::make_unique<Download>();
    task->generation = generation;

    if (!isAllowedDownloadURL(url)) {
        const QString message = onlyHttps();
        m_downloadTask = std::move(task);
        post(generation, [this, message] { report(UpdateInstallerState::failed(message)); });
        return;
    }

    task->disk = std::make_shared<DownloadFile>();
    onDownloadFile(generation, task->disk, [factory = m_downloadFile](DownloadFile& disk) {
        disk.file = factory();
        if (disk.file && disk.file->isOpen())
            return QString();
        const QString why = disk.file ? disk.file->errorString() : QStringLiteral("no temporary file");
        disk.file.reset();
        return UpdateInstallerError::downloadFailed(why).errorDescription();
    });

    qCInfo(roror::log::update) << "downloading" << url.toString();
    // No idle time-out of Qt's: the stall timer below says what happened instead.
    task->fetch = std::make_unique<UpdateFetch>(m_network, url, UpdateFetch::Options{});
    UpdateFetch* fetch = task->fetch.get();
    task->started.start();
    task->timeCheck = std::make_unique<QTimer>();
    task->timeCheck->setSingleShot(true);
    connect(task->timeCheck.get(), &QTimer::timeout, this, [this, generation] { checkDownloadTime(generation); });
    task->timeCheck->start(m_limits.downloadGrace);
    task->stall = std::make_unique<QTimer>();
    task->stall->setSingleShot(true);
    task->stall->setInterval(m_limits.downloadStall);
    connect(task->stall.get(), &QTimer::timeout, this, [this] {
        qCWarning(roror::log::update) << "download stopped: nothing arrived for" << m_limits.downloadStall.count()
                                      << "ms";
        stopDownload(stalled());
    });
    task->stall->start();
    // A tenth of the window between looks: the window judged is at most a tenth longer than set.
    task->rateCheck = std::make_unique<QTimer>();
    task->rateCheck->setInterval(std::max<qint64>(m_limits.downloadRateWindow.count() / 10, 1));
    connect(task->rateCheck.get(), &QTimer::timeout, this, [this, generation] { checkDownloadRate(generation); });
    task->rateCheck->start();
    m_downloadTask = std::move(task);

    connect(fetch, &UpdateFetch::redirected, this, [this](const QUrl& target) {
        qCInfo(roror::log::update) << "download redirected to" << target.toString();
        m_downloadTask->stall->start();
    });
    // An announced length past the limit ends the download before any of it is stored.
    connect(fetch, &UpdateFetch::metaDataChanged, this, [this, fetch] {
        Download& task = *m_downloadTask;
        task.stall->start();
        bool known = false;
        const qint64 expected = fetch->reply()->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && expected > 0)
            task.announced = expected;
        if (known && isSuccessStatus(fetch->reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            stopWhenTooLarge(expected);
    });
    connect(fetch, &UpdateFetch::readyRead, this, [this, fetch, generation] {
        QNetworkReply* reply = fetch->reply();
        const QByteArray data = reply->readAll();
        Download& task = *m_downloadTask;
        task.stall->start();
        // An error page is never stored as the image.
        if (!isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)))
            return;
        if (!task.failure.isEmpty())
            return;
        if (stopWhenTooLarge(task.received + data.size()))
            return;
        onDownloadFile(generation, task.disk, [data](DownloadFile& disk) {
            if (!disk.failure.isEmpty() || !disk.file)
                return disk.failure;
            return writeDownload(*disk.file, data).value_or(QString());
        });
        // One report per chunk written, while the expected length is known.
        task.received += data.size();
        bool known = false;
        const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!known || expected <= 0)
            return;
        const double progress = double(task.received) / double(expected);
        post(generation, [this, progress] { report(UpdateInstallerState::downloading(progress)); });
    });
    connect(fetch, &UpdateFetch::finished, this, [this, generation] { finishDownload(generation); });
}

void UpdateInstaller::stopDownload(const QString& failure)
{
    if (!m_downloadTask || !m_downloadTask->fetch)
        return;
    if (m_downloadTask->failure.isEmpty())
        m_downloadTask->failure = failure;
    m_downloadTask->fetch->abort();
}

bool UpdateInstaller::stopWhenTooLarge(qint64 bytes)
{
    if (bytes <= m_limits.downloadBytes)
        return false;
    if (m_downloadTask && m_downloadTask->failure.isEmpty()) {
        qCWarning(roror::log::update) << "download stopped: more than" << m_limits.downloadBytes << "bytes";
        stopDownload(downloadTooLarge(m_limits.downloadBytes));
    }
    return true;
}

void UpdateInstaller::checkDownloadTime(quint64 generation)
{
    if (!m_downloadTask || m_downloadTask->generation != generation || !m_downloadTask->fetch)
        return;
    Download& task = *m_downloadTask;
    const qint64 rate = std::max<qint64>(m_limits.downloadMinimumRate, 1);
    // The whole archive at the minimum rate, beyond the grace; while no size is known, what has
    // arrived buys its time.
    const qint64 size = std::max(task.announced, task.received);
    const qint64 allowedMs = qint64(m_limits.downloadGrace.count()) + size / rate * 1000 + size % rate * 1000 / rate;
    const qint64 elapsedMs = task.started.elapsed();
    if (elapsedMs < allowedMs) {
        task.timeCheck->start(int(std::min<qint64>(allowedMs - elapsedMs, 3600 * 1000)));
        return;
    }
    qCWarning(roror::log::update) << "download stopped: only" << task.received << "bytes in" << elapsedMs << "ms";
    stopDownload(downloadRefused("下载超时：服务器发送更新太慢",
                                 "the download timed out: the server sent the update too slowly"));
}

void UpdateInstaller::checkDownloadRate(quint64 generation)
{
    if (!m_downloadTask || m_downloadTask->generation != generation || !m_downloadTask->fetch)
        return;
    Download& task = *m_downloadTask;
    const qint64 now = task.started.elapsed();
    if (now < m_limits.downloadGrace.count())
        return;
    task.arrivals.append({now, task.received});
    // The latest look at least a window back; the ones before it are no longer needed.
    const qint64 window = m_limits.downloadRateWindow.count();
    qsizetype from = -1;
    for (qsizetype i = 0; i < task.arrivals.size() && task.arrivals.at(i).first <= now - window; ++i)
        from = i;
    if (from < 0)
        return;
    task.arrivals.remove(0, from);
    const auto [then, had] = task.arrivals.first();
    const qint64 rate = std::max<qint64>(m_limits.downloadMinimumRate, 1);
    if ((task.received - had) * 1000 >= rate * (now - then))
        return;
    qCWarning(roror::log::update) << "download stopped:" << task.received - had << "bytes in the last" << now - then
                                  << "ms";
    stopDownload(stalled());
}

void UpdateInstaller::finishDownload(quint64 generation)
{
    if (!m_downloadTask || m_downloadTask->generation != generation || !m_downloadTask->fetch)
        return;
    Download& task = *m_downloadTask;
    // Deleted once this report is done, with the reply it holds.
    UpdateFetch* fetch = task.fetch.release();
    fetch->deleteLater();
    // Stopped, not deleted: one of them may be what ended the transfer.
    task.timeCheck->stop();
    task.stall->stop();
    task.rateCheck->stop();

    QString failure = task.failure;
    if (failure.isEmpty() && fetch->refusal() == UpdateFetch::Refusal::insecureAddress)
        failure = onlyHttps();
    if (failure.isEmpty() && fetch->refusal() == UpdateFetch::Refusal::tooManyRedirects)
        failure = tooManyRedirects();
    if (!failure.isEmpty()) {
        // A failed transfer leaves no partial file behind; it is said once the file is gone.
        onDownloadFile(generation, task.disk, dropFile,
                       [this, failure](const QString&) { report(UpdateInstallerState::failed(failure)); });
        return;
    }
    QNetworkReply* reply = fetch->reply();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (failure.isEmpty() && status.isValid() && !isSuccessStatus(status))
        failure
            = UpdateInstallerError::downloadFailed(QStringLiteral("HTTP %1").arg(status.toInt())).errorDescription();
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = networkReasonText(int(reply->error()), reply->errorString(), reply->url().host());
    if (failure.isEmpty() && !status.isValid())
        failure = UpdateInstallerError::downloadFailed(reply->errorString()).errorDescription();
    if (!failure.isEmpty()) {
        onDownloadFile(generation, task.disk, dropFile,
                       [this, failure](const QString&) { report(UpdateInstallerState::failed(failure)); });
        return;
    }

    const auto disk = task.disk;
    onDownloadFile(
        generation, disk,
        [rest = reply->readAll()](DownloadFile& file) {
            QString failure = file.failure;
            if (failure.isEmpty() && !file.file)
                failure = UpdateInstallerError::downloadFailed(QStringLiteral("no temporary file")).errorDescription();
            if (failure.isEmpty())
                failure = writeDownload(*file.file, rest).value_or(QString());
            if (failure.isEmpty()) {
                const QString folder = joinPath(QDir::tempPath(), QStringLiteral("RororUpdate-") + shortRandomName());
                QDir().mkpath(folder);
                const QString destination = joinPath(folder, QStringLiteral("Roror.dmg"));
                QFile::remove(destination);
                if (!file.file->flush() || !file.file->rename(destination)) {
                    failure = file.file->errorString();
                } else {
                    file.file->setAutoRemove(false);
                    file.destination = destination;
                }
            }
            file.file.reset(); // a failed transfer leaves no partial file behind
            return failure;
        },
        [this, disk](const QString& failure) {
            if (!failure.isEmpty()) {
                report(UpdateInstallerState::failed(failure));
                return;
            }
            qCInfo(roror::log::update) << "downloaded to" << disk->destination;
            m_downloadedDMGPath = disk->destination;
            report(UpdateInstallerState::readyToInstall());
        });
}

void UpdateInstaller::onDownloadFile(quint64 generation, std::shared_ptr<DownloadFile> disk,
                                     std::function<QString(DownloadFile&)> step,
                                     std::function<void(const QString& failure)> then)
{
    if (!disk)
        return;
    const QFuture<QString> stepped = updateFiles().start<QString>(
        downloadPlace(),
        [disk, step = std::move(step)](std::atomic<quint64>&) {
            const QString failure = step(*disk);
            if (disk->failure.isEmpty())
                disk->failure = failure;
            return failure;
        },
        downloadFileLimit);
    whenEnded(stepped, this, [this, generation, then = std::move(then)](QFuture<QString> done) {
        QString failure;
        try {
            failure = done.result();
        } catch (...) {
            failure = UpdateInstallerError::downloadFailed(
                          AppLocalization::coreText(
                              QStringLiteral("临时文件夹 %1 已停止响应").arg(QDir::tempPath()),
                              QStringLiteral("the temporary folder %1 stopped answering").arg(QDir::tempPath())))
                          .errorDescription();
        }
        // Queued behind the reports posted before it; nothing is heard from a download cancelled
        // or replaced.
        post(generation, [this, then, failure] {
            if (then)
                then(failure);
            else if (!failure.isEmpty())
                stopDownload(failure);
        });
    });
}

void UpdateInstaller::cancelTransfer()
{
    if (!m_downloadTask)
        return;
    if (std::unique_ptr<UpdateFetch> fetch = std::move(m_downloadTask->fetch)) {
        disconnect(fetch.get(), nullptr, this, nullptr);
        fetch->abort();
    }
    if (m_downloadTask->disk)
        onDownloadFile(m_downloadTask->generation, std::exchange(m_downloadTask->disk, nullptr), dropFile,
                       [](const QString&) {});
    m_downloadTask->timeCheck.reset();
    m_downloadTask->stall.reset();
    m_downloadTask->rateCheck.reset();
}

void UpdateInstaller::cancel()
{
    cancelTransfer();
    ++m_generation;
    m_downloadedDMGPath.reset();
}

void UpdateInstaller::performInstallAndRelaunch()
{
    if (!m_downloadedDMGPath) {
        report(UpdateInstallerState::failed(UpdateInstallerError::noDownloadedUpdate().errorDescription()));
        return;
    }
    // Two installs at once would extract into the same folder and swap the same bundle twice.
    if (m_installing)
        return;
    m_installing = true;
    report(UpdateInstallerState::installing());

    const QString dmgPath = *m_downloadedDMGPath;
    const RelaunchContext context = m_relaunch;
    const Limits limits = m_limits;
    qCInfo(roror::log::update) << "installing" << dmgPath;
    // The tools it runs wait for the disk: on the update installs, never the global pool.
    const std::function<InstallResult()> install = [dmgPath, context, limits] {
        InstallResult result = doInstall(dmgPath, context, limits);
        // A failed install leaves nothing behind; the relaunch script cleans up after itself.
        if (result.outcome != InstallOutcome::scriptStarted)
            removeDownloadFolder(dmgPath);
        return result;
    };
    const QFuture<InstallResult> installed
        = updateInstalls().startUnlimited<InstallResult>(QString(), install, std::chrono::hours(24));
    whenEnded(installed, this, [this, context, dmgPath](QFuture<InstallResult> ended) {
        // As before, an install that threw or was cancelled is heard no further.
        InstallResult result;
        try {
            if (ended.isCanceled())
                return;
            result = ended.result();
        } catch (...) {
            return;
        }
        m_installing = false;
        if (result.outcome != InstallOutcome::scriptStarted && m_downloadedDMGPath == dmgPath)
            m_downloadedDMGPath.reset();
        switch (result.outcome) {
        case InstallOutcome::scriptStarted:
            qCInfo(roror::log::update) << "quitting for the relaunch";
            if (context.requestTermination)
                context.requestTermination();
            if (context.scheduleExit)
                context.scheduleExit();
            return;
        case InstallOutcome::appNotFound:
            report(UpdateInstallerState::failed(UpdateInstallerError::appNotFoundInDMG().errorDescription()));
            return;
        case InstallOutcome::installFailed:
            report(UpdateInstallerState::failed(UpdateInstallerError::installFailed(result.detail).errorDescription()));
            return;
        }
    });
}
} // namespace roror
