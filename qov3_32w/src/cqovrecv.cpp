/*
 * Reads records from a link in small steps as a state machine. Each handle() call runs the step
 * for state_, and recvData adds bytes to record_ or block_ until that step's expected size is
 * reached; a short read just returns until the next call. The header id picks the next state. SEND
 * records are delivered through the host, or, for file data, lead to a BLOBHEADER/BLOBDATA loop
 * that writes blocks to a file and sends READY after each. reset returns to HEADER, stops the
 * timer and clears both buffers, and every finished or failed record goes through it.
 */
#include "cqovrecv.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "cqovfile.h"
#include "receivedfile.h"
#include "utf8.h"
#include "errors.h"
#include "trace.h"
#include "wire.h"

namespace w = qov::wire;

namespace {

// Each character travels as two bytes, so byte sizes are twice the character counts; a
// 40-character header is 80 bytes.
constexpr size_t kHeaderBytes = 2 * w::hdr::Chars;
constexpr size_t kSendBytes = 2 * w::send::Chars;
constexpr size_t kLinkBytes = 2 * w::link::Chars;
constexpr size_t kReadyBytes = 2 * w::ready::Chars;
constexpr size_t kMessageBytes = 2 * w::message::Chars;
constexpr size_t kBlobHeadBytes = w::blob::HeadBytes;

// Number field read straight from wire bytes (4 characters at a character position).
int32_t wireNumber(const uint8_t* bytes, int charPos)
{
    char16_t field[w::kNumberWidth];
    w::fromWire(bytes + 2 * charPos, w::kNumberWidth, field);
    return w::getNumber(field);
}

std::string utf8(const std::u16string& s)
{
    return qov::toUtf8(s.c_str());
}

}  // namespace

CQovReceiver::CQovReceiver(QovReceiverHost& host)
    : host_(host)
    , record_(std::make_unique<Buffer>())
    , block_(std::make_unique<Buffer>())
{
    // Each two-byte pair is set to a space byte followed by a zero byte, so unread parts of the
    // record decode as blanks.
    for (size_t i = 0; i < kBufferBytes; i += 2) {
        record_->bytes[i] = ' ';
        record_->bytes[i + 1] = 0;
    }
}

CQovReceiver::~CQovReceiver()
{
    // A transfer still open at destruction loses its partial file.
    abandonFile();
}

void CQovReceiver::trace(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host_.traceLine(text);
}

void CQovReceiver::abandonFile()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        std::remove(filePath_.c_str());  // a partial file is of no use to anyone
    }
    // transfer_ is cleared even when no file was open, as after a failed create.
    transfer_ = false;
}

void CQovReceiver::reset()
{
    // Resetting in the middle of a transfer deletes the partial file. finishFile clears transfer_
    // first, so its own reset does not report an abandoned transfer.
    if (transfer_) {
        trace("Error: file transfer abandoned, %s removed", filePath_.c_str());
        abandonFile();
    }
    state_ = QovState::HEADER;
    // enter and blockStage restart the timer for the next stage.
    host_.stopNetTimer();
    for (size_t i = 0; i < kBufferBytes; i += 2) {
        record_->bytes[i] = ' ';
        record_->bytes[i + 1] = 0;
    }
    // A zero count makes the next header land at the start of the buffer, where idFromWire and
    // wireNumber look.
    record_->count = 0;
    record_->pending = false;
    block_->count = 0;
    block_->pending = false;
    trace("QovState HEADER");
}

void CQovReceiver::enter(QovState s, unsigned timeoutMs, const char* text)
{
    host_.startNetTimer(timeoutMs);
    state_ = s;
    trace("%s", text);
}

void CQovReceiver::blockStage(QovState s, unsigned timeoutMs, const char* text)
{
    host_.startNetTimer(timeoutMs);
    state_ = s;
    // Only a new block head clears the count. BLOBDATA appends after the head bytes, so decode
    // later sees head and data as one run.
    if (s == QovState::BLOBHEADER)
        block_->count = 0;
    block_->pending = false;
    trace("%s", text);
}

