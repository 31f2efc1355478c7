// netman-peer's order book file: positions become 1847-character order records; mistakes
// are reported with their line.
#include "orderbook.h"

#include <gtest/gtest.h>

namespace {

// Copies width units from the zero-based position pos and turns every non-ASCII unit into '?', so
// an ASCII comparison stays readable.
std::string field(const std::u16string& rec, size_t pos, size_t width)
{
    std::string s;
    for (size_t i = 0; i < width; ++i)
        s += rec[pos + i] < 0x80 ? static_cast<char>(rec[pos + i]) : '?';
    return s;
}

TEST(OrderBook, FieldsLandAtTheirPositions)
{
    netman::OrderBook book;
    std::string error;
    // Two sections: [4711/2] sets several fields, and [4712] has no position and no fields. The
    // name is UTF-8 encoded.
    ASSERT_TRUE(book.parse("# two positions\n[4711/2]\nOrderDId = QOVTXOM013\nNominalAmount = 12.5\n"
                           "ItemNumber = 013\nOrderState = O\nPermission = T\nCustLastName = M\xC3\xBCller\n\n[4712]\n",
                           error))
        << error;
    ASSERT_EQ(book.size(), 2u);
    auto hits = book.match("4711", 2);
    ASSERT_EQ(hits.size(), 1u);
    const std::u16string& rec = hits[0].record;
    ASSERT_EQ(rec.size(), 1847u);
    EXPECT_EQ(field(rec, 259, 10), "QOVTXOM013");
    // %f prints 12.5 as "12.500000", and the cut to 8 characters gives "12.50000".
    EXPECT_EQ(field(rec, 615, 8), "12.50000") << "%f cut to 8 characters";
    EXPECT_EQ(field(rec, 631, 15), "013            ") << "short form";
    EXPECT_EQ(field(rec, 809, 3), "013") << "long form";
    EXPECT_EQ(field(rec, 444, 1), "O");
    EXPECT_EQ(field(rec, 600, 1), "T");
    // The two UTF-8 bytes of ü arrive as the single unit U+00FC, so the name is decoded and not
    // copied byte by byte.
    EXPECT_EQ(rec[11], u'\u00FC');
    // Position -5 matches any position, and in the next check the all-asterisk order matches every
    // order.
    EXPECT_EQ(book.match("4712", -5)[0].pos, 1) << "a position defaults to 1";
    EXPECT_EQ(book.match("**********", -5).size(), 2u);
    EXPECT_TRUE(book.match("4711", 1).empty());
}

TEST(OrderBook, UpdatesReplaceOrAdd)
{
    netman::OrderBook book;
    std::string error;
    ASSERT_TRUE(book.parse("[1/1]\n", error));
    // update returns true when it replaces a record and false when it adds one; either way the
    // book holds the new record.
    EXPECT_TRUE(book.update("1", 1, std::u16string(1847, u'x')));
    EXPECT_FALSE(book.update("2", 1, std::u16string(1847, u'y')));
    EXPECT_EQ(book.match("1", 1)[0].record[0], u'x');
    EXPECT_EQ(book.size(), 2u);
}

struct BadLine {
    const char* text;
    const char* error;
};

class OrderBookErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(OrderBookErrors, NameTheLine)
{
    netman::OrderBook book;
    std::string error;
    EXPECT_FALSE(book.parse(GetParam().text, error));
    EXPECT_TRUE(error.starts_with(GetParam().error)) << error;
    // A parse error leaves the book with no entries.
    EXPECT_EQ(book.size(), 0u) << "a bad file changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OrderBookErrors,
    ::testing::Values(BadLine{"OrderDId = X\n", "1: field before"},
                      BadLine{"[1/1]\nColour = red\n", "2: unknown field Colour"},
                      BadLine{"[1/1]\nNominalAmount = lots\n", "2: NominalAmount expects a decimal number"},
                      BadLine{"[1/1]\nOrderPlannedStart = tomorrow\n", "2: OrderPlannedStart expects now"},
                      BadLine{"[1/1]\nPermission = yes\n", "2: Permission expects T or F"},
                      BadLine{"\n\n[12345678901/1]\n", "3: expected [ORDER/POS]"},
                      BadLine{"[1/x]\n", "1: expected [ORDER/POS]"},
                      BadLine{"[1/1]\njust text\n", "2: expected FIELD = VALUE"}));

}  // namespace
