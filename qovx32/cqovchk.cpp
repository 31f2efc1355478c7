/*
 * Classifies element nodes by looking up their names in the vocabulary and storing the id as the
 * node's type. CheckChild judges a child against its parent by those ids. The latest failure text
 * stays in errorText_; in message modes 1 and 2 it is also passed to showMessage.
 */
#include "cqovchk.h"

#include "qovmessage.h"
#include "qovvocabulary.h"

namespace qovx {

void CQovChkImpl::DeletingDestructor(unsigned)
{
    delete this;
}

int CQovChkImpl::CheckChild(CQovNode* child)
{
    CQovNode* parent = child ? child->GetParent() : nullptr;
    if (!parent)
        return 0;
    // Both nodes are classified first, so childAllowed compares vocabulary ids rather than
    // whatever types the nodes had before.
    Classify(parent);
    Classify(child);
    if (childAllowed(parent->GetType(), child->GetType())) {
        errorText_.clear();
        return 1;
    }
    errorText_ = std::string("Child <") + child->GetName() + "> not allowed in parent <" + parent->GetName() + ">";
    if (messageMode_ == 1 || messageMode_ == 2)
        showMessage("ravelink 'qovres.dtd' Error", errorText_.c_str());
    return 0;
}

int CQovChkImpl::Classify(CQovNode* node)
{
    errorText_.clear();
    if (!node || node->GetType() < QOVX_NODE_ELEMENT)
        return QOVX_ERR_INVALID;
    const int id = vocabularyId(node->GetName());
    // Id 0 means the name is not in the vocabulary; the node's type is then left unchanged.
    if (id == 0)
        return QOVX_ERR_NOT_ALLOWED;
    node->SetType(id);
    return QOVX_OK;
}

int CQovChkImpl::SetMessageMode(int mode)
{
    messageMode_ = mode;
    return QOVX_OK;
}

}  // namespace qovx