int32_t CQovReceiver::recvData(Buffer& b, size_t size)
{
    if (!b.pending) {
        // The target is fixed on the first call and kept until it is met, with later size
        // arguments ignored. For example, after an 80-byte header, onSend passes kSendBytes - 80,
        // giving expected = kSendBytes.
        b.expected = std::min(b.count + size, kBufferBytes);
        b.pending = true;
    }
    if (b.count >= b.expected) {
        b.pending = false;
        return 0;
    }
    long n = host_.receive(b.bytes + b.count, b.expected - b.count);
    // A would-block or interrupted read returns -22, meaning "not yet"; the caller returns and the
    // next handle() call continues.
    if (n == -EAGAIN || n == -EWOULDBLOCK || n == -EINTR)
        return -22;
    if (n < 0) {
        host_.setLastError(-18);
        trace("recv() failed: %s", qov::winsockErrorString(qov::wsaFromErrno(static_cast<int>(-n))));
        return -18;
    }
    // A zero-byte read means the peer closed the link.
    if (n == 0) {
        host_.setLastError(-19);
        trace("recv() disconnect: %s", qov::winsockErrorString(0));
        host_.linkClosed();
        return -19;
    }
    b.count += static_cast<size_t>(n);
    trace("RecvData: %ld Bytes", n);
    // On a partial read pending stays true, so the next call keeps the same expected size.
    if (b.count < b.expected)
        return -22;
    b.pending = false;
    return 0;
}

void CQovReceiver::handle()
{
    switch (state_) {
    case QovState::HEADER:
        onHeader();
        break;
    case QovState::SEND:
        onSend();
        break;
    case QovState::DATA:
        onData();
        break;
    case QovState::LINK:
        onIgnored(kLinkBytes, "Link (ignored)");
        break;
    case QovState::READY:
        onIgnored(kReadyBytes, "Ready (ignored)");
        break;
    case QovState::MESSAGE:
        onMessage();
        break;
    case QovState::BLOBHEADER:
        onBlobHeader();
        break;
    case QovState::BLOBDATA:
        onBlobData();
        break;
    }
}

void CQovReceiver::onHeader()
{
    if (recvData(*record_, kHeaderBytes - record_->count) != 0)
        return;
    char16_t id = w::idFromWire(record_->bytes);
    std::string name = utf8(CQovHeader::idName(id));
    trace("Received %s", name.c_str());
    switch (id) {
    case w::kMessageId:
        enter(QovState::MESSAGE, kShortTimeoutMs, "QovState MESSAGE, short timeout 3s");
        // A message header is followed at once by a try for the rest, which may already be
        // waiting; other states wait for the next handle() call.
        onMessage();
        break;
    case w::kLinkId:
        enter(QovState::LINK, kShortTimeoutMs, "QovState LINK, short timeout 3s");
        break;
    case w::kReadyId:
        enter(QovState::READY, kShortTimeoutMs, "QovState READY, short timeout 3s");
        break;
    case w::kSendId:
        enter(QovState::SEND, kShortTimeoutMs, "QovState SEND, short timeout 3s");
        break;
    default:
        trace("Error: %s", name.c_str());
        trace("Error: Data unexpected, ignored...");
        discardUnexpected();
    }
}

void CQovReceiver::discardUnexpected()
{
    // After a reset, one receive drops up to kDiscardBytes of unframed data, and the receiver then
    // resets again to look for a fresh header.
    reset();
    uint8_t scratch[kDiscardBytes];
    long n = host_.receive(scratch, sizeof scratch);
    if (n == 0) {
        host_.setLastError(-19);
        trace("recv() disconnect: %s", qov::winsockErrorString(0));
        host_.linkClosed();
        return;
    }
    reset();
    record_->pending = false;
    host_.setLastError(-20);
}

void CQovReceiver::onSend()
{
    if (recvData(*record_, kSendBytes - record_->count) != 0)
        return;
    // The length is read from the wire bytes before conversion. Only 0 to wire::kDataChars is
    // accepted, and -1 or kDataChars+1 drops the record.
    int32_t dataLen = wireNumber(record_->bytes, w::send::DataLen);
    if (dataLen < 0 || dataLen > w::kDataChars) {
        // The length cannot be trusted, so neither can the framing: start over with the next header.
        trace("Error: data invalid");
        trace("Error: data length %d out of range, record dropped", dataLen);
        reset();
        host_.setLastError(-20);
        return;
    }
    char16_t chars[w::send::Chars];
    w::fromWire(record_->bytes, w::send::Chars, chars);
    current_.assign(chars, w::send::Chars);
    // A failed check only records error -20; the record is still processed.
    if (current_.Check(0) != 0) {
        trace("Error: data invalid");
        host_.setLastError(-20);
    }
    // With no data the record is complete and is dispatched at once.
    if (dataLen > 0)
        enter(QovState::DATA, kShortTimeoutMs, "QovState DATA, short timeout 3s");
    else
        dispatch();
}

