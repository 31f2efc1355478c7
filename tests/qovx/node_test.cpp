// The node model: child lists, text merging, search, deletion, attributes and comments.
#include "qovx_fixture.h"

#include <string>
#include <vector>

namespace {

// Each test gets a fresh ROOT element. It is created after the base SetUp has reset the
// process-wide state and deleted before the base TearDown runs, so it lives entirely inside that
// state.
class Node : public QovxTest {
protected:
    void SetUp() override
    {
        QovxTest::SetUp();
        root = CreateNode("ROOT");
    }
    void TearDown() override
    {
        root->Delete();
        QovxTest::TearDown();
    }

    // Child kinds in order: 't' text, 'm' markup, 'e' element.
    static std::string shape(CQovNode* node)
    {
        // Element types vary (5 for an unclassified name, vocabulary ids such as 6 or 19), so
        // every type other than 0 and 1 maps to 'e'. For example, text, element, text gives "tet".
        std::string kinds;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const int type = node->GetChild(i)->GetType();
            kinds += type == 0 ? 't' : type == 1 ? 'm' : 'e';
        }
        return kinds;
    }

    CQovNode* root = nullptr;
};

TEST_F(Node, NeighbouringTextIsAlwaysMerged)
{
    root->AddText("a");
    root->AddText("b");
    EXPECT_EQ(shape(root), "t");
    // The index counts only text children, so 0 is the first text child, not the first child.
    EXPECT_STREQ(root->GetText(0), "ab");

    root->AddElement("X");
    root->AddText("c");
    ASSERT_EQ(shape(root), "tet");
    // Removing the element leaves two adjacent text children, which are joined: "ab" and "c"
    // become the single text "abc".
    EXPECT_EQ(root->DeleteElement(0), 0);
    EXPECT_EQ(shape(root), "t");
    EXPECT_STREQ(root->GetText(0), "abc");

    root->AddComment("note");
    root->AddText("d");
    // Removing the comment between "abc" and "d" joins them the same way.
    EXPECT_EQ(root->DeleteComment(0), 0);
    EXPECT_STREQ(root->GetText(0), "abcd");

    root->AddElement("Y");
    root->AddText("f");
    // At index 1 the new text follows "abcd" and precedes Y, so it extends the first text rather
    // than adding a child.
    EXPECT_EQ(root->InsertText("e", 1), 0);  // joins both neighbours
    EXPECT_EQ(shape(root), "tet");
    EXPECT_STREQ(root->GetText(0), "abcde");
    // No adjacent text children remain here, and the test expects 0 from the explicit merge.
    EXPECT_EQ(root->MergeText(), 0);

    CQovNode* text = root->GetChild(0);
    // Calling AddText on a text node itself replaces its content instead of appending, as the next
    // check shows.
    EXPECT_EQ(text->AddText("replaced"), 0);
    EXPECT_STREQ(root->GetText(0), "replaced");
}

TEST_F(Node, SubListsFollowTheChildOrder)
{
    root->AddElement("B");
    root->AddComment("second");
    // Each kind's index follows document order. After these three inserts the children are comment
    // "first", A, text, B, comment "second".
    EXPECT_NE(root->InsertElement("A", 0), nullptr);
    EXPECT_EQ(root->InsertComment("first", 0), 0);
    EXPECT_EQ(root->InsertText("t", 2), 0);
    EXPECT_EQ(shape(root), "metem");
    EXPECT_STREQ(root->GetElement(0)->GetName(), "A");
    EXPECT_STREQ(root->GetElement(1)->GetName(), "B");
    EXPECT_STREQ(root->GetComment(0), "<!-- first -->");
    EXPECT_STREQ(root->GetComment(1), "<!-- second -->");
    // Sibling links skip non-element children: A's next child is the text "t", yet its next
    // sibling is B.
    EXPECT_EQ(root->GetElement(0)->GetNextSibling(), root->GetElement(1));
    EXPECT_EQ(root->GetElement(1)->GetPrevSibling(), root->GetElement(0));
    EXPECT_EQ(root->GetElement(1)->GetNextSibling(), nullptr);

    std::string walked;
    // The walk uses a cursor held by root: GetFirstChild resets it and each GetNextChild advances
    // it until null. Only the first digit of each type is kept, so one character is added per
    // child.
    for (CQovNode* child = root->GetFirstChild(); child; child = root->GetNextChild())
        walked += std::to_string(child->GetType()).substr(0, 1);
    // Markup is 1, text is 0 and both elements are 5, because the fixture's state leaves names
    // unclassified.
    EXPECT_EQ(walked, "15051");

    // Index 6 lies beyond the five children and is refused. The negative index below is refused
    // too and leaves error -1.
    EXPECT_EQ(root->InsertText("x", 6), -1);
    EXPECT_EQ(root->InsertElement("X", -1), nullptr);
    EXPECT_EQ(root->GetLastError(), -1);
}

