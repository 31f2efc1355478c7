/*
 * Routes clock setting and message display to host callbacks registered through the C entry
 * points, falling back to clock_settime and a stderr line when none is set. One mutex guards both
 * callback and user pairs; callers copy a pair under it and call outside it, so a hook can replace
 * hooks without deadlocking.
 */
#include "hooks.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "qovhooks.h"
#include "trace.h"

namespace {

std::mutex hookLock;
QOVMESSAGEHOOK messageHook = nullptr;
void* messageUser = nullptr;
QOVCLOCKHOOK clockHook = nullptr;
void* clockUser = nullptr;

}  // namespace

namespace qov {

int setSystemClock(std::time_t t)
{
    QOVCLOCKHOOK hook;
    void* user;
    {
        std::lock_guard g(hookLock);
        hook = clockHook;
        user = clockUser;
    }
    if (hook)
        return hook(user, static_cast<QOVTIME>(t));
    timespec ts{};
    ts.tv_sec = t;
    // A hook's result is passed through as it is; without a hook the result is 0 or the errno of
    // clock_settime.
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

void showMessageBox(const char16_t* text, const char16_t* caption)
{
    QOVMESSAGEHOOK hook;
    void* user;
    {
        std::lock_guard g(hookLock);
        hook = messageHook;
        user = messageUser;
    }
    if (hook) {
        hook(user, text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", toUtf8(caption).c_str(), toUtf8(text).c_str());
}

}  // namespace qov

extern "C" {

QOVAPI void QOVCALL QovSetMessageHook(QOVMESSAGEHOOK hook, void* user)
{
    std::lock_guard g(hookLock);
    messageHook = hook;
    messageUser = user;
}

QOVAPI void QOVCALL QovSetClockHook(QOVCLOCKHOOK hook, void* user)
{
    std::lock_guard g(hookLock);
    clockHook = hook;
    clockUser = user;
}
}
