#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace roror {

// A file read from the user's tree: taken only when it is a regular file, and only up to a limit.
struct RegularFileRead {
    enum class Failure { none, cannotOpen, notRegularFile, noReadPermission, tooLarge, readError };
    Failure failure = Failure::none;
    int error = 0; // errno of a failed open, fstat or read
    QByteArray bytes;
};

// Opens `path` without blocking (a pipe there cannot hold the caller) and reads it when the opened
// file is a regular one of at most `maxBytes`; never more than one byte past the limit is taken in,
// should the file grow meanwhile. With `requireReadBit`, a file that no one may read is refused even
// where the process could read it regardless (root).
RegularFileRead readRegularFile(const QString& path, std::optional<qint64> maxBytes, bool requireReadBit = false);

} // namespace roror
