#include "platform/SettingsStore.h"

#include "core/support/AtomicFile.h"
#include "core/support/Log.h"
#include "core/support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWaitCondition>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// QSettings reads a file whole; one larger than this is no settings file of ours.
constexpr qint64 largestFile = qint64(64) << 20;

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
    case QMetaType::Float:
    case QMetaType::Double: {
        bool ok = false;
        const double value = read.toString().toDouble(&ok);
        // "nan" is written and read as such, and never equals itself.
        return ok && (value == meant.toDouble() || (std::isnan(value) && std::isnan(meant.toDouble())));
    }
    default:
        return read.toString() == meant.toString();
    }
}

// A key as QSettings looks it up: no empty parts between slashes, none at either end.
QString lookupKey(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// What a settings file holds as QSettings reads it: every key, with its value where the key can be
// looked up by its name (a hand-written "a//b" or "/a" is listed but answers nothing by name).
QMap<QString, std::optional<QVariant>> contentsOf(const QSettings& settings)
{
    QMap<QString, std::optional<QVariant>> contents;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        const QString name = lookupKey(key);
        std::optional<QVariant>& slot = contents[name];
        if (key == name && !key.isEmpty())
            slot = settings.value(key);
    }
    return contents;
}

// The first key of `meant` that `read` does not hold as it should; empty when it holds them all.
std::optional<QString> firstDifference(const QMap<QString, std::optional<QVariant>>& meant,
                                       const QMap<QString, std::optional<QVariant>>& read)
{
    for (auto it = meant.cbegin(); it != meant.cend(); ++it) {
        const auto there = read.constFind(it.key());
        if (there == read.cend())
            return it.key();
        if (it.value() && there.value() && !sameValue(*it.value(), *there.value()))
            return it.key();
    }
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (!meant.contains(it.key()))
            return it.key();
    }
    return std::nullopt;
}

// A line of a hand-edited file that QSettings cannot read as meant: it leaves the line out, or
// changes it, when it writes the file again.
struct UnreadableLine {
    int number = 0;
    QByteArray text;
    const char* why = "";
};

// The lines of `bytes` that QSettings skips or only half reads, found as its reader splits them:
// a quoted value may span lines, a backslash escapes the next character, ';' starts a comment.
QList<UnreadableLine> unreadableLines(const QByteArray& bytes)
{
    QList<UnreadableLine> found;
    int number = 1;
    int startNumber = 1;
    qsizetype start = 0;
    bool inQuotes = false;
    bool equals = false;
    const auto endLine = [&](qsizetype end) {
        const QByteArray line = bytes.mid(start, end - start).trimmed();
        if (line.startsWith('[')) {
            if (!line.contains(']'))
                found.append({startNumber, line, "a section without its closing ], saved with one"});
        } else if (line.startsWith('=')) {
            found.append({startNumber, line, "a setting without a name, kept as one"});
        } else if (!line.isEmpty() && !line.startsWith(';') && !equals) {
            found.append({startNumber, line,
                          line.startsWith("\xEF\xBB\xBF") ? "a byte-order mark makes it no setting (no =), left out"
                                                          : "not a setting (no =), left out"});
        }
        inQuotes = false;
        equals = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\n' || (c == '\r' && !(i + 1 < bytes.size() && bytes.at(i + 1) == '\n'))) {
            ++number;
            if (!inQuotes) {
                endLine(i);
                start = i + 1;
                startNumber = number;
            }
        } else if (c == '\\') {
            ++i;
            if (i < bytes.size() && bytes.at(i) == '\n')
                ++number;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes) {
            equals = true;
        } else if (c == ';' && !inQuotes) {
            while (i + 1 < bytes.size() && bytes.at(i + 1) != '\n' && bytes.at(i + 1) != '\r')
                ++i;
        }
    }
    endLine(bytes.size());
    return found;
}

// Why a copy of the file at `target` did not come out whole. QSettings says no more than that its
// write failed; a full file system is the usual cause.
QString copyFailure(const QString& target, const QString& otherwise)
{
    const int slash = target.lastIndexOf(QLatin1Char('/'));
    struct statvfs room { };
    if (::statvfs(QFile::encodeName(target.left(qMax(slash, 1))).constData(), &room) == 0
        && (room.f_bavail == 0 || room.f_favail == 0))
        return systemText(ENOSPC);
    return otherwise;
}

// The modification time the new file gets: later than the old file's by at least a millisecond.
// QSettings reads a file again only when its size or its time in milliseconds changed, and a file
// system's clock may not have moved on since the old one was written.
struct timespec newModificationTime(const struct stat& old)
{
    struct timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct timespec later = old.st_mtim;
    later.tv_nsec += 1000000;
    if (later.tv_nsec >= 1000000000) {
        later.tv_nsec -= 1000000000;
        ++later.tv_sec;
    }
    const bool nowIsLater = now.tv_sec > later.tv_sec || (now.tv_sec == later.tv_sec && now.tv_nsec >= later.tv_nsec);
    return nowIsLater ? now : later;
}

// Gives the checked copy the file's own setup and a time QSettings tells from the old file's, and
// flushes it.
bool finishCopy(const QString& copy, const QString& target, const std::optional<struct stat>& existing)
{
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = !existing || keepFileSetup(fd, target, *existing);
    if (done && existing) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, newModificationTime(*existing)};
        done = ::futimens(fd, times) == 0;
    }
    done = done && (::fsync(fd) == 0 || errno == EINVAL);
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
        const RegularFileRead read = readRegularFile(target, largestFile);
        switch (read.failure) {
        case RegularFileRead::Failure::none:
            break;
        case RegularFileRead::Failure::notRegularFile:
            return QStringLiteral("%1: not a regular file").arg(path);
        case RegularFileRead::Failure::tooLarge:
            return QStringLiteral("%1: larger than the %2 MiB a settings file may hold")
                .arg(path)
                .arg(largestFile >> 20);
        default:
            return QStringLiteral("%1: %2").arg(path, systemText(read.error ? read.error : EIO));
        }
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

    // A hand-edited line QSettings cannot read (a stray word, a merge's conflict marker) does not
    // stop the save, as it does not stop QSettings; it is left out as QSettings leaves it out.
    const QList<UnreadableLine> leftOut = unreadableLines(current);
    QMap<QString, std::optional<QVariant>> meant;
    {
        QSettings settings(written, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.sync();
        meant = contentsOf(settings);
        // A file it could not read in full still gets written; only a failed write is an error.
        if (settings.status() == QSettings::AccessError) {
            dropScratch();
            return QStringLiteral("%1: %2").arg(path, copyFailure(target, systemText(EIO)));
        }
    }
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(checked).constData()) != 0) {
        const int error = errno;
        dropScratch();
        return QStringLiteral("%1: %2").arg(path, systemText(error));
    }
    {
        // QSettings commits its copy even when a buffered write ran out of room (and a failed read
        // hides a failed write in its status), so the copy is read back before it is used.
        const QSettings reread(checked, QSettings::IniFormat);
        if (const std::optional<QString> lost = firstDifference(meant, contentsOf(reread))) {
            dropScratch();
            return QStringLiteral("%1: %2").arg(
                path, copyFailure(target, QStringLiteral("the setting “%1” did not read back as written").arg(*lost)));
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
    for (const UnreadableLine& line : leftOut)
        qCWarning(roror::log::model).noquote() << QStringLiteral("%1, line %2 when saving: %3: %4")
                                                      .arg(path)
                                                      .arg(line.number)
                                                      .arg(QLatin1String(line.why), QString::fromUtf8(line.text));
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
