/*
 * Implements the service objects. CQovServ builds its LINK record and header from an Identity,
 * owns a CQovCom engine that sends the encoded records, and tracks login in state_ and readiness
 * in ready_. CreateQovService picks a send-only CQovSendServ or a receiving CQovRecvServ and then
 * calls start, which retries a failed engine start and logs in if asked. SendData encodes a SEND
 * record and follows a file record with the file as BLOB blocks. ReadData takes received records
 * from the engine, and GetState combines the engine's connection status with state_, logging in
 * again after a loss.
 */
#include "cqovserv.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "cqovblob.h"
#include "cqovcom.h"
#include "cqovready.h"
#include "cqovreference.h"
#include "cqovsend.h"
#include "errors.h"
#include "trace.h"
#include "wire.h"

namespace w = qov::wire;

CQovServ::CQovServ(const Identity& id)
{
    // LINK record and service header; arguments out of range leave their field blank.
    header_.SetId(u'L');
    // The header takes DId and DLoc as given, while the LINK record gets an empty string in place
    // of a null pointer.
    header_.SetDId(id.DId);
    header_.SetDLoc(id.DLoc);
    header_.SetTime(-3);
    link_.setHeader(id.DId ? id.DId : u"", id.DLoc ? id.DLoc : u"");
    link_.setOperation(u'C');
    if (id.DiQual >= u'0' && id.DiQual <= u'3')
        link_.setDiQual(id.DiQual);
    if (id.DoQual >= u'0' && id.DoQual <= u'2')
        link_.setDoQual(id.DoQual);
    link_.setPriority(id.Prio);
    if (id.pszKey)
        link_.setKey(id.pszKey);
    if (id.Resend >= u'0' && id.Resend <= u'2')
        link_.setResend(id.Resend);
    link_.setResendSince(id.ResendSince);
    if (id.Info)
        link_.setInfo(id.Info);
    // The check result is kept as the first error; the engine is created afterwards, so its first
    // trace can show the DId.
    lastError_ = link_.Check();

    engine_ = new CQovCom(id.hInstance, this, id.Debug != 0);
    engine_->trace("CQovServ constructor, DId=%s, DLoc=%s", qov::toUtf8(GetDId()).c_str(),
                   qov::toUtf8(GetDLoc()).c_str());
}

void CQovServ::start(QOVBOOL loginOnActive)
{
    // Start resets the state first. A failed engine start gets one retry and leaves -13 if it
    // still fails, but Login is tried either way and its result then overwrites lastError_.
    ready_ = false;
    state_ = NOT_CONNECTED;
    if (engine_->lastError() != 0) {
        engine_->retryStart();
        lastError_ = engine_->lastError() != 0 ? -13 : 0;
    }
    if (loginOnActive)
        Login();
}

CQovServ::~CQovServ()
{
    if (!engine_)
        return;
    engine_->trace("CQovServ destructor");
    CQovCom* engine = engine_;
    // engine_ is cleared before detach, so any method reached during detach finds no engine and
    // returns its no-engine value instead of using it.
    engine_ = nullptr;
    engine->detach();
}

CQovSendServ::~CQovSendServ()
{
    if (!engine_)
        return;
    engine_->trace("CQovSendServ destructor");
    // Runs before the base destructor, so Logout still has the engine that the base then detaches.
    Logout();
}

CQovRecvServ::~CQovRecvServ()
{
    if (engine_)
        engine_->trace("CQovRecvServ destructor");
}

void QOVCALL CQovServ::Delete()
{
    DeletingDestructor(1);
}

void QOVCALL CQovServ::DeletingDestructor(uint32_t)
{
    delete this;
}

void CQovServ::traceError(int32_t code)
{
    if (engine_)
        engine_->trace("*** Detected error %d: %s ***", code, qov::errorText(code));
}

// ---- login, logout, announce --------------------------------------------------------------

int32_t CQovServ::sendLink(char16_t operation)
{
    if (!engine_)
        return -33;
    // Header id and time are set afresh for every LINK, and the LINK header takes the current DId
    // and DLoc; the send result becomes lastError_.
    header_.SetId(u'L');
    header_.SetTime(-3);
    link_.setOperation(operation);
    link_.setHeader(GetDId(), GetDLoc());
    uint8_t bytes[CQovLink::kBytes];
    link_.encode(bytes);
    lastError_ = engine_->Send(bytes, sizeof bytes);
    return lastError_;
}

