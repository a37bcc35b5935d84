#pragma once

// What the program and its mount-look helper (helpers/roror-mount-look.cpp) say to each other over
// their socket, in the byte order of this machine. No Qt: the helper is built without it.
//
// The socket keeps messages whole (SOCK_SEQPACKET): one question or answer per message, so that a
// message cut short or of the wrong size is seen as such and never read as the start of the next.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

namespace roror::mountlook {

inline constexpr const char* helperName = "roror-mount-look";

// Raised whenever a message changes: a helper of another version is not spoken to.
inline constexpr std::uint32_t wireVersion = 2;

enum Kind : std::uint32_t {
    lookKind = 1,  // stat and statfs of a path
    aliveKind = 2, // answered at once by the helper's own thread, whatever its looks wait on
};

// A question: the header, then `length` bytes of path (no terminating NUL) in the same message.
struct Query {
    std::uint32_t version = wireVersion;
    std::uint32_t kind = lookKind;
    std::uint32_t id = 0;
    std::uint32_t length = 0;
};
inline constexpr std::uint32_t pathLimit = 16384;

// The answer to the question with the same id and kind.
struct Reply {
    std::uint32_t version = wireVersion;
    std::uint32_t kind = lookKind;
    std::uint32_t id = 0;
    std::uint32_t found = 0; // the path could be stat'ed
    std::uint32_t isDirectory = 0;
    std::uint32_t hasFigures = 0; // statfs answered
    std::uint64_t blocks = 0;
    std::uint64_t freeBlocks = 0;
    std::uint64_t availableBlocks = 0;
    std::uint64_t fragmentSize = 0;
};
static_assert(sizeof(Reply) == 56, "the answer has no padding");

// Sends one message; false when the other side has gone, or (with MSG_DONTWAIT in `flags`) is not
// reading.
inline bool sendMessage(int channel, const void* data, std::size_t size, int flags = 0)
{
    for (;;) {
        const ssize_t sent = ::send(channel, data, size, MSG_NOSIGNAL | flags);
        if (sent < 0 && errno == EINTR)
            continue;
        return sent == static_cast<ssize_t>(size);
    }
}

} // namespace roror::mountlook
