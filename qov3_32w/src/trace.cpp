/*
 * Writes trace lines to an append-mode file, hands them to one registered listener, or both. All
 * state sits in one function-local static. The on/off switch is read once through call_once, and
 * the mutex guards the file and the listener. trace cuts the text to 1023 characters and stamps it
 * with local time to the millisecond and the kernel thread id. It writes and flushes the line
 * under the lock, then calls the listener after the lock is released. The file is opened lazily,
 * and once it passes the size limit it is closed and renamed, so the next line starts a new file.
 */
#include "trace.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "errors.h"

namespace qov {

namespace {

struct TraceState {
    std::once_flag switchRead;
    bool enabled = false;
    FILE* file = nullptr;
    TraceListener listener = nullptr;
    void* listenerUser = nullptr;
    std::mutex lock;  // the file and the listener may be reached from more than one engine
};

TraceState& state()
{
    static TraceState s;
    return s;
}

// QOVTRACE stands for the registry value "qovtrace": set and not zero switches the file on.
bool readSwitch()
{
    const char* value = std::getenv("QOVTRACE");
    if (value == nullptr || *value == '\0')
        return false;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 0);
    // A value that is not a number counts as on: "yes" parses nothing, so end equals value and the
    // result is true, while "0" and "0x0" give false.
    return end == value || number != 0;
}

void openFile(TraceState& s, const struct tm& local)
{
    s.file = std::fopen("qovtrace.txt", "a");
    if (s.file == nullptr)
        return;
    std::fprintf(s.file, "---------------- %02d.%02d.%d start new trace ----------------\n", local.tm_mday,
                 local.tm_mon + 1, local.tm_year + 1900);
    std::fflush(s.file);
}

// Past the limit the file is moved aside; the next line opens a new one.
void keepWithinLimit(TraceState& s)
{
    // After the flush in append mode the position is at the end, so ftell gives the file's size.
    if (std::ftell(s.file) < kTraceFileLimit)
        return;
    std::fclose(s.file);
    s.file = nullptr;
    std::rename("qovtrace.txt", "qovtrace.old.txt");
}

}  // namespace

bool traceFileEnabled()
{
    TraceState& s = state();
    std::call_once(s.switchRead, [&s] { s.enabled = readSwitch(); });
    return s.enabled;
}

void setTraceListener(TraceListener listener, void* user)
{
    TraceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.listener = listener;
    s.listenerUser = user;
}

void trace(int instance, const char* format, ...)
{
    const bool toFile = traceFileEnabled();
    TraceState& s = state();
    // This quick test only spares the formatting work when there is nothing to write to; the
    // listener that is actually called is copied later under the lock.
    if (!toFile && s.listener == nullptr)
        return;

    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    timeval tv{};
    gettimeofday(&tv, nullptr);
    struct tm local {};
    // localtime_r keeps the conversion per call, so concurrent engines do not share one static
    // result.
    localtime_r(&tv.tv_sec, &local);
    const TraceLine line{local.tm_hour, local.tm_min,
                         local.tm_sec,  static_cast<int>(tv.tv_usec / 1000),
                         instance,      static_cast<long>(syscall(SYS_gettid)),
                         text};

    TraceListener listener = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        listener = s.listener;
        user = s.listenerUser;
        if (toFile) {
            // A file closed by keepWithinLimit, or one that failed to open, is retried here on the
            // next line.
            if (s.file == nullptr)
                openFile(s, local);
            if (s.file != nullptr) {
                std::fprintf(s.file, "[%02d:%02d:%02d,%03d] %d / %ld  - %s\n", line.hour, line.minute, line.second,
                             line.millisecond, line.instance, line.thread, text);
                std::fflush(s.file);
                keepWithinLimit(s);
            }
        }
    }
    // Outside the lock: a listener may trace itself.
    if (listener != nullptr)
        listener(user, line);
}

void traceError(int instance, int32_t code)
{
    trace(instance, "*** Detected error %d: %s ***", code, errorText(code));
}

std::string toUtf8(const char16_t* s)
{
    std::string out;
    if (s == nullptr)
        return out;
    for (size_t i = 0; s[i] != 0; ++i) {
        uint32_t c = s[i];
        // Reading s[i + 1] stays within the string because s[i] is not NUL, so at worst it is the
        // terminator. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
        // as F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace qov