int32_t QOVCALL CQovServ::Announce()
{
    return sendLink(u'I');
}

int32_t QOVCALL CQovServ::Login()
{
    // A failing header check is only traced, and the login is still sent.
    if (int32_t check = header_.Check(1); check != 0)
        traceError(check);
    int32_t r = sendLink(u'C');
    if (r == 0) {
        ready_ = true;  // the login stands for the first READY
        state_ = LOGGED_IN;
    }
    return r;
}

int32_t QOVCALL CQovServ::Logout()
{
    int32_t r = sendLink(u'D');
    if (r == 0) {
        ready_ = false;
        state_ = CONNECTED;
    }
    return r;
}

// ---- identity and state -----------------------------------------------------------------

const QOVCHAR* QOVCALL CQovServ::GetDId()
{
    dIdOut_ = header_.GetDId();
    return dIdOut_.c_str();
}

const QOVCHAR* QOVCALL CQovServ::GetDLoc()
{
    dLocOut_ = header_.GetDLoc();
    return dLocOut_.c_str();
}

int32_t QOVCALL CQovServ::GetLastError()
{
    // A nonzero engine error takes priority over the service's own last error.
    if (engine_ && engine_->lastError() != 0)
        return engine_->lastError();
    return lastError_;
}

QOV_STATE QOVCALL CQovServ::GetState()
{
    if (!engine_)
        return state_;
    // Status 1 means not connected, 2 means connected and anything else means the link is gone.
    // For example, LOGGED_IN with status 0 returns LOST; the next call with status 2 logs in
    // again. Status 1 returns NOT_CONNECTED without changing state_.
    const int status = engine_->connectionStatus();
    // A loss or a new link is taken into account even while a record waits, so that a
    // service that lost its link with unread data still logs in again.
    const bool linkChanged = (status == 0 && state_ != LOST && state_ != NOT_CONNECTED) ||
                             (status == 2 && (state_ == LOST || state_ == NOT_CONNECTED));
    if (!linkChanged && receiving() && engine_->hasRecord()) {
        state_ = DATA_WAITING;
        return state_;
    }
    switch (status) {
    case 1:
        return NOT_CONNECTED;
    case 2:
        if (state_ == LOST) {
            engine_->trace("Service: Reconnecting");
            // On success Login sets LOGGED_IN; on failure state_ stays LOST, so the next call
            // tries again.
            Login();
            return state_;
        }
        if (state_ == NOT_CONNECTED)
            state_ = CONNECTED;
        return state_;
    default:
        if (state_ == CONNECTED) {
            state_ = NOT_CONNECTED;
        } else if (state_ == LOGGED_IN || state_ == DATA_WAITING) {
            engine_->trace("Service: Connection lost, logged out");
            state_ = LOST;
            return LOST;
        }
        return state_;
    }
}

// ---- receiving (send-only services) -----------------------------------------------------

IQovSend* QOVCALL CQovServ::ReadData(QOVBOOL)
{
    // The three answers of a service that does not receive: no record, never ready, and -36 for
    // SetReady.
    return nullptr;
}
QOVBOOL QOVCALL CQovServ::IsReady()
{
    return 0;
}
int32_t QOVCALL CQovServ::SetReady(QOVCHAR, QOVTIME, QOVBOOL)
{
    return -36;
}

// ---- receiving ---------------------------------------------------------------------------

IQovSend* QOVCALL CQovRecvServ::ReadData(QOVBOOL SetReady)
{
    // Returns -18 when no record waits.
    if (!engine_ || !engine_->hasRecord()) {
        lastError_ = -18;
        return nullptr;
    }
    CQovSend* record = engine_->takeRecord();
    // The taken record used up the READY; passing SetReady sends a new one at once.
    ready_ = false;
    if (SetReady)
        this->SetReady(u'1', 0, 0);
    lastError_ = 0;
    // state_ is set back before GetState recomputes it, so it shows DATA_WAITING again if another
    // record already waits.
    state_ = LOGGED_IN;
    GetState();
    return record;
}

QOVBOOL QOVCALL CQovRecvServ::IsReady()
{
    return ready_ ? 1 : 0;
}

