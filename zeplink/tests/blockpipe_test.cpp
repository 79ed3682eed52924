#include "zeplink/blockpipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using zeplink::BlockPipe;

// A fast receiver and a slow user, then the other way round: every frame
// comes out once, in order, and closing ends the user after the last one.
TEST(BlockPipe, EveryFrameInOrderWhicheverSideIsSlower)
{
    for (bool slowUser : {true, false}) {
        BlockPipe pipe;
        constexpr std::size_t kFrames = 5000;
        std::vector<std::size_t> seen;
        std::thread user([&] {
            while (BlockPipe::Slot* slot = pipe.next()) {
                std::size_t v;
                std::memcpy(&v, slot->data.data(), sizeof v);
                EXPECT_EQ(slot->size, v % 100 + sizeof v);
                seen.push_back(v);
                if (slowUser && v % 7 == 0)
                    std::this_thread::yield();
                pipe.done();
            }
        });
        for (std::size_t i = 0; i < kFrames; ++i) {
            BlockPipe::Slot& slot = pipe.free();
            std::memcpy(slot.data.data(), &i, sizeof i);
            slot.size = i % 100 + sizeof i;
            if (!slowUser && i % 7 == 0)
                std::this_thread::yield();
            pipe.put();
        }
        pipe.close();
        user.join();
        ASSERT_EQ(seen.size(), kFrames) << "slow user " << slowUser;
        for (std::size_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(seen[i], i);
    }
}

// Fewer frames than wake the user: close() still hands them over.
TEST(BlockPipe, CloseHandsOverWhatIsLeft)
{
    BlockPipe pipe;
    std::size_t count = 0;
    std::thread user([&] {
        while (pipe.next()) {
            ++count;
            pipe.done();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the user is waiting by now
    pipe.free().size = 1;
    pipe.put();
    pipe.close();
    user.join();
    EXPECT_EQ(count, 1u);
}
