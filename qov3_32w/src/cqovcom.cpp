// Connection engine: construction and deletion, the hidden window, timers, socket events and
// client notification. Discovery and the TCP link are in cqovcom_link.cpp, the send ring in
// cqovcom_send.cpp, the receiver's side in cqovcom_recv.cpp.
#include "cqovcom.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "cqovdebug.h"
#include "cqovserv.h"
#include "errors.h"
#include "trace.h"

namespace {

// Instance numbers only tag trace lines; the engine count tracks engines constructed and not yet
// destroyed.
std::atomic<int> instanceCounter{0};
std::atomic<long> engineCount{0};

const char* reasonName(QOV_NOTIFY reason)
{
    switch (reason) {
    case QOV_CONNECT:
        return "QOV_CONNECT";
    case QOV_CONNECTION_LOST:
        return "QOV_CONNECTION_LOST";
    case QOV_DATA_WAITING:
        return "QOV_DATA_WAITING";
    case QOV_ALL_SENT:
        return "QOV_ALL_SENT";
    case QOV_ERROR:
        return "QOV_ERROR";
    case QOV_MESSAGE_WAITING:
        return "QOV_MESSAGE_WAITING";
    }
    return "QOV_UNKNOWN";
}

}  // namespace

long CQovCom::liveEngines()
{
    return engineCount.load();
}

// Instance numbers start at 1 and grow by one per engine.
CQovCom::CQovCom(QOVHINSTANCE hInstance, CQovServ* service, bool debug)
    : instance_(++instanceCounter)
    , service_(service)
    , receiver_(*this)
{
    ++engineCount;
    // The debug window follows the newest engine: without debug an open window is closed before
    // any trace; with debug it is opened after the window-creation trace.
    if (!debug && CQovDebug::isOpen()) {
        trace("stopping debug");
        CQovDebug::close();
    }
    hWnd_ = QovCreateWindow(windowProc, this);
    trace("RegisterClass: %d - hInstance %ld, Thread Id %ld", hWnd_ ? 1 : 0,
          static_cast<long>(reinterpret_cast<intptr_t>(hInstance)), static_cast<long>(syscall(SYS_gettid)));
    if (debug && !CQovDebug::isOpen())
        CQovDebug::open();
    trace("--- new instance of CQovCom Parent HWND=%d, HWND=%d, hInstance=%d ---", 0,
          static_cast<int>(reinterpret_cast<uintptr_t>(hWnd_)),
          static_cast<int>(reinterpret_cast<intptr_t>(hInstance)));
    // Without a message-layer window no timer or socket event can ever arrive, so the engine
    // records the error and stays idle.
    if (!hWnd_) {
        trace("WSAStartup() failed: %d", -33);  // no event loop for this thread
        lastError_ = -33;
        return;
    }
    trace("WSAStartup() successful");
    // Discovery starts with the short first timer, but its sockets open only when the posted
    // message is dispatched, which lets a client call SetAddress in between.
    netState_ = BROADCAST;
    setTimer(TIMER_NET, kBroadcastFirstMs);
    trace("NetState BROADCAST, timeout 0,5s");
    QovPostMessage(hWnd_, MSG_OPEN_DISCOVERY, 0, 0);
}

CQovCom::~CQovCom()
{
    // Clearing the window's user pointer first makes windowProc ignore any message still
    // dispatched to this window during teardown.
    QovSetWindowUser(hWnd_, nullptr);
    closeUdpSockets();
    killTimer(TIMER_NET);
    killTimer(TIMER_KILL);
    killTimer(TIMER_WATCHDOG);
    killTimer(TIMER_BACKOFF);
    closeTcpSocket();
    trace("CQovCom destructor - socket closed");
    trace("WSACleanup() successful");
    // One error line is traced for each item that clear reports as still queued.
    for (size_t n = ring_.clear(); n > 0; --n)
        trace("Error: SENDBUF NOT EMPTY!!");
    dropUntakenFile();
    --engineCount;
    trace("--- com obj deleted ---");
    // The last engine to be destroyed closes the debug window.
    if (engineCount == 0)
        CQovDebug::close();
    if (hWnd_)
        QovDestroyWindow(hWnd_);
}

