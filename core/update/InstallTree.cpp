/*
 * Installs an unpacked update tree over a prefix as a whole or not at all, guided by a journal
 * file kept in the helper folder. replace lists the tree and gathers Roror's current files that
 * the tree lacks. It records every entry and missing folder in the journal before touching
 * anything. It then stages copies with newSuffix, saves the swapping phase, renames old files
 * aside with oldSuffix and new ones into place, and saves the done phase. settle reads that
 * journal to roll back or tidy up, both after a failed step and, through recover and readJournal,
 * after a process that ended midway.
 */
#include "core/update/InstallTree.h"

#include "core/model/AppLocalization.h"
#include "core/model/SystemReason.h"
#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/StandardPath.h"
#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roror::InstallTree {

namespace {

// Staged copies and set-aside originals sit beside their target under these suffixes, so settle
// can find both from a journal entry's relative name alone.
const QString newSuffix = QStringLiteral(".roror-update-new");
const QString oldSuffix = QStringLiteral(".roror-update-old");
const QByteArray journalHeader = "roror update journal 1";
// The journal is read back only up to 1 MiB; a larger file is treated as unreadable.
constexpr qint64 journalLimit = qint64(1) << 20;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Uses lstat, so a symbolic link is reported as itself rather than as its target; `info` is filled
// only when given, and any lstat failure, a missing path included, gives false.
bool present(const QString& path, struct stat* info = nullptr)
{
    struct stat own { };
    return ::lstat(encoded(path).constData(), info ? info : &own) == 0;
}

// Reads errno, so it must be called right after the failing system call, before anything else can
// change it.
QString systemReason()
{
    return SystemReason::text(errno);
}

// One file an update writes, and whether it takes the place of an existing one; or an old file of
// Roror's that the new version no longer has, set aside and removed with the other old ones.
struct Entry {
    QString relative;
    // replaces means a file already sat at `relative` and is renamed aside; removes comes only
    // with replaces and means no staged copy exists for the entry.
    bool replaces = false;
    bool removes = false;
};

struct Journal {
    QString phase; // staging, swapping or done
    QList<Entry> entries;
    QStringList folders; // made for the update, removed again when it is undone
};

// Writes the header, the phase line, one folder line each, then one line per entry; e.g. phase
// swapping with one entry bin/roror replacing gives "roror update journal 1\nphase
// swapping\nreplace bin/roror\n".
QByteArray journalText(const Journal& journal)
{
    QByteArray text = journalHeader + "\nphase " + journal.phase.toUtf8() + '\n';
    for (const QString& folder : journal.folders)
        text += "folder " + encoded(folder) + '\n';
    for (const Entry& entry : journal.entries)
        text += (entry.removes ? "remove " : entry.replaces ? "replace " : "add ") + encoded(entry.relative) + '\n';
    return text;
}

std::optional<Journal> readJournal(const QString& root)
{
    // O_NOFOLLOW refuses a symbolic link at the journal's place and O_NONBLOCK keeps a FIFO there
    // from blocking the open; the fstat check then accepts only a regular file within
    // journalLimit. A missing journal means no update under way.
    const int fd = ::open(encoded(journalPath(root)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > journalLimit
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qCWarning(roror::log::update) << "the update journal of" << root << "cannot be read";
        return std::nullopt;
    }
    const QList<QByteArray> lines = file.read(journalLimit).split('\n');
    // A file without the exact first line is not treated as a journal, and nothing is settled.
    if (lines.value(0) != journalHeader)
        return std::nullopt;
    Journal journal;
    for (const QByteArray& line : lines.mid(1)) {
        // The word is what comes before the first space and the value is the rest, so names
        // holding spaces survive; the empty line after the final newline has no space and is
        // skipped.
        const qsizetype space = line.indexOf(' ');
        const QByteArray word = line.left(space);
        const QString value = QFile::decodeName(line.mid(space + 1));
        // A name that leaves the prefix is never acted on.
        if (space < 0 || value.isEmpty() || value.startsWith(QLatin1Char('/'))
            || value.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        if (word == "phase")
            journal.phase = value;
        else if (word == "folder")
            journal.folders.append(value);
        else if (word == "add" || word == "replace" || word == "remove")
            journal.entries.append({value, word != "add", word == "remove"});
    }
    return journal;
}

// A file already gone counts as removed, so settle can run again over the same journal.
void removeFile(const QString& path)
{
    if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
        qCWarning(roror::log::update) << "cannot remove" << path << ":" << std::strerror(errno);
}

// A failure is only logged and reported here; the caller's step turns false into a rollback.
bool renamePath(const QString& from, const QString& to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) == 0)
        return true;
    qCWarning(roror::log::update) << "cannot rename" << from << "to" << to << ":" << std::strerror(errno);
    return false;
}

// Puts every file of the journal back as it was before the update, or, once the update is done,
// removes the old files it set aside; then forgets the update.
void settle(const QString& root, const Journal& journal)
{
    // In the done phase every new file is in place, so only leftovers are removed and the folders
    // made for the update stay.
    const bool done = journal.phase == QLatin1String("done");
    for (const Entry& entry : journal.entries) {
        const QString path = joinPath(root, entry.relative);
        // Before done, a set-aside original is renamed back over whatever holds its name. An added
        // file is removed only in the swapping phase, and only once its staged copy is gone, which
        // shows it was renamed in. Example: a crash right after bin/roror.roror-update-new moved
        // in over nothing leaves no .old and no .new, so bin/roror is deleted.
        if (done)
            removeFile(path + oldSuffix);
        else if (present(path + oldSuffix))
            renamePath(path + oldSuffix, path);
        else if (!entry.replaces && journal.phase == QLatin1String("swapping") && !present(path + newSuffix))
            removeFile(path); // moved into place, where there was nothing before
        // A staged copy left over is dropped in every phase.
        removeFile(path + newSuffix);
    }
    QStringList folders = done ? QStringList() : journal.folders;
    // Longer paths first, so a nested folder goes before its parent; rmdir's failure on a folder
    // that still holds files is ignored.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        ::rmdir(encoded(joinPath(root, folder)).constData());
    // The journal goes last, so settling cut short leaves it for recover to settle again.
    removeFile(journalPath(root));
}

// Copies the regular file `from` to `to` (which must not exist) with its mode, on disk when this returns.
std::optional<QString> copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    struct stat info { };
    if (::fstat(source.handle(), &info) != 0)
        return systemReason();
    // O_EXCL makes the copy fail rather than write into anything already at `to`, a link included;
    // only the permission bits are kept, so setuid and similar bits are dropped.
    const int fd
        = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
    if (fd < 0)
        return systemReason();
    QFile target;
    target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return source.errorString();
        if (target.write(chunk) != chunk.size())
            return target.errorString();
    }
    // fchmod repeats the mode because open reduces it by the umask; fsync puts the data on disk
    // before a later rename shows the file under its real name.
    if (!target.flush() || ::fchmod(fd, info.st_mode & 0777) != 0 || ::fsync(fd) != 0)
        return target.error() != QFileDevice::NoError ? target.errorString() : systemReason();
    return std::nullopt;
}

