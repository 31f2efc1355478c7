// Checker: classifies element names into vocabulary ids and decides whether a child element may
// stand under its parent.
#pragma once

#include "qovx32.h"

#include <string>

namespace qovx {

class CQovChkImpl final : public CQovChk {
public:
    explicit CQovChkImpl(int messageMode)
        : messageMode_(messageMode)
    {
    }
    ~CQovChkImpl() = default;

    void QOVX_CALL DeletingDestructor(unsigned flags) override;
    int QOVX_CALL CheckChild(CQovNode* child) override;
    int QOVX_CALL Classify(CQovNode* node) override;
    const char* QOVX_CALL GetErrorText() override { return errorText_.c_str(); }
    int QOVX_CALL SetMessageMode(int mode) override;

    const std::string& errorText() const { return errorText_; }

private:
    int messageMode_;
    std::string errorText_;
};

}  // namespace qovx
