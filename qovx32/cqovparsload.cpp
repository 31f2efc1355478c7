// Loading: expat delivers the document to handlers that build the tree.
#include "cqovpars.h"

#include "qovmessage.h"
#include "qovtext.h"

// Debian's expat is built with DTD support; the amplification limits are declared only then.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

namespace qovx {
namespace {

// Files are read in blocks of this size.
constexpr std::size_t kReadBlockSize = 512;
// Markup pieces are kept up to this many characters (the classic 512-byte buffer).
constexpr std::size_t kMarkupMaxChars = 511;
// Names and attribute values are folded from at most this many input bytes.
constexpr std::size_t kNameMaxInputBytes = 513;
// Deeper trees are refused: building, writing and deleting recurse once per level.
constexpr int kMaxElementDepth = 1024;
// Entity expansion may not grow the input more than this factor once this many bytes were
// produced, so a "billion laughs" document cannot exhaust memory.
constexpr float kMaxAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 1024 * 1024;
// A buffer is handed to expat in pieces of at most this size (expat takes an int length).
constexpr std::size_t kMaxParseChunk = std::size_t{1} << 30;

// What stands for a character without an 8-bit form: in names a name character, so the written
// document stays readable.
constexpr char kNameReplacement = '_';
constexpr char kTextReplacement = '?';

constexpr const char* kParserErrorCaption = "QOVXML - Parser Error";
constexpr int kErrorModeSilent = 0;
constexpr int kErrorModeMessage = 1;
constexpr int kErrorModeDiscard = 3;

CQovParsImpl* parserOf(void* userData)
{
    return static_cast<CQovParsImpl*>(userData);
}

// A handler must not let an exception run through expat's C frames.
template <typename F>
void guarded(void* userData, F&& work)
{
    try {
        work(parserOf(userData));
    } catch (const std::bad_alloc&) {
        parserOf(userData)->abortLoad("out of memory");
    }
}

void XMLCALL startElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    guarded(userData, [&](CQovParsImpl* p) { p->onStartElement(name, attributes); });
}

void XMLCALL endElement(void* userData, const XML_Char*)
{
    guarded(userData, [&](CQovParsImpl* p) { p->onEndElement(); });
}

void XMLCALL characterData(void* userData, const XML_Char* data, int length)
{
    guarded(userData, [&](CQovParsImpl* p) { p->onCharacterData(data, length); });
}

void XMLCALL markup(void* userData, const XML_Char* data, int length)
{
    guarded(userData, [&](CQovParsImpl* p) { p->onMarkup(data, length); });
}

void XMLCALL processingInstruction(void*, const XML_Char*, const XML_Char*)
{
}

// Any encoding expat does not know is read byte for byte as ISO-8859-1.
int XMLCALL unknownEncoding(void*, const XML_Char*, XML_Encoding* info)
{
    for (int i = 0; i < 256; ++i)
        info->map[i] = i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

struct ExpatDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ExpatParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ExpatDeleter>;

ExpatParser createExpat(CQovParsImpl* owner)
{
    ExpatParser parser(XML_ParserCreate(nullptr));
    if (!parser)
        return parser;
    XML_Parser p = parser.get();
    XML_SetUserData(p, owner);
    XML_SetElementHandler(p, startElement, endElement);
    XML_SetCharacterDataHandler(p, characterData);
    // The plain default handler: internal entities are not expanded into it, the prolog is.
    XML_SetDefaultHandler(p, markup);
    XML_SetProcessingInstructionHandler(p, processingInstruction);
    XML_SetUnknownEncodingHandler(p, unknownEncoding, nullptr);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, kAmplificationThreshold);
#else
#error "expat 2.4 or newer is needed for its entity amplification limits"
#endif
    return parser;
}

// expat's message for the error, or why our handlers stopped it.
std::string errorString(XML_Parser parser, const CQovParsImpl& owner)
{
    if (!owner.abortReason().empty())
        return owner.abortReason();
    const char* text = XML_ErrorString(XML_GetErrorCode(parser));
    return text ? text : "unknown error";
}

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

bool parse(XML_Parser parser, const char* data, std::size_t size, bool last, const CQovParsImpl& owner)
{
    return XML_Parse(parser, data, static_cast<int>(size), last) == XML_STATUS_OK && owner.abortReason().empty();
}

}  // namespace

