#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace roror {

// A reading that may wait on a file system or a tool (the desktop's proxy settings in the home, a
// settings program, a D-Bus service), taken on a thread of its own so that its caller keeps time.
// One runs at a time: the caller waits up to `wait` for a reading it started, and otherwise gets the
// last one that came (none before the first). A reading that never ends holds only its own thread,
// and none other starts while it runs; the thread is never joined, nor waited for at the end.
template <typename T>
class LastReading {
public:
    explicit LastReading(std::chrono::milliseconds wait)
        : m_wait(wait)
    {
    }

    std::optional<T> value(std::function<T()> read)
    {
        const std::shared_ptr<State> state = m_state;
        std::unique_lock lock(state->lock);
        if (state->running)
            return state->last;
        state->running = true;
        const std::uint64_t started = ++state->started;
        try {
            std::thread([state, read = std::move(read)] {
                std::optional<T> value;
                try {
                    value.emplace(read());
                } catch (...) {
                }
                const std::lock_guard done(state->lock);
                if (value)
                    state->last = std::move(value);
                state->finished = state->started;
                state->running = false;
                state->done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            state->running = false;
            return state->last;
        }
        state->done.wait_for(lock, m_wait, [&] { return state->finished >= started; });
        return state->last;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable done;
        bool running = false;
        std::uint64_t started = 0;
        std::uint64_t finished = 0;
        std::optional<T> last;
    };
    std::chrono::milliseconds m_wait;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace roror
