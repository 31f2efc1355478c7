// Keys the form sees first, debug mode, the help file, the tray, and the settings-tab
// check boxes that write their key at once.

#include "order/FrmMain.h"

#include "platform/Dialogs.h"
#include "shell/UnitDef.h"
#include "shell/UnitSprachwechsel.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace korvel {

namespace {

// Window widths sent through `FormWidthChanged` when debug mode is left or entered.
constexpr int kNormalWidth = 700;
constexpr int kDebugWidth = 930;
constexpr int kBalloonTimeoutMs = 10000;
// The desktop's opener; a test or a service installation may name another.
constexpr const char* kOpenCommandVariable = "KORVEL_OPEN_COMMAND";

}  // namespace

// Returns true when the key was consumed; false lets the caller handle it.
bool TFormMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Alt, Shift and Control are compared, so other modifiers do not stop a match.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (key == Qt::Key_F5 && mods == Qt::AltModifier) {
        ToggleDebugMode();
        return true;
    }
    if (key == Qt::Key_F12 && mods == Qt::AltModifier) {
        // Any language other than DE switches to DE.
        Sprache = Sprache == QLatin1String("DE") ? QStringLiteral("EN") : QStringLiteral("DE");
        ApplyLanguage();
        return true;
    }
    // Shift+Enter is consumed even when `CheckBoxDebug` is off; it then does nothing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ShiftModifier) {
        if (CheckBoxDebug->Checked()) {
            TabSheetViewOrderList->setVisible(true);
            PageControl1->setActivePage(TabSheetViewOrderList);
        }
        return true;
    }
    if (key == Qt::Key_F1 && mods == Qt::NoModifier) {
        OpenHelpFile();
        return true;
    }
    return false;
}

void TFormMain::ToggleDebugMode()
{
    // The mode is read from the monitor tab's visibility. Entering sets `DEBUG`, but leaving does
    // not clear it, so the stop button's caption follows whatever `DEBUG` holds.
    const bool on = !TabSheetMonitor->Visible();
    if (on) {
        DEBUG = true;
        TabSheetMonitor->setVisible(true);
        FormWidth = kDebugWidth;
    } else {
        TabSheetMonitor->setVisible(false);
        if (ports_.wlanLink)
            ports_.wlanLink->HideWlanForm();
        FormWidth = kNormalWidth;
        PageControl1->setActivePage(TabSheetGateway);
    }
    ButtonStop->setCaption(DEBUG ? QStringLiteral("stop") : QStringLiteral("start"));
    // The debug switches are offered on the monitor tab, only in debug mode.
    for (TCheckBox* box : {CheckBoxDebug, CheckBoxDebugConsole, CheckBoxSaveConsole, CheckBoxDebugSeriell,
                           CheckBoxDebugListView, CheckBoxDebugRVL, CheckBoxDebugWLAN})
        box->setVisible(on);
    ButtonSimulator->setVisible(on);
    // Both ways, the order-list tab and the interrupt and abort buttons are hidden; Shift+Enter
    // shows the tab again.
    TabSheetViewOrderList->setVisible(false);
    ButtonInterrupt->setVisible(false);
    ButtonAbort->setVisible(false);
    // Tells the window to resize to the chosen width.
    emit FormWidthChanged(FormWidth);
}

void TFormMain::OpenHelpFile()
{
    const QString name = QStringLiteral("Korvel RVL ") + Sprache + QStringLiteral(".pdf");
    // Beside the program, or where the package puts shared data (/usr/bin -> /usr/share/korvel).
    const QString besideProgram = DirProgramFiles + name;
    // `cleanPath` resolves the "..", so "/usr/bin/" gives "/usr/share/korvel/Korvel RVL DE.pdf".
    const QString installed = QDir::cleanPath(DirProgramFiles + QStringLiteral("../share/korvel/") + name);
    // The file beside the program takes precedence; the log names only that path when neither
    // exists.
    const QString path = QFileInfo::exists(besideProgram) ? besideProgram : installed;
    if (!QFileInfo::exists(path)) {
        WriteLog(QStringLiteral("Hilfedatei fehlt:") + besideProgram);
        return;
    }
    OpenWithAssociatedApplication(path, QStringLiteral("Unable to open PDF file !"));
}

