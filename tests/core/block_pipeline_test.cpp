#include "core/block_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

// Every block is done once, `here` and `use` on the calling thread and in
// the blocks' order, whatever the stride and count.
TEST(RunBlocksInOrder, EveryBlockOnceAndInOrder) {
    const auto caller = std::this_thread::get_id();
    for (const std::size_t given : {0, 1, 2, 3, 4}) {
        const std::size_t stride = std::max<std::size_t>(given, 1);  // 0 counts as 1
        for (const std::size_t count : {0, 1, 2, 5, 64}) {
            std::vector<std::size_t> order;
            runBlocksInOrder<std::string>(
                count, given,
                [&](std::size_t k) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(k % stride, 0U);
                    order.push_back(k);
                },
                [&](std::size_t k, std::string& text) {
                    EXPECT_NE(std::this_thread::get_id(), caller);
                    text = "block " + std::to_string(k);
                },
                [&](std::size_t k, std::string& text) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(text, "block " + std::to_string(k));
                    order.push_back(k);
                });
            ASSERT_EQ(order.size(), count) << stride;
            for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(order[k], k) << stride;
        }
    }
}

// A failure on either side reaches the caller, after every block before it,
// and the helper thread never waits for ever.
TEST(RunBlocksInOrder, FailuresOnEitherThreadReachTheCaller) {
    std::vector<std::size_t> used;
    const auto run = [&](std::size_t failPrepare, std::size_t failUse) {
        used.clear();
        runBlocksInOrder<std::string>(
            100, 3, [&](std::size_t k) { used.push_back(k); },
            [&](std::size_t k, std::string&) {
                if (k == failPrepare) throw std::runtime_error("prepare " + std::to_string(k));
            },
            [&](std::size_t k, std::string&) {
                if (k == failUse) throw std::runtime_error("use " + std::to_string(k));
                used.push_back(k);
            });
    };
    try {
        run(40, 1000);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "prepare 40");
    }
    ASSERT_EQ(used.size(), 40U);  // blocks 0..39, and block 39 is this thread's
    EXPECT_EQ(used.back(), 39U);
    try {
        run(1000, 8);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "use 8");
    }
    EXPECT_EQ(used.size(), 8U);
}

// Values taken come back to the preparing side, so their buffers serve again.
TEST(RunBlocksInOrder, BuffersAreUsedAgain) {
    std::size_t fresh = 0;
    runBlocksInOrder<std::string>(
        200, 2, [](std::size_t) {},
        [&](std::size_t, std::string& text) {
            if (text.capacity() < 4096) ++fresh;
            text.assign(4096, 'x');
        },
        [](std::size_t, std::string&) {});
    // One buffer waiting, one being prepared, one being used: a few at most.
    EXPECT_LE(fresh, 4U);
}

}  // namespace
}  // namespace tarnwick
