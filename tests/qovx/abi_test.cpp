// The calling interface as a client built with another toolchain sees it: operations called by
// slot number through the table, and nothing exported but the library's functions.
#include "qovx_fixture.h"

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

// Reads the object's first pointer-sized word as a pointer to an array of function pointers, then
// calls entry slot with the object as the first argument, as a member call through the table
// would. Result and Args must match the slot's real signature, since nothing here checks them. For
// example, callSlot<int>(node, 3) calls table[3](node).
template <typename Result, typename... Args>
Result callSlot(void* object, int slot, Args... args)
{
    using Operation = Result (*)(void*, Args...);
    // The table pointer is taken from offset zero of the object.
    auto** table = *static_cast<Operation**>(object);
    return table[slot](object, args...);
}

class Abi : public QovxTest {};

// Slots 50 to 58 lie past the destructor's slot 49, so this checks that operations declared after
// the destructor keep their positions.
TEST_F(Abi, NodeSlotsAroundTheDestructor)
{
    CQovNode* node = CreateNode("N");
    // The value 17 set here is what slot 3 has to return.
    EXPECT_EQ(callSlot<int>(node, 50, 17), 0);                          // SetType, after the destructor slot
    EXPECT_EQ(callSlot<int>(node, 3), 17);                              // GetType
    EXPECT_EQ(callSlot<int>(node, 19, "  t  "), 0);                     // AddText
    // Trimming returns 1 here, and GetText then gives "t" without its surrounding spaces.
    EXPECT_EQ(callSlot<int>(node, 51, 0), 1);                           // TrimText
    EXPECT_STREQ(callSlot<const char*>(node, 21, 0), "t");              // GetText
    // A null parent fails with -1, and slot 52 then reports the reason for that failure.
    EXPECT_EQ(callSlot<int>(node, 58, nullptr), -1);                    // SetParent
    EXPECT_STREQ(callSlot<const char*>(node, 52), "invalid argument");  // GetLastErrorText
    EXPECT_EQ(callSlot<int>(node, 57), 0);                              // MergeText
    EXPECT_EQ(callSlot<int>(node, 54, 4), 0);                           // SetIndent
    // 1u is passed as the deleting destructor's flag; the node is not used again after this call.
    callSlot<void>(node, 49, 1u);                                       // deleting destructor
}

TEST_F(Abi, ParserAttributeAndCheckerSlots)
{
    CQovPars* parser = CreateParser();
    // Slot 5 must hand back the same root that CreateDocument returned.
    CQovNode* root = callSlot<CQovNode*>(parser, 4, "RESULTS", 1);  // CreateDocument
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(callSlot<CQovNode*>(parser, 5), root);                // GetRoot
    EXPECT_EQ(callSlot<int>(parser, 24, 1), 0);                     // SetValidation
    EXPECT_EQ(callSlot<int>(parser, 23), 0);                        // UpdateStamp
    // The expected defaults are an indent of 4 and the encoding ISO-8859-1.
    EXPECT_EQ(callSlot<int>(parser, 12), 4);                        // GetIndent
    EXPECT_STREQ(callSlot<const char*>(parser, 19), "ISO-8859-1");  // GetEncoding

    // root is a node, so slot 36 is looked up in the node's table, not the parser's.
    CQovAttr* attribute = callSlot<CQovAttr*>(root, 36, "K", "V");  // AddAttribute
    EXPECT_STREQ(callSlot<const char*>(attribute, 3), "V");         // GetValue
    EXPECT_EQ(callSlot<int>(attribute, 4, "W"), 0);                 // SetValue
    // Reading through the normal interface confirms that slot 4 changed the same attribute the
    // root holds.
    EXPECT_STREQ(root->GetAttribute(0)->GetValue(), "W");
    // The attribute's destructor is at slot 5, while the parser's is at 21 and the node's at 49.
    callSlot<void>(CreateAttribute("A", "B"), 5, 1u);  // destructor
    callSlot<void>(parser, 21, 1u);                    // deleting destructor
}

TEST_F(Abi, OnlyTheLibraryFunctionsAreExported)
{
    // nm -D --defined-only lists the dynamic symbols the library itself defines; the path is
    // quoted so that spaces in it survive the shell.
    const std::string command = std::string("nm -D --defined-only '") + QOVX32_LIBRARY + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe.get())) {
        char kind = 0;
        char name[400] = {};
        // The address column is skipped. Only code (T), initialized data (D), zero-filled data (B)
        // and weak symbols (W, V) count as exported.
        if (std::sscanf(line.data(), "%*s %c %399s", &kind, name) == 2 &&
            (kind == 'T' || kind == 'D' || kind == 'B' || kind == 'W' || kind == 'V'))
            exported.insert(name);
    }
    // The comparison is exact: one extra exported name or one missing name fails the test.
    EXPECT_EQ(exported, (std::set<std::string>{"CreateAttribute", "CreateNode", "CreateParser", "QovxSetMessageHook"}));
}

}  // namespace
