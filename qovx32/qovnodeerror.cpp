/*
 * Records the last node error code and its text in the shared ProcessState. The setters return the
 * code so callers can write `return setNodeError(...)`, and nodeErrorText reads the stored state
 * back.
 */
#include "qovnodeerror.h"

#include "qovstate.h"
#include "qovx32.h"

namespace qovx {

int setNodeError(int code)
{
    processState().lastNodeError = code;
    return code;
}

int setNodeError(int code, const std::string& text)
{
    // The text is stored before the code; the one-argument overload changes only the code and
    // keeps any earlier text.
    processState().lastNodeErrorText = text;
    return setNodeError(code);
}

void clearNodeError()
{
    ProcessState& state = processState();
    state.lastNodeError = QOVX_OK;
    state.lastNodeErrorText.clear();
}

const char* nodeErrorText()
{
    const ProcessState& state = processState();
    // Three codes have fixed texts. Any other code returns the stored text, which is whatever was
    // last set, or empty after clearNodeError. The pointer stays valid only until that text
    // changes.
    switch (state.lastNodeError) {
    case QOVX_OK:
        return "";
    case QOVX_ERR_INVALID:
        return "invalid argument";
    case QOVX_ERR_FILE_WRITE:
        return "can't write to file";
    default:
        return state.lastNodeErrorText.c_str();
    }
}

}  // namespace qovx
