// Loading through expat: folding to 8-bit text, encodings, markup outside the elements, white
// space, error texts and modes, and the limits that keep hostile input bounded.
#include "qovx_fixture.h"

#include <string>

namespace {

class Load : public QovxTest {
protected:
    // Returns the parser even when loading failed, so the caller's later checks still run; the
    // failure shows the parser's error text.
    CQovPars* loaded(const std::string& text)
    {
        CQovPars* parser = newParser();
        EXPECT_EQ(parser->LoadFromBuffer(text.c_str()), 0) << parser->GetLastErrorText();
        return parser;
    }
    // The length that SaveToBuffer reports must match the string it returns. The stamp time is
    // masked so the saved text can be compared exactly, as "<time>" in the expected output shows.
    static std::string saved(CQovPars* parser)
    {
        int length = 0;
        std::string text = parser->SaveToBuffer(&length);
        EXPECT_EQ(static_cast<std::size_t>(length), text.size());
        return withoutStampTime(text);
    }
    static std::string prologLine(CQovPars* parser, int index)
    {
        const char* line = parser->GetProlog()->GetComment(index);
        return line ? line : "<none>";
    }
};

// "ä" sent as two UTF-8 bytes must become the single byte \xE4 in both the text and the attribute.
// Saving writes those folded bytes back out.
TEST_F(Load, Utf8IsFoldedToSingleBytes)
{
    CQovPars* parser = loaded("<A N=\"\xC3\xA4\">\xC3\xA4 \xE2\x82\xAC</A>");
    EXPECT_STREQ(parser->GetRoot()->GetText(0), "\xE4 ?");  // no 8-bit form for the euro sign
    EXPECT_STREQ(parser->GetRoot()->GetAttribute(0)->GetValue(), "\xE4");
    EXPECT_NE(saved(parser).find("<A N=\"\xE4\">\xE4 ?</A>"), std::string::npos);
}

TEST_F(Load, UnknownEncodingIsReadByteForByte)
{
    // The bytes are kept as they are, the encoding is reported as ISO-8859-1, and the declaration
    // line is rewritten to name that encoding.
    CQovPars* parser = loaded("<?xml version=\"1.0\" encoding=\"x-workshop-8bit\"?><A>\xE4\x80\xFF</A>");
    EXPECT_STREQ(parser->GetRoot()->GetText(0), "\xE4\x80\xFF");
    EXPECT_STREQ(parser->GetEncoding(), "ISO-8859-1");
    EXPECT_EQ(prologLine(parser, 0), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");
}

TEST_F(Load, PrologKeepsDoctypeAndCommentsAfterTheRoot)
{
    CQovPars* parser = loaded("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE RESULTS SYSTEM \"qovres.dtd\">\n"
                              "<RESULTS><!-- inside --></RESULTS>\n"
                              "<!-- after -->\n");
    EXPECT_EQ(prologLine(parser, 1), "<!DOCTYPE RESULTS SYSTEM \"qovres.dtd\">");
    EXPECT_EQ(prologLine(parser, 2), "<!-- after -->");
    EXPECT_STREQ(parser->GetRoot()->GetComment(0), "<!-- inside -->");
    // On save, the comment that followed the root is written before the stamp line and the root,
    // and children are indented by four spaces.
    EXPECT_EQ(saved(parser), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                             "<!DOCTYPE RESULTS SYSTEM \"qovres.dtd\">\n"
                             "<!-- after -->\n"
                             "<!-- Created <time> with QOVX32.dll Version 1.6.0 Build 0 -->\n"
                             "\n"
                             "<RESULTS>\n"
                             "    <!-- inside -->\n"
                             "</RESULTS>\n");
}

// An internal subset has '>' of its own; the declaration must still stay one readable line.
TEST_F(Load, DoctypeWithInternalSubsetStaysOneLine)
{
    // The entity value contains "]>", so a scan that stopped at the first '>' would cut the
    // declaration. A count of 2 shows it stayed whole, and the saved text must load again.
    CQovPars* parser = loaded("<?xml version=\"1.0\"?><!DOCTYPE A [ <!ENTITY e \"]>\"> ]><A>&e;</A>");
    EXPECT_EQ(prologLine(parser, 1), "<!DOCTYPE A [ <!ENTITY e \"]>\"> ]>");
    EXPECT_EQ(parser->GetProlog()->GetCommentCount(), 2);
    const std::string text = parser->SaveToBuffer(nullptr);
    CQovPars* again = newParser();
    EXPECT_EQ(again->LoadFromBuffer(text.c_str()), 0) << again->GetLastErrorText();
}

TEST_F(Load, WhitespaceHandling)
{
    // By default, white-space-only pieces between elements are dropped, so A has one child and B's
    // text is trimmed to "x". With 0, both pieces around B stay as children, giving 3, and the
    // text keeps its spaces.
    const std::string text = "<A> <B>  x  </B> </A>";
    CQovPars* ignoring = loaded(text);
    EXPECT_EQ(ignoring->GetRoot()->GetChildCount(), 1);
    EXPECT_STREQ(ignoring->GetRoot()->GetElement(0)->GetText(0), "x");

    CQovPars* keeping = newParser();
    keeping->SetIgnoreWhitespace(0);
    EXPECT_EQ(keeping->GetIgnoreWhitespace(), 0);
    ASSERT_EQ(keeping->LoadFromBuffer(text.c_str()), 0);
    EXPECT_EQ(keeping->GetRoot()->GetChildCount(), 3);
    EXPECT_STREQ(keeping->GetRoot()->GetElement(0)->GetText(0), "  x  ");
}

// White space is dropped around a text, never inside it (expat splits a text at line ends and
// references, so a piece may be nothing but white space).
TEST_F(Load, TextPiecesBecomeOneChildWithEntitiesResolved)
{
    // The leading "\n  " and the trailing "\n" are dropped, while the inner line break and the
    // resolved references make one text, with &#65; becoming A. Saving escapes the five characters
    // again.
    CQovPars* parser = loaded("<A>\n  one\ntwo &amp;&lt;&gt;&quot;&apos; &#65;\n</A>");
    ASSERT_EQ(parser->GetRoot()->GetTextCount(), 1);
    EXPECT_STREQ(parser->GetRoot()->GetText(0), "one\ntwo &<>\"' A");
    EXPECT_NE(saved(parser).find("<A>one\ntwo &amp;&lt;&gt;&quot;&apos; A</A>"), std::string::npos);
}

TEST_F(Load, DeclarationIsRewrittenOrAdded)
{
    CQovPars* commentFirst = loaded("<!-- lead --><A/>");
    EXPECT_EQ(prologLine(commentFirst, 0), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");

    // Without any prolog line the declaration is added, so the 8-bit text reads back.
    CQovPars* bare = loaded("<A>\xC3\xA4</A>");
    EXPECT_EQ(prologLine(bare, 0), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>");
    const std::string text = bare->SaveToBuffer(nullptr);
    CQovPars* again = newParser();
    ASSERT_EQ(again->LoadFromBuffer(text.c_str()), 0) << again->GetLastErrorText();
    EXPECT_STREQ(again->GetRoot()->GetText(0), "\xE4");
}

TEST_F(Load, ErrorTextsNameLineAndColumn)
{
    // In mode 0 a syntax error returns -44, and the text starts with "Error" for a buffer but with
    // "File <path>:" on its own line for a file.
    CQovPars* buffer = newParser();
    buffer->SetErrorMode(0);
    EXPECT_EQ(buffer->LoadFromBuffer("<A>\n <B></A>"), -44);
    EXPECT_STREQ(buffer->GetLastErrorText(), "Error mismatched tag at line 2, column 6\n");

    const auto path = tempFile("bad.xml");
    writeFile(path, "<A>\n\n  <B x='1' x='2'/></A>");
    CQovPars* file = newParser();
    file->SetErrorMode(0);
    EXPECT_EQ(file->LoadFromFile(path.string().c_str(), 1), -44);
    EXPECT_EQ(std::string(file->GetLastErrorText()),
              "File " + path.string() + ":\nduplicate attribute at line 3, column 11\n");

    const auto missing = tempFile("missing.xml");
    CQovPars* empty = newParser();
    empty->SetErrorMode(3);
    // A missing file returns -16, while a folder can be opened but fails to parse, giving -44.
    EXPECT_EQ(empty->LoadFromFile(missing.string().c_str(), 0), -16);
    EXPECT_EQ(std::string(empty->GetLastErrorText()), "can't access file " + missing.string());
    EXPECT_EQ(empty->LoadFromFile(tempFile("").string().c_str(), 0), -44) << "a folder exists but is no document";
}

TEST_F(Load, ErrorModesDecideMessageAndTree)
{
    // Mode 1 shows a message and keeps the partial tree. Mode 2 shows a message and drops the
    // root, and mode 3 drops it silently. The prolog object exists in every mode.
    const struct {
        int errorMode;
        bool message;
        bool keepsRoot;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        messages.clear();
        CQovPars* parser = newParser();
        parser->SetErrorMode(c.errorMode);
        EXPECT_EQ(parser->LoadFromBuffer("<A><B>text</B><C></A>"), -44);
        EXPECT_EQ(!messages.empty(), c.message) << "mode " << c.errorMode;
        if (c.message) {
            EXPECT_EQ(messages[0].caption, "QOVXML - Parser Error");
        }
        EXPECT_EQ(parser->GetRoot() != nullptr, c.keepsRoot) << "mode " << c.errorMode;
        EXPECT_NE(parser->GetProlog(), nullptr);
    }
}

TEST_F(Load, WithoutAHookMessagesAreOneLineOnStderr)
{
    // With no hook, the message goes to stderr as "caption: text", and the error text's own line
    // end is not doubled.
    QovxSetMessageHook(nullptr, nullptr);
    CQovPars* parser = newParser();
    parser->SetErrorMode(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser->LoadFromBuffer("<A></B>"), -44);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QOVXML - Parser Error: Error mismatched tag at line 1, column 5\n");
}

// Files are read in 512-byte blocks; text and characters that straddle a block stay whole.
TEST_F(Load, FileBlocksDoNotSplitText)
{
    // The prefix "<A><!--" has 7 characters and "--><B>" has 6, so offset-13 fill characters put
    // "x" exactly at byte offset. At 510, "ä" then sits at bytes 511 and 512, straddling the first
    // block boundary.
    for (std::size_t offset : {509u, 510u, 511u, 512u, 513u, 1023u}) {
        // "x" at the offset, "ä" in UTF-8 right after it.
        const std::string text = "<A><!--" + std::string(offset - 13, 'c') + "--><B>x\xC3\xA4 y</B></A>";
        const auto path = tempFile("blocks.xml");
        writeFile(path, text);
        CQovPars* parser = newParser();
        ASSERT_EQ(parser->LoadFromFile(path.string().c_str(), 1), 0) << parser->GetLastErrorText();
        EXPECT_STREQ(parser->GetRoot()->FindPath("B")->GetText(0), "x\xE4 y") << offset;
    }
}

TEST_F(Load, LoadNeedsAnEmptyParserAndClearResetsCounters)
{
    // Loading into a parser that already holds a tree returns -1, as a null buffer or path does.
    // Clear returns 0 once and -1 on a parser that is already empty, and it resets the read
    // counters.
    CQovPars* parser = loaded("<A x='1'><B/></A>");
    EXPECT_EQ(parser->GetElementsRead(), 2);
    EXPECT_EQ(parser->GetAttributesRead(), 1);
    EXPECT_EQ(parser->LoadFromBuffer("<C/>"), -1);
    EXPECT_EQ(parser->LoadFromBuffer(nullptr), -1);
    EXPECT_EQ(parser->LoadFromFile(nullptr, 0), -1);
    EXPECT_EQ(parser->Clear(), 0);
    EXPECT_EQ(parser->GetElementsRead(), 0);
    EXPECT_EQ(parser->Clear(), -1);
    EXPECT_EQ(parser->LoadFromBuffer("<C/>"), 0);
    EXPECT_STREQ(parser->GetRoot()->GetName(), "C");
}

// Entity expansion in attribute values is limited; in content it is never expanded.
TEST_F(Load, BillionLaughsStaysBounded)
{
    // l0 is 30 characters long, and each level refers ten times to the one below, so l9 would
    // expand to 30 × 10^9 characters.
    std::string dtd = "<!DOCTYPE L [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int k = 0; k < 10; ++k)
                refs += "&l" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    dtd += "]>";

    CQovPars* attribute = newParser();
    attribute->SetErrorMode(0);
    // In an attribute value, expat's amplification limit stops the load with -44 before the
    // expansion grows.
    EXPECT_EQ(attribute->LoadFromBuffer((dtd + "<L a=\"&l9;\"/>").c_str()), -44);
    EXPECT_NE(std::string(attribute->GetLastErrorText()).find("amplification"), std::string::npos)
        << attribute->GetLastErrorText();

    CQovPars* content = newParser();
    content->SetErrorMode(0);
    // In content the reference is not expanded, so the load succeeds and the root ends up with no
    // text.
    EXPECT_EQ(content->LoadFromBuffer((dtd + "<L>&l9;</L>").c_str()), 0);
    EXPECT_EQ(content->GetRoot()->GetTextCount(), 0);
}

TEST_F(Load, DeepNestingIsRefused)
{
    std::string deep;
    // 5000 open tags without a close are refused with "nested too deeply", and mode 3 leaves no
    // root behind.
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    CQovPars* parser = newParser();
    parser->SetErrorMode(3);
    EXPECT_EQ(parser->LoadFromBuffer(deep.c_str()), -44);
    EXPECT_NE(std::string(parser->GetLastErrorText()).find("nested too deeply"), std::string::npos);
    EXPECT_EQ(parser->GetRoot(), nullptr);
}

// A comment longer than the markup buffer is cut but still closed.
TEST_F(Load, LongCommentIsCutButStaysAComment)
{
    // 600 characters exceed the markup buffer, so the kept comment is at most 520 characters long
    // yet still ends with its closing marker.
    CQovPars* parser = loaded("<A><!-- " + std::string(600, 'c') + " --></A>");
    const std::string comment = parser->GetRoot()->GetComment(0);
    EXPECT_LE(comment.size(), 520u);
    EXPECT_TRUE(comment.ends_with("c -->")) << comment;
}

}  // namespace
