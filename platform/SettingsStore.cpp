#include "platform/SettingsStore.h"

#include "core/support/AtomicFile.h"
#include "core/support/Log.h"
#include "core/support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWaitCondition>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A name beside `path` that nothing else uses; each one is new to QSettings, which keeps what it
// read of every file it has seen and would otherwise answer from that instead of the disk.
QString scratchPath(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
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

bool fsyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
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
    // here, which is read back before it takes the file's place. One write at a time, so that none
    // is lost between another's read and its rename.
    static QMutex one;
    QMutexLocker lock(&one);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("%1: %2").arg(QFileInfo(path).absolutePath(), systemText(errno ? errno : EACCES));
    QByteArray current;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const RegularFileRead read = readRegularFile(path, qint64(4) << 20);
        if (read.failure != RegularFileRead::Failure::none)
            return QStringLiteral("%1: %2").arg(
                path, read.error ? systemText(read.error) : QStringLiteral("not a regular file of the expected size"));
        current = read.bytes;
    }
    const QString written = scratchPath(path);
    const QString checked = scratchPath(path);
    const auto dropScratch = [&] {
        QFile::remove(written);
        QFile::remove(checked);
    };
    if (const auto error = writeFileAtomically(written, current))
        return QStringLiteral("%1: %2").arg(path, *error);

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
    if (!fsyncFile(checked)) {
        const int error = errno;
        dropScratch();
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    if (::rename(QFile::encodeName(checked).constData(), QFile::encodeName(path).constData()) != 0) {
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

void SettingsStore::writeInBackground(QList<std::pair<QString, QVariant>> values, std::function<void()> written)
{
    Writer& w = writer();
    {
        QMutexLocker lock(&w.mutex);
        ++w.pending;
    }
    // The file is the one of the moment of the call, even if the store is redirected meanwhile.
    w.thread.start([&w, path = filePath(), values = std::move(values), written = std::move(written)] {
        const std::optional<QString> error = writeFile(path, values);
        if (error)
            qCWarning(roror::log::model) << "the settings were not saved, the earlier ones stay:" << *error;
        // Before the count goes down, so that whoever waits for the writes also sees their notes.
        if (written && !error)
            written();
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
