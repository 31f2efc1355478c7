// Node object: element, text, markup or prolog node of a results tree.
//
// Invariants: every child stands once in children_ and once in exactly one sub-list (texts_,
// markups_, elements_), chosen by its type when attached; each sub-list keeps the order of
// children_; no two text children stand side by side (every operation that could put them
// together merges them).
#pragma once

#include "cqovattr.h"
#include "cqovchk.h"
#include "qovx32.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qovx {

class CQovNodeImpl final : public CQovNode {
public:
    // Which sub-list of its parent a child was filed in.
    enum class ChildList { None, Text, Markup, Element };

    // Factories apply the construction rules (last node error reset, validation state).
    static CQovNodeImpl* createElement(std::string_view name);
    static CQovNodeImpl* createText(std::string_view text);
    static CQovNodeImpl* createMarkup(std::string_view text);
    static CQovNodeImpl* createProlog();
    static CQovNodeImpl* from(CQovNode* node) { return static_cast<CQovNodeImpl*>(node); }

    ~CQovNodeImpl();

    void QOVX_CALL Delete() override;
    const char* QOVX_CALL GetName() override { return name_.c_str(); }
    int QOVX_CALL SetName(const char* name) override;
    int QOVX_CALL GetType() override { return type_; }
    CQovNode* QOVX_CALL GetParent() override { return parent_; }
    CQovNode* QOVX_CALL GetNextSibling() override;
    CQovNode* QOVX_CALL GetPrevSibling() override;
    CQovNode* QOVX_CALL GetFirstChild() override;
    CQovNode* QOVX_CALL GetNextChild() override;
    int QOVX_CALL GetChildCount() override { return static_cast<int>(children_.size()); }
    CQovNode* QOVX_CALL GetChild(int index) override;
    CQovNode* QOVX_CALL FindChild(const char* name, int occurrence) override;
    int QOVX_CALL DeleteChild(int index) override;
    int QOVX_CALL DeleteChildByName(const char* name, int occurrence) override;
    int QOVX_CALL InsertText(const char* text, int index) override;
    int QOVX_CALL InsertComment(const char* text, int index) override;
    CQovNode* QOVX_CALL InsertElement(const char* name, int index) override;
    int QOVX_CALL InsertNode(CQovNode* node, int index) override;
    CQovNode* QOVX_CALL FindPath(const char* path) override;
    int QOVX_CALL AddText(const char* text) override;
    int QOVX_CALL GetTextCount() override;
    const char* QOVX_CALL GetText(int index) override;
    int QOVX_CALL SetText(const char* text, int index) override;
    int QOVX_CALL DeleteText(int index) override;
    int QOVX_CALL AddComment(const char* text) override;
    int QOVX_CALL GetCommentCount() override;
    const char* QOVX_CALL GetComment(int index) override;
    int QOVX_CALL SetComment(const char* text, int index) override;
    int QOVX_CALL DeleteComment(int index) override;
    int QOVX_CALL AppendNode(CQovNode* node) override;
    CQovNode* QOVX_CALL AddElement(const char* name) override;
    int QOVX_CALL GetElementCount() override;
    CQovNode* QOVX_CALL GetElement(int index) override;
    CQovNode* QOVX_CALL FindElement(const char* name, int occurrence) override;
    int QOVX_CALL DeleteElement(int index) override;
    int QOVX_CALL DeleteElementByName(const char* name, int occurrence) override;
    CQovAttr* QOVX_CALL AddAttribute(const char* name, const char* value) override;
    int QOVX_CALL GetAttributeCount() override { return static_cast<int>(attributes_.size()); }
    CQovAttr* QOVX_CALL FindAttribute(const char* name) override;
    CQovAttr* QOVX_CALL FindAttributeByValue(const char* value) override;
    CQovAttr* QOVX_CALL GetAttribute(int index) override;
    int QOVX_CALL DeleteAttribute(int index) override;
    int QOVX_CALL DeleteAttributeByName(const char* name) override;
    int QOVX_CALL DeleteAttributeByValue(const char* value) override;
    int QOVX_CALL SaveToFile(const char* path) override;
    int QOVX_CALL SaveToConsole() override;
    int QOVX_CALL GetLastError() override;
    int QOVX_CALL EncodeData(const unsigned char* data, int length) override;
    unsigned char* QOVX_CALL DecodeData(int index, int* length) override;
    void QOVX_CALL DeletingDestructor(unsigned flags) override;
    int QOVX_CALL SetType(int type) override;
    int QOVX_CALL TrimText(int index) override;
    const char* QOVX_CALL GetLastErrorText() override;
    int QOVX_CALL SaveToStream(QovOutStream* out) override;
    int QOVX_CALL SetIndent(int step) override;
    int QOVX_CALL SetValidation(int state) override;
    int QOVX_CALL SetMessageMode(int mode) override;
    int QOVX_CALL MergeText() override;
    int QOVX_CALL SetParent(CQovNode* node) override;

    // Library-internal.
    bool isElement() const { return type_ >= QOVX_NODE_ELEMENT; }
    const std::string& value() const { return value_; }
    // A parser's root and prolog belong to the parser; a client's Delete leaves them alone.
    void setOwnedByParser() { ownedByParser_ = true; }
    // Appends text without a new node when the last child already is text (same result as
    // appending a text child and merging it with the one before).
    void appendText(std::string_view text);
    bool endsWithText() const { return !children_.empty() && children_.back()->filedIn_ == ChildList::Text; }
    // Writes this node's subtree; false if memory ran out on the way.
    bool write(QovOutStream& out) const noexcept;

private:
    CQovNodeImpl(int type, std::string_view name, std::string_view value);

    static ChildList listFor(int type);
    std::vector<CQovNodeImpl*>& subList(ChildList list);
    bool hasValidIndex(int index, std::size_t size) const;
    bool isInsertIndex(int index) const;
    bool acceptsAsChild(const CQovNodeImpl* node) const;
    void attach(CQovNodeImpl* child, std::size_t index);
    std::unique_ptr<CQovNodeImpl> detach(CQovNodeImpl* child);
    void removeChild(CQovNodeImpl* child);
    void mergeAllText();
    int validateAttached(CQovNodeImpl* child);
    CQovNodeImpl* findNamed(bool elementsOnly, const char* name, int occurrence) const;
    int deleteNamed(bool elementsOnly, const char* name, int occurrence);
    std::string* textAt(int index);
    int deleteAttributeWhere(bool (*matches)(const CQovAttrImpl&, const char*), const char* key);
    void writeTo(QovOutStream& out) const;
    void writeElement(QovOutStream& out) const;

    CQovNodeImpl* parent_ = nullptr;
    std::string name_;
    std::string value_;
    int type_;
    int childCursor_ = 0;
    std::vector<unsigned char> decoded_;
    CQovChkImpl checker_;  // the node's own checker, part of the node
    std::vector<std::unique_ptr<CQovAttrImpl>> attributes_;
    std::vector<std::unique_ptr<CQovNodeImpl>> children_;
    std::vector<CQovNodeImpl*> texts_;
    std::vector<CQovNodeImpl*> markups_;
    std::vector<CQovNodeImpl*> elements_;
    ChildList filedIn_ = ChildList::None;
    bool ownedByParser_ = false;
};

// The value a markup node gets for a comment text: markup as given, anything else as a comment.
std::string commentValue(std::string_view text);

}  // namespace qovx