TEST_F(Node, FindPathCountsOccurrencesPerStep)
{
    CQovNode* a0 = root->AddElement("A");
    root->AddElement("A");
    a0->AddElement("B")->AddText("first");
    a0->AddElement("C");
    a0->AddElement("B")->AddText("second");

    // Occurrences count per name at each step. A defaults to occurrence 0, and B(1) skips C to
    // reach the second B, "second".
    EXPECT_STREQ(root->FindPath("A.B(1)")->GetText(0), "second");
    EXPECT_STREQ(root->FindPath("A(0).B")->GetText(0), "first");
    // The second A has no children, so no step can match below it.
    EXPECT_EQ(root->FindPath("A(1).B"), nullptr);
    EXPECT_EQ(root->FindPath("A.B(3)"), nullptr);  // not below A's element count
    EXPECT_EQ(root->FindPath("A.X"), nullptr);
    EXPECT_EQ(root->FindPath(nullptr), nullptr);
    // FindElement counts only elements named A, so occurrence 1 is the second A, which is also
    // element 1.
    EXPECT_EQ(root->FindElement("A", 1), root->GetElement(1));

    CQovNode* textOnly = root->AddElement("T");
    textOnly->AddText("x");
    // The only child is text, which has no name, so even an empty name finds nothing.
    EXPECT_EQ(textOnly->FindChild("", 0), nullptr);
}

TEST_F(Node, DeletingByNameAndOccurrence)
{
    for (const char* name : {"A", "B", "A", "A"})
        root->AddElement(name)->AddText(name);
    // Occurrence 1 of A is the second A, at element index 2. The remaining elements are A, B, A.
    EXPECT_EQ(root->DeleteElementByName("A", 1), 0);
    ASSERT_EQ(root->GetElementCount(), 3);
    EXPECT_STREQ(root->GetElement(2)->GetName(), "A");
    EXPECT_EQ(root->DeleteChildByName("Z", 0), 0);  // nothing matched is no error
    EXPECT_EQ(root->GetElementCount(), 3);
    // Only two A elements remain, so occurrence 3 fails. Unlike the unmatched name above, this
    // returns -1.
    EXPECT_EQ(root->DeleteChildByName("A", 3), -1);
    // With three children, index 5 fails and sets the error text. The successful call below clears
    // it again.
    EXPECT_EQ(root->DeleteChild(5), -1);
    EXPECT_STREQ(root->GetLastErrorText(), "invalid argument");
    EXPECT_EQ(root->DeleteChild(0), 0);
    EXPECT_STREQ(root->GetLastErrorText(), "");
}

