#pragma once
// TQovSimpleService3: one service of the protocol library as a component. Its properties
// hold the creation arguments; setting Active creates or deletes the service. The library's
// notifications arrive as message 10900 on a hidden window of the library's message layer
// and become four events. Every method also answers when no service exists (error -1).
//
// Main thread only: the events run from the message loop (QovEventPump).

#include <qov3.h>
#include <qovmsg.h>

#include <QObject>
#include <QString>

#include <functional>

namespace korvel {

class TQovSimpleService3 : public QObject {
    Q_OBJECT
public:
    // Message number of the library's notifications to the hidden window.
    static constexpr uint32_t NotifyMessage = 10900;

    using TStateEvent = std::function<void(TQovSimpleService3* Sender, QOV_NOTIFY Reason)>;
    // Receives an exception that an event handler let escape (class name, message).
    using ExceptionHandler = std::function<void(const QString& exceptionClass, const QString& message)>;

    explicit TQovSimpleService3(QObject* parent = nullptr);
    ~TQovSimpleService3() override;
    TQovSimpleService3(const TQovSimpleService3&) = delete;
    TQovSimpleService3& operator=(const TQovSimpleService3&) = delete;

    // ---- Properties and their defaults ------------------------------------------------
    QString About() const { return QStringLiteral("Version 5.3.0.220"); }
    void setAbout(const QString&) {}  // read-only in effect
    bool Active() const { return active_; }
    void setActive(bool active);
    // The service's address while one exists, else the stored one.
    QString Address() const;
    // Stored, and passed to a live service at once.
    void setAddress(const QString& address);

    bool Debug = false;
    QString DId;
    QChar DiQual = u'1';
    QString DLoc;
    QChar DoQual = u'1';
    QString Info;
    bool LoginOnActive = true;
    int Prio = 9;
    QChar Resend = u'1';
    qint64 ResendSince = 0;
    // Device key (pszKey), set by the owner before activation.
    QString Key;

    TStateEvent OnAllSent;
    TStateEvent OnConnect;
    TStateEvent OnConnectionLost;
    TStateEvent OnDataWaiting;

    // After the stored properties were read: creates the service when Active was stored.
    void Loaded();

    // ---- Operations of the service ----------------------------------------------------
    int Announce();
    int Login();
    int Logout();
    // The next received record, owned by the caller (free with Delete); null for none.
    IQovSend* ReadData(bool SetReady);
    int SendData(IQovSend* sData, bool UseHader);
    int DoSimpleQuery(QChar RefId, const QString& RefStr, qint64 QTime, int Pos);
    int SetReady(QChar Rep, qint64 Since, bool force);
    int BytesInBuffer(QOV_BUFFER Buffer);
    bool IsReady();
    int GetState();
    int GetLastError();

    // The live service, null while there is none (tests, diagnostics).
    IQovServ* Service() const { return service_; }
    QOVHWND Window() const { return window_; }

    // Where an exception out of an event handler goes (the application's handler);
    // process-wide, default: a warning on the log.
    static void SetExceptionHandler(ExceptionHandler handler);

private:
    static intptr_t WindowProc(QOVHWND hWnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    void Notify(QOV_NOTIFY reason);
    void CreateService();
    void DestroyService();
    void RenewWindow();
    // Records the missing service as the component's last error.
    bool HasService();

    QOVHWND window_ = nullptr;
    IQovServ* service_ = nullptr;
    QString address_;
    int lastError_ = 0;
    bool active_ = false;
    bool dispatching_ = false;  // inside an event handler
    bool renewWindow_ = false;  // the window is renewed once the handler returns
};

}  // namespace korvel
