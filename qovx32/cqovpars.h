// Parser object: owns one document (prolog node and root element), loads it through expat and
// writes it with the node writer.
//
// States: empty (no root) --CreateDocument/LoadFromFile/LoadFromBuffer--> holds a document
// --Clear--> empty. A failed load with error mode 2 or 3 leaves it empty but with a prolog node.
#pragma once

#include "cqovnode.h"
#include "qovx32.h"

#include <string>

namespace qovx {

class CQovParsImpl final : public CQovPars {
public:
    CQovParsImpl() = default;
    ~CQovParsImpl();
    CQovParsImpl(const CQovParsImpl&) = delete;
    CQovParsImpl& operator=(const CQovParsImpl&) = delete;

    void QOVX_CALL Delete() override;
    int QOVX_CALL Clear() override;
    int QOVX_CALL SaveToFile(const char* path) override;
    int QOVX_CALL SaveToConsole() override;
    CQovNode* QOVX_CALL CreateDocument(const char* rootName, int mode) override;
    CQovNode* QOVX_CALL GetRoot() override { return root_; }
    CQovNode* QOVX_CALL GetProlog() override { return prolog_; }
    int QOVX_CALL LoadFromFile(const char* path, int mode) override;
    int QOVX_CALL LoadFromBuffer(const char* text) override;
    int QOVX_CALL SetIgnoreWhitespace(int flag) override;
    int QOVX_CALL GetIgnoreWhitespace() override { return ignoreWhitespace_ ? 1 : 0; }
    int QOVX_CALL SetIndent(int step) override;
    int QOVX_CALL GetIndent() override { return indent_; }
    int QOVX_CALL GetElementsRead() override { return elementsRead_; }
    int QOVX_CALL GetAttributesRead() override { return attributesRead_; }
    int QOVX_CALL GetLastError() override { return lastError_; }
    const char* QOVX_CALL GetLastErrorText() override;
    int QOVX_CALL SetErrorMode(int mode) override;
    const char* QOVX_CALL SaveToBuffer(int* length) override;
    const char* QOVX_CALL GetEncoding() override;
    int QOVX_CALL SetEncoding(const char* encoding) override;
    void QOVX_CALL DeletingDestructor(unsigned flags) override;
    int QOVX_CALL SaveToStream(QovOutStream* out) override;
    int QOVX_CALL UpdateStamp() override;
    int QOVX_CALL SetValidation(int mode) override;

    // Loading, called by the expat handlers (the parser is their user data).
    void onStartElement(const char* name, const char** attributes);
    void onEndElement();
    void onCharacterData(const char* data, int length);
    void onMarkup(const char* data, int length);

    // Why the handlers stopped expat, if they did (empty when expat found the error itself).
    const std::string& abortReason() const { return abortReason_; }
    // Stops the running load; it then fails with this reason.
    void abortLoad(std::string reason);

private:
    int setError(int code);
    int setError(int code, std::string text);
    void deleteRoot();
    void deleteProlog();
    void startLoad(void* expat);
    int finishLoad();
    int failLoad(std::string text);
    void storeMarkup(std::string text, bool cut);

    CQovNodeImpl* root_ = nullptr;
    CQovNodeImpl* current_ = nullptr;
    CQovNodeImpl* prolog_ = nullptr;
    bool ignoreWhitespace_ = true;
    bool rootPending_ = true;
    bool markupOpen_ = false;
    std::string markupBuffer_;
    bool markupCut_ = false;
    int markupBrackets_ = 0;
    int depth_ = 0;
    std::string pendingSpace_;  // white space that belongs to the text if more text follows
    std::string abortReason_;
    void* activeExpat_ = nullptr;  // the expat parser of the running load
    int indent_ = 4;
    int mode_ = 0;
    int elementsRead_ = 0;
    int attributesRead_ = 0;
    int lastError_ = 0;
    std::string lastErrorText_;
    int errorMode_ = 2;
    std::string encoding_;
    std::string outputText_;
};

}  // namespace qovx
