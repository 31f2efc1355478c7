// Writing: layout, escaping, indentation, the creation stamp, the prolog and write errors.
#include "qovx_fixture.h"

#include <string>

namespace {

// Fixture over QovxTest whose only addition is body(), so tests can compare the element tree
// without the prolog text written ahead of it.
class Write : public QovxTest {
protected:
    // The document text after the prolog's empty line.
    static std::string body(CQovPars* parser)
    {
        // A null length pointer asks for the text alone; ParserStateErrors shows that a non-null
        // pointer receives the length, set to 0 when there is no document.
        const std::string text = parser->SaveToBuffer(nullptr);
        // The prolog ends at the first empty line, so the body starts two characters after the
        // first "\n\n".
        const std::size_t start = text.find("\n\n");
        // With no empty line the whole text is returned, so a failed comparison still shows
        // everything that was written.
        return start == std::string::npos ? text : text.substr(start + 2);
    }
};

// The default layout depends on the children. An element with no children is opened and closed on
// one line, and one with a single text child is written inline with its attributes. In mixed
// content the leading text stays after the open tag, each element or comment child goes on its own
// line four spaces deeper, and the close tag gets its own line at the parent's depth.
TEST_F(Write, LayoutByChildKinds)
{
    CQovPars* parser = newParser();
    CQovNode* root = parser->CreateDocument("DOC", 1);
    root->AddElement("EMPTY");
    CQovNode* one = root->AddElement("ONE");
    one->AddAttribute("K", "v");
    one->AddText("text");
    CQovNode* mixed = root->AddElement("MIXED");
    mixed->AddText("lead");
    mixed->AddElement("IN")->AddText("x");
    mixed->AddComment("note");
    EXPECT_EQ(body(parser), "<DOC>\n"
                            "    <EMPTY></EMPTY>\n"
                            "    <ONE K=\"v\">text</ONE>\n"
                            "    <MIXED>lead\n"
                            "        <IN>x</IN>\n"
                            "        <!-- note -->\n"
                            "    </MIXED>\n"
                            "</DOC>\n");

    // Indent 0 keeps the line breaks but drops every leading space.
    parser->SetIndent(0);
    EXPECT_EQ(parser->GetIndent(), 0);
    EXPECT_EQ(body(parser), "<DOC>\n<EMPTY></EMPTY>\n<ONE K=\"v\">text</ONE>\n<MIXED>lead\n"
                            "<IN>x</IN>\n<!-- note -->\n</MIXED>\n</DOC>\n");

    // A negative indent removes all line breaks, in the prolog as well, so ends_with is used
    // because the prolog still comes first on the single line.
    parser->SetIndent(-1);
    const std::string oneLine = parser->SaveToBuffer(nullptr);
    EXPECT_EQ(oneLine.find('\n'), std::string::npos);
    EXPECT_TRUE(oneLine.ends_with("<DOC><EMPTY></EMPTY><ONE K=\"v\">text</ONE><MIXED>lead"
                                  "<IN>x</IN><!-- note --></MIXED></DOC>"));
}

// Text children escape all five of & < > " '. In attribute values &amp; and numeric references
// pass unchanged, while &e; and &#0; get their & escaped, " and < are escaped, and > is left as it
// is.
TEST_F(Write, TextIsEscapedAttributeValuesOnlyWhereTheyWouldBreakTheFile)
{
    CQovPars* parser = newParser();
    CQovNode* root = parser->CreateDocument("DOC", 1);
    root->AddText("a&b<c>d\"e'f");
    root->AddAttribute("KEPT", "x &amp; y &#228; &#xE4;");
    root->AddAttribute("RAW", "a&b \"q\" <t> &e; &#0;");
    EXPECT_EQ(body(parser), "<DOC KEPT=\"x &amp; y &#228; &#xE4;\" "
                            "RAW=\"a&amp;b &quot;q&quot; &lt;t> &amp;e; &amp;#0;\">"
                            "a&amp;b&lt;c&gt;d&quot;e&apos;f</DOC>\n");

    // Reading the saved text back must restore the raw strings exactly, which proves that the
    // escaping on write and the unescaping on read undo each other.
    const std::string text = parser->SaveToBuffer(nullptr);
    CQovPars* again = newParser();
    ASSERT_EQ(again->LoadFromBuffer(text.c_str()), 0) << again->GetLastErrorText();
    EXPECT_STREQ(again->GetRoot()->FindAttribute("RAW")->GetValue(), "a&b \"q\" <t> &e; &#0;");
    EXPECT_STREQ(again->GetRoot()->GetText(0), "a&b<c>d\"e'f");
}

// Mode 1 puts a standalone="yes" declaration first among two prolog comments. Mode 2 puts a
// DOCTYPE second. After a save, an UpdateStamp and another save the count is three, and "QOVX" is
// found at most once (find equals rfind also when it is absent), so repeated stamping does not
// pile up.
TEST_F(Write, PrologByModeAndExactlyOneStamp)
{
    CQovPars* standalone = newParser();
    standalone->CreateDocument("X", 1);
    EXPECT_STREQ(standalone->GetProlog()->GetComment(0),
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");
    EXPECT_EQ(standalone->GetProlog()->GetCommentCount(), 2);

    CQovPars* validated = newParser();
    validated->CreateDocument("ANY", 2);
    EXPECT_STREQ(validated->GetProlog()->GetComment(1), "<!DOCTYPE RESULTS SYSTEM \"qovres.dtd\">");
    validated->SaveToBuffer(nullptr);
    validated->UpdateStamp();
    const std::string text = validated->SaveToBuffer(nullptr);
    EXPECT_EQ(validated->GetProlog()->GetCommentCount(), 3);
    EXPECT_EQ(text.find("QOVX"), text.rfind("QOVX"));
    // The default encoding is ISO-8859-1 whatever the mode.
    EXPECT_STREQ(validated->GetEncoding(), "ISO-8859-1");
}

TEST_F(Write, EncodingRewritesTheDeclaration)
{
    CQovPars* parser = newParser();
    // Without a document there is no declaration to rewrite, so SetEncoding fails with -1.
    EXPECT_EQ(parser->SetEncoding("UTF-8"), -1);  // no document
    parser->CreateDocument("X", 0);
    EXPECT_EQ(parser->SetEncoding("windows-1252"), 0);
    EXPECT_STREQ(parser->GetEncoding(), "windows-1252");
    // Only the encoding changes inside the declaration; mode 0 gives standalone="no".
    EXPECT_STREQ(parser->GetProlog()->GetComment(0),
                 "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"no\" ?>");
}

TEST_F(Write, ParserStateErrors)
{
    CQovPars* parser = newParser();
    // With no document, Clear and SaveToFile return -1 and SaveToBuffer returns an empty string
    // with its length set to 0, overwriting the 7 passed in.
    EXPECT_EQ(parser->Clear(), -1);
    EXPECT_EQ(parser->SaveToFile(tempFile("x.xml").string().c_str()), -1);
    int length = 7;
    EXPECT_STREQ(parser->SaveToBuffer(&length), "");
    EXPECT_EQ(length, 0);
    ASSERT_NE(parser->CreateDocument("A", 0), nullptr);
    // A second CreateDocument is refused with null and leaves -1 as the last error.
    EXPECT_EQ(parser->CreateDocument("B", 1), nullptr);
    EXPECT_EQ(parser->GetLastError(), -1);
    // After SetErrorMode(1) the last error reads 0 and its text is empty.
    parser->SetErrorMode(1);
    EXPECT_EQ(parser->GetLastError(), 0);
    EXPECT_STREQ(parser->GetLastErrorText(), "");
}

TEST_F(Write, FileErrorsAreReported)
{
    CQovPars* parser = newParser();
    CQovNode* root = parser->CreateDocument("A", 1);
    const std::string noFolder = tempFile("none/x.xml").string();
    // -21 means the file could not be opened. The parser's text names the path, while the node's
    // text stays generic, and a null path on the node gives -1.
    EXPECT_EQ(parser->SaveToFile(noFolder.c_str()), -21);
    EXPECT_EQ(std::string(parser->GetLastErrorText()), "can't open file " + noFolder);
    EXPECT_EQ(root->SaveToFile(noFolder.c_str()), -21);
    EXPECT_STREQ(root->GetLastErrorText(), "can't write to file");
    EXPECT_EQ(root->SaveToFile(nullptr), -1);

    // A full disk must not pass for a saved document.
    if (FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        EXPECT_EQ(parser->SaveToFile("/dev/full"), -21);
        EXPECT_EQ(root->SaveToFile("/dev/full"), -21);
    }
}

TEST_F(Write, ConsoleGetsTheDocumentText)
{
    CQovPars* parser = newParser();
    parser->CreateDocument("DOC", 1)->AddElement("IN")->AddText("x");
    testing::internal::CaptureStdout();
    EXPECT_EQ(parser->SaveToConsole(), 0);
    EXPECT_EQ(parser->GetRoot()->SaveToConsole(), 0);
    const std::string printed = withoutStampTime(testing::internal::GetCapturedStdout());
    const std::string body = "<DOC>\n    <IN>x</IN>\n</DOC>\n";
    // The parser prints its full text and the root then prints only its subtree, with no prolog.
    // Both sides go through withoutStampTime before they are compared.
    EXPECT_EQ(printed, withoutStampTime(parser->SaveToBuffer(nullptr)) + body);
}

TEST_F(Write, NodeSavesItsSubtreeWithCrLf)
{
    // The node comes from CreateNode with no parser, so it is deleted explicitly at the end.
    CQovNode* node = CreateNode("N");
    node->AddElement("C")->AddText("line1\nline2");
    const auto path = tempFile("node.xml");
    EXPECT_EQ(node->SaveToFile(path.string().c_str()), 0);
    // A node's file uses CRLF line ends, and the newline inside the text becomes \r\n as well.
    EXPECT_EQ(readFile(path), "<N>\r\n    <C>line1\r\nline2</C>\r\n</N>\r\n");
    node->Delete();
}

}  // namespace