void CQovReceiver::onData()
{
    // With dataLen 10, the first call sees count kSendBytes and sets expected to kSendBytes+20,
    // the data going right after the SEND fields.
    int32_t dataLen = wireNumber(record_->bytes, w::send::DataLen);
    if (recvData(*record_, 2 * static_cast<size_t>(dataLen)) != 0)
        return;
    char16_t chars[w::send::MaxChars];
    w::fromWire(record_->bytes, w::send::Chars + dataLen, chars);
    current_.assign(chars, w::send::Chars + dataLen);
    dispatch();
}

void CQovReceiver::onIgnored(size_t total, const char* text)
{
    // LINK and READY records are read in full so the next header is found at the right place, then
    // dropped.
    if (recvData(*record_, total - record_->count) != 0)
        return;
    trace("%s", text);
    reset();
    host_.setLastError(-20);
}

void CQovReceiver::onMessage()
{
    if (recvData(*record_, kMessageBytes - record_->count) != 0)
        return;
    char16_t chars[w::message::Chars];
    w::fromWire(record_->bytes, w::message::Chars, chars);
    CQovMessage message;
    message.assign(chars);
    trace("Message from Netman");
    trace("%d-%c: %s", message.GetNumber(), static_cast<char>(message.GetType()),
          qov::toUtf8(message.GetText()).c_str());
    // Reset comes before the callback, so the host sees the receiver back in HEADER.
    reset();
    host_.messageArrived(message);
}

void CQovReceiver::dispatch()
{
    IQovReference* ref = current_.GetReference();
    char16_t id = ref->GetId();
    trace("%s=%s, %s", qov::toUtf8(ref->GetReferenceIdStr()).c_str(), qov::toUtf8(ref->GetReferenceStr()).c_str(),
          qov::toUtf8(current_.GetOperationStr()).c_str());
    // '0' is a time sync, '9' an echo, the listed ids are delivered or start a file transfer, and
    // every other id is dropped.
    switch (id) {
    case u'0': {
        std::time_t t = static_cast<std::time_t>(current_.GetHeader()->GetTime());
        // Only a positive time sets the clock; the record is delivered either way.
        if (t > 0)
            host_.setClock(t);
        else
            trace("Error: time sync without a time (%ld)", static_cast<long>(t));
        reset();
        host_.storeForService(current_);
        break;
    }
    case u'9':
        // An echo with operation 'D' is a reply and is delivered; any other echo is answered and
        // dropped.
        if (current_.GetOperation() == u'D') {
            reset();
            host_.storeForService(current_);
        } else {
            answerEcho();
            reset();
        }
        break;
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'C':
    case u'L':
    case u'R':
    case u'V':
    case u'X':
        if (current_.GetDataType() == u'F') {
            startFileTransfer();
        } else {
            reset();
            host_.storeForService(current_);
        }
        break;
    default:
        reset();
        break;
    }
}

void CQovReceiver::answerEcho()
{
    IQovHeader* header = current_.GetHeader();
    header->SetTime(-3);
    // The changed header is written back through SetHeader before the record is encoded.
    current_.SetHeader(header);
    current_.SetOperation(u'D');
    uint8_t bytes[w::send::MaxChars * 2];
    size_t size = current_.encode(bytes);
    // The answer is queued with the host, not sent from here.
    host_.queueRecord(bytes, size);
}

void CQovReceiver::startFileTransfer()
{
    written_ = 0;
    transfer_ = true;
    transferFailed_ = false;
    filePath_.clear();
    // A negative result carries the errno, which strerror(-fd) uses below.
    const int fd = qov::createReceivedFile(current_.GetReference()->GetId(), filePath_);
    if (fd >= 0) {
        trace("%s", filePath_.c_str());
        CQovFile file;
        // The record delivered at the end carries the received file's path as its data.
        file.storePath(qov::fromUtf8(filePath_).c_str());
        current_.SetData(&file);
        file_ = fdopen(fd, "wb");
        // If fdopen fails the descriptor is closed here, since no FILE owns it.
        if (!file_)
            close(fd);
    }
    if (!file_) {
        // The blocks still come: take them off the link so the next record is found, but
        // the record is not delivered.
        host_.setLastError(-21);
        trace("Error: can't write data to file %s: %s", filePath_.c_str(), std::strerror(fd < 0 ? -fd : errno));
        if (fd >= 0)
            std::remove(filePath_.c_str());
        transferFailed_ = true;
    }
    // The sender is told to go on even after a failure, so its blocks are read and thrown away.
    blockStage(QovState::BLOBHEADER, kLongTimeoutMs, "QovState BLOBHEADER, long timeout 20s");
    host_.sendReady();
}