int32_t QOVCALL CQovRecvServ::SetReady(QOVCHAR Rep, QOVTIME Since, QOVBOOL force)
{
    if (!engine_)
        return -33;
    // Without force, a service that is already ready sends nothing and returns 0, and a waiting
    // record gives -34 so that it is read first.
    if (!force) {
        if (ready_) {
            lastError_ = 0;
            return 0;
        }
        if (engine_->hasRecord()) {
            lastError_ = -34;
            return -34;
        }
    }
    header_.SetId(u'R');
    header_.SetTime(-3);
    CQovReady ready;
    ready.setHeader(GetDId(), GetDLoc());
    // A Rep outside '0' to '2' is sent as a blank.
    ready.setRep(Rep >= u'0' && Rep <= u'2' ? Rep : u' ');
    ready.setSince(Since);
    if (ready.Check() != 0) {
        lastError_ = -1;
        return -1;
    }
    uint8_t bytes[CQovReady::kBytes];
    ready.encode(bytes);
    lastError_ = engine_->Send(bytes, sizeof bytes);
    ready_ = true;
    return lastError_;
}

// ---- sending -------------------------------------------------------------------------------

int32_t QOVCALL CQovServ::SendData(IQovSend* sData, QOVBOOL UseHeader)
{
    if (!engine_)
        return -33;
    CQovSend* record = asSend(sData);
    if (!record)
        return -1;
    switch (record->GetOperation()) {
    case u'D':
    case u'Q':
        header_.SetTime(record->GetHeader()->GetTime());
        break;
    case u'E':
    case u'I':
    case u'U':
        header_.SetTime(-3);
        break;
    default:
        lastError_ = -54;
        traceError(-54);
        return -54;
    }
    header_.SetId(u'S');
    // With UseHeader 0, the service header is written into the caller's record, and the record
    // stays changed after the call.
    if (!UseHeader)
        record->SetHeader(&header_);
    if (record->GetDataType() != u'F')
        record->SetDataType(u'D');
    if (int32_t check = record->Check(1); check != 0) {
        lastError_ = check;
        traceError(check);
        return check;
    }
    uint8_t bytes[w::send::MaxChars * 2];
    size_t size = record->encode(bytes);
    // For a record that is not a file, the send result is kept only in lastError_, and 0 is
    // returned.
    lastError_ = engine_->Send(bytes, size);
    if (record->GetDataType() != u'F')
        return 0;

    IQovData* data = record->CreateData();
    // The path stays empty if the data is not a file object, and sendBlob then fails with -15.
    QOVCHAR path[w::kDataChars + 1] = {};
    if (data && data->GetObjType() == FILE_OBJ)
        static_cast<IQovFile*>(data)->GetFileName(path);
    if (data)
        data->Delete();
    engine_->trace("Starting SendBlob");
    int32_t result = sendBlob(qov::toUtf8(path));
    engine_->trace("Finished SendBlob, %ld Bytes", static_cast<long>(result));
    if (result < 0) {
        lastError_ = result;
        traceError(result);
    }
    return result;
}

int32_t CQovServ::sendBlob(const std::string& path)
{
    // Only regular files are sent; anything else, or a failed open or stat, gives -15.
    FILE* file = std::fopen(path.c_str(), "rb");
    struct stat info {};
    if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file)
            std::fclose(file);
        lastError_ = -15;
        return -15;
    }
    // Blocks of 4006 bytes through a buffer of one page would cost a read call per block.
    std::vector<char> readBuffer(64 * 1024);
    std::setvbuf(file, readBuffer.data(), _IOFBF, readBuffer.size());
    const long long size = info.st_size;
    header_.SetId(u'B');
    header_.SetTime(-3);
    CQovBlob blob;
    blob.setHeader(GetDId(), GetDLoc());
    uint8_t block[w::blob::MaxBlock];
    uint8_t bytes[w::blob::HeadBytes + w::blob::MaxBlock];
    long long queued = 0;
    size_t n;
    do {
        n = std::fread(block, 1, sizeof block, file);
        // A block is last when it is short or reaches the stat size. For example, 10000 bytes go
        // as 4006, 4006 and a last block of 1988. A 0-byte file sends one empty last block and
        // returns 0.
        bool last = n < sizeof block || queued + static_cast<long long>(n) >= size;
        blob.setBlock(block, n, last);
        if (engine_->Send(bytes, blob.encode(bytes)) != 0)
            break;
        queued += static_cast<long long>(n);
    } while (queued < size && n > 0);
    std::fclose(file);
    // A failed engine Send, or a file that shrank while it was read, leaves fewer bytes queued
    // than its size and gives -22.
    if (queued < size) {
        lastError_ = -22;
        return -22;
    }
    return static_cast<int32_t>(size);
}

