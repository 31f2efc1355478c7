// What the library would show in a message box goes through the client's hook (default: stderr).
#pragma once

#include "qovx32.h"

namespace qovx {

void setMessageHook(QovxMessageHook hook, void* context);
void showMessage(const char* caption, const char* text);

}  // namespace qovx
