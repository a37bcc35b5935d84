#include "platform/SettingsStore.h"

#include "core/support/AtomicFile.h"
#include "core/support/Log.h"
#include "core/support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWaitCondition>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror {

namespace {

QMutex& pathMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& overridePath()
{
    static QString path;
    return path;
}

// The store's writer: one thread, so writes land in the order they were handed over.
struct Writer {
    QMutex mutex;
    QWaitCondition idle;
    int pending = 0;
    QThreadPool thread;

    Writer() { thread.setMaxThreadCount(1); }
};

Writer& writer()
{
    static Writer instance;
    return instance;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A name beside `target` that nothing else uses, and a temporary of ours; each one is new to
// QSettings, which keeps what it read of every file it has seen and would otherwise answer from
// that instead of the disk.
QString scratchPath(const QString& target)
{
    const int slash = target.lastIndexOf(QLatin1Char('/'));
    return target.left(slash + 1)
        + QFile::decodeName(SaveLock::temporaryName(QFile::encodeName(target.mid(slash + 1))));
}

// Whether `read` (from the file) holds what `meant` was set to. The file keeps text only, so a
// number or a truth value is compared as what it reads back as.
bool sameValue(const QVariant& meant, const QVariant& read)
{
    if (meant == read)
        return true;
    switch (meant.typeId()) {
    case QMetaType::Bool:
        return read.toString() == (meant.toBool() ? QLatin1String("true") : QLatin1String("false"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return read.toString() == meant.toString();
    case QMetaType::Double: {
        bool ok = false;
        const double value = read.toString().toDouble(&ok);
        return ok && value == meant.toDouble();
    }
    default:
        return read.toString() == meant.toString();
    }
}

// Gives the checked copy the file's own setup and flushes it.
bool finishCopy(const QString& copy, const QString& target, const std::optional<struct stat>& existing)
{
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = (!existing || keepFileSetup(fd, target, *existing)) && (::fsync(fd) == 0 || errno == EINVAL);
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

} // namespace

std::optional<QString> SettingsStore::write(const QList<std::pair<QString, QVariant>>& values)
{
    waitForWrites();
    return writeFile(filePath(), values);
}

std::optional<QString> SettingsStore::writeFile(const QString& path, const QList<std::pair<QString, QVariant>>& values)
{
    // QSettings commits its file even when the buffered write ran out of room, so it writes a copy
    // here, which is read back before it takes the file's place. The copy is made beside the file
    // the path names, so a link stays a link, and under the file's lock, so that no write is lost
    // between another's read and its rename, in this process or another.
    static QMutex one;
    QMutexLocker inProcess(&one);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("%1: %2").arg(QFileInfo(path).absolutePath(), systemText(errno ? errno : EACCES));
    int resolveError = 0;
    const QString target = saveTarget(path, &resolveError);
    if (target.isEmpty())
        return QStringLiteral("%1: %2").arg(path, systemText(resolveError));
    SaveLock lock(target);
    if (const auto notLocked = lock.acquire())
        return QStringLiteral("%1: %2").arg(path, *notLocked);
    lock.removeStaleTemporaries();

    QByteArray current;
    std::optional<struct stat> existing;
    if (struct stat st{}; ::lstat(QFile::encodeName(target).constData(), &st) == 0) {
        const RegularFileRead read = readRegularFile(target, qint64(4) << 20);
        if (read.failure != RegularFileRead::Failure::none)
            return QStringLiteral("%1: %2").arg(
                path, read.error ? systemText(read.error) : QStringLiteral("not a regular file of the expected size"));
        current = read.bytes;
        existing = st;
    } else if (errno != ENOENT) {
        return QStringLiteral("%1: %2").arg(path, systemText(errno));
    }
    const QString written = scratchPath(target);
    const QString checked = scratchPath(target);
    const auto dropScratch = [&] {
        QFile::remove(written);
        QFile::remove(checked);
    };
    {
        // Readable by no one else until it has the file's own mode; a new file gets the mode the
        // umask leaves, as QSettings and our other saves give it.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions mode = existing ? ownerOnly
                                                       : ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QFile scratch(written);
        if (!scratch.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) || scratch.write(current) != current.size()
            || !scratch.flush()) {
            const QString error = scratch.errorString();
            scratch.close();
            dropScratch();
            return QStringLiteral("%1: %2").arg(path, error);
        }
    }

    QMap<QString, QVariant> meant;
    {
        QSettings settings(written, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.sync();
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys)
            meant.insert(key, settings.value(key));
        if (settings.status() != QSettings::NoError) {
            dropScratch();
            return QStringLiteral("%1: %2").arg(path, systemText(EIO));
        }
    }
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(checked).constData()) != 0) {
        const int error = errno;
        dropScratch();
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    {
        QSettings reread(checked, QSettings::IniFormat);
        bool whole = reread.status() == QSettings::NoError && reread.allKeys().size() == meant.size();
        for (auto it = meant.cbegin(); whole && it != meant.cend(); ++it)
            whole = reread.contains(it.key()) && sameValue(it.value(), reread.value(it.key()));
        if (!whole) {
            dropScratch();
            // What QSettings lost was a write that did not fit.
            return QStringLiteral("%1: %2").arg(path, systemText(ENOSPC));
        }
    }
    if (!finishCopy(checked, target, existing)) {
        const int error = errno;
        dropScratch();
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    if (::rename(QFile::encodeName(checked).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        dropScratch();
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    return std::nullopt;
}

QString SettingsStore::filePath()
{
    {
        QMutexLocker lock(&pathMutex());
        if (!overridePath().isEmpty())
            return overridePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/roror/settings.ini");
}

void SettingsStore::setFilePath(const QString& path)
{
    waitForWrites();
    QMutexLocker lock(&pathMutex());
    overridePath() = path;
}

std::unique_ptr<QSettings> SettingsStore::open()
{
    waitForWrites();
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

std::unique_ptr<QSettings> SettingsStore::openAsWritten()
{
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

void SettingsStore::writeInBackground(QList<std::pair<QString, QVariant>> values,
                                      std::function<void(const std::optional<QString>& error)> done)
{
    Writer& w = writer();
    {
        QMutexLocker lock(&w.mutex);
        ++w.pending;
    }
    // The file is the one of the moment of the call, even if the store is redirected meanwhile.
    w.thread.start([&w, path = filePath(), values = std::move(values), done = std::move(done)] {
        const std::optional<QString> error = values.isEmpty() ? std::nullopt : writeFile(path, values);
        if (error)
            qCWarning(roror::log::model) << "the settings were not saved, the earlier ones stay:" << *error;
        // Before the count goes down, so that whoever waits for the writes also sees their notes.
        if (done)
            done(error);
        {
            QMutexLocker lock(&w.mutex);
            if (--w.pending == 0)
                w.idle.wakeAll();
        }
    });
}

void SettingsStore::waitForWrites()
{
    Writer& w = writer();
    QMutexLocker lock(&w.mutex);
    while (w.pending > 0)
        w.idle.wait(&w.mutex);
}

} // namespace roror
