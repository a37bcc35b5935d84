#include "platform/TrashMove.h"

#include "base/AtomicFile.h"
#include "base/FolderHandle.h"
#include "base/Log.h"
#include "base/RegularFile.h"
#include "base/StandardPath.h"
#include "base/WorkKinds.h"
#include "platform/HomeTrash.h"
#include "platform/UserDirs.h"
#include "platform/linux/LinuxProcfs.h"

#include <QChar>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::TrashMove {

namespace {

#ifdef O_PATH
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderHandle = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");

using FolderHandle::UniqueFd;

// The system's own words for an errno value, for the log; the window words reasons itself.
QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fail(Failure* failure, Failure::Kind kind, int error = 0, const QByteArray& path = QByteArray(),
          const QString& message = QString())
{
    if (failure)
        *failure = Failure{kind, error, path, message};
    return false;
}

// The mount point field of a mountinfo line (the fifth), with its octal escapes undone.
std::optional<QByteArray> mountPointOf(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    const QByteArray& raw = fields.at(4);
    return LinuxProcfs::octalUnescaped(std::string_view(raw.constData(), static_cast<size_t>(raw.size())));
}

std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void()>& beforeRenameHook()
{
    static std::function<void()> hook;
    return hook;
}

// Moves between writing their info file and the end of their rename. An ending program waits a
// little for them and then removes the info files of those still under way, so the Trash is never
// left with a record of an item that never arrived.
struct InFlight {
    int infoFolder;
    QByteArray infoName;
    bool abandoned = false;
};

struct ExitState {
    std::mutex lock;
    std::condition_variable settled;
    std::list<InFlight*> moves;
    bool closed = false;
};

ExitState& exitState()
{
    static ExitState state;
    return state;
}

// Holds a move's place in the list for as long as its info file may stand alone.
class InFlightMove {
public:
    explicit InFlightMove(InFlight* move)
        : m_move(move)
    {
        ExitState& state = exitState();
        std::lock_guard lock(state.lock);
        if (state.closed)
            return;
        state.moves.push_back(move);
        m_listed = true;
    }
    InFlightMove(const InFlightMove&) = delete;
    InFlightMove& operator=(const InFlightMove&) = delete;
    ~InFlightMove() { leave(); }

    // False once the program has closed the list: the move must not begin.
    bool listed() const { return m_listed; }

    // Leaves the list; true when the ending program gave up on the move (and removed its info).
    bool leave()
    {
        if (!m_listed)
            return false;
        ExitState& state = exitState();
        std::lock_guard lock(state.lock);
        state.moves.remove(m_move);
        m_listed = false;
        state.settled.notify_all();
        return m_move->abandoned;
    }

private:
    InFlight* m_move;
    bool m_listed = false;
};

// Opens (making it, mode 0700, when missing) the folder `name` inside `parent` without following
// a link. -1 with errno set when it is not a real folder.
int openOrMakeFolder(int parent, const char* name)
{
    int fd = ::openat(parent, name, kFolderHandle);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
            return -1;
        fd = ::openat(parent, name, kFolderHandle);
    }
    return fd;
}

