// Parser object: document life cycle, writing, creation stamp and encoding.
#include "cqovpars.h"

#include "qovstream.h"
#include "qovversion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace qovx {
namespace {

// CreateDocument writes this into the first declaration, and SetEncoding falls back to it when
// given null.
constexpr const char* kDefaultEncoding = "ISO-8859-1";
constexpr const char* kDoctypeLine = "<!DOCTYPE RESULTS SYSTEM \"qovres.dtd\">";
// UpdateStamp takes the first prolog comment containing this text as the creation stamp and
// replaces it.
constexpr const char* kStampMarker = "QOVX";
// Mode 1 writes standalone="yes" and no DOCTYPE line; any other mode writes "no", and
// CreateDocument then adds kDoctypeLine.
constexpr int kStandaloneMode = 1;
// Only this much of the declaration is searched for the encoding.
constexpr std::size_t kDeclarationScan = 255;

// For ("UTF-8", 1) this gives <?xml version="1.0" encoding="UTF-8" standalone="yes" ?>.
std::string xmlDeclaration(const std::string& encoding, int mode)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"" +
           (mode == kStandaloneMode ? "yes" : "no") + "\" ?>";
}

std::string creationComment()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The stamp reads day.month.year in local time: tm_mon counts from 0 and tm_year from 1900,
    // hence the +1 and +1900.
    localtime_r(&now, &local);
    char text[160];
    std::snprintf(text, sizeof text,
                  "<!-- Created %02d.%02d.%d %02d:%02d:%02d with QOVX32%s.dll Version %d.%d.%d "
                  "Build %d -->",
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, "",
                  kVersionMajor, kVersionMinor, kVersionPatch, kVersionBuild);
    return text;
}

