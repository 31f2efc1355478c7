// Connection engine: the send ring and its flush to the TCP link.
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>

#include <cerrno>

#include "cqovcom.h"
#include "errors.h"
#include "trace.h"
#include "wire.h"

int32_t CQovCom::Send(const uint8_t* data, size_t len)
{
    Busy busy(*this);
    if (len > QOV_DATA_SIZE2) {
        trace("Error: Send: Datasize (%d) too big (>QOV_DATA_SIZE2)", static_cast<int>(len));
        lastError_ = -17;
        return -17;
    }
    {
        std::lock_guard guard(ring_.lock());
        if (ring_.push(data, len) != 0) {
            trace("Error: Send: ringbuffer overflow");
            return -5;
        }
    }
    trace("Send: Netstate=%d, bBlocked=%d", netState_, bBlocked_);
    if (netState_ == TCP_CONNECTED && !bBlocked_ && tcp_ >= 0) {
        trace("calling from Send");
        flush();
    }
    return 0;
}

size_t CQovCom::queuedBytes()
{
    std::lock_guard guard(ring_.lock());
    return ring_.queuedBytes();
}

void CQovCom::rearmWrite()
{
    // The message layer reports writability once per selection: ask again.
    if (tcp_ >= 0)
        QovAsyncSelect(tcp_, hWnd_, MSG_SOCKET_NOTIFY,
                       QOV_FD_READ | QOV_FD_WRITE | QOV_FD_ACCEPT | QOV_FD_CONNECT | QOV_FD_CLOSE);
}

// Writes up to 5 records, in one gathered write where the socket takes them, then yields.
void CQovCom::flush()
{
    std::lock_guard guard(ring_.lock());
    killTimer(TIMER_WATCHDOG);
    if (tcp_ < 0 || netState_ != TCP_CONNECTED)
        return;
    int count = 0;
    bool doInfo = false;
    while (!ring_.empty()) {
        if (count == kRecordsPerFlush) {
            // Yield to the message loop; the rest follows with MSG_SEND_NOTIFY.
            if (!QovPostMessage(hWnd_, MSG_SEND_NOTIFY, 0, 0))
                trace(">>> PostMessage MSG_SEND_NOTIFY %d to HWND %d NOT successful", MSG_SEND_NOTIFY,
                      static_cast<int>(reinterpret_cast<uintptr_t>(hWnd_)));
            setTimer(TIMER_WATCHDOG, kWatchdogMs);
            return;
        }
        iovec parts[kRecordsPerFlush];
        size_t batch = std::min<size_t>(ring_.records(), static_cast<size_t>(kRecordsPerFlush - count));
        parts[0] = {const_cast<uint8_t*>(ring_.frontData()), ring_.frontRemaining()};
        for (size_t k = 1; k < batch; ++k)
            parts[k] = {const_cast<uint8_t*>(ring_.at(k).data()), ring_.at(k).size()};
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = batch;
        auto n = ::sendmsg(tcp_, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            int err = errno;
            if (err == EAGAIN || err == EWOULDBLOCK) {
                blocked();
            } else {
                trace("send() failed: %s", qov::winsockErrorString(qov::wsaFromErrno(err)));
                lastError_ = -5;
                if (err == EINPROGRESS || err == EINTR) {
                    QovPostMessage(hWnd_, MSG_SEND_NOTIFY, 0, 0);
                    lastError_ = 0;
                } else {
                    endBrokenLink();
                }
            }
            return;
        }
        for (auto left = static_cast<size_t>(n); left > 0;) {
            const size_t remaining = ring_.frontRemaining();
            if (left < remaining) {
                // The rest of this record goes first when the socket takes data again.
                ring_.advance(left);
                blocked();
                return;
            }
            doInfo = recordWritten(++count);
            ring_.advance(remaining);
            left -= remaining;
        }
    }
    trace("Notify/Callback >>> QOV_ALL_SENT");
    if (doInfo)
        notify(QOV_ALL_SENT);
    if (bKill_) {
        trace("Killing obj in 200ms");
        setTimer(TIMER_KILL, kKillDelayMs);
    }
}

// A reset or broken pipe: the link cannot carry anything any more. Shutting it down makes the
// message layer report the close, so the loss is handled from the loop and not from inside
// the client's Send.
void CQovCom::endBrokenLink()
{
    trace("Error: link broken, closing");
    bBlocked_ = true;
    killTimer(TIMER_WATCHDOG);
    shutdown(tcp_, SHUT_RDWR);
}

void CQovCom::blocked()
{
    trace("WSAEWOULDBLOCK");
    setTimer(TIMER_WATCHDOG, kWatchdogMs);
    bBlocked_ = true;
    rearmWrite();
}

// Bookkeeping for the front record, which the socket has taken completely; returns bDoInfo.
bool CQovCom::recordWritten(int count)
{
    const std::vector<uint8_t>& rec = ring_.frontRecord();
    char16_t head[qov::wire::hdr::Chars];
    qov::wire::fromWire(rec.data(), qov::wire::hdr::Chars, head);
    lastWritten_.assign(head);
    const char16_t id = head[qov::wire::hdr::Id];
    const bool doInfo = id == qov::wire::kSendId || id == qov::wire::kMessageId ||
                        (id == qov::wire::kBlobId && rec.size() > 2 * qov::wire::blob::Flag &&
                         rec[2 * qov::wire::blob::Flag] == 'E' && rec[2 * qov::wire::blob::Flag + 1] == 0);
    bBlocked_ = false;
    lastError_ = 0;
    if (tracing())  // the name costs two allocations per record: only when someone reads it
        trace("%s %d Bytes sent, count=%d, bDoInfo=%d", qov::toUtf8(CQovHeader::idName(id).c_str()).c_str(),
              static_cast<int>(rec.size()), count, doInfo ? 1 : 0);
    return doInfo;
}
