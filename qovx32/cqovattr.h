// Attribute object: a name and a value, kept in the order they were added to a node.
#pragma once

#include "qovx32.h"

#include <string>

namespace qovx {

class CQovAttrImpl final : public CQovAttr {
public:
    CQovAttrImpl(const char* name, const char* value)
        : name_(name)
        , value_(value)
    {
    }
    ~CQovAttrImpl() = default;

    void QOVX_CALL Delete() override;
    const char* QOVX_CALL GetName() override { return name_.c_str(); }
    int QOVX_CALL SetName(const char* name) override;
    const char* QOVX_CALL GetValue() override { return value_.c_str(); }
    int QOVX_CALL SetValue(const char* value) override;
    void QOVX_CALL DeletingDestructor(unsigned flags) override;

    // An attribute a node holds belongs to the node; a client's Delete leaves it alone (the
    // node's DeleteAttribute removes it).
    void setOwnedByNode() { ownedByNode_ = true; }
    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }

private:
    std::string name_;
    std::string value_;
    bool ownedByNode_ = false;
};

}  // namespace qovx
