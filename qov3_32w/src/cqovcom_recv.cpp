// Connection engine: what the record receiver needs from it, the record slot of the service
// and the messages of the network manager.
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cqovcom.h"
#include "errors.h"
#include "hooks.h"
#include "trace.h"
#include "wire.h"

long CQovCom::receive(uint8_t* buffer, size_t size)
{
    if (tcp_ < 0)
        return -ENOTCONN;
    auto n = ::recv(tcp_, buffer, size, 0);
    return n < 0 ? -errno : static_cast<long>(n);
}

void CQovCom::queueRecord(const uint8_t* bytes, size_t size)
{
    Send(bytes, size);
}

void CQovCom::sendReady()
{
    if (recordSize_ > 0) {
        // READY promises room for the next record; the slot has none until the client reads.
        trace("READY withheld: a record waits");
        return;
    }
    // Header of the last record written, id 'R'; Rep '1'; Since "no time".
    char16_t rec[qov::wire::ready::Chars];
    std::memcpy(rec, lastWritten_.record(), sizeof(char16_t) * qov::wire::hdr::Chars);
    rec[qov::wire::hdr::Id] = qov::wire::kReadyId;
    rec[qov::wire::ready::Rep] = u'1';
    QovSetNetTime(rec + qov::wire::ready::Since, 0);
    uint8_t bytes[2 * qov::wire::ready::Chars];
    qov::wire::toWire(rec, qov::wire::ready::Chars, bytes);
    Send(bytes, sizeof bytes);
}

void CQovCom::storeForService(const CQovSend& record)
{
    received_.assign(record.record(), static_cast<size_t>(record.recordChars()));
    recordSize_ = qov::wire::send::Chars * 2;
    lastError_ = 0;
    trace("Notify/Callback >>> QOV_DATA_WAITING");
    trace("StoreForService 1 lock=%d", lock_ ? 1 : 0);
    notify(QOV_DATA_WAITING);
    trace("StoreForService 2 lock=%d", lock_ ? 1 : 0);
}

CQovSend* CQovCom::takeRecord()
{
    if (recordSize_ == 0)
        return nullptr;
    auto* copy = new CQovSend(received_);
    recordSize_ = 0;
    resumeReading();
    return copy;
}

// A received file whose record nobody took is removed with its engine: nobody else knows it.
void CQovCom::dropUntakenFile()
{
    if (recordSize_ == 0 || received_.GetDataType() != u'F')
        return;
    IQovData* data = received_.CreateData();
    QOVCHAR path[qov::wire::kDataChars + 1] = {};
    if (data && data->GetObjType() == FILE_OBJ && static_cast<IQovFile*>(data)->GetFileName(path) == 0 && path[0]) {
        const std::string file = qov::toUtf8(path);
        trace("received file not taken, removed: %s", file.c_str());
        std::remove(file.c_str());
    }
    if (data)
        data->Delete();
    recordSize_ = 0;
}

void CQovCom::messageArrived(const CQovMessage& message)
{
    if (message.isFatal())
        holdReconnect();
    lastError_ = 0;
    handleMessage(message);
}

void CQovCom::handleMessage(const CQovMessage& message)
{
    std::memcpy(lastMessage_, message.record(), sizeof lastMessage_);
    messageFetched_ = false;
    notify(QOV_MESSAGE_WAITING);
    if (messageFetched_)
        return;
    CQovMessage shown;
    shown.assign(lastMessage_);
    char head[32];
    std::snprintf(head, sizeof head, "%d-%c: ", shown.GetNumber(), static_cast<char>(shown.GetType()));
    std::u16string text(head, head + std::strlen(head));
    text += shown.GetText();
    qov::showMessageBox(text.c_str(), u"Netman");
}

// The last message, an empty one while none has arrived.
CQovMessage* CQovCom::fetchMessage()
{
    messageFetched_ = true;
    auto* copy = new CQovMessage();
    copy->assign(lastMessage_);
    return copy;
}

void CQovCom::setClock(std::time_t t)
{
    // Whoever installs the clock hook decides; the trace keeps what was offered either way.
    const long long offset = static_cast<long long>(t) - static_cast<long long>(std::time(nullptr));
    std::tm local{};
    char offered[32] = "?";
    if (localtime_r(&t, &local))
        std::strftime(offered, sizeof offered, "%Y-%m-%d %H:%M:%S", &local);
    trace("Time sync: offered %s, offset %+lld s", offered, offset);
    int err = qov::setSystemClock(t);
    if (err != 0)
        trace("SetLocalTime failed: %s", std::strerror(err));
    else
        trace("SetLocalTime: clock set");
}