TEST_F(Node, AttributesKeepOrderAndDuplicates)
{
    root->AddAttribute("K", "1");
    root->AddAttribute("K", "2");
    root->AddAttribute("L", "2");
    EXPECT_EQ(root->GetAttributeCount(), 3);
    // Duplicates are kept, and lookup returns the first match in insertion order. The lowercase
    // lookup on the next line fails because names are case-sensitive.
    EXPECT_STREQ(root->FindAttribute("K")->GetValue(), "1");
    EXPECT_EQ(root->FindAttribute("k"), nullptr);
    // Both K=2 and L=2 match; the earlier one, K, is returned.
    EXPECT_STREQ(root->FindAttributeByValue("2")->GetName(), "K");
    EXPECT_EQ(root->AddAttribute("X", nullptr), nullptr);
    EXPECT_EQ(root->GetLastError(), -1);
    // This removes the first attribute with value "2", the second K, so the order becomes K=1,
    // L=2.
    EXPECT_EQ(root->DeleteAttributeByValue("2"), 0);
    EXPECT_STREQ(root->GetAttribute(1)->GetName(), "L");
    EXPECT_EQ(root->DeleteAttributeByName("nope"), -1);
    // Only L remains after this, so index 1 is empty.
    EXPECT_EQ(root->DeleteAttribute(0), 0);
    EXPECT_EQ(root->GetAttribute(1), nullptr);
    root->GetAttribute(0)->Delete();  // the node's own attribute: left to the node
    EXPECT_STREQ(root->GetAttribute(0)->GetName(), "L");

    // A free attribute belongs to no node, so the test deletes it itself at the end.
    CQovAttr* free = CreateAttribute("N", "V");
    EXPECT_EQ(free->SetValue(nullptr), -1);
    EXPECT_EQ(free->SetValue("W"), 0);
    EXPECT_STREQ(free->GetValue(), "W");
    free->Delete();
}

TEST_F(Node, CommentTextIsWrappedUnlessItIsMarkup)
{
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"plain", "<!-- plain -->"},
        {"<!-- kept -->", "<!-- kept -->"},
        {"<!DOCTYPE X>", "<!DOCTYPE X>"},
        {"<?pi x?>", "<?pi x?>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root->AddComment(c.given), 0);
        // The newest comment is always the last one, so each case reads back what it just added.
        EXPECT_STREQ(root->GetComment(root->GetCommentCount() - 1), c.stored) << c.given;
    }
    root->AddText("t");
    // The last child is now the text node; adding a comment to a text node fails.
    EXPECT_EQ(root->GetChild(root->GetChildCount() - 1)->AddComment("x"), -1);
    EXPECT_EQ(root->AddComment(nullptr), -1);
    // Replacement text is wrapped by the same rule as added text.
    EXPECT_EQ(root->SetComment("changed", 0), 0);
    EXPECT_STREQ(root->GetComment(0), "<!-- changed -->");
}

TEST_F(Node, AddElementWithoutNameLeavesTheErrorAlone)
{
    // Setting the error to -1 first lets the test see that the refused additions below do not
    // reset it.
    root->DeleteChild(99);
    ASSERT_EQ(root->GetLastError(), -1);
    EXPECT_EQ(root->AddElement(""), nullptr);
    EXPECT_EQ(root->AddElement(nullptr), nullptr);
    EXPECT_EQ(root->GetLastError(), -1);
    EXPECT_EQ(root->GetChildCount(), 0);
}

TEST_F(Node, TextOperationsByNodeKind)
{
    root->AddText("  padded  ");
    // The test expects 1 when trimming changed the text and 0 when there was nothing to trim.
    EXPECT_EQ(root->TrimText(0), 1);
    EXPECT_STREQ(root->GetText(0), "padded");
    EXPECT_EQ(root->TrimText(0), 0);
    EXPECT_EQ(root->SetText("new", 0), 0);
    // There is only one text child, so index 1 fails.
    EXPECT_EQ(root->SetText("new", 1), -1);
    EXPECT_EQ(root->GetTextCount(), 1);

    root->AddComment("c");
    // Child 1 is the markup node for "c". The expectations below show it reporting one comment, no
    // text, and a failing GetText with error -1.
    CQovNode* markup = root->GetChild(1);
    EXPECT_EQ(markup->GetText(0), nullptr);
    EXPECT_EQ(markup->GetLastError(), -1);
    EXPECT_EQ(markup->GetTextCount(), 0);
    EXPECT_EQ(markup->GetCommentCount(), 1);
    EXPECT_EQ(root->DeleteText(0), 0);
    EXPECT_EQ(root->GetTextCount(), 0);
}

