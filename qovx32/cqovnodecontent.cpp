// Node content: text children, markup children, attributes and Base64 data.
#include "cqovnode.h"

#include "qovbase64.h"
#include "qovnodeerror.h"
#include "qovtext.h"

#include <algorithm>
#include <new>

namespace qovx {

std::string commentValue(std::string_view text)
{
    // Text already starting with "<!" or "<?" is kept as given. Anything else is wrapped, so "hi"
    // becomes "<!-- hi -->".
    if (text.starts_with("<!") || text.starts_with("<?"))
        return std::string(text);
    std::string value = "<!-- ";
    value.append(text);
    value += " -->";
    return value;
}

// --- text -----------------------------------------------------------------------------------

void CQovNodeImpl::appendText(std::string_view text)
{
    if (endsWithText()) {
        // Extending the trailing text child keeps the rule that no two text children stand side by
        // side, without a merge pass.
        children_.back()->value_.append(text);
        return;
    }
    attach(createText(text), children_.size());
}

int CQovNodeImpl::AddText(const char* text)
{
    if (!text)
        return setNodeError(QOVX_ERR_INVALID);
    if (type_ == QOVX_NODE_TEXT)
        value_ = text;
    else
        appendText(text);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::InsertText(const char* text, int index)
{
    if (!text || !isInsertIndex(index))
        return setNodeError(QOVX_ERR_INVALID);
    attach(createText(text), static_cast<std::size_t>(index));
    // The new text may join a neighbour. Example: children ["a", E], inserting "b" at 1 gives
    // ["a", "b", E], which merges to ["ab", E]. Text indexes may therefore shift.
    mergeAllText();
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::GetTextCount()
{
    if (type_ == QOVX_NODE_TEXT)
        return 1;
    // A prolog counts its text children here, but textAt only reaches text children of elements.
    if (isElement() || type_ == QOVX_NODE_PROLOG)
        return static_cast<int>(texts_.size());
    return 0;
}

// The text an index names: a text node's own value, or an element's text child.
std::string* CQovNodeImpl::textAt(int index)
{
    if (type_ == QOVX_NODE_TEXT)
        return index == 0 ? &value_ : nullptr;
    // Indexes count text children only, in document order, since texts_ follows children_.
    if (isElement() && hasValidIndex(index, texts_.size()))
        return &texts_[static_cast<std::size_t>(index)]->value_;
    return nullptr;
}

const char* CQovNodeImpl::GetText(int index)
{
    // Only this type range sets an error; other misses return nullptr and leave the last error as
    // it was.
    if (type_ >= QOVX_NODE_MARKUP && type_ < QOVX_NODE_ELEMENT) {
        setNodeError(QOVX_ERR_INVALID);
        return nullptr;
    }
    const std::string* text = textAt(index);
    return text ? text->c_str() : nullptr;
}

int CQovNodeImpl::SetText(const char* text, int index)
{
    std::string* target = textAt(index);
    if (!text || !target)
        return setNodeError(QOVX_ERR_INVALID);
    *target = text;
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::DeleteText(int index)
{
    if (!isElement() || !hasValidIndex(index, texts_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    // removeChild also runs the merge pass, although removing a text leaves no new adjacent texts.
    removeChild(texts_[static_cast<std::size_t>(index)]);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::TrimText(int index)
{
    const std::string* text = textAt(index);
    if (!text)
        return 0;
    const std::string_view trimmed = trimSpace(*text);
    // Returns 1 only when trimming shortened the text; otherwise the text is left untouched and 0
    // is returned.
    if (trimmed.size() == text->size())
        return 0;
    // The trimmed view points into the string SetText overwrites, so it is copied into its own
    // string first.
    SetText(std::string(trimmed).c_str(), index);
    return 1;
}

// --- markup ---------------------------------------------------------------------------------

int CQovNodeImpl::AddComment(const char* text)
{
    if (!text)
        return setNodeError(QOVX_ERR_INVALID);
    if (type_ == QOVX_NODE_MARKUP)
        value_ = commentValue(text);
    else if (isElement() || type_ == QOVX_NODE_PROLOG)
        attach(createMarkup(text), children_.size());
    else
        return setNodeError(QOVX_ERR_INVALID);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::InsertComment(const char* text, int index)
{
    if (!text || type_ == QOVX_NODE_TEXT || type_ == QOVX_NODE_MARKUP || !isInsertIndex(index))
        return setNodeError(QOVX_ERR_INVALID);
    // Markup never merges, so no merge pass follows. A prolog is accepted here just as in
    // AddComment.
    attach(createMarkup(text), static_cast<std::size_t>(index));
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::GetCommentCount()
{
    if (type_ == QOVX_NODE_MARKUP)
        return 1;
    if (isElement() || type_ == QOVX_NODE_PROLOG)
        return static_cast<int>(markups_.size());
    return 0;
}

const char* CQovNodeImpl::GetComment(int index)
{
    if (type_ == QOVX_NODE_MARKUP)
        return index == 0 ? value_.c_str() : nullptr;
    if ((isElement() || type_ == QOVX_NODE_PROLOG) && hasValidIndex(index, markups_.size()))
        return markups_[static_cast<std::size_t>(index)]->value_.c_str();
    return nullptr;
}

int CQovNodeImpl::SetComment(const char* text, int index)
{
    std::string* target = nullptr;
    if (type_ == QOVX_NODE_MARKUP && index == 0)
        target = &value_;
    else if ((isElement() || type_ == QOVX_NODE_PROLOG) && hasValidIndex(index, markups_.size()))
        target = &markups_[static_cast<std::size_t>(index)]->value_;
    if (!text || !target)
        return setNodeError(QOVX_ERR_INVALID);
    *target = commentValue(text);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::DeleteComment(int index)
{
    if (!isElement() || !hasValidIndex(index, markups_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    // Removing markup can bring two texts together. Example: ["a", M, "b"] becomes ["ab"].
    removeChild(markups_[static_cast<std::size_t>(index)]);
    return setNodeError(QOVX_OK);
}

// --- attributes -----------------------------------------------------------------------------

CQovAttr* CQovNodeImpl::AddAttribute(const char* name, const char* value)
{
    if (!name || !value) {
        setNodeError(QOVX_ERR_INVALID);
        return nullptr;
    }
    // Duplicate names are allowed; attributes are kept in the order they were added.
    attributes_.push_back(std::make_unique<CQovAttrImpl>(name, value));
    // Marked as node-owned, so a client's Delete on the returned pointer does nothing and the node
    // frees it.
    attributes_.back()->setOwnedByNode();
    setNodeError(QOVX_OK);
    return attributes_.back().get();
}

CQovAttr* CQovNodeImpl::FindAttribute(const char* name)
{
    for (const auto& attribute : attributes_)
        if (name && attribute->name() == name)
            return attribute.get();
    return nullptr;
}

CQovAttr* CQovNodeImpl::FindAttributeByValue(const char* value)
{
    for (const auto& attribute : attributes_)
        if (value && attribute->value() == value)
            return attribute.get();
    return nullptr;
}

CQovAttr* CQovNodeImpl::GetAttribute(int index)
{
    return hasValidIndex(index, attributes_.size()) ? attributes_[static_cast<std::size_t>(index)].get() : nullptr;
}

int CQovNodeImpl::DeleteAttribute(int index)
{
    if (!hasValidIndex(index, attributes_.size()))
        return setNodeError(QOVX_ERR_INVALID);
    // Erasing the unique_ptr frees the attribute, so any pointer a client still holds no longer
    // refers to a live object.
    attributes_.erase(attributes_.begin() + index);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::deleteAttributeWhere(bool (*matches)(const CQovAttrImpl&, const char*), const char* key)
{
    if (!key)
        return setNodeError(QOVX_ERR_INVALID);
    // Only the first matching attribute is removed, even if later ones match too.
    auto it = std::find_if(attributes_.begin(), attributes_.end(),
                           [&](const auto& attribute) { return matches(*attribute, key); });
    if (it == attributes_.end())
        return setNodeError(QOVX_ERR_INVALID);
    attributes_.erase(it);
    return setNodeError(QOVX_OK);
}

int CQovNodeImpl::DeleteAttributeByName(const char* name)
{
    return deleteAttributeWhere([](const CQovAttrImpl& a, const char* key) { return a.name() == key; }, name);
}

int CQovNodeImpl::DeleteAttributeByValue(const char* value)
{
    return deleteAttributeWhere([](const CQovAttrImpl& a, const char* key) { return a.value() == key; }, value);
}

// --- Base64 data ----------------------------------------------------------------------------

int CQovNodeImpl::EncodeData(const unsigned char* data, int length)
{
    // A null pointer with length 0 is allowed and encodes empty input.
    if ((!data && length != 0) || length < 0)
        return setNodeError(QOVX_ERR_INVALID);
    try {
        const std::optional<std::string> text = encodeBase64(data, static_cast<std::size_t>(length));
        if (!text)
            return setNodeError(QOVX_ERR_ENCODE);
        // AddText appends to a trailing text child when there is one, so the Base64 text can join
        // existing text. AddText also sets the node error.
        return AddText(text->c_str());
    } catch (const std::bad_alloc&) {
        return setNodeError(QOVX_ERR_NO_MEMORY);
    }
}

unsigned char* CQovNodeImpl::DecodeData(int index, int* length)
{
    // The length is zeroed first, so every failure path reports 0.
    if (length)
        *length = 0;
    const std::string* text = textAt(index);
    if (!text)
        return nullptr;
    std::optional<std::vector<unsigned char>> bytes = decodeBase64(*text);
    // Empty decoded data counts as a failure and returns nullptr.
    if (!bytes || bytes->empty())
        return nullptr;
    decoded_ = std::move(*bytes);
    if (length)
        *length = static_cast<int>(decoded_.size());
    // The buffer belongs to the node and stays valid only until the next DecodeData call on it or
    // the node's deletion.
    return decoded_.data();
}

}  // namespace qovx