bool ownFolder(int fd)
{
    struct stat st { };
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

struct Trash {
    UniqueFd files;
    UniqueFd info;
};

// The home Trash's "files" and "info" folders, reached without following links below the home
// folder (the home itself may be reached through one; it is the user's own).
std::optional<Trash> openTrash(const QString& home, Failure* failure)
{
    const QString homeText = standardizedPath(home);
    const QString trashText = standardizedPath(HomeTrash::folder(home));
    QByteArray base = "/";
    QString below = trashText.mid(1);
    if (trashText != homeText && isPathInside(trashText, homeText)) {
        char resolved[PATH_MAX];
        if (!::realpath(QFile::encodeName(homeText).constData(), resolved)) {
            fail(failure, Failure::Kind::noTrash);
            return std::nullopt;
        }
        base = resolved;
        below = trashText.mid(homeText.size() + 1);
    }
    UniqueFd folder(openFolderWithoutLinks(base));
    if (!folder.valid()) {
        fail(failure, Failure::Kind::noTrash);
        return std::nullopt;
    }
    for (const QString& component : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        UniqueFd next(openOrMakeFolder(folder.get(), QFile::encodeName(component).constData()));
        if (!next.valid()) {
            fail(failure,
                 (errno == ELOOP || errno == ENOTDIR) ? Failure::Kind::notARealTrash : Failure::Kind::cannotMove,
                 errno);
            return std::nullopt;
        }
        folder = std::move(next);
    }
    Trash trash{UniqueFd(openOrMakeFolder(folder.get(), "files")), UniqueFd(openOrMakeFolder(folder.get(), "info"))};
    if (!trash.files.valid() || !trash.info.valid()) {
        fail(failure, (errno == ELOOP || errno == ENOTDIR) ? Failure::Kind::notARealTrash : Failure::Kind::cannotMove,
             errno);
        return std::nullopt;
    }
    if (!ownFolder(folder.get()) || !ownFolder(trash.files.get()) || !ownFolder(trash.info.get())) {
        fail(failure, Failure::Kind::notARealTrash);
        return std::nullopt;
    }
    return trash;
}

// The mount an entry belongs to, where the kernel tells it; 0 when unknown.
quint64 mountOf(int folder, const char* name)
{
#if defined(Q_OS_LINUX) && defined(STATX_MNT_ID)
    struct statx sx { };
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0
        && (sx.stx_mask & STATX_MNT_ID))
        return sx.stx_mnt_id;
#else
    Q_UNUSED(folder);
    Q_UNUSED(name);
#endif
    return 0;
}

QByteArray infoText(const QByteArray& originalPath)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + encodeInfoPath(originalPath)
        + QByteArrayLiteral("\nDeletionDate=")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// rename without replacing anything; where the file system cannot promise that, a checked rename.
int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
#ifdef RENAME_NOREPLACE
    const int result = ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
    if (result == 0 || errno != EINVAL)
        return result;
#endif
    struct stat st { };
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(fromFolder, from, toFolder, to);
}

// ---- The journal of moves under way ------------------------------------------------------------

const QByteArray kNoteSuffix = QByteArrayLiteral(".move");
// A record or note is a few lines; one past this is not ours.
constexpr qint64 kSmallFileLimit = 64 * 1024;

// What a move under way leaves for the next start.
struct Note {
    qint64 pid = 0;
    quint64 start = 0; // the moving process's start, so a reused process id is not taken for it
    QByteArray folder; // the item's folder (the judged one) and name
    QByteArray name;
    QByteArray files; // the Trash's folders as the kernel names them, and the item's name there
    QByteArray info;
    QByteArray trashName;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray record; // the info file's whole text
};

const char* const kNoteKeys[]
    = {"pid", "start", "folder", "name", "files", "info", "trashName", "device", "inode", "record"};

QByteArray noteText(const Note& note)
{
    const QByteArray values[] = {QByteArray::number(note.pid),
                                 QByteArray::number(note.start),
                                 note.folder,
                                 note.name,
                                 note.files,
                                 note.info,
                                 note.trashName,
                                 QByteArray::number(note.device),
                                 QByteArray::number(note.inode),
                                 note.record};
    QByteArray text = "[Roror Trash Move]\n";
    for (size_t i = 0; i < std::size(kNoteKeys); ++i)
        text += QByteArray(kNoteKeys[i]) + '=' + values[i].toPercentEncoding() + '\n';
    return text;
}

