// The process-wide last node error and its text.
#pragma once

#include <string>

namespace qovx {

// Stores code as the last node error and returns it.
int setNodeError(int code);
// The same with a text (the rule message after a refused element).
int setNodeError(int code, const std::string& text);
// Node construction: error 0 and an empty text.
void clearNodeError();
// Text for the last node error.
const char* nodeErrorText();

}  // namespace qovx
