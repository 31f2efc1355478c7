// The workers' pool refuses work instead of queueing without limit, and takes work again
// once it has room.
#include "wlan/BoundedPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using korvel::BoundedPool;

TEST(BoundedPool, FullPoolRefusesAndRecovers)
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int ran = 0;
    auto blocking = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        ++ran;
    };
    BoundedPool pool(1, 2);  // one thread, two waiting
    EXPECT_TRUE(pool.trySubmit(blocking));
    EXPECT_TRUE(pool.trySubmit(blocking));
    EXPECT_TRUE(pool.trySubmit(blocking));
    EXPECT_FALSE(pool.trySubmit(blocking)) << "threads busy and queue full";
    EXPECT_EQ(pool.pending(), 3);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    pool.waitForDone();
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(pool.pending(), 0);
    EXPECT_TRUE(pool.trySubmit([] {}));
    pool.waitForDone();
}
