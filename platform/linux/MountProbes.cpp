#include "platform/linux/MountProbes.h"

#include <QSet>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace roror {

using Clock = std::chrono::steady_clock;

struct MountProbes::State {
    struct Slot {
        bool running = false;
        Clock::time_point startedAt;
        bool answered = false;
        std::optional<MountAnswer> last;
    };
    std::mutex lock;
    std::condition_variable changed;
    QHash<QString, Slot> mounts;
    int running = 0;
};

MountProbes::MountProbes(Look look, Limits limits)
    : m_state(std::make_shared<State>())
    , m_look(std::move(look))
    , m_limits(limits)
{
}

QHash<QString, std::optional<MountAnswer>> MountProbes::ask(const QList<Request>& requests)
{
    const Clock::time_point start = Clock::now();
    State& state = *m_state;
    std::unique_lock lock(state.lock);
    QSet<QString> asked;
    QSet<QString> started;
    for (const Request& request : requests) {
        asked.insert(request.key);
        State::Slot& slot = state.mounts[request.key];
        if (slot.running || state.running >= m_limits.outstandingLimit)
            continue;
        slot.running = true;
        slot.startedAt = start;
        ++state.running;
        try {
            // Detached, and holding only what it shares with this object: a look that never ends
            // keeps nothing from being destroyed and nobody waits for it.
            std::thread([shared = m_state, look = m_look, request] {
                const std::optional<MountAnswer> answer = look(request);
                std::lock_guard done(shared->lock);
                State::Slot& own = shared->mounts[request.key];
                own.running = false;
                own.answered = true;
                own.last = answer;
                --shared->running;
                shared->changed.notify_all();
            }).detach();
            started.insert(request.key);
        } catch (const std::system_error&) {
            slot.running = false;
            --state.running;
        }
    }
    state.changed.wait_until(lock, start + std::chrono::milliseconds(m_limits.waitMs), [&] {
        for (const QString& key : started) {
            if (state.mounts.value(key).running)
                return false;
        }
        return true;
    });

    const Clock::time_point now = Clock::now();
    QHash<QString, std::optional<MountAnswer>> answers;
    for (const Request& request : requests) {
        const State::Slot slot = state.mounts.value(request.key);
        const bool slowButAlive
            = slot.running && now - slot.startedAt < std::chrono::milliseconds(m_limits.answerLimitMs);
        answers.insert(request.key, slot.answered && (!slot.running || slowButAlive) ? slot.last : std::nullopt);
    }
    // Mounts gone from the table are forgotten once their look has ended; one still under way
    // keeps its slot, so that the mount is never asked twice at once should it come back.
    for (auto it = state.mounts.begin(); it != state.mounts.end();) {
        if (!asked.contains(it.key()) && !it->running)
            it = state.mounts.erase(it);
        else
            ++it;
    }
    return answers;
}

int MountProbes::outstanding() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->running;
}

std::optional<MountAnswer> lookInChildProcess(const QByteArray& path)
{
    struct Wire {
        int found = 0;
        int isDirectory = 0;
        int hasFigures = 0;
        quint64 blocks = 0;
        quint64 freeBlocks = 0;
        quint64 availableBlocks = 0;
        quint64 fragmentSize = 0;
    };
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::nullopt;
    const char* at = path.constData();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls here: another thread may have held a lock at the fork.
        // Every other descriptor is closed, so a child that hangs holds nobody's pipe open.
        const int out = pipeEnds[1];
        if (out > 0)
            ::close_range(0, static_cast<unsigned>(out - 1), 0);
        ::close_range(static_cast<unsigned>(out + 1), ~0U, 0);
        ::prctl(PR_SET_NAME, "roror-mount-look");
        Wire wire;
        struct stat st { };
        if (::stat(at, &st) == 0) {
            wire.found = 1;
            wire.isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
            struct statfs fs { };
            if (::statfs(at, &fs) == 0) {
                wire.hasFigures = 1;
                wire.blocks = fs.f_blocks;
                wire.freeBlocks = fs.f_bfree;
                wire.availableBlocks = fs.f_bavail;
                wire.fragmentSize = static_cast<quint64>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
            }
        }
        [[maybe_unused]] const ssize_t sent = ::write(out, &wire, sizeof wire);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    Wire wire;
    const ssize_t got = ::read(pipeEnds[0], &wire, sizeof wire);
    ::close(pipeEnds[0]);
    if (got != static_cast<ssize_t>(sizeof wire) || !wire.found)
        return std::nullopt;
    MountAnswer answer;
    answer.isDirectory = wire.isDirectory != 0;
    if (wire.hasFigures)
        answer.figures = FileSystemFigures{wire.blocks, wire.freeBlocks, wire.availableBlocks, wire.fragmentSize};
    return answer;
}

} // namespace roror