// Adopting a node that already belongs somewhere would free it twice; a cycle would never end.
TEST_F(Node, OnlyFreeElementNodesCanBeAdopted)
{
    CQovNode* child = root->AddElement("CHILD");
    CQovNode* grandchild = child->AddElement("GRANDCHILD");
    CQovNode* other = CreateNode("OTHER");
    // child already belongs to root; adopting it would give it two owners.
    EXPECT_EQ(other->AppendNode(child), -1);
    // root is grandchild's ancestor, so adopting it would close a cycle.
    EXPECT_EQ(grandchild->AppendNode(root), -1);
    EXPECT_EQ(root->AppendNode(root), -1);
    EXPECT_EQ(root->AppendNode(nullptr), -1);
    root->AddText("t");
    // Child 1 is the text "t", and only element nodes may be adopted.
    EXPECT_EQ(other->AppendNode(root->GetChild(1)), -1);
    EXPECT_EQ(root->InsertNode(other, 0), 0);
    // other is now owned by root and is freed with it in TearDown.
    EXPECT_EQ(root->GetElement(0), other);

    CQovPars* parser = newParser();
    CQovNode* docRoot = parser->CreateDocument("DOC", 1);
    EXPECT_EQ(root->AppendNode(docRoot), -1);
    docRoot->Delete();  // the parser's own node: left to the parser
    // The parser keeps its root; the fixture frees it when it deletes the parser.
    EXPECT_EQ(parser->GetRoot(), docRoot);
}

// Delete on an attached node takes it out of its parent instead of leaving a dangling child.
TEST_F(Node, DeletingAnAttachedNodeDetachesIt)
{
    root->AddText("a");
    root->AddElement("X")->Delete();
    root->AddText("b");
    // Once X is detached, "b" lands next to "a" and merges into one text child.
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetText(0), "ab");
}

TEST_F(Node, Base64LinesAndRoundTrip)
{
    std::vector<unsigned char> bytes(48);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37);
    CQovNode* data = root->AddElement("DATA");
    ASSERT_EQ(data->EncodeData(bytes.data(), 48), 0);
    const std::string text = data->GetText(0);
    // The 48 bytes form 16 groups of 3, which encode to 64 characters, plus the closing newline,
    // making 65.
    ASSERT_EQ(text.size(), 65u);
    EXPECT_EQ(text.back(), '\n');

    // Lengths 1, 2 and 3 cover both padded endings and the unpadded one. 47 and 49 straddle one
    // full 48-byte line, and 100 spans several lines.
    for (int length : {1, 2, 3, 47, 49, 100}) {
        CQovNode* node = root->AddElement("D");
        std::vector<unsigned char> input(static_cast<std::size_t>(length), 0xA5);
        // A leading zero byte checks that decoded data is sized by the returned length, not
        // treated as a C string.
        input.front() = 0x00;
        ASSERT_EQ(node->EncodeData(input.data(), length), 0);
        int decodedLength = -1;
        const unsigned char* decoded = node->DecodeData(0, &decodedLength);
        ASSERT_NE(decoded, nullptr) << length;
        EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + decodedLength), input) << length;
    }
}

TEST_F(Node, Base64RejectsWhatIsNotBase64)
{
    const struct {
        const char* text;
        // A rejected input also reports length 0, as the check on the length shows.
        int bytes;  // 0: rejected
    } cases[] = {
        {"QUJD", 3}, {"QUI=", 2}, {"QQ==", 1}, {" Q U\nJ D ", 3}, {"QUJD=", 0},
        {"Q", 0},    {"QU*D", 0}, {"====", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        CQovNode* node = CreateNode("D");
        node->AddText(c.text);
        int length = -1;
        const unsigned char* decoded = node->DecodeData(0, &length);
        EXPECT_EQ(decoded != nullptr, c.bytes > 0) << c.text;
        EXPECT_EQ(length, c.bytes) << c.text;
        node->Delete();
    }
    // The length pointer may be null; the call still fails because root has no text.
    EXPECT_EQ(root->DecodeData(0, nullptr), nullptr);  // no text at all
}

}  // namespace
