#pragma once
// The narrow interfaces through which the main form reaches the parts around it. Each is
// implemented by the part that owns the operation (services form, serial link form, WLAN
// link form, shell) and handed to TFormMain::SetPorts; tests hand in recording fakes.
// A port that is not set is simply not called.

#include "order/OrderClass.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct IQovSend;

namespace korvel {

// What a service logs in with (the services form's start operations).
struct ServiceLogin {
    QString LDId;
    QString LDLoc;
    QChar LDiQual = u'1';
    QChar LDoQual = u'1';
    int LPrio = 9;
    QString Key;
    QString LInfo;
    QChar LRep = u'1';
    qint64 LSince = 0;
    bool LLogin = true;
    bool LDebug = false;
};

// The order service of the services form.
class IOrderService {
public:
    virtual ~IOrderService() = default;
    // Sends the record through the order service; the caller keeps ownership of send.
    // The result is the library's status (0 or a negative error code).
    virtual int OrderServiceSendData(IQovSend* send, bool useHeader) = 0;

    // Life of the order service: started at the first show, watched every second, stopped
    // when the form goes. Defaults answer "no service" for fakes that do not need it.
    virtual bool OrderServiceStart(const ServiceLogin& /*login*/) { return false; }
    // QOV_STATE of the service (0 lost, 1 not connected, 2 connected, 3 logged in, 4 data waiting).
    virtual int OrderServiceGetState() { return 1; }
    virtual bool OrderServiceActive(bool /*AnAus*/) { return false; }

    // Order intake. Records returned belong to the caller (free with Delete); null for none.
    virtual IQovSend* OrderServiceReadData() { return nullptr; }
    virtual int OrderServiceDoSimpleQuery(QChar /*RefId*/, const QString& /*RefStr*/, qint64 /*QTime*/, int /*Pos*/)
    {
        return -1;
    }
    // The data service: started, announced and deactivated once per device id.
    virtual bool DataServiceStart(const ServiceLogin& /*login*/) { return false; }
    virtual int DataServiceAnnounce() { return -1; }
    virtual bool DataServiceActive(bool /*AnAus*/) { return false; }
    virtual int DataServiceGetState() { return 1; }
    virtual IQovSend* DataServiceReadData() { return nullptr; }
    // Sends a record (a results file) through the data service; the caller keeps ownership.
    virtual int DataServiceSendData(IQovSend* /*send*/, bool /*useHeader*/) { return -1; }
    // The services form's order-list window ("Aufträge").
    virtual void ShowServicesForm(bool /*visible*/) {}
    virtual void ToggleServicesForm() {}
};

// What the status page shows of the controller line.
struct LineFigures {
    QString port;  // empty: no port chosen
    bool open = false;
    int online = 0;           // controllers that answered lately
    int lost = 0;             // controllers that answered since the start and are silent now
    qint64 lastCycleMs = -1;  // duration of the last complete poll pass, -1 for none yet
    QDateTime lastCycleEnd;
};

// The serial link form (controller line): its release telegram, its two timers and its
// local data log.
class ISerialLink {
public:
    virtual ~ISerialLink() = default;
    // Queues the release ("1") or refusal ("0") telegram for a controller.
    virtual void AUFTRAGSFREIGABE(const QString& ADR_NUMMER, const QString& Auftrag, const QString& Freigabe,
                                  const QString& Position) = 0;
    virtual bool TimerPollingEnabled() const = 0;
    virtual void SetTimerPollingEnabled(bool enabled) = 0;
    virtual void SetTimerTIMEOUTEnabled(bool enabled) = 0;
    // Appends one line to the serial data log "log.txt".
    virtual void SaveLokalData(const QString& Daten) = 0;

    // Port control from the settings tab; defaults for fakes without a port. The port is
    // the device path on Linux ("COM" + number on Windows, "COM" removed by the caller).
    virtual bool PORT_CONNECT(const QString& /*PortNr*/, int /*Baudrate*/) { return false; }
    virtual void PORT_TRENNEN(const QString& /*Port*/) {}
    virtual bool PortOpen() const { return false; }
    // True while the poll cycle runs (a port open, or the simulator standing in): each
    // cycle then runs the send pass. Without it the connection watch runs the pass.
    virtual bool PollCycleRuns() const { return PortOpen(); }
    virtual void Set_FormVerbindungDebugSave(bool /*AnAus*/) {}
    // The debug panel's "Matrix löschen": forget every point's last status.
    virtual void Clr_DVX_Abgabe_Status_Matrix() {}
    virtual LineFigures LineStatus() const { return {}; }
};

// The WLAN link form (Kordal meters).
class IWlanLink {
public:
    virtual ~IWlanLink() = default;
    // The decision for a "UDP" record; Freigabe already holds 2 (released) or 1 (refused).
    virtual void AUFTRAGSFREIGABE(TOrderClass record) = 0;
    // Deletes the ListViewKordalOrder entry of the record's order.
    virtual void ListViewKordalOrderDelete(TOrderClass record) = 0;
    virtual QString GetFServerIP() const = 0;
    virtual quint16 GetFServerPort() const = 0;

    // Start-up and debug mode; defaults for fakes without a WLAN link.
    virtual void LoadWLANini() {}
    virtual void HideWlanForm() {}
};

// The daily debug log of the shell.
class IDebugLog {
public:
    virtual ~IDebugLog() = default;
    // One line, line end added by the log.
    virtual void WriteLog(const QString& text) = 0;
};

// The status memo of the monitor tab (callers check DEBUG first).
class IStatusOutput {
public:
    virtual ~IStatusOutput() = default;
    virtual void STATUSAUSGABE(const QString& Ausgabe) = 0;
};

// Settings values the order heart reads.
class IGatewaySettings {
public:
    virtual ~IGatewaySettings() = default;
    // Own device location: key DLOC in section DLOC, default "BRAX-00002".
    virtual QString DLOC() const = 0;
};

// The configured qualities (T_QUALITY) and their names (T_QUALITYNAME).
class IQualityLookup {
public:
    virtual ~IQualityLookup() = default;
    // Distinct qualities of all points, ascending, as three-digit texts.
    virtual QStringList QualityList() = 0;
    // The quality's name; empty when it has none.
    virtual QString QualityName(const QString& quality) = 0;
};

struct FrmMainPorts {
    IOrderService* orderService = nullptr;
    ISerialLink* serialLink = nullptr;
    IWlanLink* wlanLink = nullptr;
    IDebugLog* debugLog = nullptr;
    IStatusOutput* statusOutput = nullptr;
    IGatewaySettings* settings = nullptr;
    IQualityLookup* qualities = nullptr;
};

}  // namespace korvel