// The process is parented to the form and deleted later, either when it fails to start or when it
// finishes.
void TFormMain::OpenWithAssociatedApplication(const QString& path, const QString& failureText)
{
    // The environment variable replaces `xdg-open` when set.
    const QString opener = qEnvironmentVariable(kOpenCommandVariable, QStringLiteral("xdg-open"));
    auto* process = new QProcess(this);
    const auto fail = [this, failureText, path] {
        WriteLog(QStringLiteral("Öffnen fehlgeschlagen:") + path);
        Dialogs::messageBox(failureText, QString::fromLatin1(kProgramCaption), DlgOk, DialogIcon::Error);
    };
    // Asynchronous: the gateway keeps serving its lines while the viewer starts.
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        // Other errors are left to the finished handler, which Qt also signals for a process that
        // crashes.
        if (error == QProcess::FailedToStart) {
            fail();
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, this, [process, fail](int exitCode, QProcess::ExitStatus status) {
        // A crash or a non-zero exit shows the failure dialog, and the process is released in
        // every case.
        if (status != QProcess::NormalExit || exitCode != 0)
            fail();
        process->deleteLater();
    });
    // Returns at once; the results arrive through the two handlers above.
    process->start(opener, {path});
}

void TFormMain::ShowBalloonHint()
{
    emit ShowBalloon(QString::fromLatin1(kProgramCaption), Sprachtext(Sprache, 9010), kBalloonTimeoutMs);
}

// `TimerHintText` runs while the window is in the tray; clicking the tray icon or the balloon
// stops it.
void TFormMain::TrayIconMinimizeToTray()
{
    emit HideToTray();
    ShowBalloonHint();
    TimerHintText.setEnabled(true);
}

void TFormMain::TrayIconClick()
{
    emit ShowFromTray();
    TimerHintText.setEnabled(false);
}

void TFormMain::TrayIconBalloonHintClick()
{
    TimerHintText.setEnabled(false);
}

void TFormMain::CheckBoxMinimizedClick()
{
    // Clicks while another page is active do not write the key.
    if (PageControl1->ActivePage() == TabSheetSettings)
        IniSchreibenBool(QStringLiteral("TASKBAR"), QStringLiteral("Show"), CheckBoxMinimized->Checked());
}

// Unlike the minimized box, this writes its key on every click.
void TFormMain::CheckBoxWLANAktivierenClick()
{
    TabSheetWLAN->setVisible(CheckBoxWLANAktivieren->Checked());
    IniSchreibenBool(QStringLiteral("NETWORK"), QStringLiteral("Aktiv"), CheckBoxWLANAktivieren->Checked());
}

void TFormMain::CheckBoxZahnradClick()
{
    Network_Zahnrad = CheckBoxZahnrad->Checked();
    ImageNetwork->setVisible(Network_Zahnrad);
    IniSchreibenBool(QStringLiteral("NETWORK"), QStringLiteral("Zahnrad"), Network_Zahnrad);
}

void TFormMain::ButtonUDPPortSaveClick()
{
    bool ok = false;
    // Surrounding blanks are ignored; any non-digit makes `ok` false.
    const int port = EditUDPPort->Text().trimmed().toInt(&ok);
    // 0, no number or beyond the port range: the field stays for correction.
    if (!ok || port <= 0 || port > 65535) {
        WriteLog(QStringLiteral("ButtonUDPPortSaveClick:ungültiger Port=") + EditUDPPort->Text());
        return;
    }
    // The normalized number is stored, so " 0815" is written as "815".
    IniSchreiben(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(port));
}

