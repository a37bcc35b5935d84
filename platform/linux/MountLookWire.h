#pragma once

// What the program and its mount-look helper (helpers/roror-mount-look.cpp) say to each other over
// their socket, in the byte order of this machine. No Qt: the helper is built without it.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

namespace roror::mountlook {

inline constexpr const char* helperName = "roror-mount-look";

// A question: the header, then `length` bytes of path (no terminating NUL).
struct Query {
    std::uint32_t id = 0;
    std::uint32_t length = 0;
};
inline constexpr std::uint32_t pathLimit = 16384;

// The answer to the question with the same id.
struct Reply {
    std::uint32_t id = 0;
    std::uint32_t found = 0; // the path could be stat'ed
    std::uint32_t isDirectory = 0;
    std::uint32_t hasFigures = 0; // statfs answered
    std::uint64_t blocks = 0;
    std::uint64_t freeBlocks = 0;
    std::uint64_t availableBlocks = 0;
    std::uint64_t fragmentSize = 0;
};

// Sends or receives the whole buffer over a stream socket; false when the other side has gone.
inline bool sendAll(int channel, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(channel, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

inline bool receiveAll(int channel, void* data, std::size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(channel, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace roror::mountlook
