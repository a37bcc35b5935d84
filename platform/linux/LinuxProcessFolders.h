#pragma once

#include "platform/linux/LinuxProcfs.h"

#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <sys/types.h>

// Reading the kernel's process folders (/proc/<pid>) with plain system calls: one open folder, no
// path built twice, no allocation per file.
namespace roror::LinuxProcessFolders {

// Reads up to `size` bytes of a file below an open folder into `buffer`; the count read, absent
// when the file cannot be opened. With `untilLineEnd`, a read that ends a line ends the reading:
// the kernel hands a one-line file over whole, so the end of the file need not be asked for again.
std::optional<size_t> readIntoAt(int folder, const char* name, char* buffer, size_t size, bool untilLineEnd);

// The next entry of the open /proc listing `dir` that is a process folder (named by a pid); null
// at the end of the listing.
inline const dirent* nextProcessFolder(DIR* dir)
{
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] >= '1' && name[0] <= '9' && std::strlen(name) <= 20)
            return entry;
    }
    return nullptr;
}

// Calls `visit(pidFolder, stat)` for each process folder of the open /proc listing `dir` whose
// stat line reads and parses; a process gone meanwhile is skipped. `pidFolder` names the folder
// below `dirfd(dir)`, for the process's other files.
template <typename Visit>
void forEachProcessStat(DIR* dir, Visit&& visit)
{
    const int procFd = ::dirfd(dir);
    char file[64];
    char buffer[4096];
    while (const dirent* entry = nextProcessFolder(dir)) {
        const char* name = entry->d_name;
        std::snprintf(file, sizeof file, "%s/stat", name);
        const auto used = readIntoAt(procFd, file, buffer, sizeof buffer, true);
        if (!used)
            continue;
        if (const auto stat = LinuxProcfs::parseProcessStat(std::string_view(buffer, *used)))
            visit(name, *stat);
    }
}

// Reads a file open for reading from its start, as readIntoAt does.
std::optional<size_t> readFromStart(int fd, char* buffer, size_t size, bool untilLineEnd);

// The stat files of the processes of the last listing, kept open so that the next one reads each
// again from its start instead of looking it up and opening it anew. A file is opened afresh when
// its pid folder is another one (another inode: a new process under a reused pid), when its read
// fails (the process ended) or when it names another pid or start time; the files of processes
// no longer listed are closed. Not thread-safe: one listing at a time.
class StatFiles {
public:
    StatFiles() = default;
    StatFiles(const StatFiles&) = delete;
    StatFiles& operator=(const StatFiles&) = delete;
    ~StatFiles() { closeAll(); }

    // As forEachProcessStat.
    template <typename Visit>
    void forEach(DIR* dir, Visit&& visit)
    {
        const int procFd = ::dirfd(dir);
        const int keepLimit = keptLimit();
        QHash<qint64, Kept> kept;
        kept.reserve(m_kept.size() + 16);
        char file[64];
        char buffer[4096];
        while (const dirent* entry = nextProcessFolder(dir)) {
            const char* name = entry->d_name;
            const qint64 pid = std::strtoll(name, nullptr, 10);
            std::optional<LinuxProcfs::ProcessStat> stat;
            int fd = -1;
            if (const auto known = m_kept.find(pid); known != m_kept.end()) {
                const Kept before = *known;
                m_kept.erase(known);
                if (before.folder == entry->d_ino)
                    stat = read(before.fd, buffer, sizeof buffer);
                if (stat && stat->pid == pid && stat->startTime == before.startTime)
                    fd = before.fd;
                else
                    ::close(before.fd);
            }
            if (fd < 0) {
                std::snprintf(file, sizeof file, "%s/stat", name);
                fd = open(procFd, file);
                if (fd < 0)
                    continue;
                stat = read(fd, buffer, sizeof buffer);
                if (!stat || kept.size() >= keepLimit) {
                    ::close(fd);
                    fd = -1;
                }
            }
            if (!stat)
                continue;
            if (fd >= 0)
                kept.insert(pid, Kept{fd, entry->d_ino, stat->startTime});
            visit(name, *stat);
        }
        closeAll();
        m_kept = std::move(kept);
    }

    qsizetype keptCount() const { return m_kept.size(); }

private:
    struct Kept {
        int fd = -1;
        ino_t folder = 0;
        quint64 startTime = 0;
    };
    static int open(int folder, const char* name);
    static std::optional<LinuxProcfs::ProcessStat> read(int fd, char* buffer, size_t size);
    // How many files may stay open: a share of the process's own limit.
    static int keptLimit();
    void closeAll();

    QHash<qint64, Kept> m_kept;
};

} // namespace roror::LinuxProcessFolders
