#include "base/WorkKinds.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace roror::test {

// A reading that never ends holds only its own thread: its callers get the last reading that came,
// and no other starts while it runs. Once it ends, readings go on.
TEST(LastReading, OneAtATimeAndTheLastThatCame)
{
    LastReading<int> reading(std::chrono::milliseconds(50));
    std::promise<void> gate;
    const std::shared_future<void> open = gate.get_future().share();
    EXPECT_EQ(reading.value([open] {
        open.wait();
        return 1;
    }),
              std::nullopt)
        << "none came yet";
    std::atomic<int> started{0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reading.value([&started] { return ++started; }), std::nullopt);
    }
    EXPECT_EQ(started.load(), 0) << "a reading started while one runs";

    gate.set_value();
    // The held reading comes, then a new one: the budget only tells one that never does.
    std::optional<int> seen;
    for (QDeadlineTimer budget(60000); seen != 7 && !budget.hasExpired(); QThread::msleep(10)) {
        seen = reading.value([] { return 7; });
        EXPECT_TRUE(!seen || seen == 1 || seen == 7);
    }
    EXPECT_EQ(seen, 7);

    // A reading that fails keeps the last one.
    LastReading<int> waited(std::chrono::minutes(1));
    EXPECT_EQ(waited.value([] { return 2; }), 2) << "a reading that comes is waited for";
    EXPECT_EQ(waited.value([]() -> int { throw std::runtime_error("no answer"); }), 2);
}

} // namespace roror::test
