/* Platform hooks and the debug window's content of the protocol library.
 *
 * The library has no GUI of its own: message boxes go to a message hook, the clock is set
 * through a clock hook (tests record instead of moving the clock), and the debug window's
 * lines, save switch and object report are kept here for a client with a GUI to show. */
#ifndef QOVHOOKS_H
#define QOVHOOKS_H

#include "qov3.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Message box replacement (text, caption); the default writes "caption: text" to stderr. */
typedef void(QOVCALL* QOVMESSAGEHOOK)(void* user, const QOVCHAR* text, const QOVCHAR* caption);
QOVAPI void QOVCALL QovSetMessageHook(QOVMESSAGEHOOK hook, void* user);

/* Sets the PC clock to t (seconds since 1970 UTC); returns 0 or an errno value.
 * The default calls clock_settime(CLOCK_REALTIME). A null hook restores the default. */
typedef int32_t(QOVCALL* QOVCLOCKHOOK)(void* user, QOVTIME t);
QOVAPI void QOVCALL QovSetClockHook(QOVCLOCKHOOK hook, void* user);

/* Debug window ("QOV Debug Window, dblclick to clear"). Lines are UTF-8. */
enum { QOV_DEBUG_LINE = 0, QOV_DEBUG_CLEARED = 1, QOV_DEBUG_OPENED = 2, QOV_DEBUG_CLOSED = 3 };
typedef void(QOVCALL* QOVDEBUGHOOK)(void* user, int32_t event, const char* line);
QOVAPI void QOVCALL QovDebugSetHook(QOVDEBUGHOOK hook, void* user);
QOVAPI QOVBOOL QOVCALL QovDebugIsOpen(void);
QOVAPI const char* QOVCALL QovDebugTitle(void);
QOVAPI int32_t QOVCALL QovDebugLineCount(void);
/* Copies line `index` (NUL-terminated, cut to size - 1); -1 for a bad index or buffer. */
QOVAPI int32_t QOVCALL QovDebugGetLine(int32_t index, char* buffer, int32_t size);
QOVAPI void QOVCALL QovDebugClear(void); /* double-click in the list */
/* "Save debug" / "Stop saving": toggles appending to "qovdbg.txt"; returns the saving state. */
QOVAPI QOVBOOL QOVCALL QovDebugToggleSave(void);
QOVAPI const char* QOVCALL QovDebugSaveCaption(void); /* the button's current caption */
QOVAPI void QOVCALL QovDebugObjectInfo(void);         /* "Object info" button */
/* Connection engines still alive: a deleted service's engine lives on until its logout is
 * out. A client (or a test) that ends waits for 0 instead of a fixed time. */
QOVAPI int32_t QOVCALL QovLiveEngineCount(void);

#ifdef __cplusplus
}
#endif

#endif
