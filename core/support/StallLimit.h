#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace roror {

// Longest a scan may go without reading a listing or meeting an item before it is given up.
inline constexpr std::chrono::seconds scanStallLimit{30};

// Thrown when work watched by runUnlessStalled moved no further for the whole limit.
class WorkStalled : public std::exception {
public:
    const char* what() const noexcept override { return "the work stopped moving"; }
};

// Runs `work` on a thread of its own and returns its value, or throws what it threw. `work` moves
// the counter it is given on as it goes; once the counter stays put for `limit`, the wait ends with
// WorkStalled. The thread is never joined: work held up by a file system that stopped answering may
// never come back and must not hold up the program's end; what it returns later is dropped.
template <typename T>
T runUnlessStalled(std::function<T(std::atomic<quint64>& progress)> work, std::chrono::milliseconds limit)
{
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::atomic<quint64> progress{0};
        std::optional<T> value;
        std::exception_ptr error;
        bool finished = false;
    };
    const auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(work(state->progress));
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(state->mutex);
        state->value = std::move(value);
        state->error = error;
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    quint64 seen = state->progress.load(std::memory_order_relaxed);
    while (!state->done.wait_for(lock, limit, [&] { return state->finished; })) {
        const quint64 now = state->progress.load(std::memory_order_relaxed);
        if (now == seen)
            throw WorkStalled();
        seen = now;
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

} // namespace roror
