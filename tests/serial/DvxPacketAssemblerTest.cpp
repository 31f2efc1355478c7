/*
 * Feeds DvxPacketAssembler pieces of a byte stream. It must return whole packets running from '>'
 * to LF even when they are split across feeds, and drop what comes before '>'. It counts and drops
 * an overlong packet that never ends, and forgets a partial packet on reset.
 */
#include "serial/DvxPacketAssembler.h"

#include <gtest/gtest.h>

using korvel::dvx::DvxPacketAssembler;

TEST(DvxPacketAssembler, CutsPacketsFromStartToLineFeedAcrossPieces)
{
    DvxPacketAssembler assembler;
    EXPECT_TRUE(assembler.feed("noise\r\n>0t12").empty());
    EXPECT_EQ(assembler.feed("34<AB\r\n>1l<17\r\n>2"), (std::vector<std::string>{">0t1234<AB\r\n", ">1l<17\r\n"}));
    // A second ">" inside a packet is data, as on the line.
    EXPECT_EQ(assembler.feed("v>x\n"), std::vector<std::string>{">2v>x\n"});
    EXPECT_EQ(assembler.overflows(), 0u);
}

TEST(DvxPacketAssembler, DropsPacketsThatNeverEndAndRecovers)
{
    DvxPacketAssembler assembler;
    // 2001 bytes without LF exceed the assembler's limit, so the packet is dropped and counted
    // once; the LF that follows ends nothing.
    EXPECT_TRUE(assembler.feed(">" + std::string(2000, 'x')).empty());
    EXPECT_EQ(assembler.overflows(), 1u);
    EXPECT_EQ(assembler.feed("\n>0l<16\r\n"), std::vector<std::string>{">0l<16\r\n"});
    assembler.feed(">partial");
    assembler.reset();
    EXPECT_TRUE(assembler.feed("rest\n").empty());
}
