/*
 * Implements an attribute's setters and its Delete. The setters refuse null with QOVX_ERR_INVALID.
 * Delete frees the attribute only when no node owns it.
 */
#include "cqovattr.h"

namespace qovx {

void CQovAttrImpl::Delete()
{
    if (!ownedByNode_)
        DeletingDestructor(1);
}

int CQovAttrImpl::SetName(const char* name)
{
    if (!name)
        return QOVX_ERR_INVALID;
    name_ = name;
    return QOVX_OK;
}

int CQovAttrImpl::SetValue(const char* value)
{
    if (!value)
        return QOVX_ERR_INVALID;
    value_ = value;
    return QOVX_OK;
}

void CQovAttrImpl::DeletingDestructor(unsigned)
{
    delete this;
}

}  // namespace qovx
