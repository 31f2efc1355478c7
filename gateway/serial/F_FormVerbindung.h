#pragma once
// TFormVerbindung, the serial link form: owns the RS-485 line to the DVX controllers. It
// polls the controller addresses in turn, sends queued release and clear telegrams before
// any poll (three transmissions at most), watches every transmission with an answer
// time-out, keeps the on-line state per address and hands status telegrams to the
// status evaluation.
//
// Link states:
//   closed --PORT_CONNECT ok--> open (ComPortPortOpen starts TimerPolling)
//   open --PORT_TRENNEN / FormDestroy--> closed
//   open --the port reports a resource error (adapter pulled)--> lost (PortLost)
//   lost --the stored device is back (TimerReconnect)--> open;  lost --PORT_TRENNEN--> closed
// While open, one telegram is outstanding at a time:
//   TimerPollingTimer --> SendNextQueued | PollNextAddress --> TransmitTelegram (arms TimerTIMEOUT)
//   answer --> DataPacketStringPacket (disarms it);  no answer --> TimerTIMEOUTTimer --> next transmission
// With the simulator standing in (SetSimulatorLine) the poll timer also runs while closed:
// transmissions reach the simulator only, and the simulator's packets come in through
// DataPacketStringPacket as simulated.

#include "order/FrmMainPorts.h"
#include "platform/Timer.h"
#include "serial/DvxPacketAssembler.h"
#include "serial/PollSchedule.h"
#include "serial/SendList.h"
#include "serial/SerialDataLog.h"
#include "serial/StatusEvaluation.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <array>

namespace korvel {

class IOrderHeart;
class ISerialLinkHost;

class TFormVerbindung : public QObject, public ISerialLink {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 1000;
    static constexpr int kAnswerTimeoutMs = 400;
    static constexpr int kReconnectIntervalMs = 1000;

    // settingsFile: "Korvel.ini" with the section "ONLINE" (read here, written at FormDestroy).
    TFormVerbindung(ISerialLinkHost& host, QString settingsFile, QObject* parent = nullptr);
    ~TFormVerbindung() override;

    void SetOrderHeart(IOrderHeart* heart);

    // ---- ISerialLink --------------------------------------------------------------------
    void AUFTRAGSFREIGABE(const QString& ADR_NUMMER, const QString& Auftrag, const QString& Freigabe,
                          const QString& Position) override;
    bool TimerPollingEnabled() const override { return TimerPolling.Enabled(); }
    void SetTimerPollingEnabled(bool enabled) override { TimerPolling.setEnabled(enabled); }
    void SetTimerTIMEOUTEnabled(bool enabled) override { TimerTIMEOUT.setEnabled(enabled); }
    void SaveLokalData(const QString& Daten) override { dataLog_.SaveLokalData(Daten); }
    bool PORT_CONNECT(const QString& PortNr, int Baudrate) override;
    void PORT_TRENNEN(const QString& Port) override;
    bool PortOpen() const override { return ComPort.isOpen(); }
    bool PollCycleRuns() const override { return ComPort.isOpen() || simulatorLine_; }
    void Set_FormVerbindungDebugSave(bool AnAus) override { dataLog_.setDebugSave(AnAus); }

    void Clr_DVX_Abgabe_Status_Matrix() override;
    LineFigures LineStatus() const override;
    // Stops the line and writes the "ONLINE" section; runs once (also from the destructor).
    void FormDestroy();

    // ---- Event handlers (public so tests and the simulator can drive them) ----------------
    void TimerPollingTimer();
    void TimerTIMEOUTTimer();
    // simulated: injected by the controller simulator; the record and every log line it
    // causes are marked so.
    void DataPacketStringPacket(const QByteArray& Data, bool simulated = false);
    // The simulator stands in for the line: the poll timer transmits even without a port,
    // to the simulator only (nothing is written, no time-out counts).
    void SetSimulatorLine(bool on) { simulatorLine_ = on; }
    bool SimulatorLine() const { return simulatorLine_; }

    // ---- State read by tests and the monitor ---------------------------------------------
    const dvx::PollSchedule& Schedule() const { return schedule_; }
    uint8_t OnlineState(int address) const { return schedule_.POLLING[address]; }
    const dvx::SendList& SENDELISTE() const { return sendList_; }
    const TMatrix& DVX() const { return evaluation_.DVX; }
    int ADR_NUMMER() const { return adrNummer_; }
    bool PortLost() const { return lost_; }

    Timer TimerPolling{kPollIntervalMs, this, true};
    Timer TimerTIMEOUT{500, this, true};
    Timer TimerReconnect{kReconnectIntervalMs, this};

private:
    void FormCreate();
    void ComPortPortOpen();
    void ComPortPortClose();
    void PollNextAddress();
    void SendNextQueued();
    void TransmitTelegram(const std::string& body);
    void Queue(const std::string& body);
    void OnReadyRead();
    void OnPortError(QSerialPort::SerialPortError error);
    void TimerReconnectTimer();
    bool OpenPort(QString* error);
    void ReportError(const QByteArray& packet, const QString& errorText);
    void Acknowledged(const char* logLine, const QByteArray& packet);
    void Monitor(const QString& text);

    ISerialLinkHost& host_;
    IOrderHeart* heart_ = nullptr;
    QString settingsFile_;
    QSerialPort ComPort;
    dvx::DvxPacketAssembler assembler_;
    dvx::PollSchedule schedule_;
    dvx::SendList sendList_;
    SerialDataLog dataLog_;
    DvxStatusEvaluation evaluation_;
    int adrNummer_ = 0;
    QByteArray SENDESTR;
    QString lastQueuedBody_;  // the queued telegram sent last, whose acknowledgement is due
    int CONNECTIONANZEIGE = 0;
    QString portName_;
    int baud_ = 9600;
    bool lost_ = false;
    bool destroyed_ = false;
    std::array<bool, 37> answeredOnce_{};  // addresses that answered since the start
    QElapsedTimer cycleTimer_;             // since the current poll pass began
    qint64 lastCycleMs_ = -1;
    QDateTime lastCycleEnd_;
    bool simulatorLine_ = false;
};

}  // namespace korvel
