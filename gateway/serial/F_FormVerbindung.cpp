/*
 * Drives the RS-485 link to the DVX controllers through a QSerialPort. The constructor wires three
 * timers and the port's signals. FormCreate restores each address's poll state from the settings'
 * ONLINE section, and FormDestroy writes the active states back. Each poll tick sends either the
 * next queued telegram or a poll for the schedule's next address through TransmitTelegram, which
 * arms the answer time-out. Incoming bytes are cut into packets and decoded in
 * DataPacketStringPacket, which disarms the time-out and then restarts polling or transmits again
 * at once. A resource error closes the port, and TimerReconnect reopens it once the device path
 * exists again.
 */
#include "serial/F_FormVerbindung.h"

#include "order/OrderHeartPort.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"
#include "serial/Rs485Direction.h"
#include "serial/SerialLinkHost.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"

#include <QFileInfo>
#include <QPointer>

namespace korvel {

namespace {

// Name of the settings section that holds one poll state per address, keyed by the address number
// as text.
const QString kOnline = QStringLiteral("ONLINE");
// Panel 3 shows the first text when a foreign packet arrives, and the second after a port close or
// once polls have gone unanswered.
const QString kConnected = QStringLiteral("DVX CONNECTED");
const QString kNotConnected = QStringLiteral("DVX NOT CONNECTED");

// Each byte becomes the character with the same code, so telegram bytes keep their values when
// logged, queued or shown.
QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// On Windows the port is "COM" + number; elsewhere the number is the device path itself.
QString DeviceName(const QString& PortNr)
{
    // Example: "3" converts to a number and gives "COM3"; "/dev/ttyUSB0" does not convert, so it
    // is used unchanged.
    bool number = false;
    PortNr.toInt(&number);
    return number ? QStringLiteral("COM") + PortNr : PortNr;
}

}  // namespace

// dataLog_ is declared before evaluation_, so it is already built when its reference is passed on.
// The QPointer turns a callback that runs after this object is gone into a no-op.
TFormVerbindung::TFormVerbindung(ISerialLinkHost& host, QString settingsFile, QObject* parent)
    : QObject(parent)
    , host_(host)
    , settingsFile_(std::move(settingsFile))
    , dataLog_(host)
    , evaluation_(host, dataLog_, [self = QPointer<TFormVerbindung>(this)](const std::string& body) {
        if (self)
            self->Queue(body);
    })
{
    connect(&TimerPolling, &Timer::onTimer, this, &TFormVerbindung::TimerPollingTimer);
    connect(&TimerTIMEOUT, &Timer::onTimer, this, &TFormVerbindung::TimerTIMEOUTTimer);
    connect(&TimerReconnect, &Timer::onTimer, this, &TFormVerbindung::TimerReconnectTimer);
    connect(&ComPort, &QSerialPort::readyRead, this, &TFormVerbindung::OnReadyRead);
    connect(&ComPort, &QSerialPort::errorOccurred, this, &TFormVerbindung::OnPortError);
    // FormCreate only loads poll states, so the line stays closed until PORT_CONNECT.
    FormCreate();
}

TFormVerbindung::~TFormVerbindung()
{
    // The destroyed_ flag makes an earlier explicit FormDestroy and this call save the settings
    // only once.
    FormDestroy();
}

void TFormVerbindung::SetOrderHeart(IOrderHeart* heart)
{
    // A null heart skips the lost-order and order-active calls made from this file.
    heart_ = heart;
    evaluation_.setOrderHeart(heart);
}

// ---- Creation and shutdown ------------------------------------------------------------------

void TFormVerbindung::FormCreate()
{
    IniFile ini(settingsFile_);
    ini.load();
    if (!ini.sectionExists(kOnline))
        return;  // every address starts with 3: polled once, lost at its first time-out
    for (int a = 1; a <= dvx::kMaxAddress; ++a) {
        bool ok = false;
        // A missing key reads as "9". Only a parse failure falls back to kOnlineLastActive; any
        // number passes through Sanitised. Example: "2" gives Sanitised(2), and "x" gives
        // kOnlineLastActive.
        const int state = ini.readString(kOnline, QString::number(a), QStringLiteral("9")).trimmed().toInt(&ok);
        schedule_.POLLING[a] = ok ? dvx::PollSchedule::Sanitised(state) : dvx::kOnlineLastActive;
    }
}

void TFormVerbindung::FormDestroy()
{
    // Runs once; the destructor calls it again.
    if (destroyed_)
        return;
    destroyed_ = true;
    TimerReconnect.setEnabled(false);
    if (ComPort.isOpen())
        ComPort.close();
    ComPortPortClose();
    IniFile ini(settingsFile_);
    ini.load();
    // The section is erased first, so an address that is no longer active loses its key instead of
    // keeping an old state. Only states that IsActive accepts are written back.
    ini.eraseSection(kOnline);
    for (int a = 1; a <= dvx::kMaxAddress; ++a)
        if (dvx::PollSchedule::IsActive(schedule_.POLLING[a]))
            ini.writeString(kOnline, QString::number(a), QString::number(schedule_.POLLING[a]));
    QString error;
    // A failed save becomes an error entry keyed by the current time, and shutdown carries on.
    if (!ini.save(&error))
        ErrorIniSchreiben(QStringLiteral("EXCEPTION"), ErrorEntryKey(Clock::now()),
                          QStringLiteral("[DVXIII/02] ") + error);
}

// ---- Port ---------------------------------------------------------------------------------

bool TFormVerbindung::OpenPort(QString* error)
{
    // Shared by PORT_CONNECT and the reconnect timer, so the stored portName_ and baud_ decide
    // what is reopened. The framing is fixed at 8 data bits, no parity, one stop bit and no flow
    // control.
    ComPort.setPortName(DeviceName(portName_));
    ComPort.setBaudRate(baud_);
    ComPort.setDataBits(QSerialPort::Data8);
    ComPort.setParity(QSerialPort::NoParity);
    ComPort.setStopBits(QSerialPort::OneStop);
    ComPort.setFlowControl(QSerialPort::NoFlowControl);
    ComPort.setReadBufferSize(4096);
    // On failure the error text is handed back and the port's error state is reset, so the next
    // attempt reports its own error.
    if (!ComPort.open(QIODevice::ReadWrite)) {
        *error = ComPort.errorString();
        ComPort.clearError();
        return false;
    }
    // RTS goes low once the port is open. If the driver cannot switch the RS-485 direction, a log
    // line says the adapter must do it, and opening still succeeds.
    ComPort.setRequestToSend(false);
    QString reason;
    if (!EnableRs485Direction(static_cast<int>(ComPort.handle()), &reason))
        host_.WriteLog(QStringLiteral("PORT_CONNECT=") + portName_ +
                       QStringLiteral(":RS485 direction by the adapter (") + reason + QLatin1Char(')'));
    ComPortPortOpen();
    return true;
}

bool TFormVerbindung::PORT_CONNECT(const QString& PortNr, int Baudrate)
{
    // A second connect on an open port returns false and changes nothing.
    if (ComPort.isOpen())
        return false;
    // An explicit connect replaces any lost state and any pending reconnect.
    TimerReconnect.setEnabled(false);
    lost_ = false;
    portName_ = PortNr;
    baud_ = Baudrate;
    // The answer time-out of 400 ms set here replaces the timer's member default of 500.
    TimerPolling.setInterval(kPollIntervalMs);
    TimerTIMEOUT.setInterval(kAnswerTimeoutMs);
    QString error;
    if (!OpenPort(&error)) {
        host_.WriteLog(QStringLiteral("PORT_CONNECT=") + PortNr + QStringLiteral("   ") + error);
        return false;
    }
    host_.WriteLog(QStringLiteral("PORT_CONNECT=") + PortNr + QStringLiteral(":ok"));
    return true;
}

void TFormVerbindung::PORT_TRENNEN(const QString& Port)
{
    // All timers stop before the port closes, so no tick can transmit or reconnect on a closed
    // port.
    TimerPolling.setEnabled(false);
    TimerTIMEOUT.setEnabled(false);
    TimerReconnect.setEnabled(false);
    lost_ = false;
    host_.WriteLog(QStringLiteral("COMConnect:Port wird geschlossen:") + Port);
    if (ComPort.isOpen()) {
        ComPort.close();
        ComPortPortClose();
    }
    // Set after ComPortPortClose, which blanks all panels.
    host_.SetStatusPanel(3, kNotConnected);
}

void TFormVerbindung::ComPortPortOpen()
{
    Monitor(QStringLiteral("COM") + portName_ + QStringLiteral(" OPEN"));
    // A fresh open restarts the unanswered-tick count, sets BOOL_PLUG_AND_PLAY on the schedule and
    // drops any half-assembled packet from before.
    CONNECTIONANZEIGE = 0;
    schedule_.BOOL_PLUG_AND_PLAY = true;
    assembler_.reset();
    TimerPolling.setEnabled(true);
}

void TFormVerbindung::ComPortPortClose()
{
    TimerPolling.setEnabled(false);
    TimerTIMEOUT.setEnabled(false);
    Monitor(QStringLiteral("COM") + portName_ + QStringLiteral(" CLOSE"));
    for (int panel = 1; panel <= 3; ++panel)
        host_.SetStatusPanel(panel, QString());
}

// An adapter pulled out: the port reports a resource error. Close cleanly and wait for
// the device to come back under its stored name.
void TFormVerbindung::OnPortError(QSerialPort::SerialPortError error)
{
    // Only a resource error on an open port counts as a pulled adapter. Other errors, and a second
    // report after the close, are ignored here.
    if (error != QSerialPort::ResourceError || !ComPort.isOpen())
        return;
    host_.WriteLog(QStringLiteral("PORT_LOST=") + portName_ + QStringLiteral("   ") + ComPort.errorString());
    ComPort.close();
    ComPort.clearError();
    ComPortPortClose();
    host_.SetStatusPanel(3, kNotConnected);
    // lost_ and the running reconnect timer together make the lost state. TimerReconnectTimer acts
    // only while lost_ is set.
    lost_ = true;
    TimerReconnect.setEnabled(true);
}

void TFormVerbindung::TimerReconnectTimer()
{
    // A tick retries only while the link is lost, the port is closed and the device path exists;
    // otherwise it waits for the next tick.
    if (!lost_ || ComPort.isOpen() || !QFileInfo::exists(DeviceName(portName_)))
        return;
    QString error;
    if (!OpenPort(&error))
        return;  // still going away or busy: next tick
    // OpenPort has already restarted polling through ComPortPortOpen.
    lost_ = false;
    TimerReconnect.setEnabled(false);
    host_.WriteLog(QStringLiteral("PORT_CONNECT=") + portName_ + QStringLiteral(":ok (wieder da)"));
}

// ---- Send list ----------------------------------------------------------------------------

void TFormVerbindung::AUFTRAGSFREIGABE(const QString& ADR_NUMMER, const QString& Auftrag, const QString& Freigabe,
                                       const QString& Position)
{
    // The log shows the position left-filled with '0' to kPositionWidth, as it is sent.
    host_.WriteLog(QStringLiteral("AUFTRAGSFREIGABE:seriell:ADR=") + ADR_NUMMER + QStringLiteral(" F Auftrag=") +
                   Auftrag + QStringLiteral(" Freigabe=") + Freigabe + QStringLiteral(" Position=") +
                   Latin1(dvx::LeftFill(Position.toStdString(), dvx::kPositionWidth, '0')));
    // The order may be at most kOrderWidth characters, the position at most kPositionWidth, and
    // the release flag exactly one character.
    const bool fits = Auftrag.size() <= static_cast<qsizetype>(dvx::kOrderWidth) &&
                      Position.size() <= static_cast<qsizetype>(dvx::kPositionWidth) && Freigabe.size() == 1;
    std::string body;
    if (fits) {
        body = dvx::BuildReleaseBody(ADR_NUMMER.toStdString(), Auftrag.toLatin1().toStdString(), Freigabe.toStdString(),
                                     Position.toStdString());
    } else {
        // A field wider than its place would move the release flag: refuse instead.
        host_.WriteLog(QStringLiteral("AUFTRAGSFREIGABE:Auftrag oder Position zu lang, abgelehnt:") + Auftrag +
                       QLatin1Char('/') + Position);
        // After a refusal a telegram still goes out for the address. It carries the last
        // kOrderWidth characters of the order, flag "0" and position "0000".
        body = dvx::BuildReleaseBody(ADR_NUMMER.toStdString(), Auftrag.right(dvx::kOrderWidth).toLatin1().toStdString(),
                                     "0", "0000");
    }
    // An empty body is logged as having no address and is not queued.
    if (body.empty()) {
        host_.WriteLog(QStringLiteral("AUFTRAGSFREIGABE:keine Adresse:") + ADR_NUMMER);
        return;
    }
    Queue(body);
}

void TFormVerbindung::Queue(const std::string& body)
{
    // Empty bodies are dropped, so the send list never holds a telegram without an address
    // character.
    if (!body.empty())
        sendList_.append(Latin1(body));
}

// ---- Timers and transmissions -------------------------------------------------------------

void TFormVerbindung::TimerPollingTimer()
{
    // Disabling and re-enabling restarts the countdown, so the next tick comes a full interval
    // after this one.
    TimerPolling.setEnabled(false);
    TimerPolling.setEnabled(true);
    if (!ComPort.isOpen() && !simulatorLine_)
        return;  // nothing to poll: no time-outs may count against the controllers
    // Queued telegrams go before polls: a poll is sent only when the send list is empty.
    if (sendList_.isEmpty())
        PollNextAddress();
    else
        SendNextQueued();
}

void TFormVerbindung::PollNextAddress()
{
    // The increment here only detects the wrap. Passing kMaxAddress resets the counter to 1 and,
    // once the program has started, sends the network order list. The address that is polled comes
    // from the schedule.
    const int previous = adrNummer_;
    if (++adrNummer_ > dvx::kMaxAddress) {
        adrNummer_ = 1;
        if (host_.PROG_START())
            host_.OrderRVLnetworkSenden();
    }
    // Counts ticks since the last foreign packet, which resets it to 0. From the fourth tick on,
    // panel 3 reads not connected.
    if (++CONNECTIONANZEIGE > 3)
        host_.SetStatusPanel(3, kNotConnected);
    const int candidate = schedule_.NextCandidate();
    if (candidate == 0)
        return;  // no address to poll; the poll timer tries again
    // Addresses go up within a pass: a candidate at or below the last one starts the next.
    if (candidate <= previous || !cycleTimer_.isValid()) {
        // Example: polling address 5 and then 2 ends a pass, and its duration and end time are
        // kept for LineStatus. The very first poll only starts the timer.
        if (cycleTimer_.isValid()) {
            lastCycleMs_ = cycleTimer_.elapsed();
            lastCycleEnd_ = Clock::now();
        }
        cycleTimer_.start();
    }
    // The polled address is the one a time-out counts against. Because a poll acknowledges
    // nothing, no queued telegram is awaiting an answer.
    adrNummer_ = candidate;
    lastQueuedBody_.clear();
    TransmitTelegram(dvx::BuildPollBody(candidate));
}

void TFormVerbindung::SendNextQueued()
{
    const QString body = sendList_.takeNext();
    // A missing answer counts against the controller the telegram is for, not the one
    // polled last: another controller's silence must never make a dispensing one lost.
    if (const int address = dvx::AddressFromChar(body.isEmpty() ? '\0' : body.at(0).toLatin1()))
        adrNummer_ = address;
    if (host_.bSaveLOG())
        dataLog_.SaveLokalData(Latin1(dvx::FrameTelegram(body.toStdString())));
    // Kept so that an 'f' or 'l' answer acknowledges this body in the send list.
    lastQueuedBody_ = body;
    TransmitTelegram(body.toLatin1().toStdString());
}

void TFormVerbindung::TransmitTelegram(const std::string& body)
{
    // SENDESTR holds the exact framed bytes with the line end. DataPacketStringPacket compares
    // incoming packets with it to drop the echo.
    SENDESTR = QByteArray::fromStdString(dvx::FrameTelegram(body) + std::string(dvx::kLineEnd));
    // Panel 2 shows the frame's second byte, or a blank if the frame is shorter.
    host_.SetStatusPanel(2, QStringLiteral("ADR ") + QLatin1Char(SENDESTR.size() > 1 ? SENDESTR[1] : ' '));
    const QString sent = QString::fromLatin1(SENDESTR);
    Monitor(sent.trimmed());
    if (dataLog_.debugSave())
        host_.WriteLog(QStringLiteral("SerTX:") + Latin1(dvx::PrintableTelegram(SENDESTR.toStdString())));
    // The simulator pane gets every transmission, including on the simulator line where nothing is
    // written to a port.
    host_.DVX_DatenVonPCEmpfangen(sent);
    // Disabling first restarts the answer time-out from this transmission.
    TimerTIMEOUT.setEnabled(false);
    TimerTIMEOUT.setEnabled(true);
    if (!ComPort.isOpen())
        return;  // the simulator's line: it has seen the telegram
    // Unread bytes and any partial packet are discarded first, so an answer is built only from
    // bytes that arrive after this write.
    ComPort.clear(QSerialPort::AllDirections);
    assembler_.reset();
    ComPort.write(SENDESTR);  // write errors are left to the answer time-out
}

void TFormVerbindung::TimerTIMEOUTTimer()
{
    TimerTIMEOUT.setEnabled(false);
    // With no open port, including the simulator line, a missing answer counts against no
    // controller.
    if (!ComPort.isOpen())
        return;
    const int address = adrNummer_;
    // The state before TimedOut picks the monitor line. An address that was already inactive gets
    // TIME OUT; one that TimedOut reports as lost gets DVX LOST.
    const bool wasInactive =
        address >= 1 && address <= dvx::kMaxAddress && schedule_.POLLING[address] == dvx::kOnlineInactive;
    const bool lost = schedule_.TimedOut(address);
    if (wasInactive)
        Monitor(QStringLiteral("-").repeated(54) + QStringLiteral(" TIME OUT"));
    else if (lost)
        Monitor(QStringLiteral("-").repeated(50) + QStringLiteral(" DVX LOST"));
    ComPort.clear(QSerialPort::AllDirections);
    assembler_.reset();
    // When a just-lost controller has any point showing a release request or dispensing, the heart
    // interrupts its order once, however many points match.
    if (lost) {
        for (int point = 1; point <= 4; ++point) {
            const uint8_t s = evaluation_.DVX[address - 1][point - 1];
            if (s == dvx::kReleaseRequest || s == dvx::kDispensing) {
                if (heart_)
                    heart_->DVX_LOST_INTERRUPT_ORDER(static_cast<quint8>(address));
                break;
            }
        }
    }
    // The next transmission goes out now instead of an interval later.
    TimerPollingTimer();
}

// ---- Receive ------------------------------------------------------------------------------

void TFormVerbindung::OnReadyRead()
{
    // The assembler keeps partial packets between calls, and each complete packet is handled in
    // order.
    const QByteArray bytes = ComPort.readAll();
    for (const std::string& packet : assembler_.feed(std::string_view(bytes.constData(), bytes.size())))
        DataPacketStringPacket(QByteArray::fromStdString(packet));
}

void TFormVerbindung::Monitor(const QString& text)
{
    if (host_.DEBUG())
        host_.DEBUGAUSGABE(text.trimmed());
}

void TFormVerbindung::Acknowledged(const char* logLine, const QByteArray& packet)
{
    host_.WriteLog(QString::fromUtf8(logLine));
    sendList_.acknowledge(lastQueuedBody_);
    lastQueuedBody_.clear();
    if (host_.bSaveLOG())
        dataLog_.SaveLokalData(QString::fromLatin1(packet).trimmed());
}

void TFormVerbindung::ReportError(const QByteArray& packet, const QString& errorText)
{
    // The port buffers are cleared so leftover bytes of the bad answer do not flow into the next
    // packet.
    if (ComPort.isOpen())
        ComPort.clear(QSerialPort::AllDirections);
    host_.WriteLog(QStringLiteral("DataPacketStringPacket:Ser-RX:") + errorText + QStringLiteral(" Data:") +
                   Latin1(dvx::PrintableTelegram(packet.toStdString())));
    Monitor(QStringLiteral("ERROR -> ") + errorText);
    Monitor(QStringLiteral("ERROR -> ") + QString::fromLatin1(packet));
}

void TFormVerbindung::DataPacketStringPacket(const QByteArray& Data, bool simulated)
{
    // Held for the whole call, so the record and every log line this packet causes carry the
    // simulated mark.
    SimulatedTraffic mark(simulated);
    // Polling pauses while the packet is handled; the end of this method resumes it.
    TimerPolling.setEnabled(false);
    char type = 0;
    if (Data != SENDESTR) {  // else the echo of our own transmission on the two-wire line
        TimerTIMEOUT.setEnabled(false);
        host_.SetStatusPanel(3, kConnected);
        CONNECTIONANZEIGE = 0;
        Monitor(QString::fromLatin1(Data));

        TOrderClass record;
        record.Job = QStringLiteral("DataPacketStringPacket");
        record.KOMM = QStringLiteral("485");
        record.Simulation = simulated;
        DvxStatusEvaluation::Outcome outcome;
        const std::string packet = Data.toStdString();
        const dvx::DecodeResult decoded = dvx::DecodeReceivedTelegram(packet);
        const dvx::ReceivedTelegram& t = decoded.telegram;
        const QString printable = Latin1(dvx::PrintableTelegram(packet));
        // A bad checksum or a zero address rejects the packet before any schedule or address state
        // changes.
        if (!decoded.checksumOk || !t.address) {
            outcome.failed = true;
            outcome.errorText = QString::fromStdString(decoded.errorText());
            host_.WriteLog(QStringLiteral("DataPacketStringPacket:SerRX:") + printable + QLatin1Char(' ') +
                           outcome.errorText);
        } else {
            type = t.type;
            // A valid answer moves adrNummer_ to the sender and reports it answered. answeredOnce_
            // lets LineStatus tell lost addresses from ones never heard.
            adrNummer_ = t.address;
            schedule_.Answered(t.address);
            // The bounds check keeps addresses outside the 37 entries out of the array.
            if (t.address >= 0 && t.address < int(answeredOnce_.size()))
                answeredOnce_[size_t(t.address)] = true;
            record.DispenserNummer = QString::number(t.address);
            record.DispenserAdresse = t.addressChar;
            record.DispenserProtokoll = QString(QLatin1Char(t.type));
            host_.WriteOrderRecordLog(kConnected, record);
            switch (t.type) {
            // 'f' acknowledges the queued release and tells the heart which order is now active at
            // that address.
            case 'f':
                Acknowledged("DataPacketStringPacket:SerRX:freigegeben", Data);
                if (heart_)
                    heart_->DVX_ORDER_ACTIV(Latin1(std::string(t.releasedOrder)), static_cast<quint8>(t.address));
                break;
            case 'l':
                Acknowledged("DataPacketStringPacket:SerRX:löschen", Data);
                break;
            case 'v':
                Acknowledged("DataPacketStringPacket:SerRX:vergeben", Data);
                break;
            case 't':
                evaluation_.EvaluateFourPoint(decoded, packet, record, outcome);
                break;
            case 'i':
                evaluation_.EvaluateList(decoded, packet, record, outcome);
                break;
            // An unknown type is reported with the decoder's error text.
            default:
                outcome.failed = true;
                outcome.errorText = QString::fromStdString(decoded.errorText());
            }
            host_.WriteLog(QStringLiteral("DataPacketStringPacket:SerRX:") + printable + QStringLiteral(" Protokoll=") +
                           QLatin1Char(type) + QLatin1Char('=') + outcome.errorText);
        }
        if (outcome.failed)
            ReportError(Data, outcome.errorText);
    }
    // An acknowledgement frees the line: a telegram waiting behind it goes out now, not a
    // poll interval later.
    const bool acknowledged = type == 'f' || type == 'l';
    // 'i', 't' and 'v' answers lead straight to the next transmission, and 'f' and 'l' do so only
    // when a telegram is waiting. An echo, an error or anything else waits a full poll interval.
    if (type == 'i' || type == 't' || type == 'v' || (acknowledged && !sendList_.isEmpty()))
        TimerPollingTimer();
    else
        TimerPolling.setEnabled(true);
}

void TFormVerbindung::Clr_DVX_Abgabe_Status_Matrix()
{
    host_.WriteLog(QStringLiteral("Clr_DVX_Abgabe_Status_Matrix..."));
    evaluation_.Clr_DVX_Abgabe_Status_Matrix();
}

LineFigures TFormVerbindung::LineStatus() const
{
    // Addresses with a state below kOnlineLastActive count as online. Inactive addresses count as
    // lost only if they answered since start. Index 0 of POLLING is skipped.
    LineFigures figures;
    figures.port = portName_;
    figures.open = ComPort.isOpen();
    for (int address = 1; address < int(schedule_.POLLING.size()); ++address) {
        const uint8_t state = schedule_.POLLING[size_t(address)];
        if (state < dvx::kOnlineLastActive)
            ++figures.online;
        else if (state == dvx::kOnlineInactive && answeredOnce_[size_t(address)])
            ++figures.lost;
    }
    figures.lastCycleMs = lastCycleMs_;
    figures.lastCycleEnd = lastCycleEnd_;
    return figures;
}

}  // namespace korvel
