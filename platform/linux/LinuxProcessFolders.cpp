/*
 * Holds the system-call reads behind the /proc walkers. readFromStart() reads by offset, so
 * StatFiles can keep a descriptor open and read it again from its start. readIntoAt() opens a
 * file, reads it and closes it. The StatFiles helpers open and parse the stat files, and close the
 * files its forEach keeps between listings.
 */
#include "platform/linux/LinuxProcessFolders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace roror::LinuxProcessFolders {

std::optional<size_t> readFromStart(int fd, char* buffer, size_t size, bool untilLineEnd)
{
    size_t used = 0;
    while (used < size) {
        // pread at offset `used` never moves the file position, so a kept descriptor needs no
        // rewind before the next listing.
        const ssize_t n = ::pread(fd, buffer + used, size - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR)
            continue;
        // An error after some bytes have been read keeps those bytes.
        if (n < 0 && used == 0)
            return std::nullopt; // a process that ended: its open stat file no longer reads
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
        if (untilLineEnd && buffer[used - 1] == '\n')
            break;
    }
    return used;
}

std::optional<size_t> readIntoAt(int folder, const char* name, char* buffer, size_t size, bool untilLineEnd)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto used = readFromStart(fd, buffer, size, untilLineEnd);
    ::close(fd);
    // A file that opens but does not read gives a count of zero, not an absent one.
    return used.value_or(0);
}

int StatFiles::open(int folder, const char* name)
{
    return ::openat(folder, name, O_RDONLY | O_CLOEXEC);
}

std::optional<LinuxProcfs::ProcessStat> StatFiles::read(int fd, char* buffer, size_t size)
{
    const auto used = readFromStart(fd, buffer, size, true);
    if (!used)
        return std::nullopt;
    return LinuxProcfs::parseProcessStat(std::string_view(buffer, *used));
}

int StatFiles::keptLimit()
{
    // Half of what may be open, so the rest of the program never runs short of descriptors.
    rlimit limit{};
    // An unreadable or unlimited limit gives 512. Otherwise half the limit is kept: 1024 gives
    // 512, and 100000 is capped at 8192.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 512;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur / 2, 8192));
}

void StatFiles::closeAll()
{
    for (const Kept& k : std::as_const(m_kept))
        ::close(k.fd);
    m_kept.clear();
}

} // namespace roror::LinuxProcessFolders