bool CQovCom::tracing()
{
    return qov::traceFileEnabled() || CQovDebug::isOpen();
}

void CQovCom::trace(const char* format, ...)
{
    if (!tracing())
        return;  // formatting costs more than the bytes it describes
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts text beyond 1023 bytes and always NUL-terminates.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing the text through "%s" keeps any percent sign in it from being read as a format.
    qov::trace(instance_, "%s", text);
}

void CQovCom::traceLine(const char* text)
{
    trace("%s", text);
}

void CQovCom::traceSocketError(const char* what, int err, bool closing)
{
    trace("Error: %s, %s (close=%d)", what, qov::winsockErrorString(qov::wsaFromErrno(err)), closing ? 1 : 0);
    if (closing)
        trace("Error: closing socket after error");
}

// ---- lifetime -------------------------------------------------------------------------

void CQovCom::detach()
{
    // With service_ null, notify returns early, so no client is told anything from here on.
    service_ = nullptr;
    if (!reconnectAllowed_) {
        // After a fatal message nothing queued can ever be written: do not wait for it.
        ring_.clear();
    }
    // Queued bytes or a running receive handler keep the engine alive, marked bKill_; it ends
    // later through one of the paths that call maybeDeleteSelf.
    if (ring_.queuedBytes() > 0 || lock_) {
        bKill_ = true;
        return;
    }
    // While a window procedure of this engine is on the stack, deletion waits for the outermost
    // return.
    if (depth_ > 0)
        deleteWhenIdle_ = true;
    else
        destroyNow();
}

void CQovCom::maybeDeleteSelf()
{
    // Deletion waits until the outermost handler of this engine has returned.
    deleteWhenIdle_ = true;
    if (depth_ == 0)
        destroyNow();
}

void CQovCom::destroyNow()
{
    delete this;
}

// ---- hidden window ----------------------------------------------------------------------

intptr_t CQovCom::windowProc(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // The user pointer is null once the destructor has started, so late messages are dropped.
    auto* self = static_cast<CQovCom*>(QovGetWindowUser(hWnd));
    if (!self)
        return 0;
    // depth_ counts nested dispatches. A deletion requested inside a handler only sets
    // deleteWhenIdle_, and the object is deleted below after the outermost call, so no member is
    // touched after delete.
    ++self->depth_;
    switch (msg) {
    case QOV_WM_TIMER:
        self->onTimer(static_cast<uint32_t>(wParam));
        break;
    case MSG_SEND_NOTIFY: {
        size_t remaining = self->queuedBytes();
        self->trace("calling from MSG_SEND_NOTIFY, remaining %ld", static_cast<long>(remaining));
        if (remaining > 0)
            self->flush();
        break;
    }
    case MSG_OPEN_DISCOVERY:
        // Runs at most once in practice: only while broadcasting, with no sockets yet, no fixed
        // address, and reconnecting allowed.
        if (self->netState_ == BROADCAST && self->udp_.empty() && self->addressText_.empty() && self->reconnectAllowed_)
            self->openDiscoverySockets();
        break;
    case MSG_SOCKET_NOTIFY:
        self->onSocket(static_cast<int>(wParam), QOV_SELECT_EVENT(lParam), QOV_SELECT_ERROR(lParam));
        break;
    default:
        break;
    }
    if (--self->depth_ == 0 && self->deleteWhenIdle_)
        self->destroyNow();
    return 0;
}

void CQovCom::setTimer(uint32_t id, unsigned ms)
{
    // Both timer helpers do nothing when window creation failed.
    if (hWnd_)
        QovSetTimer(hWnd_, id, ms);
}

void CQovCom::killTimer(uint32_t id)
{
    if (hWnd_)
        QovKillTimer(hWnd_, id);
}