// The files below `tree` (relative), or the first entry that is neither a folder nor a regular file.
struct Listing {
    QStringList files;
    QString foreign;
};

// Walks depth-first, with `pending` as a stack of relative folders starting from the tree itself
// (the empty string). Thanks to lstat, a symbolic link, device or socket is recorded as foreign
// and ends the walk. Folders are only walked into, never listed.
Listing list(const QString& tree)
{
    Listing listing;
    QStringList pending{QString()};
    while (!pending.isEmpty() && listing.foreign.isEmpty()) {
        const QString folder = pending.takeLast();
        const QDir dir(folder.isEmpty() ? tree : joinPath(tree, folder));
        const QStringList names
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString relative = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
            struct stat info { };
            if (present(joinPath(tree, relative), &info) && S_ISDIR(info.st_mode)) {
                pending.append(relative);
            } else if (present(joinPath(tree, relative), &info) && S_ISREG(info.st_mode)) {
                listing.files.append(relative);
            } else {
                listing.foreign = relative;
                break;
            }
        }
    }
    // Sorted, so replace stages and swaps files in an order that does not depend on the walk.
    listing.files.sort();
    return listing;
}

// Roror's own files now under `root`, looked for only where an install puts them (the prefix may
// hold a great many files of others).
QStringList ownFiles(const QString& root)
{
    // Candidates are the fixed names plus whatever sits in the helper and doc folders and in each
    // icon size folder. isOwnFile then drops the journal and suffixed leftovers, and only existing
    // regular files are kept.
    const QString id = QStringLiteral(ROROR_APP_ID);
    QStringList candidates{QStringLiteral("bin/roror"),
                           QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"),
                           QStringLiteral("share/metainfo/") + id + QStringLiteral(".metainfo.xml")};
    for (const QString& folder : {helperFolder(), QStringLiteral("share/doc/roror")}) {
        for (const QString& name : QDir(joinPath(root, folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
            candidates.append(folder + QLatin1Char('/') + name);
    }
    const QString icons = QStringLiteral("share/icons/hicolor");
    for (const QString& size : QDir(joinPath(root, icons)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& kind : {QStringLiteral(".png"), QStringLiteral(".svg")})
            candidates.append(icons + QLatin1Char('/') + size + QStringLiteral("/apps/") + id + kind);
    }
    QStringList found;
    for (const QString& candidate : candidates) {
        struct stat info { };
        if (isOwnFile(candidate) && present(joinPath(root, candidate), &info) && S_ISREG(info.st_mode))
            found.append(candidate);
    }
    return found;
}

bool isExecutableFile(const QString& path)
{
    struct stat info { };
    return present(path, &info) && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

} // namespace

// dpkg-query -S exits 0 when an installed package owns the path. A tool that cannot start means no
// dpkg and gives false. A run past 20 s, output past 1 MiB or an abnormal exit counts as listed.
bool dpkgLists(const QString& path)
{
    ToolRunOptions options;
    options.timeoutMs = 20000;
    options.maxOutputBytes = 1 << 20;
    const ToolRunResult run = runTool(QStringLiteral("/usr/bin/dpkg-query"), {QStringLiteral("-S"), path}, options);
    if (!run.started)
        return false;
    if (run.timedOut || run.overflowed || !run.exitedNormally)
        return true;
    return run.exitCode == 0;
}

// stat follows links, so the owner of the program's target is checked, and a path that cannot be
// stat'ed counts as someoneElse. The package manager is asked before the uid, so a user-owned file
// that dpkg lists still counts as packageManager.
Owner ownerOf(const QString& program, const std::function<bool(const QString&)>& listed)
{
    struct stat info { };
    if (program.isEmpty() || ::stat(encoded(program).constData(), &info) != 0)
        return Owner::someoneElse;
    if (listed && listed(program))
        return Owner::packageManager;
    return info.st_uid == ::geteuid() ? Owner::user : Owner::someoneElse;
}

QString ownerWords(Owner owner, bool chinese)
{
    if (owner == Owner::packageManager)
        return chinese
            ? QStringLiteral("这份 Roror 由系统的软件包管理器安装，新版本也由它安装（例如 sudo apt upgrade）。")
            : QStringLiteral("This copy of Roror was installed by the system's package manager, which "
                             "installs the new version (for example: sudo apt upgrade).");
    return chinese ? QStringLiteral("这份 Roror 属于其他用户或系统，Roror 不会替换它；请按当初安装它的方式安装新版本。")
                   : QStringLiteral("This copy of Roror belongs to another user or to the system, so Roror does not "
                                    "replace it; install the new version the way this copy was installed.");
}

QString helperFolder()
{
    // cleanPath collapses . and .. parts, so a helper location given relative to bin becomes a
    // path relative to the prefix.
    return QDir::cleanPath(QStringLiteral("bin/") + QStringLiteral(ROROR_HELPER_FROM_PROGRAM));
}

QString journalPath(const QString& root)
{
    return joinPath(joinPath(root, helperFolder()), QStringLiteral("update-journal"));
}

bool isOwnFile(const QString& relative)
{
    const QString id = QRegularExpression::escape(QStringLiteral(ROROR_APP_ID));
    // Built once, on the first call; the app id and helper folder are escaped so that a dot in
    // them matches only a dot. Helper and doc files must sit directly in their folder ([^/]+).
    static const QRegularExpression own(
        QStringLiteral("^(bin/roror|%1/[^/]+|share/applications/%2\\.desktop|share/metainfo/%2\\.metainfo\\.xml"
                       "|share/icons/hicolor/[^/]+/apps/%2\\.(png|svg)|share/doc/roror/[^/]+)$")
            .arg(QRegularExpression::escape(helperFolder()), id));
    const QString name = lastPathComponent(relative);
    // Suffixed leftovers and the journal match the helper folder's pattern, so they are excluded
    // by name, which keeps them out of problemWith's approval and ownFiles' list.
    return own.match(relative).hasMatch() && !name.endsWith(newSuffix) && !name.endsWith(oldSuffix)
        && relative != helperFolder() + QStringLiteral("/update-journal");
}

std::optional<QString> problemWith(const QString& tree)
{
    using AppLocalization::coreText;
    const Listing listing = list(tree);
    if (!listing.foreign.isEmpty())
        return coreText(
            QStringLiteral("更新里的 %1 不是文件或文件夹。").arg(listing.foreign),
            QStringLiteral("The update holds %1, which is neither a file nor a folder.").arg(listing.foreign));
    for (const QString& file : listing.files) {
        if (!isOwnFile(file))
            return coreText(QStringLiteral("更新里的 %1 不是 Roror 自己的文件。").arg(file),
                            QStringLiteral("The update holds %1, which is not one of Roror's files.").arg(file));
    }
    // Both bin/roror and the helper roror-mount-look must be regular files with at least one
    // execute bit.
    const QString helper = joinPath(helperFolder(), QStringLiteral("roror-mount-look"));
    for (const QString& program : {QStringLiteral("bin/roror"), helper}) {
        if (!isExecutableFile(joinPath(tree, program)))
            return coreText(QStringLiteral("更新缺少可执行的程序 %1。").arg(program),
                            QStringLiteral("The update lacks its program %1.").arg(program));
    }
    return std::nullopt;
}

std::optional<QString> replace(const QString& root, const QString& tree, const StepHook& before)
{
    using AppLocalization::coreText;
    Journal journal;
    journal.phase = QStringLiteral("staging");
    // Old own files that the tree lacks become remove entries ahead of the tree's files, so the
    // swap loop sets them aside first.
    const QStringList files = list(tree).files;
    for (const QString& old : ownFiles(root)) {
        if (!files.contains(old))
            journal.entries.append({old, true, true});
    }
    for (const QString& file : files) {
        struct stat info { };
        const bool exists = present(joinPath(root, file), &info);
        // A folder or link at a file's place stops the update before any journal is written, so
        // nothing needs undoing.
        if (exists && !S_ISREG(info.st_mode))
            return coreText(QStringLiteral("无法替换 %1：它不是一个文件。").arg(joinPath(root, file)),
                            QStringLiteral("%1 cannot be replaced: it is not a file.").arg(joinPath(root, file)));
        journal.entries.append({file, exists});
        // The folders this file needs that are not there yet, outermost first.
        QStringList missing;
        // QFileInfo::path climbs a relative path up to "."; e.g.
        // share/icons/hicolor/64x64/apps/x.png with only share present yields share/icons up to
        // …/apps, outermost first, so each mkdir finds its parent. A folder an earlier file
        // already needs is not recorded twice.
        for (QString folder = QFileInfo(file).path(); folder != QLatin1String("."); folder = QFileInfo(folder).path()) {
            if (!present(joinPath(root, folder)) && !journal.folders.contains(folder))
                missing.prepend(folder);
        }
        journal.folders += missing;
    }

    QString failure;
    // A step runs only while no failure is recorded, so each later step becomes a no-op. The hook
    // may fake a failure or a kill. A failure logs and undoes through settle, using the journal as
    // it stands in memory. A kill returns without undoing, leaving the journal on disk for
    // recover.
    const auto step = [&](const QString& name, const std::function<bool()>& work) {
        if (!failure.isEmpty())
            return false;
        const Interruption interruption = before ? before(name) : Interruption::none;
        if (interruption == Interruption::kill) {
            failure = QStringLiteral("killed");
            return false;
        }
        if (interruption == Interruption::fail || !work()) {
            if (failure.isEmpty())
                failure = coreText(QStringLiteral("无法安装更新（%1）。").arg(name),
                                   QStringLiteral("The update could not be installed (%1).").arg(name));
            qCWarning(roror::log::update) << "update of" << root << "failed at" << name;
            settle(root, journal);
        }
        return failure.isEmpty();
    };
    const auto saveJournal = [&] {
        // The whole journal is rewritten each time it is saved, carrying the phase and every
        // entry.
        if (const std::optional<QString> error = writeFileAtomically(journalPath(root), journalText(journal), 0644)) {
            failure = coreText(QStringLiteral("无法在 %1 中记录更新：%2").arg(root, *error),
                               QStringLiteral("The update cannot be recorded in %1: %2").arg(root, *error));
            return false;
        }
        return true;
    };

    // The journal is on disk before any folder or file is made, so recover knows all that this
    // update creates.
    step(QStringLiteral("journal"), saveJournal);
    for (const QString& folder : journal.folders) {
        step(QStringLiteral("folder ") + folder, [&] {
            if (::mkdir(encoded(joinPath(root, folder)).constData(), 0755) == 0)
                return true;
            failure = coreText(
                QStringLiteral("无法创建文件夹 %1：%2").arg(joinPath(root, folder), systemReason()),
                QStringLiteral("The folder %1 cannot be made: %2").arg(joinPath(root, folder), systemReason()));
            return false;
        });
    }
    for (const Entry& entry : journal.entries) {
        if (entry.removes)
            continue;
        step(QStringLiteral("stage ") + entry.relative, [&] {
            const QString staged = joinPath(root, entry.relative) + newSuffix;
            // A staged copy left by an earlier attempt is removed first, since copyFile refuses an
            // existing target.
            removeFile(staged);
            if (const std::optional<QString> error = copyFile(joinPath(tree, entry.relative), staged)) {
                failure = coreText(QStringLiteral("无法写入 %1：%2").arg(staged, *error),
                                   QStringLiteral("%1 cannot be written: %2").arg(staged, *error));
                return false;
            }
            return true;
        });
    }
    // Saved before the first rename; from this phase on settle removes added files already in
    // place.
    journal.phase = QStringLiteral("swapping");
    step(QStringLiteral("swapping"), saveJournal);
    for (const Entry& entry : journal.entries) {
        const QString path = joinPath(root, entry.relative);
        // Aside before in: the original keeps its name plus oldSuffix, so undoing renames it back
        // over the new file.
        if (entry.replaces)
            step(QStringLiteral("aside ") + entry.relative, [&] { return renamePath(path, path + oldSuffix); });
        if (!entry.removes)
            step(QStringLiteral("in ") + entry.relative, [&] { return renamePath(path + newSuffix, path); });
    }
    // From here on the new tree is whole: what remains is tidying, never undone.
    step(QStringLiteral("done"), [&] {
        journal.phase = QStringLiteral("done");
        if (saveJournal())
            return true;
        // A failed save of done falls back to swapping, so the settle inside step undoes the whole
        // swap rather than keeping it.
        journal.phase = QStringLiteral("swapping");
        return false;
    });
    if (!failure.isEmpty())
        return failure;
    // A kill here leaves a done journal, so recover only tidies.
    if (before && before(QStringLiteral("clean")) == Interruption::kill)
        return QStringLiteral("killed");
    // With phase done, settle deletes the set-aside originals, any staged leftovers and the
    // journal.
    settle(root, journal);
    qCInfo(roror::log::update) << "replaced" << journal.entries.size() << "files under" << root;
    return std::nullopt;
}

bool recover(const QString& root)
{
    // A missing, unreadable or headerless journal means there is nothing to settle.
    const std::optional<Journal> journal = readJournal(root);
    if (!journal)
        return false;
    qCWarning(roror::log::update) << "an update of" << root << "was cut short in its" << journal->phase
                                  << "phase; it is"
                                  << (journal->phase == QLatin1String("done") ? "finished" : "undone");
    settle(root, *journal);
    return true;
}

} // namespace roror::InstallTree
