/*
 * Reads a file into memory only when the opened descriptor is a regular file within the size
 * limit, and reports the first failure with its errno.
 */
#include "base/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace roror {

RegularFileRead readRegularFile(const QString& path, std::optional<qint64> maxBytes, bool requireReadBit)
{
    RegularFileRead result;
    // Every failure clears the bytes, so a caller never sees a partial read next to a failure.
    const auto fail = [&result](RegularFileRead::Failure failure, int error = 0) {
        result.failure = failure;
        result.error = error;
        result.bytes.clear();
        return result;
    };
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(RegularFileRead::Failure::cannotOpen, errno);
    struct Closer {
        int fd;
        // Closes the descriptor on every return path below, failures included.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st { };
    // The checks use fstat on the opened descriptor, so they judge the file actually opened even
    // if the path has changed since.
    if (::fstat(fd, &st) != 0)
        return fail(RegularFileRead::Failure::cannotOpen, errno);
    if (!S_ISREG(st.st_mode))
        return fail(RegularFileRead::Failure::notRegularFile);
    // Looks only at the mode bits, so root is refused as well; the failure is reported with
    // EACCES.
    if (requireReadBit && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
        return fail(RegularFileRead::Failure::noReadPermission, EACCES);
    if (maxBytes && st.st_size > *maxBytes)
        return fail(RegularFileRead::Failure::tooLarge);

    // Reading one byte past the limit reveals a file that grew after fstat: with a limit of 10, up
    // to 11 bytes are read, and 11 > 10 gives tooLarge.
    const qint64 limit = maxBytes ? *maxBytes + 1 : std::numeric_limits<qint64>::max();
    char buffer[65536];
    while (result.bytes.size() < limit) {
        const size_t want = static_cast<size_t>(std::min<qint64>(sizeof buffer, limit - result.bytes.size()));
        const ssize_t got = ::read(fd, buffer, want);
        // A read interrupted by a signal is retried rather than treated as an error.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(RegularFileRead::Failure::readError, errno);
        if (got == 0)
            break;
        result.bytes.append(buffer, got);
    }
    if (maxBytes && result.bytes.size() > *maxBytes)
        return fail(RegularFileRead::Failure::tooLarge);
    return result;
}

} // namespace roror