// The value of encoding="..." in a declaration, upper case; empty if there is none.
std::string encodingOf(std::string declaration)
{
    // Example: for encoding='iso-8859-1'?> the upper-cased text has ENCODING, then =' is skipped,
    // and the scan stops at the closing quote, giving ISO-8859-1.
    declaration.resize(std::min(declaration.size(), kDeclarationScan));
    std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::size_t at = declaration.find("ENCODING");
    if (at == std::string::npos)
        return {};
    // 8 is the length of "ENCODING".
    at += 8;
    auto isSkipped = [](char c) { return c == ' ' || c == '=' || c == '"' || c == '\''; };
    while (at < declaration.size() && isSkipped(declaration[at]))
        ++at;
    // Without a closing quote, '=' or blank, the rest of the scanned text is returned.
    const std::size_t end = declaration.find_first_of("\"'= ", at);
    return declaration.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

CQovParsImpl::~CQovParsImpl()
{
    deleteRoot();
    deleteProlog();
}

void CQovParsImpl::Delete()
{
    delete this;
}

// The flags are ignored; this deletes exactly as Delete does.
void CQovParsImpl::DeletingDestructor(unsigned)
{
    delete this;
}

int CQovParsImpl::setError(int code)
{
    lastError_ = code;
    return code;
}

int CQovParsImpl::setError(int code, std::string text)
{
    lastErrorText_ = std::move(text);
    return setError(code);
}

// current_ points into the root's tree, so it is cleared together with root_.
void CQovParsImpl::deleteRoot()
{
    delete root_;
    root_ = nullptr;
    current_ = nullptr;
}

void CQovParsImpl::deleteProlog()
{
    delete prolog_;
    prolog_ = nullptr;
}

// Clear needs a root: after a failed load that left only a prolog it returns QOVX_ERR_INVALID, and
// that prolog stays.
int CQovParsImpl::Clear()
{
    if (!root_)
        return setError(QOVX_ERR_INVALID);
    deleteRoot();
    deleteProlog();
    // Resetting rootPending_ lets the next load create a new root.
    rootPending_ = true;
    elementsRead_ = 0;
    attributesRead_ = 0;
    encoding_.clear();
    return setError(QOVX_OK);
}

CQovNode* CQovParsImpl::CreateDocument(const char* rootName, int mode)
{
    // mode_ is stored even when the call then fails.
    mode_ = mode;
    // A held document must be cleared first; a second call returns null.
    if (root_ || !rootName) {
        setError(QOVX_ERR_INVALID);
        return nullptr;
    }
    deleteProlog();
    prolog_ = CQovNodeImpl::createProlog();
    prolog_->setOwnedByParser();
    prolog_->AddComment(xmlDeclaration(kDefaultEncoding, mode).c_str());
    // The prolog then holds the declaration, the DOCTYPE line outside standalone mode, and the
    // stamp that UpdateStamp appends; GetEncoding and SetEncoding rely on the declaration being
    // comment 0.
    if (mode != kStandaloneMode)
        prolog_->AddComment(kDoctypeLine);
    UpdateStamp();
    root_ = CQovNodeImpl::createElement(rootName);
    root_->setOwnedByParser();
    // The root takes the parser's indent, validation mode and message mode as they are now.
    root_->SetIndent(indent_);
    root_->SetValidation(mode_);
    root_->SetMessageMode(errorMode_);
    setError(QOVX_OK);
    return root_;
}

int CQovParsImpl::SetIgnoreWhitespace(int flag)
{
    ignoreWhitespace_ = flag != 0;
    return setError(QOVX_OK);
}

int CQovParsImpl::SetIndent(int step)
{
    // The step is kept for a root created later, and SaveToStream applies it again before each
    // write.
    indent_ = step;
    if (root_)
        root_->SetIndent(step);
    return setError(QOVX_OK);
}

int CQovParsImpl::SetValidation(int mode)
{
    mode_ = mode;
    if (root_)
        root_->SetValidation(mode);
    return setError(QOVX_OK);
}

int CQovParsImpl::SetErrorMode(int mode)
{
    errorMode_ = mode;
    return setError(QOVX_OK);
}

const char* CQovParsImpl::GetLastErrorText()
{
    // Once the last call succeeded, the text of an earlier error is dropped.
    if (lastError_ == QOVX_OK)
        lastErrorText_.clear();
    return lastErrorText_.c_str();
}

// --- writing --------------------------------------------------------------------------------

int CQovParsImpl::SaveToStream(QovOutStream* out)
{
    if (!root_ || !prolog_ || !out)
        return setError(QOVX_ERR_INVALID);
    // Each save refreshes the stamp, so the document carries the time it was written; the prolog
    // goes out before the root.
    root_->SetIndent(indent_);
    UpdateStamp();
    // write returns false only when it caught std::bad_alloc.
    if (!prolog_->write(*out) || !root_->write(*out))
        return setError(QOVX_ERR_NO_MEMORY, "out of memory");
    return setError(QOVX_OK);
}

int CQovParsImpl::SaveToFile(const char* path)
{
    if (!root_ || !path)
        return setError(QOVX_ERR_INVALID);
    FileOutStream file(path);
    if (!file.isOpen())
        return setError(QOVX_ERR_FILE_WRITE, std::string("can't open file ") + path);
    // SaveToStream has already set the error, so its result is returned as it is.
    const int result = SaveToStream(&file);
    if (result != QOVX_OK)
        return result;
    // A failed write must not pass for a saved document.
    if (!file.close())
        return setError(QOVX_ERR_FILE_WRITE, std::string("can't write to file ") + path);
    return QOVX_OK;
}

int CQovParsImpl::SaveToConsole()
{
    ConsoleOutStream console;
    return SaveToStream(&console);
}

const char* CQovParsImpl::SaveToBuffer(int* length)
{
    StringOutStream buffer;
    outputText_.clear();
    // On failure outputText_ stays empty, so the caller gets an empty string with length 0; the
    // pointer stays valid until the next call.
    if (SaveToStream(&buffer) == QOVX_OK)
        outputText_ = std::move(buffer.text());
    if (length)
        *length = static_cast<int>(outputText_.size());
    return outputText_.c_str();
}

int CQovParsImpl::UpdateStamp()
{
    // Without a prolog there is nothing to stamp, and the call still succeeds.
    if (!prolog_)
        return QOVX_OK;
    const std::string comment = creationComment();
    for (int i = 0; i < prolog_->GetCommentCount(); ++i) {
        if (std::string_view(prolog_->GetComment(i)).find(kStampMarker) != std::string_view::npos) {
            prolog_->SetComment(comment.c_str(), i);
            return QOVX_OK;
        }
    }
    // Without a stamp comment the new one is appended after every other prolog comment.
    prolog_->AddComment(comment.c_str());
    return QOVX_OK;
}

// --- encoding -------------------------------------------------------------------------------

const char* CQovParsImpl::GetEncoding()
{
    // The result is cached: it is worked out once from the first prolog comment, and Clear empties
    // the cache.
    if (encoding_.empty() && prolog_ && prolog_->GetCommentCount() > 0)
        encoding_ = encodingOf(prolog_->GetComment(0));
    return encoding_.c_str();
}

int CQovParsImpl::SetEncoding(const char* encoding)
{
    if (!root_ || !prolog_)
        return setError(QOVX_ERR_INVALID);
    // The name is kept exactly as given, while GetEncoding's own parse gives upper case.
    encoding_ = encoding ? encoding : kDefaultEncoding;
    const std::string declaration = xmlDeclaration(encoding_, mode_);
    // Without any prolog line the declaration is inserted: an 8-bit document without one would
    // be read back as UTF-8 and fail.
    if (prolog_->GetCommentCount() == 0)
        return prolog_->InsertComment(declaration.c_str(), 0);
    // Comment 0 is overwritten whatever it holds, and the node's result is returned.
    return prolog_->SetComment(declaration.c_str(), 0);
}

}  // namespace qovx