void CQovParsImpl::abortLoad(std::string reason)
{
    if (!abortReason_.empty())
        return;
    abortReason_ = std::move(reason);
    if (activeExpat_)
        XML_StopParser(static_cast<XML_Parser>(activeExpat_), XML_FALSE);
}

// --- handlers -------------------------------------------------------------------------------

void CQovParsImpl::onStartElement(const char* name, const char** attributes)
{
    pendingSpace_.clear();
    if (!abortReason_.empty())
        return;
    if (++depth_ > kMaxElementDepth) {
        abortLoad("elements nested too deeply");
        return;
    }
    const std::string folded = foldUtf8(name, kNameMaxInputBytes, kNameReplacement);
    if (rootPending_) {
        root_ = CQovNodeImpl::createElement(folded);
        root_->setOwnedByParser();
        current_ = root_;
        root_->SetValidation(mode_);
        root_->SetMessageMode(errorMode_);
        rootPending_ = false;
    } else if (current_) {
        // As AddElement: the rules apply, and a refused element is still added.
        CQovNodeImpl* child = CQovNodeImpl::createElement(folded);
        current_->AppendNode(child);
        current_ = child;
    }
    ++elementsRead_;
    for (const char** attribute = attributes; current_ && attribute[0]; attribute += 2) {
        ++attributesRead_;
        current_->AddAttribute(foldUtf8(attribute[0], kNameMaxInputBytes, kNameReplacement).c_str(),
                               foldUtf8(attribute[1], kNameMaxInputBytes, kTextReplacement).c_str());
    }
}

void CQovParsImpl::onEndElement()
{
    pendingSpace_.clear();
    if (!abortReason_.empty() || !current_)
        return;
    --depth_;
    if (ignoreWhitespace_)
        current_->TrimText(0);
    current_ = static_cast<CQovNodeImpl*>(current_->GetParent());
}

void CQovParsImpl::onCharacterData(const char* data, int length)
{
    if (!abortReason_.empty() || !current_)
        return;
    const std::string folded = foldUtf8(data, static_cast<std::size_t>(length), kTextReplacement);
    // expat splits one text at line ends and references. White space between elements is
    // dropped; a white-space piece inside a text is kept once more text follows it.
    if (ignoreWhitespace_ && isAllSpace(folded)) {
        if (current_->endsWithText())
            pendingSpace_ += folded;
        return;
    }
    // Appending merges with the text before, so expat's pieces of one text become one child.
    current_->appendText(pendingSpace_ + folded);
    pendingSpace_.clear();
}

void CQovParsImpl::onMarkup(const char* data, int length)
{
    pendingSpace_.clear();
    if (!abortReason_.empty())
        return;
    const std::string piece = foldUtf8(data, static_cast<std::size_t>(length), kTextReplacement);
    if (!markupOpen_) {
        markupBuffer_.clear();
        markupCut_ = false;
        markupBrackets_ = 0;
    }
    const std::size_t room = kMarkupMaxChars - markupBuffer_.size();
    markupBuffer_.append(piece, 0, room);
    markupCut_ = markupCut_ || piece.size() > room;
    if (piece.find("<!") != std::string::npos)
        markupOpen_ = true;
    if (markupOpen_ && markupBuffer_.starts_with("<!DOCTYPE")) {
        // expat hands a DOCTYPE over token by token and ends it with a ">" piece of its own;
        // quoted literals and the internal subset (between "[" and "]") may hold '>' too.
        markupBrackets_ += piece == "[" ? 1 : piece == "]" ? -1 : 0;
        if (piece == ">" && markupBrackets_ <= 0)
            markupOpen_ = false;
    } else if (markupOpen_ && piece.find('>') != std::string::npos) {
        markupOpen_ = false;
    }
    if (markupOpen_)
        return;
    std::size_t start = 0;
    while (start < markupBuffer_.size() && isSpace(markupBuffer_[start]))
        ++start;
    if (start < markupBuffer_.size())
        storeMarkup(markupBuffer_.substr(start), markupCut_);
}

