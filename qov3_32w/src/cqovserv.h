// Services: a client's identity in the network (DId, DLoc, qualifications), logged in at the
// network manager through its own connection engine. CQovSendServ logs in and sends;
// CQovRecvServ also receives (ReadData, IsReady, SetReady).
//
// QOV_STATE: NOT_CONNECTED --engine connects--> CONNECTED --Logout--> CONNECTED
//            any --Login--> LOGGED_IN (also before the link stands: the LINK waits in the ring)
//            LOGGED_IN/DATA_WAITING --loss--> LOST --link back--> automatic Login
//            a received record waiting --> DATA_WAITING --ReadData--> LOGGED_IN
#pragma once

#include <string>

#include "cqovheader.h"
#include "cqovlink.h"
#include "objcount.h"
#include "qov3.h"

class CQovCom;

class CQovServ : public IQovServ {
public:
    struct Identity {
        QOVHINSTANCE hInstance;
        const QOVCHAR* DId;
        const QOVCHAR* DLoc;
        QOVCHAR DiQual;
        QOVCHAR DoQual;
        int32_t Prio;
        const QOVCHAR* pszKey;
        const QOVCHAR* Info;
        QOVCHAR Resend;
        QOVTIME ResendSince;
        QOVBOOL Debug;
    };

    explicit CQovServ(const Identity& id);
    virtual ~CQovServ();
    CQovServ(const CQovServ&) = delete;
    CQovServ& operator=(const CQovServ&) = delete;

    // Steps of construction that need the complete object: engine start check and login.
    void start(QOVBOOL loginOnActive);
    CQovCom* engine() const { return engine_; }  // tests and the engine fuzz target

    void QOVCALL Delete() override;
    int32_t QOVCALL Announce() override;
    int32_t QOVCALL Login() override;
    int32_t QOVCALL Logout() override;
    const QOVCHAR* QOVCALL GetDId() override;
    const QOVCHAR* QOVCALL GetDLoc() override;
    int32_t QOVCALL GetLastError() override;
    QOV_STATE QOVCALL GetState() override;
    IQovSend* QOVCALL ReadData(QOVBOOL SetReady) override;
    int32_t QOVCALL SendData(IQovSend* sData, QOVBOOL UseHeader) override;
    int32_t QOVCALL DoSimpleQuery(QOVCHAR RefId, const QOVCHAR* pszRefStr, QOVTIME QTime, int32_t Pos) override;
    uint32_t QOVCALL BytesInBuffer(QOV_BUFFER _Type) override;
    QOVBOOL QOVCALL IsReady() override;
    int32_t QOVCALL SetReady(QOVCHAR Rep, QOVTIME Since, QOVBOOL force) override;
    int32_t QOVCALL SetNotification(QOVHWND hWnd, uint32_t Msg) override;
    int32_t QOVCALL SetCallBack(void* User, QOVPROC QovCallBack) override;
    QOVBOOL QOVCALL SetAddress(const QOVCHAR* Address) override;
    const QOVCHAR* QOVCALL GetAddress() override;
    IQovMessage* QOVCALL GetMessage() override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;

protected:
    virtual bool receiving() const { return false; }
    int32_t sendLink(char16_t operation);
    int32_t sendBlob(const std::string& path);
    void traceError(int32_t code);

    CQovLink link_;
    CQovHeader header_;
    CQovCom* engine_ = nullptr;
    int32_t lastError_ = 0;
    bool ready_ = false;
    QOV_STATE state_ = NOT_CONNECTED;
    std::u16string dIdOut_, dLocOut_;
    qov::LiveCounter<qov::ObjClass::Serv> live_;
};

class CQovSendServ : public CQovServ {
public:
    explicit CQovSendServ(const Identity& id)
        : CQovServ(id)
    {
    }
    ~CQovSendServ() override;
};

class CQovRecvServ final : public CQovSendServ {
public:
    explicit CQovRecvServ(const Identity& id)
        : CQovSendServ(id)
    {
    }
    ~CQovRecvServ() override;

    IQovSend* QOVCALL ReadData(QOVBOOL SetReady) override;
    QOVBOOL QOVCALL IsReady() override;
    int32_t QOVCALL SetReady(QOVCHAR Rep, QOVTIME Since, QOVBOOL force) override;

protected:
    bool receiving() const override { return true; }
};
