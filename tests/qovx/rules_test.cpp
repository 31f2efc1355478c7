// The results-document rules: vocabulary ids, allowed children and the validation states.
#include "qovx_fixture.h"

namespace {

// Validation states as passed to setProcessState; the fixture's default of 1 is off.
constexpr int kAutomatic = 0;
constexpr int kOff = 1;
constexpr int kOn = 2;

class Rules : public QovxTest {
protected:
    // A RESULTS > RESULT chain built with the given validation state.
    CQovNode* resultUnder(CQovNode* root)
    {
        // The check is on root, because a refusal is reported as the parent's last error.
        CQovNode* result = root->AddElement("RESULT");
        EXPECT_EQ(root->GetLastError(), 0);
        return result;
    }
};

TEST_F(Rules, RefusedElementStaysAttachedWithTheRuleMessage)
{
    setProcessState(kOn, 1, 4);
    CQovNode* root = CreateNode("RESULTS");
    CQovNode* result = resultUnder(root);
    // VALUE is not allowed under RESULT, yet it is created and attached, and the error lands on
    // the parent.
    CQovNode* value = result->AddElement("VALUE");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetParent(), result);
    EXPECT_EQ(result->GetElementCount(), 1);
    EXPECT_EQ(result->GetLastError(), -20);
    EXPECT_STREQ(result->GetLastErrorText(), "Child <VALUE> not allowed in parent <RESULT>");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "ravelink 'qovres.dtd' Error");
    EXPECT_EQ(messages[0].text, "Child <VALUE> not allowed in parent <RESULT>");
    // The refused child stays in the tree and is removed like any other.
    EXPECT_EQ(result->DeleteElement(0), 0);
    root->Delete();
}

TEST_F(Rules, MessageModeZeroStillRefuses)
{
    setProcessState(kOn, 0, 4);
    CQovNode* root = CreateNode("RESULTS");
    // With message mode 0 the refusal still returns -20 but produces no message.
    EXPECT_EQ(root->AppendNode(CreateNode("VEHICLE")), -20);
    EXPECT_TRUE(messages.empty());
    root->Delete();
}

TEST_F(Rules, NamesOutsideTheVocabularyAreFreeOnlyUnderOpenParents)
{
    setProcessState(kOn, 0, 4);
    CQovNode* root = CreateNode("RESULTS");
    // Directly under RESULTS the name is refused, but under IDENT the same name is accepted.
    root->AddElement("REGISTRATION");
    EXPECT_EQ(root->GetLastError(), -20);
    CQovNode* ident = root->AddElement("RESULTSHEADER")->AddElement("VEHICLE")->AddElement("IDENT");
    // root's error is 0 again because its last AddElement, RESULTSHEADER, succeeded.
    EXPECT_EQ(root->GetLastError(), 0);
    ident->AddElement("REGISTRATION");
    EXPECT_EQ(ident->GetLastError(), 0);
    // IDENT has vocabulary id 19; the name accepted below it is unclassified and gets 5.
    EXPECT_EQ(ident->GetType(), 19);
    EXPECT_EQ(ident->GetElement(0)->GetType(), 5);
    root->Delete();
}

TEST_F(Rules, VocabularyIdsAreTypeCodes)
{
    const struct {
        const char* name;
        int type;
    } cases[] = {{"RESULTS", 6}, {"IDENT", 19}, {"MEAS", 27},   {"ATMOSPHERIC_PRESSURE", 35},
                 {"REF", 39},    {"ARRAY", 47}, {"results", 5}, {"RESULTS ", 5}};
    for (const auto& c : cases) {
        // Automatic can switch itself on, so the state is reset before every case.
        setProcessState(kAutomatic, 0, 4);
        CQovNode* node = CreateNode(c.name);
        EXPECT_EQ(node->GetType(), c.type) << c.name;
        node->Delete();
    }
}

TEST_F(Rules, StateOffAcceptsAnything)
{
    setProcessState(kOff, 1, 4);
    CQovNode* root = CreateNode("RESULTS");
    // With validation off, VALUE under RESULTS and RESULTS under VALUE are both accepted.
    root->AddElement("VALUE")->AddElement("RESULTS");
    EXPECT_EQ(root->GetLastError(), 0);
    EXPECT_STREQ(root->GetLastErrorText(), "");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(root->GetType(), 5);  // nothing classified
    root->Delete();
}

// Automatic: a vocabulary name attached to a parent switches checking on; so does building a
// node whose name is outside the vocabulary.
TEST_F(Rules, AutomaticStateSwitchesOnByItself)
{
    setProcessState(kAutomatic, 0, 4);
    CQovNode* first = CreateNode("RESULTS");
    EXPECT_EQ(first->GetType(), 6);  // classified while the state is automatic
    EXPECT_EQ(first->AppendNode(CreateNode("VALUE")), -20);
    first->Delete();

    setProcessState(kAutomatic, 0, 4);
    CQovNode* unknown = CreateNode("UNKNOWN");  // switches to on
    CQovNode* root = CreateNode("RESULTS");
    // Creating UNKNOWN above turned checking on, so RESULTS now refuses a name outside the
    // vocabulary.
    EXPECT_EQ(root->AppendNode(CreateNode("ELSEWHERE")), -20);
    unknown->Delete();
    root->Delete();
}

TEST_F(Rules, CreatedDocumentsAreValidatedLoadedBuffersAreNot)
{
    CQovPars* parser = newParser();
    CQovNode* root = parser->CreateDocument("RESULTS", 0);
    root->AddElement("RESULTSHEADER");
    EXPECT_EQ(root->GetLastError(), 0);
    // RESULTSHEADER is accepted and classified as 7, while MEAS directly under RESULTS is refused
    // below.
    EXPECT_EQ(root->GetElement(0)->GetType(), 7);
    root->AddElement("MEAS");
    EXPECT_EQ(root->GetLastError(), -20);
    ASSERT_EQ(messages.size(), 1u) << "the parser's default error mode shows refusals";

    CQovPars* loaded = newParser();
    ASSERT_EQ(loaded->LoadFromBuffer("<RESULTS><MEAS><RESULTS/></MEAS></RESULTS>"), 0);
    // The loaded MEAS under RESULTS is neither refused nor classified and adds no message.
    EXPECT_EQ(loaded->GetRoot()->GetElement(0)->GetType(), 5);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Rules, LoadedFileIsValidatedInItsMode)
{
    const auto path = tempFile("r.xml");
    writeFile(path, "<RESULTS><RESULT><VALUE/></RESULT></RESULTS>");
    const struct {
        int mode;
        std::size_t messages;
    } cases[] = {{0, 1}, {1, 0}, {2, 1}};
    for (const auto& c : cases) {
        messages.clear();
        CQovPars* parser = newParser();
        EXPECT_EQ(parser->LoadFromFile(path.string().c_str(), c.mode), 0);
        EXPECT_EQ(messages.size(), c.messages) << "mode " << c.mode;
        // Every mode still loads, and the refused VALUE stays in the tree where FindPath reaches
        // it.
        EXPECT_EQ(parser->GetRoot()->FindPath("RESULT.VALUE") != nullptr, true);
    }
}

}  // namespace
