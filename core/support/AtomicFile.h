#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace roror {

// Replaces a file with new contents through a temporary file beside it. The temporary takes the
// place of the file only once every write, the flush to the disk and the close succeeded, so a
// full disk, a quota or a short write leaves the old file as it was, byte for byte, and the caller
// sees the error. A link at the path is followed: its target is replaced, as an editor would.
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
    // The file that is replaced: the path, or where its link leads.
    QString targetPath() const { return m_target; }

private:
    bool fail(int error);
    void discard();

    QString m_path;
    QString m_target;
    mode_t m_newFileMode;
    int m_folder = -1;
    int m_fd = -1;
    QByteArray m_tempName;
    QString m_error;
};

// Writes all of `content` as `path` with AtomicFile; the system's message when it did not.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& content, mode_t newFileMode = 0666);

} // namespace roror
