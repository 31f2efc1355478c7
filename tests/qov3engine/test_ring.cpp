// Send ring: its limits, and a record written in parts continues where it stopped.
#include "cqovring.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Checks CQovSendRing's limits and partial writes. push refuses a record over 4096 bytes with -17,
// and refuses with -5 once kSlots - 1 records wait. advance reports whether the front record is
// finished, and queuedBytes counts whole records until the front one is done. restartFront rewinds
// the front record to its start.
TEST(SendRing, RefusesOversizeRecordsAndTheRecordAfterTheLastFreeSlot)
{
    CQovSendRing ring;
    std::vector<uint8_t> big(4097, 1), max(4096, 2);
    EXPECT_EQ(ring.push(big.data(), big.size()), -17);
    EXPECT_TRUE(ring.empty());
    for (size_t i = 0; i < CQovSendRing::kSlots - 1; ++i)
        ASSERT_EQ(ring.push(max.data(), 10), 0) << i;
    EXPECT_EQ(ring.push(max.data(), 10), -5) << "the 4096th waiting record";
    EXPECT_EQ(ring.records(), 4095u);
    // 4095 records of 10 bytes give 40950 bytes.
    EXPECT_EQ(ring.queuedBytes(), 40950u);
    EXPECT_TRUE(ring.advance(10));
    EXPECT_EQ(ring.push(max.data(), max.size()), 0) << "a freed slot takes the next record";
    // 4094 records of 10 bytes remain plus the one of 4096, so clear drops 4095.
    EXPECT_EQ(ring.clear(), 4095u);
    EXPECT_EQ(ring.queuedBytes(), 0u);
}

TEST(SendRing, PartialWriteContinuesAndARestartRepeatsOnlyForANewLink)
{
    CQovSendRing ring;
    std::vector<uint8_t> a(100), b(50, 0xBB);
    std::iota(a.begin(), a.end(), 0);
    ring.push(a.data(), a.size());
    ring.push(b.data(), b.size());
    EXPECT_FALSE(ring.advance(30));
    EXPECT_EQ(ring.frontRemaining(), 70u);
    // a holds 0 to 99, so after 30 bytes the rest starts at value 30, while queuedBytes still
    // counts all 150.
    EXPECT_EQ(ring.frontData()[0], 30) << "the rest, not the start again";
    EXPECT_EQ(ring.queuedBytes(), 150u);
    ring.restartFront();
    EXPECT_EQ(ring.frontRemaining(), 100u);
    EXPECT_TRUE(ring.advance(100));
    EXPECT_EQ(ring.frontData()[0], 0xBB);
    EXPECT_EQ(ring.queuedBytes(), 50u);
}

}  // namespace
