#pragma once
// TFormVelmar, the services form: owns the gateway's order service and data service and
// is the only way the main form reaches the network. Every service event goes at once to
// the main form's handler (WmQov) with the event and the service (0 order, 1 data).
// The same form is the window "Aufträge" with the workshop orders (FrmVelmarWindow.cpp):
// an order list control of its own, active only while the window is the active one.
//
// Main thread only.

#include "netclient/OrderGrid.h"
#include "netclient/QovControl3.h"
#include "netclient/QovSimpleService3.h"
#include "platform/Controls.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace korvel {

// The forwarded-event record: event = notification reason, service = 0 order, 1 data.
struct TQovEventMessage {
    int Event = 0;
    int Service = 0;
};

class TFormVelmar : public QObject {
    Q_OBJECT
public:
    using WmQovHandler = std::function<void(const TQovEventMessage&)>;
    using LogWriter = std::function<void(const QString&)>;

    explicit TFormVelmar(QObject* parent = nullptr);
    ~TFormVelmar() override;

    // The main form's network handler and the debug log.
    void SetWmQov(WmQovHandler handler) { wmQov_ = std::move(handler); }
    void SetLog(LogWriter log) { log_ = std::move(log); }

    // Null once destroyed by OrderServiceDestroy / DataServiceDestroy.
    TQovSimpleService3* QovSimpleService3Order = nullptr;
    TQovSimpleService3* QovSimpleService3Data = nullptr;
    TQovEventMessage ForwardedEvent;

    // ---- Service start (both return 1) ---------------------------------------------------
    int OrderServiceStart(const QString& LDId, const QString& LDLoc, QChar LDiQual, QChar LDoQual, int LPrio,
                          const QString& Key, const QString& LInfo, QChar LRep, qint64 LSince, bool LLogin,
                          bool LDebug);
    int DataServiceStart(const QString& LDId, const QString& LDLoc, QChar LDiQual, QChar LDoQual, int LPrio,
                         const QString& Key, const QString& LInfo, QChar LRep, qint64 LSince, bool LLogin, bool LDebug);

    // ---- Wrappers ----------------------------------------------------------------------------
    bool OrderServiceActive(bool AnAus);
    bool DataServiceActive(bool AnAus);
    bool OrderServiceDebug(bool AnAus);
    bool DataServiceDebug(bool AnAus);
    int OrderServiceGetState();
    int DataServiceGetState();
    int OrderServiceAnnounce();
    int DataServiceAnnounce();
    // The next received record (caller frees it with Delete), or null.
    IQovSend* OrderServiceReadData();
    IQovSend* DataServiceReadData();
    int OrderServiceSendData(IQovSend* sData, bool UseHader);
    int DataServiceSendData(IQovSend* sData, bool UseHader);
    int OrderServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos);
    int DataServiceDoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos);
    int OrderServiceBytesInBuffer(QOV_BUFFER Buffer);
    bool OrderServiceIsReady();
    int OrderServiceLogin();
    int OrderServiceLogout();
    int OrderServiceSetReady(QChar Rep, qint64 Since, bool force);
    void OrderServiceLoaded();
    void OrderServiceDestroy();
    void DataServiceDestroy();

    // ---- Network time ------------------------------------------------------------------------
    qint64 EncodeQovTime(const QDateTime& t);
    qint64 QovTimeNow();
    // Invalid for the special values (no time, empty, any) and times that cannot be written.
    static QDateTime DecodeQovTime(qint64 t);
    // DecodeQovTime in the default date-time format; empty when it is invalid.
    static QString DecodeQovTimeS(qint64 t);

    // Called around reads and sends for a record view; shows nothing.
    void DebugShow(IQovSend* xData, const QString& Service, bool MitOrderData);

    void FormDestroy();

    // ---- Window half: the orders of the workshop network ---------------------------------
    TLabel* const Caption = new TLabel(QStringLiteral("FormVelmar"), 17000, this);  // "Aufträge"
    TDrawGrid* const DrawGrid1 = new TDrawGrid(this);
    TLabel* const Panel2 = new TLabel(QStringLiteral("Panel2"), 0, this);  // status line
    TLedPanel* const Panel3 = new TLedPanel(this);                         // LED
    TButton* const ButtonClose = new TButton(QStringLiteral("ButtonClose"), 17010, this);
    TButton* const Buttonaktualisieren = new TButton(QStringLiteral("Buttonaktualisieren"), 17020, this);
    TQovControl3* const QovControl31 = new TQovControl3(this);

    // The gateway's user-data folder (with trailing separator): "Auftrag.ini" and "save".
    void SetUserDataDir(const QString& dir) { userDataDir_ = dir; }
    // Shown or not; the window follows.
    bool Visible() const { return visible_; }
    void setVisible(bool visible);

    // The window became the active one / another window became active.
    void FormActivate();
    void FormDeactivate();
    void ButtonCloseClick();
    void ButtonaktualisierenClick();

signals:
    void visibleChanged();

private:
    void SetUpOrderList();
    void BindOrderListEvents();

    TQovSimpleService3* CreateServiceComponent(int service);
    struct ServiceStart {
        QString LDId, LDLoc;
        QChar LDiQual, LDoQual;
        int LPrio;
        QString Key, LInfo;
        QChar LRep;
        qint64 LSince;
        bool LLogin, LDebug;
    };
    void StartService(TQovSimpleService3* component, const QString& serviceName, const ServiceStart& start);
    // The component made active first; null when it was destroyed.
    TQovSimpleService3* Activated(TQovSimpleService3* component);
    IQovSend* ReadFrom(TQovSimpleService3* component, const QString& serviceName);
    int SendThrough(TQovSimpleService3* component, IQovSend* sData, bool UseHader, const QString& serviceName);
    void Forward(int event, int service);
    void DestroyComponent(TQovSimpleService3*& component);
    void WriteLog(const QString& text) const;

    WmQovHandler wmQov_;
    LogWriter log_;
    QString userDataDir_;
    bool visible_ = false;
    QString failedIniPath_;  // the INI file whose error was shown last
    QDateTime failedIni_;
};

}  // namespace korvel