void CQovCom::onTimer(uint32_t id)
{
    killTimer(id);  // every timer is one-shot here
    switch (id) {
    case TIMER_NET:
        // TIMER_NET means something different in each state: the next broadcast cycle, the connect
        // timeout, or the receiver's timeout on the link.
        switch (netState_) {
        case BROADCAST:
            broadcastCycle();
            break;
        case WAIT_FOR_CONNECT:
            trace("Timeout waiting for connect");
            // Only the error code is recorded; the state is not changed here.
            lastError_ = -13;
            break;
        case TCP_CONNECTED:
            receiver_.timeout();
            break;
        default:
            trace("internal error, wrong NetState");
            break;
        }
        break;
    case TIMER_WATCHDOG:
        trace("calling from watchdog timer");
        flush();
        break;
    case TIMER_KILL:
        bKill_ = false;
        maybeDeleteSelf();
        break;
    case TIMER_BACKOFF:
        backoffOver();
        break;
    default:
        break;
    }
}

void CQovCom::onSocket(int sock, int event, int error)
{
    trace("DoSocketNotification, bKill=%d, Lock=%d, iEvent=%d, iError=%d", bKill_, lock_, event,
          qov::wsaFromErrno(error));
    // An event that arrives while a receive handler runs is still handled, unless the engine is
    // also marked for deletion; then it returns without the final deletion check.
    if (lock_) {
        trace("--- RECURSIVE CALL DETECTED ---");
        if (bKill_) {
            trace("--- RECURSIVE CALL WITH KILL DETECTED, EXIT! ---");
            return;
        }
    }
    if (error)
        trace("DoSocketNotification Error: %s", qov::winsockErrorString(qov::wsaFromErrno(error)));
    // tcp_ is -1 when there is no link, so a closed link matches no socket.
    bool isLink = sock == tcp_ && tcp_ >= 0;
    uint32_t closedLink = 0;
    switch (event) {
    case QOV_FD_READ:
        trace("FD_READ %d on socket %d", netState_, sock);
        // Read events go to discovery answers while broadcasting, to the discard path once the
        // engine is marked for deletion, and otherwise to the record slot.
        if (netState_ == BROADCAST && !error && !isLink) {
            readAnswer(sock);
        } else if (netState_ == TCP_CONNECTED && bKill_ && isLink) {
            discardInput();
        } else if (netState_ == TCP_CONNECTED && isLink) {
            receiveIntoSlot();
        } else {
            trace("-------- FD_READ (in WAIT_FOR_CONNECT ?\?) --------");
        }
        break;
    case QOV_FD_WRITE:
        trace("FD_WRITE %d on socket %d", netState_, sock);
        if (netState_ == BROADCAST && !error && !isLink) {
            sendSingleBroadcast(sock);
        } else if (netState_ == TCP_CONNECTED && isLink) {
            // Any write event on the link ends the blocked state, even one that carries an error.
            bBlocked_ = false;
            if (!error) {
                if (ring_.empty()) {
                    if (bKill_) {
                        maybeDeleteSelf();
                        // Returns at once, so no member is read after a possible delete.
                        return;
                    }
                } else {
                    flush();
                }
            }
        } else if (netState_ == WAIT_FOR_CONNECT) {
            trace("-------- FD_WRITE (in WAIT_FOR_CONNECT) --------");
        }
        break;
    case QOV_FD_CONNECT:
        trace("-------- FD_CONNECT --------");
        if (isLink)
            onConnectEvent(error);
        break;
    case QOV_FD_CLOSE:
        trace("-------- FD_CLOSE --------");
        // The link serial is captured before the receiver runs, so a close event compares against
        // the link it was raised for.
        closedLink = linkSerial_;
        // Data still waiting is read before the loss is reported, unless the engine is being
        // deleted.
        if (netState_ == TCP_CONNECTED && isLink && !bKill_) {
            trace("check for unread data");
            receiveIntoSlot();
        }
        // The receiver may have called the client, and a new link may have the old number.
        if (sock == tcp_ && closedLink == linkSerial_)
            connectionLost();
        break;
    default:
        trace("-------- FD_OTHER ?\?? --------");
        break;
    }
    // Every event ends with this check, so a marked engine whose ring drained during the event is
    // deleted, or deferred until the dispatch returns.
    if (ring_.empty() && bKill_)
        maybeDeleteSelf();
}

// ---- reading ------------------------------------------------------------------------------

