#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

class QLockFile;

namespace roror {

// The file a save to `path` replaces: the links on the way and at the end followed by the file
// system, as opening the path would (a link's `..` leaves the folder the link really is in), also
// when the last link leads to nothing yet. Empty, with `error` set to the errno, when a folder on
// the way cannot be reached or the links never end.
QString saveTarget(const QString& path, int* error);

// One writer of a file at a time, across processes: a lock file beside the file (the one QSettings
// also takes), held from the read before a change to the rename that ends it. A writer that died
// leaves a lock its successor takes over.
class SaveLock {
public:
    explicit SaveLock(const QString& target);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Waits up to `timeoutMs` for the other writer; nothing once held, else why not.
    std::optional<QString> acquire(int timeoutMs = 10000);
    // Removes the temporaries that saves of the file interrupted (a crash, a kill); under the
    // lock none of them belongs to a save under way.
    void removeStaleTemporaries() const;

    // A new temporary's name beside the file, recognisably ours and its writer's.
    static QByteArray temporaryName(const QByteArray& fileName);

private:
    // Whether the lock's holder is known to be dead (gone, a zombie, or never wrote the lock).
    bool holderIsGone() const;

    QString m_target;
    std::unique_ptr<QLockFile> m_lock;
};

// Gives the file open at `fd` the owner, extended attributes (an ACL among them) and mode of the
// file `existing` describes at `path`, as far as this user may set them; false with errno when the
// mode could not be set.
bool keepFileSetup(int fd, const QString& path, const struct stat& existing);

// Replaces a file with new contents through a temporary file beside it. The temporary takes the
// place of the file only once every write, the flush to the disk and the close succeeded, so a
// full disk, a quota or a short write leaves the old file as it was, byte for byte, and the caller
// sees the error. The file replaced is the one the path names (saveTarget): a link stays a link,
// and the file keeps its mode, owner and extended attributes. Saves of one file take turns
// (SaveLock), and each removes what interrupted ones left.
class AtomicFile {
public:
    // `newFileMode` is for a file that does not exist yet (the umask applies); an existing file
    // keeps its own permissions.
    explicit AtomicFile(const QString& path, mode_t newFileMode = 0666);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false with errorString() when it cannot be made.
    bool open();
    // All of `size` bytes or false; after a failure every later call fails too.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Puts the temporary in the file's place; false (the old file untouched) when anything failed.
    bool commit();

    // The system's message for the first failure.
    QString errorString() const { return m_error; }
    // The file that is replaced: the path, or where its links lead.
    QString targetPath() const { return m_target; }

private:
    bool fail(int error);
    bool fail(const QString& error);
    void discard();

    QString m_path;
    QString m_target;
    mode_t m_newFileMode;
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_tempName;
    std::unique_ptr<SaveLock> m_lock;
    QString m_error;
};

// Writes all of `content` as `path` with AtomicFile; the system's message when it did not.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& content, mode_t newFileMode = 0666);

} // namespace roror
