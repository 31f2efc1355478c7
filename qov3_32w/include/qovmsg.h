/* Message layer of the protocol library: windows with procedures, posted and sent
 * messages, timers and socket readiness as window messages, one epoll set per thread.
 *
 * A host with its own event loop watches QovGetEventFd() and calls QovProcessEvents(0)
 * when it is readable; a client without a loop calls QovProcessEvents(timeoutMs) itself.
 * Windows, their timers and their sockets belong to the thread that created the window. */
#ifndef QOVMSG_H
#define QOVMSG_H

#include <stdint.h>

#ifndef QOVMSG_API
#define QOVMSG_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QovWindow_* QOVHWND; /* same handle type as in qov3.h */
typedef intptr_t (*QOVWNDPROC)(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

/* Messages the layer itself generates. */
#define QOV_WM_TIMER 0x0113u /* wParam = timer id */

/* Socket events for QovAsyncSelect; lParam of the socket message = event | (error << 16),
 * wParam = the socket, error = the errno value of a failed connect or a broken link. */
#define QOV_FD_READ 0x01
#define QOV_FD_WRITE 0x02
#define QOV_FD_ACCEPT 0x08
#define QOV_FD_CONNECT 0x10
#define QOV_FD_CLOSE 0x20
#define QOV_SELECT_EVENT(l) ((int)((l)&0xFFFF))
#define QOV_SELECT_ERROR(l) ((int)(((l) >> 16) & 0xFFFF))

QOVMSG_API QOVHWND QovCreateWindow(QOVWNDPROC proc, void* user);
/* Drops the window's timers, socket selections and pending messages. Returns 0 or -1. */
QOVMSG_API int QovDestroyWindow(QOVHWND hWnd);
QOVMSG_API int QovIsWindow(QOVHWND hWnd);
QOVMSG_API void* QovGetWindowUser(QOVHWND hWnd);
QOVMSG_API void QovSetWindowUser(QOVHWND hWnd, void* user);

/* Queues the message for the window's thread; safe from any thread. 1 = queued, 0 = no window. */
QOVMSG_API int QovPostMessage(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
/* Calls the procedure at once on the calling thread (the window's own thread). */
QOVMSG_API intptr_t QovSendMessage(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

/* A periodic timer per window and id; setting it again restarts it. 1 = set, 0 = failed. */
QOVMSG_API int QovSetTimer(QOVHWND hWnd, uint32_t id, uint32_t elapseMs);
QOVMSG_API int QovKillTimer(QOVHWND hWnd, uint32_t id);

/* Asks for socket events as message msg to hWnd (events 0 or hWnd null: stop watching).
 * Read events repeat while data waits; a write event comes once after each call (and after a
 * connect), so call again after a send that would block. Close comes once, after all data
 * was read; a read that the handler left unread pauses until the next call, and a link that
 * breaks (reset, hang-up) meanwhile is reported as close at once. Returns 0 or -1. */
QOVMSG_API int QovAsyncSelect(int sock, QOVHWND hWnd, uint32_t msg, int32_t events);

/* The thread's epoll descriptor: readable whenever QovProcessEvents has work. */
QOVMSG_API int QovGetEventFd(void);
/* Dispatches what is due, waiting up to timeoutMs (-1 = forever) when nothing is.
 * Returns the number of messages dispatched, or -1 on a failure of the wait. */
QOVMSG_API int QovProcessEvents(int timeoutMs);

#ifdef __cplusplus
}
#endif

#endif
