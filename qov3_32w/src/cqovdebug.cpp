/*
 * Keeps the newest kMaxLines trace lines in one process-wide ring while the debug window is open,
 * can also append each line to qovdbg.txt, and reports open, close, clear and every new line to a
 * hook the host installs. open installs onTrace as the trace listener, which adds time, instance
 * and thread to each line and hands it to append; close removes the listener, closes the save file
 * and empties the ring. The exported C functions let a host read lines by index from the oldest,
 * clear, toggle saving and ask for an object count table. A recursive mutex guards the state, and
 * the hook is called with it held, so a hook that calls these functions back on the same thread
 * does not block.
 */
#include "cqovdebug.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "cqovcom.h"
#include "objcount.h"
#include "qovhooks.h"
#include "trace.h"

namespace {

struct DebugWindow {
    std::recursive_mutex lock;
    std::atomic<bool> open{false};
    // Ring of the newest lines (a plain array: no std template is exported from the library).
    std::unique_ptr<std::string[]> lines{new std::string[CQovDebug::kMaxLines]};
    size_t first = 0;
    size_t count = 0;
    // Index i counts from the oldest line: with first at 2, line(1) is slot 3 modulo kMaxLines.
    std::string& line(size_t i) { return lines[(first + i) % CQovDebug::kMaxLines]; }
    void clear()
    {
        // Only the slots in use are cleared; first goes back to 0 so the next line lands in slot
        // 0.
        for (size_t i = 0; i < count; ++i)
            line(i).clear();
        first = count = 0;
    }
    FILE* save = nullptr;
    QOVDEBUGHOOK hook = nullptr;
    void* hookUser = nullptr;
};

DebugWindow& window()
{
    // Created on first use and shared by every engine and every exported function.
    static DebugWindow w;
    return w;
}

void tell(int32_t event, const char* line)
{
    DebugWindow& w = window();
    if (w.hook)
        w.hook(w.hookUser, event, line);
}

void onTrace(void*, const qov::TraceLine& l)
{
    char prefix[96];
    // The prefix is time of day to the millisecond, then instance and thread, followed by the
    // trace text.
    std::snprintf(prefix, sizeof prefix, "[%02d:%02d:%02d:%03d] %d / %ld  ", l.hour, l.minute, l.second, l.millisecond,
                  l.instance, l.thread);
    CQovDebug::append(prefix + l.text);
}

}  // namespace

void CQovDebug::open()
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    // A second open leaves the listener and the ring as they are and sends no second opened event.
    if (w.open)
        return;
    w.open = true;
    qov::setTraceListener(onTrace, nullptr);
    tell(QOV_DEBUG_OPENED, nullptr);
}

void CQovDebug::close()
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    if (!w.open)
        return;
    qov::setTraceListener(nullptr, nullptr);
    w.open = false;
    if (w.save) {
        std::fclose(w.save);
        w.save = nullptr;
    }
    w.clear();
    tell(QOV_DEBUG_CLOSED, nullptr);
}

bool CQovDebug::isOpen()
{
    return window().open;
}

void CQovDebug::append(const std::string& line)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    if (!w.open)
        return;
    // When the ring is full the oldest line is dropped: first moves on by one, and the new line
    // then goes into the slot that held the oldest.
    if (w.count == kMaxLines) {
        w.line(0).clear();
        w.first = (w.first + 1) % kMaxLines;
        --w.count;
    }
    w.line(w.count++) = line;
    if (w.save) {
        std::fprintf(w.save, "%s\n", line.c_str());
        // Flushed after every line, so the file holds each line already appended even if the
        // process ends.
        std::fflush(w.save);
    }
    tell(QOV_DEBUG_LINE, line.c_str());
}