std::optional<Note> parseNote(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != "[Roror Trash Move]")
        return std::nullopt;
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray& line : lines) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), QByteArray::fromPercentEncoding(line.mid(equals + 1)));
    }
    for (const char* key : kNoteKeys) {
        if (!values.contains(key))
            return std::nullopt;
    }
    Note note;
    bool ok[5] = {};
    note.pid = values.value("pid").toLongLong(&ok[0]);
    note.start = values.value("start").toULongLong(&ok[1]);
    note.device = values.value("device").toULongLong(&ok[2]);
    note.inode = values.value("inode").toULongLong(&ok[3]);
    note.folder = values.value("folder");
    note.name = values.value("name");
    note.files = values.value("files");
    note.info = values.value("info");
    note.trashName = values.value("trashName");
    note.record = values.value("record");
    ok[4] = note.folder.startsWith('/') && note.files.startsWith('/') && note.info.startsWith('/')
        && !note.name.isEmpty() && !note.name.contains('/') && !note.trashName.isEmpty()
        && !note.trashName.contains('/') && note.name != "." && note.name != ".." && note.trashName != "."
        && note.trashName != "..";
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return std::nullopt;
    return note;
}

// When the process `pid` started (clock ticks after boot); nothing when it is gone.
std::optional<quint64> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const auto parsed = LinuxProcfs::parseProcessStat(std::string_view(line.constData(), size_t(line.size())));
    if (!parsed)
        return std::nullopt;
    return parsed->startTime;
}

quint64 ownStart()
{
    static const quint64 start = processStart(::getpid()).value_or(0);
    return start;
}

// The note of one move: written (whole, replacing the last) before each rename tried, removed once
// the move's outcome is known unless kept for the next start.
class MoveNote {
public:
    explicit MoveNote(const QString& folder)
        : m_path(folder + QLatin1Char('/')
                 + QString::fromLatin1(QByteArray::number(::getpid()) + '-' + QByteArray::number(ownStart()) + '-'
                                       + QByteArray::number(nextNumber()) + kNoteSuffix))
    {
    }
    ~MoveNote()
    {
        if (m_written && !m_kept)
            ::unlink(QFile::encodeName(m_path).constData());
    }
    MoveNote(const MoveNote&) = delete;
    MoveNote& operator=(const MoveNote&) = delete;

    // Why the note could not be kept: the system's errno, or the save's own message.
    std::optional<Failure> write(const Note& note)
    {
        if (!QDir().mkpath(QFileInfo(m_path).path()))
            return Failure{Failure::Kind::cannotKeepNote, errno, {}, {}};
        m_written = true; // a failed save may have replaced nothing, or the note before it
        if (std::optional<QString> message = writeFileAtomically(m_path, noteText(note), 0600))
            return Failure{Failure::Kind::cannotKeepNote, 0, {}, *message};
        return std::nullopt;
    }
    // The outcome is not what the Trash shows: the next start puts it right.
    void keep() { m_kept = true; }

private:
    static quint64 nextNumber()
    {
        static std::atomic<quint64> number{0};
        return ++number;
    }

    QString m_path;
    bool m_written = false;
    bool m_kept = false;
};

// A small file of `folder` read without following a link; nothing when it is absent (`*absent`) or
// cannot be read.
std::optional<QByteArray> readSmall(int folder, const char* name, bool* absent)
{
    *absent = false;
    UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        *absent = errno == ENOENT;
        return std::nullopt;
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kSmallFileLimit)
        return std::nullopt;
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        if (bytes.size() > kSmallFileLimit)
            return std::nullopt;
    }
}

} // namespace

bool hasExactBytes(const QString& path)
{
    return !path.contains(QChar::ReplacementCharacter);
}

