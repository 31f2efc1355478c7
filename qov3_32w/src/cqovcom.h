// Connection engine of a service: finds the network manager (UDP discovery or a fixed
// address), holds the TCP link, writes queued records, hands received bytes to the record
// receiver, reconnects after a loss and notifies the client. Runs on the thread that created
// its service, driven by a hidden window of the message layer.
//
// NetState:
//   (new) -> BROADCAST --answer accepted / SetAddress--> WAIT_FOR_CONNECT --connected--> TCP_CONNECTED
//   WAIT_FOR_CONNECT --connect failed (QOV_ERROR)--> BROADCAST
//   TCP_CONNECTED --loss--> WAIT_FOR_CONNECT (address text) | BROADCAST | stays (fatal message)
//   any but BROADCAST --SetAddress(empty)--> BROADCAST
//   (held after a fatal message) --back-off over--> WAIT_FOR_CONNECT (address text) | BROADCAST
// Entry functions: enterBroadcast(), enterWaitForConnect(), enterTcpConnected(), connectionLost(),
// backoffOver().
//
// Trust on the LAN: with a fixed manager address BROADCAST opens no UDP socket and only
// connects again on each cycle. Without one, the discovery sockets are opened from the loop
// (MSG_OPEN_DISCOVERY), so a client that sets an address right after creating its service
// never asks the LAN; an answer is taken only on a socket that sent a request and only from
// the port the request went to. A fatal message or an outdated manager holds reconnecting for
// kFatalBackoffMs (holdReconnect), then the engine starts over.
//
// Lifetime: the service detaches itself on Delete. An engine with nothing queued and no handler
// running is deleted at once; otherwise it is marked bKill and deletes itself after its last
// record (200 ms later), on a write event that finds the queue empty, or at the broadcast limit.
// An engine is never deleted while one of its own handlers is on the stack. Without its service
// it reads only to discard, so the peer's close is seen; a send that fails for good (reset,
// broken pipe) shuts the link down, which ends it through the close event.
//
// Flow control: one received record fits the slot. While it waits the link is not read
// (receiveIntoSlot) and no READY of the engine's own goes out; taking the record resumes
// reading (resumeReading).
#pragma once

#include <netinet/in.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "cqovheader.h"
#include "cqovmessage.h"
#include "cqovrecv.h"
#include "cqovring.h"
#include "cqovsend.h"
#include "objcount.h"
#include "qov3.h"
#include "qovmsg.h"

class CQovServ;

enum NetState { BROADCAST = 0, WAIT_FOR_CONNECT = 1, TCP_CONNECTED = 2 };

class CQovCom final : private QovReceiverHost {
public:
    static constexpr uint16_t kPort = 23232;
    static constexpr size_t QOV_DATA_SIZE2 = qov::wire::kMaxRecordBytes;
    static constexpr uint32_t MSG_SEND_NOTIFY = 2022;
    static constexpr uint32_t MSG_SOCKET_NOTIFY = 2023;
    static constexpr uint32_t TIMER_NET = 1;
    static constexpr uint32_t TIMER_KILL = 3;
    static constexpr uint32_t TIMER_WATCHDOG = 99;
    static constexpr uint32_t TIMER_BACKOFF = 4;          // end of the hold after a fatal message
    static constexpr uint32_t MSG_OPEN_DISCOVERY = 2024;  // posted at creation, see the constructor
    static constexpr unsigned kFatalBackoffMs = 5 * 60 * 1000;
    static constexpr size_t kMaxLocalAddresses = 10;
    static constexpr int kRecordsPerFlush = 5;
    static constexpr unsigned kBroadcastFirstMs = 500;
    static constexpr unsigned kBroadcastCycleMs = 3000;
    static constexpr unsigned kWatchdogMs = 2000;
    static constexpr unsigned kKillDelayMs = 200;

    CQovCom(QOVHINSTANCE hInstance, CQovServ* service, bool debug);
    CQovCom(const CQovCom&) = delete;
    CQovCom& operator=(const CQovCom&) = delete;

    // Called by the service.
    int32_t Send(const uint8_t* data, size_t len);
    QOVBOOL SetAddress(const QOVCHAR* address);
    const QOVCHAR* GetAddress();
    int32_t SetNotification(QOVHWND hWnd, uint32_t msg);
    int32_t SetCallBack(void* user, QOVPROC callback);
    int32_t lastError() const { return lastError_; }
    int connectionStatus() const { return connectionStatus_; }
    size_t queuedBytes();
    bool hasRecord() const { return recordSize_ > 0; }
    size_t recordSize() const { return recordSize_; }
    // Moves the waiting record to the caller; the slot is empty afterwards.
    CQovSend* takeRecord();
    // Marks the last message as fetched (no message box) and returns a copy, or null.
    CQovMessage* fetchMessage();
    void retryStart();  // after an error during construction
    // Tests and the engine fuzz target: a connected stream socket (a socket pair) becomes the
    // link, as if the connect to the manager had just completed.
    void adoptLink(int fd);
    QOVHWND window() const { return hWnd_; }
    void detach();  // the service is being deleted
    int instance() const { return instance_; }
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool tracing();  // a trace line would be seen (file or debug window)
    NetState netState() const { return netState_; }

