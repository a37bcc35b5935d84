#include "base/WorkKinds.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace roror;

// Work that never moves is given up (its thread is left behind, here released afterwards); work
// that ends is answered with its value or its exception however long the limit.
TEST(StallLimit, WorkThatStopsMovingIsGivenUpAndWorkThatEndsIsAnswered)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    EXPECT_THROW(runUnlessStalled<int>(
                     [released](std::atomic<quint64>&) {
                         released.wait();
                         return 1;
                     },
                     std::chrono::milliseconds(50)),
                 WorkStalled);
    release.set_value();

    EXPECT_EQ(runUnlessStalled<int>([](std::atomic<quint64>& progress) { return int(++progress) + 6; },
                                    std::chrono::seconds(60)),
              7);
    EXPECT_THROW(runUnlessStalled<int>([](std::atomic<quint64>&) -> int { throw std::runtime_error("gone"); },
                                       std::chrono::seconds(60)),
                 std::runtime_error);
}