int32_t QOVCALL CQovServ::DoSimpleQuery(QOVCHAR RefId, const QOVCHAR* pszRefStr, QOVTIME QTime, int32_t Pos)
{
    int width;
    switch (RefId) {
    case u'1':
    case u'2':
    case u'5':
        // The key width depends on the reference id. Null, empty or '*' becomes width stars and '
        // ' becomes width blanks; C and V take an empty key. For example, id '3' with null gives
        // 15 stars.
        width = 10;
        break;
    case u'3':
        width = 15;
        break;
    case u'4':
        width = 25;
        break;
    case u'C':
    case u'V':
        width = 0;
        break;
    default:
        return -1;
    }
    std::u16string key;
    if (!pszRefStr || !*pszRefStr || *pszRefStr == u'*')
        key.assign(static_cast<size_t>(width), u'*');
    else if (*pszRefStr == u' ')
        key.assign(static_cast<size_t>(width), u' ');
    else
        key = pszRefStr;

    CQovSend record;
    CQovReference reference;
    if (int32_t r = reference.SetIdAndStr(RefId, key.c_str()); r != 0)
        return r;
    record.SetReference(&reference);
    IQovHeader* header = record.GetHeader();
    // The header time is set to QTime on the record, and SendData keeps that time for operation Q
    // when it copies the service header in.
    header->SetTime(QTime);
    record.SetHeader(header);
    record.SetOperation(u'Q');
    record.SetPos(Pos);
    return SendData(&record, 0);
}

// ---- buffers, notification, address, messages --------------------------------------------

uint32_t QOVCALL CQovServ::BytesInBuffer(QOV_BUFFER _Type)
{
    switch (_Type) {
    case RECV_BUF:
        return engine_ ? static_cast<uint32_t>(engine_->recordSize()) : 0;
    case SEND_BUF:
        return engine_ ? static_cast<uint32_t>(engine_->queuedBytes()) : 0;
    }
    // An unknown buffer type gives 0xFFFFFFFF.
    return static_cast<uint32_t>(-1);
}

int32_t QOVCALL CQovServ::SetNotification(QOVHWND hWnd, uint32_t Msg)
{
    return engine_ ? engine_->SetNotification(hWnd, Msg) : -13;
}

int32_t QOVCALL CQovServ::SetCallBack(void* User, QOVPROC QovCallBack)
{
    return engine_ ? engine_->SetCallBack(User, QovCallBack) : -13;
}

QOVBOOL QOVCALL CQovServ::SetAddress(const QOVCHAR* Address)
{
    return engine_ ? engine_->SetAddress(Address) : 0;
}

const QOVCHAR* QOVCALL CQovServ::GetAddress()
{
    return engine_ ? engine_->GetAddress() : u"";
}

IQovMessage* QOVCALL CQovServ::GetMessage()
{
    return engine_ ? engine_->fetchMessage() : nullptr;
}

// ---- export ----------------------------------------------------------------------------------

QOVAPI IQovServ* QOVCALL CreateQovService(QOVHINSTANCE hInstance, const QOVCHAR* DId, const QOVCHAR* DLoc,
                                          QOVCHAR DiQual, QOVCHAR DoQual, int32_t Prio, const QOVCHAR* pszKey,
                                          const QOVCHAR* Info, QOVCHAR Resend, QOVTIME ResendSince,
                                          QOVBOOL LoginOnActive, QOVBOOL Debug)
{
    // The aggregate follows the member order of Identity.
    CQovServ::Identity id{hInstance, DId, DLoc, DiQual, DoQual, Prio, pszKey, Info, Resend, ResendSince, Debug};
    // Any DiQual up to '0', a blank included, makes a send-only service.
    CQovServ* service =
        DiQual <= u'0' ? static_cast<CQovServ*>(new CQovSendServ(id)) : static_cast<CQovServ*>(new CQovRecvServ(id));
    service->start(LoginOnActive);
    return service;
}
