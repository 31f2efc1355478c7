// The main form's timers and the controller port: connection watch, LAN watch, result
// re-allow, polling start, tray balloon, start minimised, day change, regional settings;
// COMConnect and the automatic connect at start.

#include "order/FrmMain.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "serial/UnitComPortListe.h"
#include "shell/UnitDef.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/UnitWin7check.h"

#include <exception>

namespace korvel {

namespace {

// QOV_STATE of the order service as the connection watch shows it.
struct ServiceStateText {
    // Copied into RVLNETWORKCONNECTION on each tick that maps a state.
    bool connected;
    // Shown in status panel 0.
    const char* text;
    // Whether each tick in this state writes a log line; LOGGED IN and DATA WAITING repeat too
    // often to log.
    bool logged;
};

// Indexed by the masked state 0..4. For example, state 3 gives "RVL:LOGGED IN", connected, not
// logged. Any other value leaves "NOT CONNECTED" on the panel and RVLNETWORKCONNECTION unchanged.
constexpr ServiceStateText kServiceStates[] = {
    {false, "RVL:CONNECTION LOST", true}, {false, "RVL:NOT CONNECTED", true}, {true, "RVL:CONNECTED", true},
    {true, "RVL:LOGGED IN", false},       {false, "RVL:DATA WAITING", false},
};

}  // namespace

// Runs the connection watch on each tick: maps the service state, reports the first good
// connection once, runs the send pass when no poll cycle does, and refreshes the status bar.
void TFormMain::TIMERRVLCONNECTIONTimer()
{
    QString text = QStringLiteral("NOT CONNECTED");
    if (OService && ports_.orderService) {
        // Only the low seven bits count, so 0x82 reads as 2, "RVL:CONNECTED".
        const int state = ports_.orderService->OrderServiceGetState() & 0x7F;
        if (state >= 0 && state < static_cast<int>(std::size(kServiceStates))) {
            const ServiceStateText& mapped = kServiceStates[state];
            RVLNETWORKCONNECTION = mapped.connected;
            text = QString::fromLatin1(mapped.text);
            if (mapped.logged)
                WriteLog(QStringLiteral("TIMER RVL-CONNECTION:") + text);
        }
    }
    // Runs once per armed BOOL_ORDER_MESSAGE. It needs both the order service and the network, and
    // it sets PROG_START just as TimerRVLMelden would.
    if (BOOL_ORDER_MESSAGE && RVLNETWORKCONNECTION && NETWORKCONNECTION) {
        if (DEBUG)
            STATUSAUSGABE(QStringLiteral("RVL:CONNECTION - OK"));
        WriteLog(QStringLiteral("RVL:CONNECTION:OK"));
        BOOL_ORDER_MESSAGE = false;
        TimerRVLMelden.setEnabled(false);
        PROG_START = true;
    }
    // Held results go out with the poll cycle; a site without a controller line (WLAN
    // meters only, or the adapter pulled) has none, so the watch runs the send pass.
    if (PROG_START && !(ports_.serialLink && ports_.serialLink->PollCycleRuns()))
        OrderRVLnetworkSenden();
    StatusBar1->setPanel(0, text);
    const QDateTime now = Clock::now();
    // Panel 4 shows date and time in the form's locale on each tick.
    StatusBar1->setPanel(4, Locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
                                Locale.toString(now.time(), QLocale::LongFormat));
}

void TFormMain::TimerNetworkTimer()
{
    // A NetworkQuery hook, when set, replaces the system query.
    switch (NetworkQuery ? NetworkQuery() : QueryNetworkState()) {
    case NetworkState::QueryFailed:
        // A system that cannot say is taken as connected, for good: results must not wait forever.
        TimerNetwork.setEnabled(false);
        NETWORKCONNECTION = true;
        break;
    case NetworkState::NotAlive:
        NETWORKCONNECTION = false;
        WriteLog(QStringLiteral("no NETWORKCONNECTION"));
        break;
    case NetworkState::Lan:
        NETWORKCONNECTION = true;
        break;
    // WAN only leaves NETWORKCONNECTION as it was.
    case NetworkState::WanOnly:
        break;
    }
}

// One-shot fallback: PROG_START is set even if the connection watch never reported OK.
void TFormMain::TimerRVLMeldenTimer()
{
    TimerRVLMelden.setEnabled(false);
    PROG_START = true;
}

void TFormMain::TimerPollingStartTimer()
{
    TimerPollingStart.setEnabled(false);
    StartControllerPolling();
}

// Without a serial link only the check box is cleared. Otherwise both the poll timer and the
// timeout timer of the link start.
void TFormMain::StartControllerPolling()
{
    CheckBoxPolling->setChecked(false);
    if (!ports_.serialLink)
        return;
    ports_.serialLink->SetTimerPollingEnabled(true);
    ports_.serialLink->SetTimerTIMEOUTEnabled(true);
}

void TFormMain::TimerHintTextTimer()
{
    TimerHintText.setEnabled(false);
    emit HideBalloon();
}

// One-shot, started by StartServices when TASKBAR/Show is set. It hides the form to the tray,
// shows the balloon and starts TimerHintText to hide the balloon again.
void TFormMain::TimerIconStartTimer()
{
    TimerIconStart.setEnabled(false);
    emit HideToTray();
    ShowBalloonHint();
    CheckBoxMinimized->setChecked(true);
    TimerHintText.setEnabled(true);
}

// Day-change check: with Wochentag 3 (Wednesday), the first tick after midnight sees 4, stores it
// and emits DispensingDayChanged once.
void TFormMain::TimerGridTimer()
{
    const auto today = static_cast<quint16>(Clock::now().date().dayOfWeek());
    if (today == Wochentag)
        return;
    Wochentag = today;
    emit DispensingDayChanged();
}

void TFormMain::TimerWin7Timer()
{
    TimerWin7.setEnabled(false);
    const QString locale = UserLocale();
    WriteLog(QStringLiteral("TimerWin7:") + locale);
    if (RegionalSettingsNeedNotice(locale))
        Dialogs::messageBox(RegionalSettingsNotice(locale, Sprache), QString::fromLatin1(kProgramCaption), DlgOk,
                            DialogIcon::Information);
}

// Log format depends on logEach: true gives "COM-Port gefunden:COM3", false gives "0=COM3".
void TFormMain::FillComPortList(bool logEach)
{
    QStringList ports;
    GetComPortList(ports);
    ComboBoxPort->setItems(ports);
    for (int i = 0; i < ports.size(); ++i)
        WriteLog(logEach ? QStringLiteral("COM-Port gefunden:") + ports[i]
                         : QString::number(i) + QLatin1Char('=') + ports[i]);
}

void TFormMain::ButtonScanClick()
{
    ComboBoxPort->setItems({});
    FillComPortList(true);
    ComboBoxPort->setItemIndex(ComboBoxPort->Items().isEmpty() ? -1 : 0);
}

void TFormMain::ButtonConnectClick()
{
    WriteLog(QStringLiteral("ButtonConnectClick..."));
    COMConnect();
}

// Works as a toggle. An open port is closed and the stored port and baud rate are cleared;
// otherwise the port chosen in the box is opened.
void TFormMain::COMConnect()
{
    ISerialLink* serial = ports_.serialLink;
    if (serial && serial->PortOpen()) {
        serial->PORT_TRENNEN(ComboBoxPort->Text());
        StatusBar1->setPanel(1, QString());
        ComboBoxPort->setEnabled(true);
        ComboBoxBaud->setEnabled(true);
        ButtonConnect->setCaption(BUTTON_CONNECT);
        // Cleared so that the next start does not connect by itself.
        IniSchreiben(QStringLiteral("POLLING"), QStringLiteral("COM"), QString());
        IniSchreiben(QStringLiteral("POLLING"), QStringLiteral("Baudrate"), QString());
        return;
    }
    const QString portName = ComboBoxPort->Text();
    if (portName.isEmpty()) {
        WriteLog(QStringLiteral("COMConnect:kein Port gewählt"));
        return;
    }
    // Windows names are "COM" + number; a Linux device path is passed as it is.
    const QString port = portName.startsWith(QLatin1String("COM")) ? portName.mid(3) : portName;
    // A baud text that is not a number gives 0.
    const int baud = ComboBoxBaud->Text().toInt();
    // On failure the controls stay enabled and nothing is stored.
    if (!serial || !serial->PORT_CONNECT(port, baud))
        return;
    WriteLog(QStringLiteral("COMConnect:opened Port=") + port);
    StatusBar1->setPanel(1, portName);
    ComboBoxPort->setEnabled(false);
    ComboBoxBaud->setEnabled(false);
    ButtonConnect->setCaption(BUTTON_DISCONNECT);
    // Stored so that DVX_DATEN_POLLEN_START reopens this port at the next start.
    IniSchreiben(QStringLiteral("POLLING"), QStringLiteral("COM"), portName);
    IniSchreiben(QStringLiteral("POLLING"), QStringLiteral("Baudrate"), ComboBoxBaud->Text());
}

void TFormMain::SelectComPort(const QString& port)
{
    // A port not in the list gives index -1, so no port is selected; callers test ItemIndex() < 0.
    ComboBoxPort->setItemIndex(static_cast<int>(ComboBoxPort->Items().indexOf(port)));
}

// Reopens the stored port at start. It tries the current list, then a rescan, then a device that
// exists but is not listed, and gives up when all three fail.
void TFormMain::DVX_DATEN_POLLEN_START()
{
    try {
        // Cleared on entry; FormShow sets it again if the port is still closed afterwards.
        POLLING_START = false;
        const QString port = IniLesen(QStringLiteral("POLLING"), QStringLiteral("COM"), QString());
        const QString baud = IniLesen(QStringLiteral("POLLING"), QStringLiteral("Baudrate"), QString());
        WriteLog(QStringLiteral("DVX_DATEN_POLLEN_START:Port=") + port + QStringLiteral(" Index=") +
                 QString::number(ComboBoxPort->ItemIndex()) + QLatin1Char(' ') + ComboBoxPort->Text());
        if (port.isEmpty() || (ports_.serialLink && ports_.serialLink->PortOpen()))
            return;  // nothing stored, or opened already at start-up
        SelectComPort(port);
        if (ComboBoxPort->ItemIndex() < 0) {
            WriteLog(QStringLiteral("DVX_DATEN_POLLEN_START:ComPort nicht gefunden. Neu einlesen:"));
            FillComPortList(false);
            SelectComPort(port);
        }
        if (ComboBoxPort->ItemIndex() < 0 && IsCharacterDevice(port)) {
            // A pseudo-terminal, a udev link or an unusual adapter: not listed, but there.
            WriteLog(QStringLiteral("DVX_DATEN_POLLEN_START:ComPort nicht in der Liste, Gerät vorhanden:") + port);
            ComboBoxPort->setItems(QStringList(ComboBoxPort->Items()) << port);
            SelectComPort(port);
        }
        if (ComboBoxPort->ItemIndex() < 0) {
            WriteLog(QStringLiteral("DVX_DATEN_POLLEN_START:ComPort nicht gefunden. Abbruch."));
            return;
        }
        // A stored rate not in the list keeps the current selection, index 0 after FormShow.
        const int baudIndex = static_cast<int>(ComboBoxBaud->Items().indexOf(baud));
        if (baudIndex >= 0)
            ComboBoxBaud->setItemIndex(baudIndex);
        COMConnect();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("DVX_DATEN_POLLEN_START:except=") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace korvel