    static long liveEngines();
    // Length of the hold after a fatal message (kFatalBackoffMs); tests shorten it.
    static void setReconnectBackoffMs(unsigned ms) { reconnectBackoffMs_ = ms; }

private:
    ~CQovCom() override;

    // Marks an engine operation on the stack: deletion requested meanwhile waits for its end.
    struct Busy {
        explicit Busy(CQovCom& c)
            : com(c)
        {
            ++com.depth_;
        }
        ~Busy()
        {
            if (--com.depth_ == 0 && com.deleteWhenIdle_)
                com.destroyNow();
        }
        CQovCom& com;
    };

    static intptr_t windowProc(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    void onTimer(uint32_t id);
    void onSocket(int sock, int event, int error);
    void maybeDeleteSelf();
    void destroyNow();
    void notify(QOV_NOTIFY reason);
    void callback(QOV_NOTIFY reason);
    void post(QOV_NOTIFY reason);
    void setTimer(uint32_t id, unsigned ms);
    void killTimer(uint32_t id);
    void traceSocketError(const char* what, int err, bool closing);

    // Discovery.
    void enterBroadcast();
    void openDiscoverySockets();
    void closeUdpSockets();
    bool trustedAnswer(int sock, const sockaddr_in& from);
    void holdReconnect();
    void backoffOver();
    bool openUdpSocket(const in_addr& local);
    void sendSingleBroadcast(int sock);
    void broadcastCycle();
    void readAnswer(int sock);
    void outdatedManager();

    // Reading the link.
    void receiveIntoSlot();
    void resumeReading();
    void discardInput();

    // TCP link.
    void enterWaitForConnect();
    void connectToManager();
    void onConnectEvent(int error);
    void enterTcpConnected();
    void connectionLost();
    void closeTcpSocket();
    void serviceGetState();

    // Send ring.
    void flush();
    void blocked();
    void endBrokenLink();
    bool recordWritten(int count);
    void rearmWrite();

    // QovReceiverHost.
    long receive(uint8_t* buffer, size_t size) override;
    void startNetTimer(unsigned ms) override { setTimer(TIMER_NET, ms); }
    void stopNetTimer() override { killTimer(TIMER_NET); }
    void setLastError(int32_t code) override { lastError_ = code; }
    void linkClosed() override { connectionLost(); }
    void queueRecord(const uint8_t* bytes, size_t size) override;
    void sendReady() override;
    void storeForService(const CQovSend& record) override;
    void messageArrived(const CQovMessage& message) override;
    void setClock(std::time_t t) override;
    void traceLine(const char* text) override;
    void handleMessage(const CQovMessage& message);
    void dropUntakenFile();

    int instance_;
    QOVHWND hWnd_ = nullptr;
    CQovServ* service_;
    NetState netState_ = BROADCAST;
    std::vector<int> udp_;
    std::vector<int> asked_;  // UDP sockets that sent a request since they were opened
    int tcp_ = -1;
    uint32_t linkSerial_ = 0;  // counts links made: a socket number alone may be reused
    sockaddr_in broadcastTarget_{};
    sockaddr_in managerTarget_{};
    std::string addressText_;
    std::u16string addressOut_;
    bool managerFound_ = false;
    std::string managerVersion_;
    bool reconnectAllowed_ = true;
    int connectionStatus_ = 1;
    int broadcastCount_ = 0;
    int broadcastLimit_ = 2;
    CQovSendRing ring_;
    bool bBlocked_ = false;
    bool bKill_ = false;
    bool lock_ = false;            // a receive handler runs
    int depth_ = 0;                // window-procedure calls on the stack
    bool deleteWhenIdle_ = false;  // delete requested while a handler ran
    int32_t lastError_ = 0;
    QOVHWND notifyWnd_ = nullptr;
    uint32_t notifyMsg_ = 0;
    QOVPROC callback_ = nullptr;
    void* callbackUser_ = nullptr;
    CQovReceiver receiver_;
    CQovSend received_;  // the record slot for the service
    size_t recordSize_ = 0;
    char16_t lastMessage_[qov::wire::message::Chars] = {};  // kept raw: no object to count
    bool messageFetched_ = true;
    CQovHeader lastWritten_;  // header of the last record written, for our own READY
    qov::LiveCounter<qov::ObjClass::Com> live_;
    static inline unsigned reconnectBackoffMs_ = kFatalBackoffMs;
};
