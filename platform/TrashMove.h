#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace roror::TrashMove {

// Why a move did not happen, as values: the window says it in its own language
// (core/model/TrashMoveText.h).
struct Failure {
    enum class Kind {
        inexactName,          // the path's text stands for no one exact file name (hasExactBytes)
        outsideScope,         // not a standardized absolute path, or its judged folder is not
        folderChanged,        // the judged folder is no longer what was checked (a link on the way)
        notARealTrash,        // the Trash or one of its folders is no real folder of the user's
        noTrash,              // no Trash can be reached
        otherFileSystem,      // the item is on another file system than the Trash, or a mount point
        holdsMountPoint,      // the folder holds the mount point `path`
        mountsUnknown,        // the mount table could not be read
        mountArrivedAndStuck, // a mount point came in under way and the folder, now at `path`, stays
        programClosing,       // the program is ending
        cannotRecord,         // the info file could not be written (`error`)
        cannotKeepNote,       // the move's note could not be kept (`message`, else `error`)
        cannotMove,           // the system refused (`error`)
        tooManyNames,         // every name tried is taken in the Trash
        systemMessage,        // the platform's own Trash refused, saying `message`
    };
    Kind kind = Kind::cannotMove;
    int error = 0;   // errno
    QByteArray path; // as it is on disk
    QString message; // as the system or the save wrote it
};

// Moves the item at `path` to the user's Trash; false with why in `failure` when it did not move.
// `judgedFolder` is the folder the Trash guard approved: the item's parent with links
// resolved.
//
// On Linux the item goes to the freedesktop home Trash of `home` (HomeTrash::folder): it is renamed
// from exactly the judged folder, opened without following links, so a folder swapped for a link
// after the check fails the item. The Trash and its "files" and "info" folders must be real folders
// of the user (they are made, mode 0700, when missing). The info file is reserved exclusively and
// written before the rename, and removed again when the rename fails; a note of the move is kept in
// journalFolder from before the record is made until the outcome is known. An item on another file
// system than the Trash, a mount point, or a folder with a mount point anywhere below it (read from
// `mountTable`, the kernel's mountinfo format) is refused: nothing is copied and nothing is left
// behind. On macOS the platform's own Trash takes the item.
//
// A mount made inside a folder between that check and the rename travels with it; so the moved
// folder is looked at again in the Trash, and put back where it was (its info file removed) when
// a mount point is now below it or the mount table cannot be read.
//
// A path whose text does not stand for one exact file name (see hasExactBytes) is refused.
//
// The mounts are those of the calling thread's namespace, where the rename happens.
inline constexpr const char* defaultMountTable = "/proc/thread-self/mountinfo";
bool moveToTrash(const QString& path, const QString& judgedFolder, const QString& home, Failure* failure,
                 const QString& mountTable = QString::fromLatin1(defaultMountTable));

// False when the text holds the replacement mark: names are decoded from bytes, and bytes that are
// not valid in the local encoding all decode to that mark, so such text may stand for several files
// (or for a file really named with the mark) and cannot be turned back into the right bytes.
bool hasExactBytes(const QString& path);

// ---- Pieces, tested on their own ------------------------------------------------------------

// Opens an absolute folder as a path handle without following any link on the way: openat2 with
// RESOLVE_NO_SYMLINKS where the kernel has it (and `allowOpenat2`), else one component at a time
// from "/". -1 with errno set when it fails (ELOOP or ENOTDIR for a link).
int openFolderWithoutLinks(const QByteArray& path, bool allowOpenat2 = true);

// The Path value of an info file: the bytes percent-encoded as an RFC 3986 path (unreserved
// characters and "/" kept, everything else as %XX).
QByteArray encodeInfoPath(const QByteArray& path);

// The name the item takes in the Trash at `attempt` (0: its own name, then "name 2.ext",
// "name 3.ext", ... for a file, "name.with.dots 2" for a folder), shortened so that the info file
// name (with ".trashinfo") fits NAME_MAX, a file's suffix kept and no character cut in two.
QByteArray trashName(const QByteArray& name, int attempt, bool folder);

// The mount points of `mountTable` (mountinfo format, octal escapes undone) that lie strictly below
// `folder`, in table order; none when the table cannot be read.
std::optional<QList<QByteArray>> mountPointsBelow(const QByteArray& folder, const QString& mountTable);

// For an ending program: no move begins any more; moves whose info file is written and whose rename
// has not returned get up to `waitLimit` to finish, then their info files are removed (given up to
// `removeLimit`, the Trash may be on a share that stopped answering) and each of them, should its
// rename still return, puts its item back. A rename the kernel finishes after the process ended
// leaves its note: the next start writes the record again (recoverInterruptedMoves). Returns how
// many moves were given up.
int settleBeforeExit(std::chrono::milliseconds waitLimit, std::chrono::milliseconds removeLimit);
// Lets moves begin again after settleBeforeExit (tests that go on in the same process).
void reopenAfterSettleForTesting();

// ---- Moves the end of the process cut in two -------------------------------------------------
//
// Before its rename, each move keeps a note (an entry of journalFolder, replaced whole with
// AtomicFile) naming the item, where it goes and its record; the note goes once the move's outcome
// is known. A process that ends while a rename is under way (a share answering late) leaves it
// behind, and the kernel may still finish the rename after the process ended.

// Where the notes are kept: the program's folder in the data folder of `home`.
QString journalFolder(const QString& home);

// What the start did with a move left under way.
enum class Recovery {
    recorded,     // the item is in the Trash, its record written again
    recordKept,   // the item is in the Trash with its record
    leftInPlace,  // the item is where it was, its record (if any) removed
    missing,      // the item is in neither place; a record of it is removed
    ownerRunning, // the process that moves it still runs (or is still ending): left for a later start
    failed,       // the note could not be read or the record not written; the note stays
};
struct RecoveredMove {
    QString note;     // the journal entry
    QString original; // where the item was
    QString trashed;  // where it goes in the Trash
    Recovery outcome = Recovery::failed;
    QString reason; // why it failed, in the system's words (for the log)
};

// Brings every move a process left under way in the journal of `home` to a state the user can see:
// the item in the Trash with its record, or where it was without one. Runs at start, off the window
// thread (the home may lie on a share). What it found, in the notes' order.
QList<RecoveredMove> recoverInterruptedMoves(const QString& home);

// Test seam: called on the moving thread after every check and after the info file is written,
// before the rename, where a mount can arrive unseen. An empty function removes it.
void setBeforeRenameHookForTesting(std::function<void()> hook);

// How many names are tried before the move gives up.
inline constexpr int maxNameAttempts = 1000;

} // namespace roror::TrashMove
