// Record receiver: turns the bytes of the TCP link into records (state machine QovState).
//
//   HEADER --'S'--> SEND --data>0--> DATA --> dispatch
//      |              \--no data--------------> dispatch
//      +--'L'--> LINK, 'R'--> READY  (read and ignored, -20)
//      +--'E'--> MESSAGE --> message to the client
//      +--other--> throw away one read, stay in HEADER (-20)
//   dispatch of a file record --> BLOBHEADER --len>0--> BLOBDATA --'N'--> BLOBHEADER
//                                      \--len 0-----------> finish   \--'E'--> finish
//                                      \--bad head, bad block, cap passed--> finish (failed)
//
// Every complete record and every error returns to HEADER ("reset": buffer blanked, count 0,
// net timer stopped). Invariants: the record buffer never holds more than 4096 bytes (a
// length field is checked against its maximum before anything is read for it); at most one
// read is pending, per buffer. The engine runs the current handler once per read event
// (handle()) and calls timeout() when its net timer fires.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "cqovblob.h"
#include "cqovmessage.h"
#include "cqovsend.h"
#include "wire.h"

// What the receiver needs from its engine; the engine implements it, tests and the fuzz
// target fake it.
class QovReceiverHost {
public:
    virtual ~QovReceiverHost() = default;
    // One receive call: bytes read, 0 when the peer closed, -errno on failure (-EAGAIN: nothing yet).
    virtual long receive(uint8_t* buffer, size_t size) = 0;
    virtual void startNetTimer(unsigned ms) = 0;
    virtual void stopNetTimer() = 0;
    virtual void setLastError(int32_t code) = 0;
    virtual void linkClosed() = 0;                                    // receive returned 0
    virtual void queueRecord(const uint8_t* bytes, size_t size) = 0;  // echo answer
    virtual void sendReady() = 0;                                     // the engine's own READY
    virtual void storeForService(const CQovSend& record) = 0;
    virtual void messageArrived(const CQovMessage& message) = 0;
    virtual void setClock(std::time_t t) = 0;
    virtual void traceLine(const char* text) = 0;
};

enum class QovState { HEADER = 0, SEND, LINK, MESSAGE, READY, DATA, BLOBHEADER, BLOBDATA };

class CQovReceiver {
public:
    static constexpr unsigned kShortTimeoutMs = 3000;
    static constexpr unsigned kLongTimeoutMs = 10000;  // the trace says 20 s; 10 s is what runs
    static constexpr size_t kBufferBytes = qov::wire::kMaxRecordBytes;
    static constexpr size_t kDiscardBytes = 2048;  // thrown away per unexpected header
    // Largest file one transfer may bring: results files are a few kilobytes and installation
    // files some megabytes; a transfer that goes beyond this fails (-17) and its file is removed.
    static constexpr long long kMaxTransferBytes = 256LL << 20;

    explicit CQovReceiver(QovReceiverHost& host);
    ~CQovReceiver();

    QovState state() const { return state_; }
    void reset();    // to HEADER; an open file transfer is abandoned and removed
    void handle();   // one read event: the current state's handler
    void timeout();  // the net timer fired while connected
    void setTransferCap(long long bytes) { transferCap_ = bytes; }  // tests: a smaller cap

private:
    struct Buffer {
        uint8_t bytes[kBufferBytes];
        size_t count = 0;
        size_t expected = 0;
        bool pending = false;
    };

    // 0 when the part is complete, -22 while bytes are missing, -18/-19 on failure or close.
    int32_t recvData(Buffer& b, size_t size);
    void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void enter(QovState s, unsigned timeoutMs, const char* text);
    void onHeader();
    void onSend();
    void onData();
    void onIgnored(size_t total, const char* text);
    void onMessage();
    void onBlobHeader();
    void onBlobData();
    void discardUnexpected();
    void dispatch();
    void answerEcho();
    void startFileTransfer();
    void finishFile();
    void abandonFile();
    void blockStage(QovState s, unsigned timeoutMs, const char* text);

    QovReceiverHost& host_;
    QovState state_ = QovState::HEADER;
    std::unique_ptr<Buffer> record_;
    std::unique_ptr<Buffer> block_;
    CQovSend current_;
    CQovBlob blob_;
    int blockLen_ = 0;
    FILE* file_ = nullptr;
    std::string filePath_;
    bool transfer_ = false;        // blocks of a file are expected
    bool transferFailed_ = false;  // the record is not delivered at the end
    long long written_ = 0;
    long long transferCap_ = kMaxTransferBytes;
};
