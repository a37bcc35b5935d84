/*
 * Holds the state that window looks share. There is a time limit that tests may override, and a
 * hold that queues looks until it is released. A counter tracks looks that have started and not
 * yet been delivered. lookOut ties that counter to a shared_ptr whose deleter decrements it, so
 * the count falls when the last copy held by a handler is destroyed.
 */
#include "app/pages/common/WindowLook.h"

#include <QList>
#include <utility>
#include <atomic>

namespace roror {

namespace {
std::atomic<std::chrono::milliseconds::rep> lookLimitMs{0};
bool looksHeld = false;
std::atomic<int> looksOut{0};

QList<std::function<void()>>& heldLooks()
{
    static QList<std::function<void()>> looks;
    return looks;
}
} // namespace

std::chrono::milliseconds windowLookLimit()
{
    const auto set = lookLimitMs.load();
    return set > 0 ? std::chrono::milliseconds(set) : std::chrono::milliseconds(shareLookLimit);
}

void setWindowLookLimit(std::chrono::milliseconds limit)
{
    lookLimitMs.store(limit.count());
}

void holdWindowLooks(bool held)
{
    looksHeld = held;
    if (held)
        return;
    // The queue is taken out whole before the looks run, so it is left empty for the next hold.
    const QList<std::function<void()>> looks = std::exchange(heldLooks(), {});
    for (const auto& look : looks)
        look();
}

int windowLooksOut()
{
    return looksOut.load();
}

namespace detail {

std::shared_ptr<void> lookOut()
{
    ++looksOut;
    return std::shared_ptr<void>(nullptr, [](void*) { --looksOut; });
}

void startWindowLook(std::function<void()> look)
{
    if (looksHeld)
        heldLooks().append(std::move(look));
    else
        look();
}

} // namespace detail

} // namespace roror
