// The object heap recycles freed blocks: a block is never handed to two owners at once, whatever
// the mix of sizes and threads, and every block holds the size it was asked for.
#include "runtime/object_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace orvane {
namespace {

struct Owned {
    unsigned char* block;
    std::size_t size;
    unsigned char mark;
};

// Takes blocks of mixed sizes (kept ones and larger ones), fills each with its own mark, gives
// them back in a shuffled order and checks on the way that no mark was overwritten.
bool churn(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> size_of(1, 400);
    bool intact = true;
    for (int round = 0; round < 200; ++round) {
        std::vector<Owned> owned;
        for (int i = 0; i < 150; ++i) {
            const std::size_t size = size_of(random);
            auto* block = static_cast<unsigned char*>(object_heap::allocate(size));
            const auto mark = static_cast<unsigned char>(random());
            std::fill(block, block + size, mark);
            owned.push_back({block, size, mark});
        }
        std::shuffle(owned.begin(), owned.end(), random);
        for (const Owned& o : owned) {
            intact = intact && std::all_of(o.block, o.block + o.size, [&](unsigned char c) { return c == o.mark; });
            object_heap::release(o.block, o.size);
        }
    }
    return intact;
}

TEST(ObjectHeap, BlocksInUseAreNeverSharedAcrossSizesAndThreads) {
    std::vector<std::thread> threads;
    std::vector<char> intact(4, false);
    for (unsigned t = 0; t < intact.size(); ++t) threads.emplace_back([&, t] { intact[t] = churn(t + 1); });
    for (std::thread& thread : threads) thread.join();
    for (unsigned t = 0; t < intact.size(); ++t) EXPECT_TRUE(intact[t]) << "thread " << t;
}

}  // namespace
}  // namespace orvane
