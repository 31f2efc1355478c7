// Debug window content (one per process): every trace line with its time, instance and
// thread, the "Save debug" switch to "qovdbg.txt", the "Object info" report and clearing.
// The library keeps the content; a client with a GUI shows it through qovhooks.h.
#pragma once

#include <string>

class CQovDebug {
public:
    static constexpr size_t kMaxLines = 5000;  // oldest lines go first; a list box is no log file

    static void open();
    static void close();
    static bool isOpen();
    static void append(const std::string& line);
    static void objectInfo();
};