void CQovReceiver::onBlobHeader()
{
    if (recvData(*block_, kBlobHeadBytes - block_->count) != 0)
        return;
    // A head that fails the block rule (a blank, '*' or garbled length, a length above the
    // maximum, a wrong id or flag) ends the transfer as failed: its length cannot be trusted.
    char16_t head[w::blob::Chars];
    w::fromWire(block_->bytes, w::blob::Chars, head);
    // The length is read before the check but used only when the check passes.
    blockLen_ = w::getNumber(head + w::blob::BlockLen);
    if (head[w::hdr::Id] != w::kBlobId || w::checkBlobHead(head) != 0) {
        trace("Error: got invalid Blob");
        host_.setLastError(-20);
        transferFailed_ = true;
        finishFile();
        return;
    }
    // A head with length 0 ends the transfer without a data stage.
    if (blockLen_ > 0)
        blockStage(QovState::BLOBDATA, kLongTimeoutMs, "QovState BLOBDATA, long timeout 20s");
    else
        finishFile();
}

void CQovReceiver::onBlobData()
{
    if (recvData(*block_, static_cast<size_t>(blockLen_)) != 0)
        return;
    // decode gets the head and data bytes together, the head first.
    if (blob_.decode(block_->bytes, kBlobHeadBytes + static_cast<size_t>(blockLen_)) != 0) {
        trace("Error: got invalid Blob");
        host_.setLastError(-20);
        transferFailed_ = true;
        finishFile();
        return;
    }
    // For example, with written_ 900, a 200-byte block and a cap of 1000, the transfer stops.
    // written_ grows even without an open file, so failed transfers are capped too.
    if (written_ + static_cast<long long>(blob_.blockSize()) > transferCap_) {
        // A manager that streams without end must not fill the disk.
        trace("Error: file transfer above %lld bytes, stopped", transferCap_);
        host_.setLastError(-17);
        transferFailed_ = true;
        finishFile();
        return;
    }
    // With no file open, the block is consumed but not written.
    if (file_ && std::fwrite(blob_.block(), 1, blob_.blockSize(), file_) != blob_.blockSize()) {
        host_.setLastError(-21);
        trace("Error: can't write data to file %s", filePath_.c_str());
        transferFailed_ = true;
    }
    written_ += static_cast<long long>(blob_.blockSize());
    trace("got next Blob");
    if (blob_.isLast()) {
        finishFile();
        return;
    }
    // READY goes out only for non-last blocks; the last block ends in finishFile.
    host_.sendReady();
    blockStage(QovState::BLOBHEADER, kLongTimeoutMs, "QovState BLOBHEADER, long timeout 20s");
}

void CQovReceiver::finishFile()
{
    trace("finished receiving Blob");
    bool delivered = !transferFailed_;
    bool created = file_ != nullptr;
    // A failed close also counts as not delivered.
    if (file_ && std::fclose(file_) != 0)
        delivered = false;
    file_ = nullptr;
    // The file is removed only if it was opened here; a failed create already removed its own
    // file.
    if (!delivered && created)
        std::remove(filePath_.c_str());
    // transfer_ is cleared before reset so reset neither reports an abandon nor removes the file a
    // second time.
    transfer_ = false;
    reset();
    if (delivered)
        host_.storeForService(current_);
}

void CQovReceiver::timeout()
{
    host_.setLastError(-6);
    // The range test relies on SEND through BLOBDATA being declared in a row in QovState.
    if (state_ == QovState::HEADER)
        trace("Error: %s (%s)", "Header: unknown timeout?", qov::errorText(-6));
    else if (state_ >= QovState::SEND && state_ <= QovState::BLOBDATA)
        trace("Error: %s (%s)", "timeout waiting for rest of data", qov::errorText(-6));
    else
        trace("internal error, wrong QovState");
    reset();
    // After a timeout the sender is told to go on, so the link can resume at a fresh header.
    host_.sendReady();
}