// Markup goes to the element being filled, or to the prolog outside the root element. Markup cut
// at the buffer size must not make the written file unreadable: a cut comment is closed, other
// cut markup is left out.
void CQovParsImpl::storeMarkup(std::string text, bool cut)
{
    if (cut) {
        if (!text.starts_with("<!--"))
            return;
        while (text.size() > 4 && text.back() == '-')
            text.pop_back();
        text += " -->";
    }
    CQovNodeImpl* target = current_ ? current_ : prolog_;
    if (target)
        target->AddComment(text.c_str());
}

// --- load life cycle ------------------------------------------------------------------------

void CQovParsImpl::startLoad(void* expat)
{
    activeExpat_ = expat;
    deleteProlog();
    prolog_ = CQovNodeImpl::createProlog();
    prolog_->setOwnedByParser();
    root_ = nullptr;
    current_ = nullptr;
    rootPending_ = true;
    markupOpen_ = false;
    markupBuffer_.clear();
    markupCut_ = false;
    markupBrackets_ = 0;
    depth_ = 0;
    pendingSpace_.clear();
    abortReason_.clear();
}

int CQovParsImpl::finishLoad()
{
    activeExpat_ = nullptr;
    SetEncoding(nullptr);
    return setError(QOVX_OK);
}

int CQovParsImpl::failLoad(std::string text)
{
    activeExpat_ = nullptr;
    lastErrorText_ = std::move(text);
    if (errorMode_ == kErrorModeMessage || (errorMode_ != kErrorModeSilent && errorMode_ != kErrorModeDiscard))
        showMessage(kParserErrorCaption, lastErrorText_.c_str());
    if (errorMode_ != kErrorModeSilent && errorMode_ != kErrorModeMessage)
        deleteRoot();
    current_ = nullptr;
    return setError(QOVX_ERR_XML);
}

int CQovParsImpl::LoadFromFile(const char* path, int mode)
{
    setError(QOVX_ERR_INVALID);
    if (!path || mode_ < 0 || mode_ > 2 || root_)
        return QOVX_ERR_INVALID;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return setError(QOVX_ERR_FILE_ACCESS, std::string("can't access file ") + path);
    setError(QOVX_OK);
    mode_ = mode;
    ExpatParser parser = createExpat(this);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!parser || !file)
        return setError(QOVX_ERR_FILE_ACCESS, std::string("can't open file ") + path);
    startLoad(parser.get());
    char block[kReadBlockSize];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        const bool last = got < sizeof block;
        if (!parse(parser.get(), block, got, last, *this)) {
            return failLoad(format("File %s:\n%s at line %d, column %d\n", path,
                                   errorString(parser.get(), *this).c_str(),
                                   static_cast<int>(XML_GetCurrentLineNumber(parser.get())),
                                   static_cast<int>(XML_GetCurrentColumnNumber(parser.get()))));
        }
        if (last)
            break;
    }
    return finishLoad();
}

int CQovParsImpl::LoadFromBuffer(const char* text)
{
    if (!text || root_)
        return setError(QOVX_ERR_INVALID);
    mode_ = 1;  // a buffer is taken as a standalone document: no validation
    ExpatParser parser = createExpat(this);
    if (!parser)
        return setError(QOVX_ERR_NO_MEMORY);
    startLoad(parser.get());
    std::size_t remaining = std::strlen(text);
    do {
        const std::size_t chunk = remaining < kMaxParseChunk ? remaining : kMaxParseChunk;
        remaining -= chunk;
        if (!parse(parser.get(), text, chunk, remaining == 0, *this)) {
            return failLoad(format("Error %s at line %d, column %d\n", errorString(parser.get(), *this).c_str(),
                                   static_cast<int>(XML_GetCurrentLineNumber(parser.get())),
                                   static_cast<int>(XML_GetCurrentColumnNumber(parser.get()))));
        }
        text += chunk;
    } while (remaining > 0);
    return finishLoad();
}

}  // namespace qovx