int openFolderWithoutLinks(const QByteArray& path, bool allowOpenat2)
{
    if (!path.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    const UniqueFd root(::open("/", kFolderHandle));
    if (!root.valid())
        return -1;
    return FolderHandle::openBelow(root.get(), path, kFolderHandle, allowOpenat2);
}

std::optional<QList<QByteArray>> mountPointsBelow(const QByteArray& folder, const QString& mountTable)
{
    // Far more than a machine's mounts take; a table past it is not trusted to have been read whole.
    constexpr qint64 limit = 64 << 20;
    QFile file(mountTable);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QList<QByteArray> below;
    qint64 total = 0;
    for (;;) {
        const QByteArray line = file.readLine();
        if (line.isEmpty())
            break;
        total += line.size();
        if (total > limit)
            return std::nullopt;
        const auto point = mountPointOf(line.trimmed());
        if (point && point->startsWith(prefix) && point->size() > prefix.size())
            below.append(*point);
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return below;
}

QByteArray encodeInfoPath(const QByteArray& path)
{
    return path.toPercentEncoding(QByteArrayLiteral("/"));
}

QByteArray trashName(const QByteArray& name, int attempt, bool folder)
{
    constexpr qsizetype limit = NAME_MAX - 10; // room for ".trashinfo"
    const QByteArray tag = attempt == 0 ? QByteArray() : ' ' + QByteArray::number(attempt + 1);
    // A suffix is a short ending after the last dot of a file's name; a leading dot starts a hidden
    // name, not one, and a folder's dots ("com.example.Chat") end no type.
    const qsizetype dot = folder ? -1 : name.lastIndexOf('.');
    const bool hasSuffix = dot > 0 && name.size() - dot <= 32;
    QByteArray stem = hasSuffix ? name.left(dot) : name;
    const QByteArray suffix = hasSuffix ? name.mid(dot) : QByteArray();
    const qsizetype room = limit - tag.size() - suffix.size();
    if (stem.size() > room) {
        qsizetype cut = room;
        // Never keep half of a character.
        while (cut > 0 && (static_cast<unsigned char>(stem.at(cut)) & 0xC0) == 0x80)
            --cut;
        stem.truncate(cut);
    }
    return stem + tag + suffix;
}

int settleBeforeExit(std::chrono::milliseconds waitLimit, std::chrono::milliseconds removeLimit)
{
    ExitState& state = exitState();
    std::unique_lock lock(state.lock);
    state.closed = true;
    state.settled.wait_for(lock, waitLimit, [&] { return state.moves.empty(); });
    if (state.moves.empty())
        return 0;
    struct Removal {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto removal = std::make_shared<Removal>();
    QList<std::pair<int, QByteArray>> infos;
    for (InFlight* move : state.moves) {
        move->abandoned = true;
        // The moving thread keeps its info folder open until it has left the list, which it cannot
        // do while the list is held; a copy of the handle outlives it for the removal.
        infos.append({::fcntl(move->infoFolder, F_DUPFD_CLOEXEC, 0), move->infoName});
    }
    const int abandoned = static_cast<int>(infos.size());
    lock.unlock();
    // The Trash may sit on a file system that stopped answering: the removal runs on a kind of its
    // own and is waited for only so long. With no thread to be had, the records stay.
    const auto remove = [removal, infos] {
        for (const auto& [folder, name] : infos) {
            if (folder >= 0) {
                ::unlinkat(folder, name.constData(), 0);
                ::close(folder);
            }
        }
        std::lock_guard done(removal->lock);
        removal->finished = true;
        removal->done.notify_all();
        return true;
    };
    trashRecordRemovals().startUnlimited<bool>(QString(), remove, removeLimit);
    std::unique_lock done(removal->lock);
    removal->done.wait_for(done, removeLimit, [&] { return removal->finished; });
    return abandoned;
}

QString journalFolder(const QString& home)
{
    return UserDirs::dataHome(home) + QStringLiteral("/Roror/TrashMoves");
}

namespace {

// Whether `name` of the open `folder` is there (and, when the note's device and inode match, whether
// it is the item itself); `folder` -1 means the folder is gone.
enum class Presence { absent, other, same, unknown };
Presence presenceOf(int folder, const QByteArray& name, const Note& note)
{
    if (folder < 0)
        return Presence::absent;
    struct stat st { };
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Presence::absent : Presence::unknown;
    return static_cast<quint64>(st.st_dev) == note.device && static_cast<quint64>(st.st_ino) == note.inode
        ? Presence::same
        : Presence::other;
}

// Opens a folder the note names; -1 when it is gone (`*gone`) or cannot be reached.
UniqueFd openNamedFolder(const QByteArray& path, bool* gone)
{
    UniqueFd fd(openFolderWithoutLinks(path));
    *gone = !fd.valid() && errno == ENOENT;
    return fd;
}

// Writes the item's record (the info folder being the Trash's own, a record torn by the end of the
// process is written again whole); the system's message when it could not.
std::optional<QString> writeRecord(int info, const QByteArray& infoName, const QByteArray& record)
{
    UniqueFd fd(::openat(info, infoName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() || !writeAll(fd.get(), record) || ::fsync(fd.get()) != 0)
        return systemWords(errno);
    return std::nullopt;
}

// The record at `infoName` is this note's, whole or torn (a start of it): one that is not was made
// by another move of the same name and is left alone.
bool recordIsOurs(const std::optional<QByteArray>& text, const Note& note)
{
    return text && note.record.startsWith(*text);
}

RecoveredMove recoverMove(const QString& notePath)
{
    RecoveredMove result;
    result.note = notePath;
    const RegularFileRead read = readRegularFile(notePath, kSmallFileLimit);
    const std::optional<Note> parsed
        = read.failure == RegularFileRead::Failure::none ? parseNote(read.bytes) : std::nullopt;
    if (!parsed) {
        result.reason = read.failure == RegularFileRead::Failure::none ? QStringLiteral("not a note of a move")
                                                                       : systemWords(read.error);
        return result;
    }
    const Note& note = *parsed;
    result.original = QFile::decodeName(note.folder + '/' + note.name);
    result.trashed = QFile::decodeName(note.files + '/' + note.trashName);
    if (const auto start = processStart(note.pid); start && *start == note.start) {
        result.outcome = Recovery::ownerRunning;
        return result;
    }

    bool filesGone = false;
    bool originGone = false;
    bool infoGone = false;
    const UniqueFd files = openNamedFolder(note.files, &filesGone);
    const UniqueFd origin = openNamedFolder(note.folder, &originGone);
    const UniqueFd info = openNamedFolder(note.info, &infoGone);
    if ((!files.valid() && !filesGone) || (!origin.valid() && !originGone) || !info.valid()) {
        result.reason = systemWords(errno);
        return result;
    }
    const Presence inTrash = presenceOf(files.get(), note.trashName, note);
    const Presence atOrigin = presenceOf(origin.get(), note.name, note);
    if (inTrash == Presence::unknown || atOrigin == Presence::unknown) {
        result.reason = systemWords(errno);
        return result;
    }
    const QByteArray infoName = note.trashName + kInfoSuffix;
    bool recordAbsent = false;
    const std::optional<QByteArray> record = readSmall(info.get(), infoName.constData(), &recordAbsent);

    // The Trash's copy is the item when it is that file, or when nothing says it is not: an item
    // shown in the Trash is never lost from sight, one that vanished from both places would be.
    const bool trashed = inTrash == Presence::same || (inTrash == Presence::other && atOrigin != Presence::same);
    if (trashed) {
        if (record && *record == note.record) {
            result.outcome = Recovery::recordKept;
            return result;
        }
        if (const auto failure = writeRecord(info.get(), infoName, note.record)) {
            result.reason = *failure;
            return result;
        }
        result.outcome = Recovery::recorded;
        return result;
    }
    if (!recordAbsent && recordIsOurs(record, note) && ::unlinkat(info.get(), infoName.constData(), 0) != 0
        && errno != ENOENT) {
        result.reason = systemWords(errno);
        return result;
    }
    result.outcome = atOrigin == Presence::absent ? Recovery::missing : Recovery::leftInPlace;
    return result;
}

} // namespace

QList<RecoveredMove> recoverInterruptedMoves(const QString& home)
{
    QList<RecoveredMove> recovered;
    const QDir folder(journalFolder(home));
    const QStringList notes = folder.entryList({QStringLiteral("*") + QLatin1String(kNoteSuffix)},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : notes) {
        RecoveredMove move = recoverMove(folder.filePath(name));
        switch (move.outcome) {
        case Recovery::ownerRunning:
            break;
        case Recovery::failed:
            qCWarning(log::trash).noquote()
                << "a Trash move left under way could not be settled:" << move.note << move.reason;
            break;
        case Recovery::missing:
            qCWarning(log::trash).noquote()
                << "a Trash move left under way lost its item, in neither" << move.original << "nor" << move.trashed;
            ::unlink(QFile::encodeName(move.note).constData());
            break;
        case Recovery::recorded:
        case Recovery::recordKept:
        case Recovery::leftInPlace:
            qCInfo(log::trash).noquote() << "a Trash move left under way settled:" << move.original << "->"
                                         << move.trashed << static_cast<int>(move.outcome);
            ::unlink(QFile::encodeName(move.note).constData());
            break;
        }
        recovered.append(std::move(move));
    }
    return recovered;
}

void reopenAfterSettleForTesting()
{
    ExitState& state = exitState();
    std::lock_guard lock(state.lock);
    state.closed = false;
}

void setBeforeRenameHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(hookLock());
    beforeRenameHook() = std::move(hook);
}

bool moveToTrash(const QString& path, const QString& judgedFolder, const QString& home, Failure* failure,
                 const QString& mountTable)
{
    if (!hasExactBytes(path) || !hasExactBytes(judgedFolder))
        return fail(failure, Failure::Kind::inexactName);
    const QString name = lastPathComponent(path);
    if (!path.startsWith(QLatin1Char('/')) || standardizedPath(path) != path || name.isEmpty()
        || !judgedFolder.startsWith(QLatin1Char('/')) || standardizedPath(judgedFolder) != judgedFolder)
        return fail(failure, Failure::Kind::outsideScope);

#ifdef Q_OS_MACOS
    Q_UNUSED(home);
    Q_UNUSED(mountTable);
    QFile item(path);
    if (!item.moveToTrash())
        return fail(failure, Failure::Kind::systemMessage, 0, {}, item.errorString());
    return true;
#else
    const QByteArray folderBytes = QFile::encodeName(judgedFolder);
    const QByteArray nameBytes = QFile::encodeName(name);

    // The folder the guard judged, and no other: a link on the way fails the open.
    UniqueFd folder(openFolderWithoutLinks(folderBytes));
    if (!folder.valid()) {
        const int e = errno;
        return fail(failure, (e == ELOOP || e == ENOTDIR) ? Failure::Kind::folderChanged : Failure::Kind::cannotMove,
                    e);
    }
    if (FolderHandle::openedPath(folder.get()) != folderBytes)
        return fail(failure, Failure::Kind::folderChanged);

    struct stat item { };
    if (::fstatat(folder.get(), nameBytes.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(failure, Failure::Kind::cannotMove, errno);

    std::optional<Trash> trash = openTrash(home, failure);
    if (!trash)
        return false;

    // Nothing leaves its file system: no copy, and no Trash folder made on the item's own volume.
    struct stat files { };
    if (::fstat(trash->files.get(), &files) != 0)
        return fail(failure, Failure::Kind::cannotMove, errno);
    const quint64 itemMount = mountOf(folder.get(), nameBytes.constData());
    const quint64 trashMount = mountOf(trash->files.get(), "");
    if (item.st_dev != files.st_dev || (itemMount != 0 && trashMount != 0 && itemMount != trashMount))
        return fail(failure, Failure::Kind::otherFileSystem);
    // A folder moves with whatever is mounted below it: the Trash would then hold a live mount, and
    // emptying it would descend into another file system.
    if (S_ISDIR(item.st_mode)) {
        const auto mounts = mountPointsBelow(folderBytes + '/' + nameBytes, mountTable);
        if (!mounts)
            return fail(failure, Failure::Kind::mountsUnknown);
        if (!mounts->isEmpty())
            return fail(failure, Failure::Kind::holdsMountPoint, 0, mounts->first());
    }

    std::function<void()> hook;
    {
        std::lock_guard lock(hookLock());
        hook = beforeRenameHook();
    }

    const QByteArray info = infoText(folderBytes + '/' + nameBytes);
    const std::optional<QByteArray> filesPath = FolderHandle::openedPath(trash->files.get());
    const std::optional<QByteArray> infoPath = FolderHandle::openedPath(trash->info.get());
    if (!filesPath || !infoPath)
        return fail(failure, Failure::Kind::cannotKeepNote, ENOENT);
    Note note{::getpid(),
              ownStart(),
              folderBytes,
              nameBytes,
              *filesPath,
              *infoPath,
              {},
              static_cast<quint64>(item.st_dev),
              static_cast<quint64>(item.st_ino),
              info};
    MoveNote moveNote(journalFolder(home));
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QByteArray candidate = trashName(nameBytes, attempt, S_ISDIR(item.st_mode));
        const QByteArray infoName = candidate + kInfoSuffix;
        // A name the Trash holds already costs no note.
        struct stat taken { };
        if (::fstatat(trash->info.get(), infoName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        InFlight record{trash->info.get(), infoName};
        InFlightMove inFlight(&record);
        if (!inFlight.listed())
            return fail(failure, Failure::Kind::programClosing);
        // Kept before the record is reserved, so no record of ours is ever made without its note.
        note.trashName = candidate;
        if (const std::optional<Failure> noteFailure = moveNote.write(note)) {
            if (failure)
                *failure = *noteFailure;
            return false;
        }
        UniqueFd infoFile(::openat(trash->info.get(), infoName.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.valid()) {
            if (errno == EEXIST)
                continue;
            return fail(failure, Failure::Kind::cannotRecord, errno);
        }
        const auto dropInfo = [&] { ::unlinkat(trash->info.get(), infoName.constData(), 0); };
        if (!writeAll(infoFile.get(), info) || ::fsync(infoFile.get()) != 0) {
            const int e = errno;
            dropInfo();
            return fail(failure, Failure::Kind::cannotRecord, e);
        }
        infoFile.reset();

        if (hook)
            hook();
        const bool renamed
            = renameNoReplace(folder.get(), nameBytes.constData(), trash->files.get(), candidate.constData()) == 0;
        const int renameError = errno;
        if (inFlight.leave()) {
            // The program gave up waiting and removed the info: the item goes back where it was, and
            // where it cannot, the next start writes its record again.
            if (renamed
                && renameNoReplace(trash->files.get(), candidate.constData(), folder.get(), nameBytes.constData()) != 0)
                moveNote.keep();
            return fail(failure, Failure::Kind::programClosing);
        }
        if (renamed) {
            if (!S_ISDIR(item.st_mode))
                return true;
            // A mount made below the folder after the check came along with it: the Trash must never
            // hold one, so the folder goes back where it was.
            const QByteArray moved = *filesPath + '/' + candidate;
            const auto mounts = mountPointsBelow(moved, mountTable);
            if (mounts && mounts->isEmpty())
                return true;
            if (renameNoReplace(trash->files.get(), candidate.constData(), folder.get(), nameBytes.constData()) != 0)
                return fail(failure, Failure::Kind::mountArrivedAndStuck, 0, moved);
            dropInfo();
            if (!mounts)
                return fail(failure, Failure::Kind::mountsUnknown);
            return fail(failure, Failure::Kind::holdsMountPoint, 0,
                        folderBytes + '/' + nameBytes + mounts->first().mid(moved.size()));
        }
        const int e = renameError;
        dropInfo();
        if (e == EEXIST || e == ENOTEMPTY)
            continue; // an item of that name without its info file
        if (e == EXDEV || e == EBUSY)
            return fail(failure, Failure::Kind::otherFileSystem);
        return fail(failure, Failure::Kind::cannotMove, e);
    }
    return fail(failure, Failure::Kind::tooManyNames);
#endif
}

} // namespace roror::TrashMove
