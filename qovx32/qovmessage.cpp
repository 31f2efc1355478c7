/*
 * Sends the library's user-facing messages either to a client-installed callback or, when none is
 * set, to stderr. setMessageHook stores the function and its context in a function-local static
 * that showMessage reads on every call, so a hook set once applies to every later message.
 */
#include "qovmessage.h"

#include "qovx32.h"

#include <cstdio>
#include <string>

namespace qovx {
namespace {

struct Hook {
    QovxMessageHook function = nullptr;
    void* context = nullptr;
};

Hook& currentHook()
{
    static Hook hook;
    return hook;
}

// One line per message, so a log stays line-oriented.
void writeToStderr(const char* caption, const char* text)
{
    std::string line = std::string(caption) + ": " + text;
    // Trailing line breaks are dropped first, then inner ones become spaces, so caption "E" with
    // text "a\nb\n" prints "E: a b".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void setMessageHook(QovxMessageHook hook, void* context)
{
    // Passing a null hook makes showMessage fall back to stderr again.
    currentHook() = Hook{hook, context};
}

void showMessage(const char* caption, const char* text)
{
    const Hook& hook = currentHook();
    if (hook.function)
        hook.function(hook.context, caption, text);
    else
        writeToStderr(caption, text);
}

}  // namespace qovx