// One read event for the receiver. While a record waits in the slot nothing is read: the
// message layer pauses the socket until the client has taken the record (resumeReading),
// so a record sent without waiting for READY can never replace the one that waits.
void CQovCom::receiveIntoSlot()
{
    if (recordSize_ > 0) {
        trace("record waiting, reading paused");
        return;
    }
    // lock_ tells onSocket and detach that the receiver is running; detach then keeps the engine
    // alive instead of deleting it.
    lock_ = true;
    receiver_.handle();
    lock_ = false;
}

void CQovCom::resumeReading()
{
    if (netState_ == TCP_CONNECTED && tcp_ >= 0)
        rearmWrite();  // a new selection re-arms the paused read as well
}

// Without its service an engine has nobody to deliver to; it still takes what arrives off the
// link, so that the peer's close is seen and the engine can end.
void CQovCom::discardInput()
{
    // Reads one receiver buffer's worth per read event; later read events drain the rest. A return
    // of 0 is the peer's orderly close, which ends the link.
    uint8_t scratch[CQovReceiver::kBufferBytes];
    long n = receive(scratch, sizeof scratch);
    if (n > 0) {
        trace("no service: %ld bytes discarded", n);
    } else if (n == 0) {
        trace("recv() disconnect: %s", qov::winsockErrorString(0));
        connectionLost();
    }
}

// ---- notification ---------------------------------------------------------------------

int32_t CQovCom::SetNotification(QOVHWND hWnd, uint32_t msg)
{
    // A message code of 0 turns notification off whatever hWnd is. Otherwise a null window is
    // refused with -1, and the previous setting stays.
    if (msg == 0) {
        notifyWnd_ = nullptr;
        notifyMsg_ = 0;
        trace("SetNotification: Old hWnd cleared");
        return 0;
    }
    if (!hWnd) {
        trace("SetNotification: Error hWnd is null");
        return -1;
    }
    notifyWnd_ = hWnd;
    notifyMsg_ = msg;
    trace("SetNotification: Using message code %d", static_cast<int>(msg));
    return 0;
}

int32_t CQovCom::SetCallBack(void* user, QOVPROC callback)
{
    // A null callback is accepted and clears the callback; the result is always 0.
    callback_ = callback;
    callbackUser_ = user;
    if (!callback)
        trace("SetCallBack: cleared");
    return 0;
}

void CQovCom::callback(QOV_NOTIFY reason)
{
    if (!callback_)
        return;
    trace("Callback >>> %s", reasonName(reason));
    // The callback gets the client's user pointer and the service pointer.
    callback_(callbackUser_, service_, reason);
}

void CQovCom::post(QOV_NOTIFY reason)
{
    if (!notifyWnd_ || !notifyMsg_)
        return;
    trace("Notify >>> %s", reasonName(reason));
    // The service goes out as an IQovServ pointer; static_cast to the base adjusts the address
    // where the layout needs it.
    auto service = reinterpret_cast<intptr_t>(static_cast<IQovServ*>(service_));
    // QOV_MESSAGE_WAITING is sent synchronously, so the client's handler runs before post returns;
    // every other reason is queued for the window's thread.
    if (reason == QOV_MESSAGE_WAITING)
        QovSendMessage(notifyWnd_, notifyMsg_, static_cast<uintptr_t>(reason), service);
    else
        QovPostMessage(notifyWnd_, notifyMsg_, static_cast<uintptr_t>(reason), service);
}

void CQovCom::notify(QOV_NOTIFY reason)
{
    // Without its service an engine has nobody to tell: its pointer would be stale.
    if (!service_)
        return;
    // For waiting data the window message goes out before the callback; every other reason calls
    // back first.
    if (reason == QOV_DATA_WAITING) {
        post(reason);
        callback(reason);
        return;
    }
    if (reason != QOV_ALL_SENT)
        trace("Notify/Callback >>> %s", reasonName(reason));
    callback(reason);
    // The callback may delete the service, which detaches the engine and clears service_, so it is
    // checked again before posting.
    if (service_)
        post(reason);
}

void CQovCom::serviceGetState()
{
    if (service_)
        service_->GetState();
}