void CQovDebug::objectInfo()
{
    using qov::ObjClass;
    // Every service holds a fixed set of objects of its own, so these are taken off the totals.
    const long services = qov::liveObjects(ObjClass::Serv);
    // Objects every service holds itself: its engine, LINK record and block buffer once,
    // two SEND records (with their references) and four headers.
    struct Row {
        const char* format;
        ObjClass c;
        long perService;
        bool dashAfter;
    };
    static const Row rows[] = {
        {"CQovServ\t\t%ld\t%ld", ObjClass::Serv, 0, false},
        {"CQovCom\t\t%ld\t%ld", ObjClass::Com, 1, false},
        {"CQovLink\t\t%ld\t%ld", ObjClass::Link, 1, false},
        {"CQovReady\t\t%ld\t%ld", ObjClass::Ready, 0, true},
        {"CQovSend\t\t%ld\t%ld", ObjClass::Send, 2, false},
        {"CQovHeader\t\t%ld\t%ld", ObjClass::Header, 4, false},
        {"CQovReference \t%ld\t%ld", ObjClass::Reference, 2, true},
        {"CQovData\t\t%ld\t%ld", ObjClass::Data, 0, false},
        {"CQovFile\t\t%ld\t%ld", ObjClass::File, 0, false},
        {"CQovVehicle\t\t%ld\t%ld", ObjClass::Vehicle, 0, false},
        {"CQovOrder\t\t%ld\t%ld", ObjClass::Order, 0, true},
        {"CQovBlob\t\t%ld\t%ld", ObjClass::Blob, 1, false},
        {"CQovMessage \t%ld\t%ld", ObjClass::Message, 0, true},
    };
    const std::string dashes(61, '-');
    append("");
    append("Object Count:\t\tTotal\tUser");
    append(dashes);
    for (const Row& r : rows) {
        char line[96];
        long total = qov::liveObjects(r.c);
        // The User column is the total less perService for each live service: 14 headers with 3
        // services gives 14 − 4·3 = 2.
        std::snprintf(line, sizeof line, r.format, total, total - r.perService * services);
        append(line);
        if (r.dashAfter)
            append(dashes);
    }
    append("");
}

extern "C" {

QOVAPI void QOVCALL QovDebugSetHook(QOVDEBUGHOOK hook, void* user)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    w.hook = hook;
    w.hookUser = user;
}

QOVAPI QOVBOOL QOVCALL QovDebugIsOpen(void)
{
    return CQovDebug::isOpen() ? 1 : 0;
}

QOVAPI const char* QOVCALL QovDebugTitle(void)
{
    return "QOV Debug Window, dblclick to clear";
}

QOVAPI int32_t QOVCALL QovDebugLineCount(void)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    return static_cast<int32_t>(w.count);
}

QOVAPI int32_t QOVCALL QovDebugGetLine(int32_t index, char* buffer, int32_t size)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    // Returns -1 for a missing buffer, a size of 0 or less, or an index outside the lines held.
    if (!buffer || size <= 0 || index < 0 || static_cast<size_t>(index) >= w.count)
        return -1;
    // snprintf cuts the line to size−1 characters and always ends it with a terminator.
    std::snprintf(buffer, static_cast<size_t>(size), "%s", w.line(static_cast<size_t>(index)).c_str());
    return 0;
}

QOVAPI void QOVCALL QovDebugClear(void)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    w.clear();
    tell(QOV_DEBUG_CLEARED, nullptr);
}

QOVAPI QOVBOOL QOVCALL QovDebugToggleSave(void)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    if (w.save) {
        std::fclose(w.save);
        w.save = nullptr;
    } else if (w.open) {
        // Appends to qovdbg.txt in the working directory, and only while the window is open; the
        // result tells whether saving is on.
        w.save = std::fopen("qovdbg.txt", "a");  // not openable: nothing changes
    }
    return w.save ? 1 : 0;
}

QOVAPI const char* QOVCALL QovDebugSaveCaption(void)
{
    DebugWindow& w = window();
    std::lock_guard g(w.lock);
    return w.save ? "Stop saving" : "Save debug";
}

QOVAPI void QOVCALL QovDebugObjectInfo(void)
{
    CQovDebug::objectInfo();
}

QOVAPI int32_t QOVCALL QovLiveEngineCount(void)
{
    return static_cast<int32_t>(CQovCom::liveEngines());
}
}
