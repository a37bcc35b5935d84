#include "platform/SettingsStore.h"

#include "base/AtomicFile.h"
#include "base/WorkKinds.h"
#include "base/Log.h"
#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <climits>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace roror {

namespace {

QMutex& pathMutex()
{
    // Never destroyed, as the threads that read the path are never joined.
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

QString& overridePath()
{
    static QString* const path = new QString;
    return *path;
}

// The store's writer: one thread of the settings threads (WorkKinds.h), so writes land in the order
// they were handed over. It is never joined (nor destroyed): a write stuck on the disk or behind
// another process's lock holds only itself.
struct Writer {
    struct Job {
        // Which settings of which file; empty for a job that writes nothing.
        QString what;
        std::function<void()> run;
    };
    QMutex mutex;
    QWaitCondition work;
    QWaitCondition idle;
    std::deque<Job> queue;
    // What the job under way writes, while one is.
    std::optional<QString> current;
    bool started = false;

    bool pending() const { return current.has_value() || !queue.empty(); }
};

Writer& writer()
{
    static Writer* const instance = new Writer;
    return *instance;
}

void runWriter()
{
    Writer& w = writer();
    for (;;) {
        Writer::Job job;
        {
            QMutexLocker lock(&w.mutex);
            while (w.queue.empty())
                w.work.wait(&w.mutex);
            job = std::move(w.queue.front());
            w.queue.pop_front();
            w.current = job.what;
        }
        job.run();
        {
            QMutexLocker lock(&w.mutex);
            w.current.reset();
            if (w.queue.empty())
                w.idle.wakeAll();
        }
    }
}

void enqueue(Writer::Job job)
{
    Writer& w = writer();
    QMutexLocker lock(&w.mutex);
    w.queue.push_back(std::move(job));
    if (!w.started) {
        w.started = true;
        settingsThreads().startCallingBack(
            QString(), [](std::atomic<quint64>&) { runWriter(); }, std::chrono::minutes(1), false,
            [] {
                // Never with a thread kept for it; the next write asks again.
                qCWarning(roror::log::model) << "the settings writer found no thread; the saves wait";
                Writer& unstarted = writer();
                QMutexLocker again(&unstarted.mutex);
                unstarted.started = false;
            });
    }
    w.work.wakeOne();
}

// The process's copy of the store. Reads of the file take turns by ticket, not by a lock held
// while reading: a read that does not answer holds up no other, and one that ends after a newer
// read was taken is dropped.
struct Copy {
    QMutex mutex;
    QMap<QString, QVariant> values;
    // The file the values are from.
    QString path;
    quint64 issued = 0;
    quint64 taken = 0;
    // Values of shown writes (writeInBackgroundShown) not yet ended, by key: the newest value, the
    // file it goes to and how many such writes of the key are under way. A read of the file meanwhile
    // does not hold them yet and keeps them.
    struct Shown {
        QVariant value;
        QString path;
        int pending = 0;
    };
    QMap<QString, Shown> shown;
    // Why the last read of the file failed; empty once one succeeds.
    QString failure;
    // Counts the changes of `values` and `shown`.
    quint64 generation = 0;
};

Copy& copy()
{
    static Copy* const instance = new Copy;
    return *instance;
}

struct CopyRead {
    quint64 ticket = 0;
    QString path;
    // Nothing when the file could not be read; the reason is logged, and kept here with the path.
    std::optional<QMap<QString, QVariant>> values;
    QString failure;
    // The file was not there.
    bool absent = false;
};

// QSettings reads a file whole; one larger than this is no settings file of ours. Reading and
// writing share it, so a file the store saves is one it reads back.
constexpr qint64 largestFile = qint64(64) << 20;

QString tooLargeText()
{
    return QStringLiteral("larger than the %1 MiB a settings file may hold").arg(largestFile >> 20);
}

// Drops what QSettings keeps of the file at `path`, which is gone or empty by now. QSettings keeps
// the values it read of every file it has seen, by name, for as long as the process runs (a few at a
// time, each whatever its size); a file it finds empty it forgets.
void forgetParse(const QString& path)
{
    const QSettings forget(path, QSettings::IniFormat);
}

// What QSettings reads in `bytes`. QSettings reads files only, and reads one again only when its
// size or its time in milliseconds changed, which a file system with coarse times or a writer that
// puts the old time back never shows; so it is handed a copy of its own, in the process's memory
// (never in a folder: nothing is written per read), with a time no earlier copy had. The last bytes
// parsed are kept, as most reads find the file as it was.
std::optional<QMap<QString, QVariant>> parsedValues(const QByteArray& bytes, QString* error)
{
    static QMutex mutex;
    static QByteArray lastBytes;
    static QMap<QString, QVariant> lastValues;
    {
        QMutexLocker lock(&mutex);
        if (bytes == lastBytes)
            return lastValues;
    }
    QMap<QString, QVariant> values;
    if (!bytes.isEmpty()) {
#ifdef Q_OS_LINUX
        const int fd = ::memfd_create("roror-settings", MFD_CLOEXEC);
#else
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/roror-settings-XXXXXX.ini"));
        const int fd = file.open() ? ::dup(file.handle()) : -1;
#endif
        if (fd < 0) {
            *error = QStringLiteral("no copy to read it from: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        const auto closeCopy = qScopeGuard([fd] { ::close(fd); });
        static std::atomic<qint64> copies{0};
        const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(++copies), 0}};
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                *error = QStringLiteral("no copy to read it from: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(wrote < 0 ? errno : ENOSPC)));
                return std::nullopt;
            }
            done += wrote;
        }
        if (::futimens(fd, times) != 0) {
            *error = QStringLiteral("no copy to read it from: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
#ifdef Q_OS_LINUX
        const QString name = QStringLiteral("/proc/self/fd/%1").arg(fd);
#else
        const QString name = file.fileName();
#endif
        {
            QSettings settings(name, QSettings::IniFormat);
            const QStringList keys = settings.allKeys();
            for (const QString& key : keys)
                values.insert(key, settings.value(key));
            // Found empty, the copy is forgotten with this handle.
            if (::ftruncate(fd, 0) == 0)
                settings.sync();
        }
    }
    QMutexLocker lock(&mutex);
    lastBytes = bytes;
    lastValues = values;
    return values;
}

// The settings file in full; an absent file holds nothing. The file is opened without blocking
// and only when regular: a pipe in its place would hold the reader for ever.
std::optional<QMap<QString, QVariant>> readValues(const QString& path, QString* error, bool* absent)
{
    const RegularFileRead read = readRegularFile(path, largestFile);
    switch (read.failure) {
    case RegularFileRead::Failure::none:
        return parsedValues(read.bytes, error);
    case RegularFileRead::Failure::cannotOpen:
        if (read.error == ENOENT) {
            *absent = true;
            return QMap<QString, QVariant>();
        }
        break;
    case RegularFileRead::Failure::notRegularFile:
        *error = QStringLiteral("not a regular file");
        return std::nullopt;
    case RegularFileRead::Failure::tooLarge:
        *error = tooLargeText();
        return std::nullopt;
    default:
        break;
    }
    *error = QString::fromLocal8Bit(std::strerror(read.error ? read.error : EIO));
    return std::nullopt;
}

CopyRead readCopy()
{
    CopyRead read;
    {
        QMutexLocker lock(&copy().mutex);
        read.ticket = ++copy().issued;
    }
    read.path = SettingsStore::filePath();
    QString error;
    read.values = readValues(read.path, &error, &read.absent);
    if (!read.values)
        read.failure = QStringLiteral("%1: %2").arg(read.path, error);
    if (!read.values)
        qCWarning(roror::log::model) << "the settings file could not be read, the settings known stay:" << read.path
                                     << error;
    return read;
}

void notifyChanged(const QStringList& keys, const QString& path)
{
    SettingsNotifier* notifier = SettingsStore::notifier();
    if (notifier->thread() == QThread::currentThread()) {
        emit notifier->changed(keys);
        return;
    }
    // Dropped when the store was redirected meanwhile: the keys are those of another file.
    QMetaObject::invokeMethod(
        notifier,
        [notifier, keys, path] {
            if (SettingsStore::filePath() == path)
                emit notifier->changed(keys);
        },
        Qt::QueuedConnection);
}

// Says once why the file the copy follows cannot be read, on the notifier's thread.
void notifyUnreadable(const QString& failure, const QString& path)
{
    SettingsNotifier* notifier = SettingsStore::notifier();
    QMetaObject::invokeMethod(
        notifier,
        [notifier, failure, path] {
            if (SettingsStore::filePath() == path)
                emit notifier->unreadable(failure);
        },
        Qt::QueuedConnection);
}

// Puts what `read` found in the copy unless a newer read is in, or the store was redirected
// since; true when the copy holds the file as recent as the read.
bool takeCopy(const CopyRead& read)
{
    if (read.path != SettingsStore::filePath())
        return false;
    Copy& c = copy();
    // Under the copy's lock, which value() on the window thread takes.
    const auto noteFailure = [&] {
        // The same failure read again is not said again.
        const bool newFailure = !read.failure.isEmpty() && (read.failure != c.failure || c.path != read.path);
        c.failure = read.failure;
        if (newFailure)
            notifyUnreadable(read.failure, read.path);
    };
    QStringList changed;
    QMap<QString, QVariant> values;
    // The values are merged and compared outside the lock, as with a large file that takes long;
    // again should the copy change meanwhile.
    for (;;) {
        QMap<QString, QVariant> before;
        QMap<QString, Copy::Shown> shown;
        quint64 generation = 0;
        bool sameFile = false;
        {
            QMutexLocker lock(&c.mutex);
            if (read.ticket <= c.taken)
                return true;
            // A file that cannot be read keeps the values known of it, but not those of another file.
            if (!read.values && c.path == read.path) {
                noteFailure();
                return false;
            }
            before = c.values;
            shown = c.shown;
            generation = c.generation;
            // A redirected store (a test's own folder) starts afresh: what followed the values of
            // the old file does not take those of the new one for changes. The first read, which
            // may come late, is announced.
            sameFile = c.path == read.path || c.taken == 0;
        }
        values = read.values.value_or(QMap<QString, QVariant>());
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            if (it->path == read.path)
                values.insert(it.key(), it->value);
        }
        changed.clear();
        for (auto it = before.cbegin(); sameFile && it != before.cend(); ++it) {
            const auto now = values.constFind(it.key());
            if (now == values.cend() || *now != it.value())
                changed.append(it.key());
        }
        for (auto it = values.cbegin(); sameFile && it != values.cend(); ++it) {
            if (!before.contains(it.key()))
                changed.append(it.key());
        }
        QMutexLocker lock(&c.mutex);
        if (read.ticket <= c.taken)
            return true;
        if (c.generation != generation)
            continue;
        noteFailure();
        // The old values go after the lock is let go.
        c.values.swap(values);
        c.path = read.path;
        c.taken = read.ticket;
        ++c.generation;
        break;
    }
    values = {};
    if (!changed.isEmpty())
        notifyChanged(changed, read.path);
    return read.values.has_value();
}

bool readIntoCopy()
{
    return takeCopy(readCopy());
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Follows the settings file on its own thread: a change of the file or of its folder (a save puts
// a new file in place by a rename) reads it again, once the changes settle. Whether it changed is
// told by what the read finds, not by the file's size or time.
class FileFollower : public QObject {
public:
    FileFollower()
    {
        m_settle.setSingleShot(true);
        m_settle.setInterval(100);
        // Not put off by each notice: a folder that keeps changing would hold the read back for ever.
        const auto settle = [this] {
            if (!m_settle.isActive())
                m_settle.start();
        };
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, settle);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this, settle](const QString& folder) {
            // A folder watched only for a link it holds (a home whose ~/.config is a link) changes
            // often; only a link pointed elsewhere matters there.
            if (m_onlyLinks.contains(folder) && linkHolders(SettingsStore::filePath()) == m_links)
                return;
            settle();
        });
        connect(&m_settle, &QTimer::timeout, this, &FileFollower::refresh);
        m_lookAgain.setSingleShot(true);
        connect(&m_lookAgain, &QTimer::timeout, this, &FileFollower::refresh);
    }

    void refresh()
    {
        follow();
        const CopyRead read = readCopy();
        // A save by rename on a network file system leaves no file for a moment: one that vanished
        // while the copy held its values is looked at again before it counts as gone.
        if (read.absent && copyHoldsValuesOf(read.path)) {
            if (!m_absentFor.isValid())
                m_absentFor.start();
            if (const qint64 left = vanishSettleMs - m_absentFor.elapsed(); left > 0) {
                m_lookAgain.start(static_cast<int>(left));
                return;
            }
        }
        m_absentFor.invalidate();
        m_lookAgain.stop();
        takeCopy(read);
    }

    // The folders that hold a link met on the way to `path`, resolved step by step, with what each
    // link names: a link pointed elsewhere shows only as a change of the folder that holds it.
    static QStringList linkHolders(const QString& path)
    {
        QStringList holders;
        QStringList rest = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString at = QStringLiteral("/");
        for (int links = 0; !rest.isEmpty();) {
            const QString name = rest.takeFirst();
            if (name == QLatin1String("."))
                continue;
            if (name == QLatin1String("..")) {
                at = parentOf(at);
                continue;
            }
            const QString next = at == QLatin1String("/") ? at + name : at + QLatin1Char('/') + name;
            struct stat st { };
            if (::lstat(QFile::encodeName(next).constData(), &st) != 0)
                break;
            if (!S_ISLNK(st.st_mode)) {
                at = next;
                continue;
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target, sizeof target);
            if (length <= 0 || length == sizeof target || ++links > 40)
                break;
            const QString named = QFile::decodeName(QByteArray(target, length));
            holders << at << named;
            if (named.startsWith(QLatin1Char('/')))
                at = QStringLiteral("/");
            rest = named.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
        }
        return holders;
    }

private:
    // Which file or folder a path named when its watch was set: a watch stays with what it was set
    // on, also once that is renamed away and another takes its path.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    static std::optional<Identity> identityOf(const QString& path)
    {
        struct stat st { };
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        return Identity{st.st_dev, st.st_ino};
    }

    // The file, its folder and the folder's parent (which sees the folder renamed or replaced); a
    // folder not made yet (a first run) is awaited in the nearest one that is there.
    static QStringList wantedPaths()
    {
        const QString path = SettingsStore::filePath();
        const QString folder = QFileInfo(path).absolutePath();
        QString there = folder;
        while (!QFileInfo(there).isDir() && there != QLatin1String("/"))
            there = parentOf(there);
        QStringList wanted{there};
        if (there == folder)
            wanted.append(parentOf(folder));
        int error = 0;
        const QString target = saveTarget(path, &error);
        if (!target.isEmpty()) {
            wanted.append(QFileInfo(target).absolutePath());
            if (QFileInfo::exists(target))
                wanted.append(target);
        }
        wanted.removeDuplicates();
        return wanted;
    }

    // The folders holding a link on the way to the file, watched so that a link pointed elsewhere
    // (a ~/.config that is a link) is followed.
    static QStringList linkFolders(const QStringList& links)
    {
        QStringList folders;
        for (qsizetype i = 0; i < links.size(); i += 2)
            folders.append(links.at(i));
        folders.removeDuplicates();
        return folders;
    }

    void follow()
    {
        // Again while what is wanted changes as the watches are set: a folder made meanwhile
        // shows no notice in one not watched yet.
        for (int round = 0; round < 8; ++round) {
            m_links = linkHolders(SettingsStore::filePath());
            const QStringList plain = wantedPaths();
            m_onlyLinks.clear();
            QStringList wanted = plain;
            for (const QString& folder : linkFolders(m_links)) {
                if (!plain.contains(folder)) {
                    m_onlyLinks.append(folder);
                    wanted.append(folder);
                }
            }
            const QStringList watched = m_watcher.files() + m_watcher.directories();
            for (auto it = m_identities.begin(); it != m_identities.end();) {
                if (!watched.contains(it.key()))
                    it = m_identities.erase(it);
                else
                    ++it;
            }
            for (const QString& old : watched) {
                if (!wanted.contains(old) || identityOf(old) != m_identities.value(old)) {
                    m_watcher.removePath(old);
                    m_identities.remove(old);
                }
            }
            for (const QString& now : wanted) {
                if (m_identities.contains(now))
                    continue;
                const std::optional<Identity> identity = identityOf(now);
                if (identity && m_watcher.addPath(now))
                    m_identities.insert(now, *identity);
            }
            if (wantedPaths() == plain && linkHolders(SettingsStore::filePath()) == m_links)
                return;
        }
    }

    static bool copyHoldsValuesOf(const QString& path)
    {
        Copy& c = copy();
        QMutexLocker lock(&c.mutex);
        return c.path == path && !c.values.isEmpty();
    }

    // Long past the moment a rename on a share leaves no file, short for one really removed.
    static constexpr qint64 vanishSettleMs = 500;

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_lookAgain;
    QElapsedTimer m_absentFor;
    // linkHolders() of the file when its watches were set, and the folders watched for those links alone.
    QStringList m_links;
    QStringList m_onlyLinks;
    QMap<QString, std::optional<Identity>> m_identities;
};

std::atomic<FileFollower*> follower{nullptr};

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

// What QSettings reads back of its own save of `values` over `current`, as far as `meant` (what it
// held when it saved) cannot tell: a key that cannot be looked up by its name (a hand-edited "=v"
// under "[a/b]") may be written as a line QSettings itself no longer reads, or reads as another
// key. For such keys what is expected is QSettings' reading of the same save made apart, in the
// process's own folder; every other key must read back as it was meant.
QMap<QString, std::optional<QVariant>> expectedReading(const QMap<QString, std::optional<QVariant>>& meant,
                                                       const QByteArray& current,
                                                       const QList<std::pair<QString, QVariant>>& values)
{
    if (std::none_of(meant.cbegin(), meant.cend(), [](const std::optional<QVariant>& value) { return !value; }))
        return meant;
    // A folder of its own, gone at the end, so that no folder the store's follower watches sees it.
    const QTemporaryDir apartFolder(QDir::tempPath() + QStringLiteral("/roror-settings-XXXXXX"));
    const QString folder = apartFolder.isValid() ? apartFolder.path() : QString();
    const QString saved = folder + QStringLiteral("/") + QFile::decodeName(SaveLock::temporaryName("saved"));
    const QString read = folder + QStringLiteral("/") + QFile::decodeName(SaveLock::temporaryName("read"));
    QMap<QString, std::optional<QVariant>> apart;
    {
        QFile file(saved);
        if (folder.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(current) != current.size()
            || !file.flush())
            return meant;
    }
    {
        QSettings settings(saved, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.sync();
    }
    // Read under a new name: the writer's own reading is what it held, not what it wrote.
    if (::rename(QFile::encodeName(saved).constData(), QFile::encodeName(read).constData()) == 0) {
        apart = contentsOf(QSettings(read, QSettings::IniFormat));
        QFile::remove(read);
        forgetParse(read);
    } else {
        QFile::remove(saved);
        return meant;
    }
    forgetParse(saved);
    QMap<QString, std::optional<QVariant>> expected;
    for (auto it = meant.cbegin(); it != meant.cend(); ++it) {
        if (it.value() || apart.contains(it.key()))
            expected.insert(it.key(), it.value());
    }
    for (auto it = apart.cbegin(); it != apart.cend(); ++it) {
        if (!expected.contains(it.key()))
            expected.insert(it.key(), it.value());
    }
    return expected;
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
    const std::optional<QString> error = writeFile(filePath(), values);
    if (!error)
        readIntoCopy();
    return error;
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
            return QStringLiteral("%1: %2").arg(path, tooLargeText());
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
    // Both names are gone by the end, renamed into place or removed.
    const auto forgetScratch = qScopeGuard([&] {
        forgetParse(written);
        forgetParse(checked);
    });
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
    if (struct stat st{}; ::stat(QFile::encodeName(checked).constData(), &st) == 0 && st.st_size > largestFile) {
        dropScratch();
        return QStringLiteral("%1: with these settings it would be %2").arg(path, tooLargeText());
    }
    {
        // QSettings commits its copy even when a buffered write ran out of room (and a failed read
        // hides a failed write in its status), so the copy is read back before it is used.
        const QSettings reread(checked, QSettings::IniFormat);
        if (const std::optional<QString> lost
            = firstDifference(expectedReading(meant, current, values), contentsOf(reread))) {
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
    {
        QMutexLocker lock(&pathMutex());
        overridePath() = path;
    }
    if (FileFollower* following = follower.load())
        QMetaObject::invokeMethod(following, &FileFollower::refresh, Qt::QueuedConnection);
    loadCopy();
}

std::unique_ptr<QSettings> SettingsStore::open()
{
    waitForWrites();
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback)
{
    Copy& c = copy();
    QMutexLocker lock(&c.mutex);
    const auto found = c.values.constFind(key);
    return found == c.values.cend() ? fallback : *found;
}

QString SettingsStore::readFailure()
{
    Copy& c = copy();
    QMutexLocker lock(&c.mutex);
    return c.path == filePath() ? c.failure : QString();
}

bool SettingsStore::loadCopy(int timeoutMs)
{
    // The caller takes the read in while it waits, so its own thread hears of the change at once;
    // a read that comes later is taken by its thread.
    struct Handover {
        QMutex mutex;
        QWaitCondition ready;
        std::optional<CopyRead> read;
        bool abandoned = false;
    };
    auto handover = std::make_shared<Handover>();
    settingsFiles().start<bool>(
        QString(),
        [handover](std::atomic<quint64>&) {
            CopyRead read = readCopy();
            {
                QMutexLocker lock(&handover->mutex);
                if (!handover->abandoned) {
                    handover->read = std::move(read);
                    handover->ready.wakeAll();
                    return true;
                }
            }
            takeCopy(read);
            return true;
        },
        readingLimit);
    QMutexLocker lock(&handover->mutex);
    const QDeadlineTimer deadline(timeoutMs);
    while (!handover->read && handover->ready.wait(&handover->mutex, deadline)) { }
    if (!handover->read) {
        handover->abandoned = true;
        qCWarning(roror::log::model) << "the settings file did not answer in" << timeoutMs
                                     << "ms; the settings known stay until it does:" << filePath();
        return false;
    }
    const CopyRead read = std::move(*handover->read);
    lock.unlock();
    return takeCopy(read);
}

void SettingsStore::followFileChanges()
{
    static std::once_flag started;
    std::call_once(started, [] {
        // On the settings threads, to the end of the process, never joined.
        settingsThreads().startUnlimited<bool>(
            QString(),
            [] {
                // The loop first: it gives the thread the event dispatcher the watches need.
                QEventLoop loop;
                FileFollower following;
                follower.store(&following);
                following.refresh();
                loop.exec();
                return true;
            },
            std::chrono::minutes(1));
    });
}

SettingsNotifier* SettingsStore::notifier()
{
    static SettingsNotifier* const instance = [] {
        auto* notifier = new SettingsNotifier;
        if (auto* app = QCoreApplication::instance(); app && app->thread() != QThread::currentThread())
            notifier->moveToThread(app->thread());
        return notifier;
    }();
    return instance;
}

void SettingsStore::writeInBackground(QList<std::pair<QString, QVariant>> values,
                                      std::function<void(const std::optional<QString>& error)> done)
{
    // The file is the one of the moment of the call, even if the store is redirected meanwhile.
    const QString path = filePath();
    QStringList keys;
    for (const auto& [key, value] : values)
        keys.append(key);
    Writer::Job job;
    if (!keys.isEmpty())
        job.what = QStringLiteral("%1 in %2").arg(keys.join(QStringLiteral(", ")), path);
    job.run = [path, values = std::move(values), done = std::move(done)] {
        const std::optional<QString> error = values.isEmpty() ? std::nullopt : writeFile(path, values);
        if (error)
            qCWarning(roror::log::model) << "the settings were not saved, the earlier ones stay:" << *error;
        else if (!values.isEmpty())
            readIntoCopy();
        // Before the job ends, so that whoever waits for the writes also sees their notes.
        if (done)
            done(error);
    };
    enqueue(std::move(job));
}

void SettingsStore::writeInBackgroundShown(QList<std::pair<QString, QVariant>> values,
                                           std::function<void(const std::optional<QString>& error)> done)
{
    const QString path = filePath();
    QStringList changed;
    QList<std::pair<QString, std::optional<QVariant>>> before;
    {
        Copy& c = copy();
        QMutexLocker lock(&c.mutex);
        for (const auto& [key, value] : values) {
            const auto found = c.values.constFind(key);
            before.append({key, found == c.values.cend() ? std::nullopt : std::optional<QVariant>(*found)});
            if (found == c.values.cend() || *found != value)
                changed.append(key);
            Copy::Shown& shown = c.shown[key];
            shown = {value, path, shown.path == path ? shown.pending + 1 : 1};
            if (c.path == path)
                c.values.insert(key, value);
        }
        ++c.generation;
    }
    if (!changed.isEmpty())
        notifyChanged(changed, path);
    const QList<std::pair<QString, QVariant>> written = values;
    writeInBackground(std::move(values),
                      [path, written, before, done = std::move(done)](const std::optional<QString>& error) {
                          QStringList restored;
                          {
                              Copy& c = copy();
                              QMutexLocker lock(&c.mutex);
                              for (qsizetype i = 0; i < written.size(); ++i) {
                                  const QString& key = written.at(i).first;
                                  const auto shown = c.shown.find(key);
                                  if (shown == c.shown.end() || shown->path != path)
                                      continue;
                                  if (--shown->pending > 0)
                                      continue;
                                  c.shown.erase(shown);
                                  // A failed write that is still what the copy shows goes; a later value stays.
                                  if (!error || c.path != path || c.values.value(key) != written.at(i).second)
                                      continue;
                                  if (const auto& old = before.at(i).second)
                                      c.values.insert(key, *old);
                                  else
                                      c.values.remove(key);
                                  restored.append(key);
                              }
                              ++c.generation;
                          }
                          if (error) {
                              if (!restored.isEmpty())
                                  notifyChanged(restored, path);
                              readIntoCopy();
                          }
                          if (done)
                              done(error);
                      });
}

void SettingsStore::waitForWrites()
{
    Writer& w = writer();
    QMutexLocker lock(&w.mutex);
    while (w.pending())
        w.idle.wait(&w.mutex);
}

QStringList SettingsStore::finishWrites(int timeoutMs)
{
    Writer& w = writer();
    QStringList unwritten;
    {
        QMutexLocker lock(&w.mutex);
        const QDeadlineTimer deadline(timeoutMs);
        while (w.pending() && w.idle.wait(&w.mutex, deadline)) { }
        if (w.current && !w.current->isEmpty())
            unwritten.append(*w.current);
        for (const Writer::Job& job : w.queue) {
            if (!job.what.isEmpty())
                unwritten.append(job.what);
        }
    }
    for (const QString& what : unwritten)
        qCWarning(roror::log::model) << "quitting before these settings reached the disk:" << what;
    return unwritten;
}

} // namespace roror
