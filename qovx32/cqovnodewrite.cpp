// The node writer: the fixed layout of results documents.
//
// Indentation is the process-wide indent step times the process-wide write depth; a negative
// step writes the whole document as one line. An element with one text child stands on one
// line; an element without children is written as an opening tag directly followed by its
// closing tag, never in the short empty-element form.
#include "cqovnode.h"

#include "qovnodeerror.h"
#include "qovstate.h"
#include "qovstream.h"
#include "qovtext.h"

#include <new>

namespace qovx {
namespace {

void lineFeed(QovOutStream& out)
{
    if (processState().indentStep >= 0)
        out.lineFeed();
}

void indentation(QovOutStream& out)
{
    const ProcessState& state = processState();
    const long blanks = static_cast<long>(state.indentStep) * state.writeDepth;
    if (blanks > 0)
        out.write(std::string(static_cast<std::size_t>(blanks), ' '));
}

}  // namespace

void CQovNodeImpl::writeElement(QovOutStream& out) const
{
    ProcessState& state = processState();
    std::string tag = "<" + name_;
    ++state.writeDepth;
    for (const auto& attribute : attributes_) {
        tag += ' ';
        tag += attribute->name();
        tag += "=\"";
        appendAttributeValue(tag, attribute->value());
        tag += '"';
    }
    tag += '>';
    out.write(tag);
    if (!children_.empty() && children_.front()->type_ != QOVX_NODE_TEXT)
        lineFeed(out);
    for (const auto& child : children_) {
        if (child->type_ != QOVX_NODE_TEXT)
            indentation(out);
        child->writeTo(out);
    }
    --state.writeDepth;
    if (children_.size() > 1 || !elements_.empty() || !markups_.empty())
        indentation(out);
    out.write("</" + name_ + ">");
    lineFeed(out);
}

void CQovNodeImpl::writeTo(QovOutStream& out) const
{
    switch (type_) {
    case QOVX_NODE_TEXT: {
        std::string escaped;
        escaped.reserve(value_.size());
        appendEscapedText(escaped, value_);
        out.write(escaped);
        if (parent_ && parent_->children_.size() > 1)
            lineFeed(out);
        break;
    }
    case QOVX_NODE_MARKUP:
        out.write(value_);
        lineFeed(out);
        break;
    case QOVX_NODE_PROLOG:
        for (const auto& child : children_)
            child->writeTo(out);
        lineFeed(out);
        break;
    default:
        writeElement(out);
    }
}

bool CQovNodeImpl::write(QovOutStream& out) const noexcept
{
    try {
        writeTo(out);
        return true;
    } catch (const std::bad_alloc&) {
        processState().writeDepth = 0;
        return false;
    }
}

int CQovNodeImpl::SaveToStream(QovOutStream* out)
{
    if (!out)
        return setNodeError(QOVX_ERR_INVALID);
    return write(*out) ? QOVX_OK : setNodeError(QOVX_ERR_NO_MEMORY);
}

int CQovNodeImpl::SaveToFile(const char* path)
{
    if (!path)
        return setNodeError(QOVX_ERR_INVALID);
    FileOutStream file(path);
    if (!file.isOpen())
        return setNodeError(QOVX_ERR_FILE_WRITE);
    if (!write(file))
        return setNodeError(QOVX_ERR_NO_MEMORY);
    // A failed write must not pass for a saved document.
    return setNodeError(file.close() ? QOVX_OK : QOVX_ERR_FILE_WRITE);
}

int CQovNodeImpl::SaveToConsole()
{
    ConsoleOutStream console;
    return write(console) ? QOVX_OK : setNodeError(QOVX_ERR_NO_MEMORY);
}

}  // namespace qovx
