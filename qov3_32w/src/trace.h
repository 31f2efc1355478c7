// Trace of the engines: the file "qovtrace.txt" (switched on by the environment variable
// QOVTRACE, read once at the first line) and an optional listener such as the debug window,
// which sees every line even while the file is off. A trace left on for weeks must not fill
// the disk: at kTraceFileLimit the file becomes "qovtrace.old.txt" (replacing the older one)
// and a new file starts.
#pragma once

#include <cstdint>
#include <string>

namespace qov {

struct TraceLine {
    int hour, minute, second, millisecond;
    int instance;  // engine instance number
    long thread;   // id of the calling thread
    std::string text;
};

inline constexpr long kTraceFileLimit = 8L * 1024 * 1024;

using TraceListener = void (*)(void* user, const TraceLine& line);

// printf-style line from the engine with the given instance number.
void trace(int instance, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "*** Detected error %d: %s ***"
void traceError(int instance, int32_t code);
// At most one listener; null clears it.
void setTraceListener(TraceListener listener, void* user);
// Whether the trace file is switched on (reads the switch on first use).
bool traceFileEnabled();
// UTF-8 of a NUL-terminated UTF-16 string, for trace arguments.
std::string toUtf8(const char16_t* s);

}  // namespace qov
