// Node construction, the child lists and the element operations.
#include "cqovnode.h"

#include "qovnodeerror.h"
#include "qovstate.h"

#include <algorithm>
#include <cstdlib>

namespace qovx {

CQovNodeImpl::CQovNodeImpl(int type, std::string_view name, std::string_view value)
    : name_(name)
    , value_(value)
    , type_(type)
    , checker_(processState().messageMode)
{
    // Every new node resets the process-wide last node error, so creating a node also clears an
    // earlier failure.
    clearNodeError();
}

CQovNodeImpl::~CQovNodeImpl() = default;

CQovNodeImpl* CQovNodeImpl::createElement(std::string_view name)
{
    auto* node = new CQovNodeImpl(QOVX_NODE_ELEMENT, name, {});
    // In automatic mode the first name outside the vocabulary switches checking on.
    ProcessState& state = processState();
    // A name that is in the vocabulary takes the other branch of Classify, which also replaces the
    // node's type with its vocabulary id.
    if (state.validationState == kValidationAutomatic && node->checker_.Classify(node) == QOVX_ERR_NOT_ALLOWED)
        state.validationState = kValidationOn;
    return node;
}

CQovNodeImpl* CQovNodeImpl::createText(std::string_view text)
{
    return new CQovNodeImpl(QOVX_NODE_TEXT, {}, text);
}

CQovNodeImpl* CQovNodeImpl::createMarkup(std::string_view text)
{
    return new CQovNodeImpl(QOVX_NODE_MARKUP, {}, commentValue(text));
}

CQovNodeImpl* CQovNodeImpl::createProlog()
{
    return new CQovNodeImpl(QOVX_NODE_PROLOG, {}, {});
}

void CQovNodeImpl::Delete()
{
    // Parser-owned nodes are freed by their parser, so a client call here does nothing.
    if (ownedByParser_)
        return;
    // Removing it from a parent first keeps the parent from holding a dangling child.
    if (parent_ && std::find_if(parent_->children_.begin(), parent_->children_.end(),
                                [this](const auto& c) { return c.get() == this; }) != parent_->children_.end()) {
        CQovNodeImpl* parent = parent_;
        // release hands ownership back from the parent's unique_ptr, so the single delete below is
        // the only one; deleting this also frees its whole subtree through children_.
        parent->detach(this).release();
        // Taking this child out may leave two text children side by side, which the merge joins
        // again.
        parent->mergeAllText();
    }
    delete this;
}

void CQovNodeImpl::DeletingDestructor(unsigned)
{
    delete this;
}

int CQovNodeImpl::SetName(const char* name)
{
    if (!isElement() || !name)
        return setNodeError(QOVX_ERR_INVALID);
    name_ = name;
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::SetType(int type)
{
    type_ = type;
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::SetParent(CQovNode* node)
{
    if (!node)
        return setNodeError(QOVX_ERR_INVALID);
    // Only the back pointer is set; the node is not added to that parent's child lists.
    parent_ = from(node);
    return QOVX_OK;
}

// --- child lists ---------------------------------------------------------------------------

CQovNodeImpl::ChildList CQovNodeImpl::listFor(int type)
{
    if (type == QOVX_NODE_TEXT)
        return ChildList::Text;
    if (type == QOVX_NODE_MARKUP)
        return ChildList::Markup;
    return ChildList::Element;
}

std::vector<CQovNodeImpl*>& CQovNodeImpl::subList(ChildList list)
{
    if (list == ChildList::Text)
        return texts_;
    if (list == ChildList::Markup)
        return markups_;
    return elements_;
}

bool CQovNodeImpl::hasValidIndex(int index, std::size_t size) const
{
    // The sign check runs before the cast, so -1 is rejected instead of wrapping to a huge size_t.
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

bool CQovNodeImpl::isInsertIndex(int index) const
{
    // Unlike hasValidIndex, this accepts size() itself, which means append at the end.
    return index >= 0 && static_cast<std::size_t>(index) <= children_.size();
}

void CQovNodeImpl::attach(CQovNodeImpl* child, std::size_t index)
{
    const ChildList list = listFor(child->type_);
    std::vector<CQovNodeImpl*>& sub = subList(list);
    // File it before the next child of its own list that follows it.
    auto subPos = sub.end();
    // Example: with children_ [T0, E0, M0, E1], inserting an element at index 1 finds E0 first, so
    // the new node goes before E0 in elements_. If no later child shares its list, it is appended
    // to the end of that sub-list.
    for (std::size_t i = index; i < children_.size(); ++i) {
        if (children_[i]->filedIn_ == list) {
            subPos = std::find(sub.begin(), sub.end(), children_[i].get());
            break;
        }
    }
    // attach does not merge text; callers that can put two texts side by side must call
    // mergeAllText afterwards.
    sub.insert(subPos, child);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::unique_ptr<CQovNodeImpl>(child));
    child->filedIn_ = list;
    child->parent_ = this;
}

std::unique_ptr<CQovNodeImpl> CQovNodeImpl::detach(CQovNodeImpl* child)
{
    std::vector<CQovNodeImpl*>& sub = subList(child->filedIn_);
    sub.erase(std::find(sub.begin(), sub.end(), child));
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    // The caller decides the child's fate: discarding the returned pointer frees the child, while
    // release keeps it alive.
    std::unique_ptr<CQovNodeImpl> owned = std::move(*it);
    children_.erase(it);
    // parent_ is left pointing at the old parent.
    child->filedIn_ = ChildList::None;
    return owned;
}

void CQovNodeImpl::removeChild(CQovNodeImpl* child)
{
    // The returned unique_ptr is discarded here, so the child and its subtree are freed.
    detach(child);
    mergeAllText();
}

int CQovNodeImpl::MergeText()
{
    // Sub-lists keep document order, so the first neighbouring pair in the children list is
    // the first pair of consecutive text children.
    for (std::size_t i = 0; i + 1 < children_.size(); ++i) {
        CQovNodeImpl* first = children_[i].get();
        CQovNodeImpl* second = children_[i + 1].get();
        if (first->filedIn_ == ChildList::Text && second->filedIn_ == ChildList::Text) {
            // Example: adjacent texts "ab" and "cd" become one child "abcd", and the second node
            // is freed by detach.
            first->value_ += second->value_;
            detach(second);
            return 1;
        }
    }
    return 0;
}

void CQovNodeImpl::mergeAllText()
{
    // Each pass joins one pair and rescans from the start, so three adjacent texts take two
    // passes.
    while (MergeText() == 1) {
    }
}

// --- navigation -----------------------------------------------------------------------------

CQovNode* CQovNodeImpl::GetNextSibling()
{
    if (!parent_)
        return nullptr;
    // Only the parent's element sub-list is searched, so text and markup children are skipped. A
    // text or markup node itself is not found there and gets nullptr.
    const auto& siblings = parent_->elements_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end() || it + 1 == siblings.end())
        return nullptr;
    return *(it + 1);
}

CQovNode* CQovNodeImpl::GetPrevSibling()
{
    if (!parent_)
        return nullptr;
    const auto& siblings = parent_->elements_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end() || it == siblings.begin())
        return nullptr;
    return *(it - 1);
}

CQovNode* CQovNodeImpl::GetFirstChild()
{
    childCursor_ = 0;
    setNodeError(QOVX_OK);
    return GetChild(childCursor_);
}

CQovNode* CQovNodeImpl::GetNextChild()
{
    // The cursor stops at the child count, so once past the last child every further call returns
    // nullptr until GetFirstChild resets it.
    if (childCursor_ < GetChildCount())
        ++childCursor_;
    setNodeError(QOVX_OK);
    return GetChild(childCursor_);
}

CQovNode* CQovNodeImpl::GetChild(int index)
{
    // Unlike GetElement, this indexes all children, including text and markup nodes.
    return hasValidIndex(index, children_.size()) ? children_[static_cast<std::size_t>(index)].get() : nullptr;
}

CQovNodeImpl* CQovNodeImpl::findNamed(bool elementsOnly, const char* name, int occurrence) const
{
    // The occurrence must be below the element count even when all children are searched.
    if (!isElement() || !name || !hasValidIndex(occurrence, elements_.size()))
        return nullptr;
    int seen = 0;
    // seen is incremented only when the name matches, because && short-circuits. Example: for
    // children a, b, a and occurrence 1, the third child is returned.
    auto matches = [&](const CQovNodeImpl* node) { return node->name_ == name && seen++ == occurrence; };
    if (elementsOnly) {
        for (CQovNodeImpl* node : elements_)
            if (matches(node))
                return node;
    } else {
        for (const auto& node : children_)
            if (matches(node.get()))
                return node.get();
    }
    return nullptr;
}

CQovNode* CQovNodeImpl::FindChild(const char* name, int occurrence)
{
    return findNamed(false, name, occurrence);
}

CQovNode* CQovNodeImpl::FindElement(const char* name, int occurrence)
{
    return findNamed(true, name, occurrence);
}

CQovNode* CQovNodeImpl::FindPath(const char* path)
{
    if (!path)
        return nullptr;
    CQovNode* node = this;
    std::string_view rest(path);
    while (node && !rest.empty()) {
        const std::size_t dot = rest.find('.');
        std::string part(rest.substr(0, dot));
        // After the last part rest becomes empty, so a trailing dot ends the walk; an empty path
        // returns this node.
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        if (part.empty())
            continue;  // "A..B" reads as "A.B"
        int occurrence = 0;
        if (const std::size_t open = part.find('('); open != std::string::npos) {
            // Example: "b(2)" finds '(' at position 1, strtol reads 2 from "2)", and the part is
            // cut back to "b". A part without parentheses means occurrence 0.
            occurrence = static_cast<int>(std::strtol(part.c_str() + open + 1, nullptr, 10));
            part.resize(open);
        }
        // A missing part makes node null, which ends the loop and returns nullptr.
        node = node->FindChild(part.c_str(), occurrence);
    }
    return node;
}

CQovNode* CQovNodeImpl::GetElement(int index)
{
    if (!isElement() || !hasValidIndex(index, elements_.size()))
        return nullptr;
    return elements_[static_cast<std::size_t>(index)];
}

int CQovNodeImpl::GetElementCount()
{
    return isElement() ? static_cast<int>(elements_.size()) : 0;
}

// --- deleting children ----------------------------------------------------------------------

int CQovNodeImpl::DeleteChild(int index)
{
    if (!hasValidIndex(index, children_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    // removeChild frees the child and merges any texts that become neighbours.
    removeChild(children_[static_cast<std::size_t>(index)].get());
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::deleteNamed(bool elementsOnly, const char* name, int occurrence)
{
    // Besides the checks in findNamed, an element with no element children is refused here with an
    // error rather than simply not matching.
    if (!isElement() || elements_.empty() || !name || !hasValidIndex(occurrence, elements_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    if (CQovNodeImpl* match = findNamed(elementsOnly, name, occurrence))
        removeChild(match);
    // QOVX_OK is returned whether or not a match was found and removed.
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::DeleteChildByName(const char* name, int occurrence)
{
    return deleteNamed(false, name, occurrence);
}

int CQovNodeImpl::DeleteElement(int index)
{
    if (!isElement() || !hasValidIndex(index, elements_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    removeChild(elements_[static_cast<std::size_t>(index)]);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::DeleteElementByName(const char* name, int occurrence)
{
    return deleteNamed(true, name, occurrence);
}

// --- attaching elements ---------------------------------------------------------------------

// Only free element nodes can be adopted: a node that already has an owner, or one that would
// make the tree a cycle, is refused.
bool CQovNodeImpl::acceptsAsChild(const CQovNodeImpl* node) const
{
    if (!node || !node->isElement() || node->parent_ || node->ownedByParser_)
        return false;
    // The walk goes from this node up through every ancestor. Appending a node to itself or to one
    // of its own descendants therefore fails.
    for (const CQovNodeImpl* up = this; up; up = up->parent_)
        if (up == node)
            return false;
    return true;
}

int CQovNodeImpl::validateAttached(CQovNodeImpl* child)
{
    ProcessState& state = processState();
    if (state.validationState == kValidationAutomatic) {
        // In automatic mode, a child whose name is outside the vocabulary (or that cannot be
        // classified) is accepted unchecked, and validation stays automatic.
        if (checker_.Classify(child) != QOVX_OK)
            return setNodeError(QOVX_OK);
        state.validationState = kValidationOn;
    }
    if (state.validationState != kValidationOn)
        return setNodeError(QOVX_OK);
    // CheckChild reads the child's parent, so this must run after attach. A refused child stays
    // attached; only the error code and text report it.
    if (checker_.CheckChild(child) == 1)
        return setNodeError(QOVX_OK);
    return setNodeError(QOVX_ERR_NOT_ALLOWED, checker_.errorText());
}

int CQovNodeImpl::InsertNode(CQovNode* node, int index)
{
    CQovNodeImpl* child = from(node);
    // acceptsAsChild only passes element nodes, so text and markup go through InsertText and
    // InsertComment instead.
    if (!acceptsAsChild(child) || !isInsertIndex(index))
        return setNodeError(QOVX_ERR_INVALID);
    attach(child, static_cast<std::size_t>(index));
    return validateAttached(child);
}

int CQovNodeImpl::AppendNode(CQovNode* node)
{
    CQovNodeImpl* child = from(node);
    if (!acceptsAsChild(child))
        return setNodeError(QOVX_ERR_INVALID);
    attach(child, children_.size());
    return validateAttached(child);
}

CQovNode* CQovNodeImpl::InsertElement(const char* name, int index)
{
    if (!name || !isInsertIndex(index)) {
        setNodeError(QOVX_ERR_INVALID);
        return nullptr;
    }
    CQovNodeImpl* child = createElement(name);
    // The result of InsertNode is not used; the new node is returned even when validation reported
    // QOVX_ERR_NOT_ALLOWED.
    InsertNode(child, index);
    return child;
}

CQovNode* CQovNodeImpl::AddElement(const char* name)
{
    // Unlike InsertElement, an empty name is refused here, and no node error is set for it.
    if (!name || !*name)
        return nullptr;
    CQovNodeImpl* child = createElement(name);
    AppendNode(child);
    return child;
}

// --- process-wide settings ------------------------------------------------------------------

int CQovNodeImpl::SetIndent(int step)
{
    // Stored process-wide, so it applies to every node rather than only this one.
    processState().indentStep = step;
    return QOVX_OK;
}

int CQovNodeImpl::SetValidation(int state)
{
    // Changes the validation state that createElement and validateAttached read for all nodes.
    processState().validationState = state;
    return QOVX_OK;
}

int CQovNodeImpl::SetMessageMode(int mode)
{
    processState().messageMode = mode;
    // Only this node's own checker is updated; each node constructed afterwards reads the new mode
    // from the process state.
    checker_.SetMessageMode(mode);
    return QOVX_OK;
}

int CQovNodeImpl::GetLastError()
{
    // The error is process-wide, so any node reports the result of the last node operation that
    // recorded one.
    return processState().lastNodeError;
}

const char* CQovNodeImpl::GetLastErrorText()
{
    return nodeErrorText();
}

}  // namespace qovx