// `Qt::UniqueConnection` stops the member-slot connections from doubling, but the lambda
// connections take no such guard, so each further call adds another; the method must run once.
void TFormMain::WireShellHandlers()
{
    connect(&TIMERRVLCONNECTION, &Timer::onTimer, this, &TFormMain::TIMERRVLCONNECTIONTimer, Qt::UniqueConnection);
    connect(&TimerNetwork, &Timer::onTimer, this, &TFormMain::TimerNetworkTimer, Qt::UniqueConnection);
    connect(&TimerRVLMelden, &Timer::onTimer, this, &TFormMain::TimerRVLMeldenTimer, Qt::UniqueConnection);
    connect(&TimerPollingStart, &Timer::onTimer, this, &TFormMain::TimerPollingStartTimer, Qt::UniqueConnection);
    connect(&TimerHintText, &Timer::onTimer, this, &TFormMain::TimerHintTextTimer, Qt::UniqueConnection);
    connect(&TimerIconStart, &Timer::onTimer, this, &TFormMain::TimerIconStartTimer, Qt::UniqueConnection);
    connect(&TimerGrid, &Timer::onTimer, this, &TFormMain::TimerGridTimer, Qt::UniqueConnection);
    connect(&TimerWin7, &Timer::onTimer, this, &TFormMain::TimerWin7Timer, Qt::UniqueConnection);
    // `DVX_DATEN_POLLEN_START` runs whenever the form emits `ControllerPollingStartDue`.
    connect(this, &TFormMain::ControllerPollingStartDue, this, &TFormMain::DVX_DATEN_POLLEN_START,
            Qt::UniqueConnection);

    connect(ButtonConnect, &TButton::onClick, this, &TFormMain::ButtonConnectClick, Qt::UniqueConnection);
    connect(ButtonScan, &TButton::onClick, this, &TFormMain::ButtonScanClick, Qt::UniqueConnection);
    connect(ButtonDeutsch, &TButton::onClick, this, [this] { SetLanguage(QStringLiteral("DE")); });
    connect(ButtonEnglish, &TButton::onClick, this, [this] { SetLanguage(QStringLiteral("EN")); });
    connect(CheckBoxMinimized, &TCheckBox::onClick, this, &TFormMain::CheckBoxMinimizedClick, Qt::UniqueConnection);
    connect(CheckBoxWLANAktivieren, &TCheckBox::onClick, this, &TFormMain::CheckBoxWLANAktivierenClick,
            Qt::UniqueConnection);
    connect(CheckBoxZahnrad, &TCheckBox::onClick, this, &TFormMain::CheckBoxZahnradClick, Qt::UniqueConnection);
    connect(ButtonUDPPortSave, &TButton::onClick, this, &TFormMain::ButtonUDPPortSaveClick, Qt::UniqueConnection);

    connect(ButtonCopy, &TButton::onClick, this, &TFormMain::ButtonCopyClick, Qt::UniqueConnection);
    connect(ButtonClear, &TButton::onClick, this, &TFormMain::ButtonClearClick, Qt::UniqueConnection);
    connect(ButtonStop, &TButton::onClick, this, &TFormMain::ButtonStopClick, Qt::UniqueConnection);
    connect(ButtonMatrixClear, &TButton::onClick, this, [this] {
        if (ports_.serialLink)
            ports_.serialLink->Clr_DVX_Abgabe_Status_Matrix();
    });
    // The close button calls the same toggle, so from debug mode it leaves it.
    connect(ButtonClose, &TButton::onClick, this, &TFormMain::ToggleDebugMode, Qt::UniqueConnection);
    connect(CheckBoxAutoScrolling, &TCheckBox::onClick, this, [this] { SCOLLING = CheckBoxAutoScrolling->Checked(); });
    connect(CheckBoxSaveLOG, &TCheckBox::onClick, this, &TFormMain::CheckBoxSaveLOGClick, Qt::UniqueConnection);
    connect(CheckBoxDebugConsole, &TCheckBox::onClick, this,
            [this] { DebugLog::instance().setConsole(CheckBoxDebugConsole->Checked()); });
    connect(CheckBoxSaveConsole, &TCheckBox::onClick, this,
            [this] { DebugLog::instance().setSaveFile(CheckBoxSaveConsole->Checked()); });
    connect(CheckBoxDebugSeriell, &TCheckBox::onClick, this, [this] {
        if (ports_.serialLink)
            ports_.serialLink->Set_FormVerbindungDebugSave(CheckBoxDebugSeriell->Checked());
    });
}

}  // namespace korvel
