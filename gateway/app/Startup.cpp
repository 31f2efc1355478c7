// The main form's start-up and close: FormCreate, the first FormShow with StartServices,
// the language, the confirmed close and the application's exception log.

#include "order/FrmMain.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/UnitDef.h"
#include "shell/UnitSprachwechsel.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/UnitWin7check.h"
#include "shell/Unit_Console.h"

#include <QFile>
#include <QThread>

namespace korvel {

namespace {

// Width the main form takes at start: FormCreate stores it in FormWidth and emits FormWidthChanged
// with it.
constexpr int kNormalWidth = 700;
// Baud rates offered by ComboBoxBaud. FormShow selects index 0, so 9600 is used unless
// DVX_DATEN_POLLEN_START finds a stored rate in this list.
const QStringList kBaudRates{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")};
// Separator choices. The ORDER/Separator setting stores an index into this list, not the character
// itself, so 3 means "TAB".
const QStringList kSeparators{QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("TAB"),
                              QStringLiteral("Space")};
// Index into kSeparators ("TAB"). FormShow falls back to it when the stored value is not a number
// or lies outside 0..4.
constexpr int kDefaultSeparator = 3;

}  // namespace

// Creates a tab sheet with the form as parent and appends it to PageControl1. The sheet's caption
// comes from the given text number, which the language pass fills in.
TControl* TFormMain::Page(const char* name, int textNumber)
{
    auto* page = new TControl(TControl::Kind::TabSheet, QString::fromLatin1(name), textNumber, this);
    PageControl1->addPage(page);
    return page;
}

// FormCreate reads these fields for its labels, the folder creation and the language install, so
// they must be set before it runs. The debug log is pointed at the debug folder here.
void TFormMain::SetFolders(const DataFolders& folders)
{
    DataRoot = folders.DataRoot;
    DirProgramFiles = folders.DirProgramFiles;
    DirUserData = folders.DirUserData;
    DirUserSpeechFiles = folders.DirUserSpeechFiles;
    DirUserDebugFiles = folders.DirUserDebugFiles;
    DirUserDataDatabase = folders.DirUserDataDatabase;
    SetUserFolders(folders);
    DebugLog::instance().setFolder(DirUserDebugFiles);
}

void TFormMain::SetFixedCaptions()
{
    // Controls of the debug panel carry no text number: their captions are fixed.
    const std::pair<TControl*, const char*> captions[] = {
        {CheckBoxDebug, "Debug"},
        {CheckBoxDebugConsole, "DebugConsole"},
        {CheckBoxSaveConsole, "Save Console"},
        {CheckBoxDebugSeriell, "DebugSeriell"},
        {CheckBoxDebugRVL, "Debug RVL"},
        {CheckBoxDebugWLAN, "Debug WLAN"},
        {CheckBoxOnlyQOVTXOM, "OnlyQOVTXOM"},
        {CheckBoxPolling, "Polling"},
        {CheckBoxRVLUpdateing, "RVL updateing"},
        {ButtonInterrupt, "INTERRUPT"},
        {ButtonAbort, "Abbruch"},
        {ButtonMatrixClear, "Matrix löschen"},
        {ButtonSimulator, "Simulatron"},
        {ButtonListSwitch, "Liste"},
    };
    // The captions are decoded as UTF-8, which "Matrix löschen" needs.
    for (const auto& [control, caption] : captions)
        control->setCaption(QString::fromUtf8(caption));
    // Index 0 selects ListViewUser.
    RadioGroupListView->setItems({QStringLiteral("ListViewUser"), QStringLiteral("ListViewRVL")});
    RadioGroupListView->setItemIndex(0);
}

// The steps run in this order for a reason. Folders come first, then language files and order list
// files, then the default settings file, and only then ReadStartSettings, so a first start reads
// the defaults just written. ResetDebugControls follows the settings, and vProgrammstart stays
// true until the end of FormShow.
void TFormMain::FormCreate()
{
    SetFixedCaptions();
    CheckBoxRVLUpdateing->setChecked(false);
    StatusBar1->setPanel(0, QStringLiteral("NOT CONNECTED"));
    WireShellHandlers();
    WireDatabaseHandlers();

    TabSheetViewOrderList->setVisible(false);
    TabSheetMonitor->setVisible(false);
    PageControl1->setActivePage(TabSheetGateway);
    FormWidth = kNormalWidth;
    emit FormWidthChanged(FormWidth);

    const QString title =
        QStringLiteral("%1 %2").arg(QString::fromLatin1(kProgramCaption), QString::fromLatin1(kProgramVersion));
    LabelTitle->setCaption(title);
    LabelProgramFolder->setCaption(DirProgramFiles);
    LabelDataRoot->setCaption(DataRoot);
    ComboBoxBaud->setItems(kBaudRates);
    ComboBoxPort->setEditable(true);  // a technician may type a device path
    ComboBoxSeparator->setItems(kSeparators);
    ComboBoxKordalQuality->setEnabled(false);

    QStringList folderErrors;
    // A folder that cannot be created is only logged; start-up goes on.
    if (!CreateDataFolders(UserFolders(), &folderErrors))
        for (const QString& error : folderErrors)
            WriteLog(QStringLiteral("FormCreate:") + error);
    // Each language file that could not be installed gets its own log line.
    for (const QString& failed : InstallLanguageFiles(DirUserSpeechFiles))
        WriteLog(QStringLiteral("FormCreate:Sprachdatei nicht installiert:") + failed);
    CreateOrderListFiles();
    // Written only when no settings file exists; an existing file is never overwritten.
    if (!QFile::exists(SettingsFilePath()))
        WriteDefaultSettings();

    ReadStartSettings();
    ResetDebugControls();

    for (TControl* page : {TabSheetNetwork, TabSheetDispensing, TabSheetSettings, TabSheetProducts, TabSheetOperators})
        page->setVisible(true);
    // The WLAN tab shows only if the NETWORK/Aktiv setting just read checked the box.
    TabSheetWLAN->setVisible(CheckBoxWLANAktivieren->Checked());
    ButtonAdminLogin->setEnabled(true);
    // WlanHostPort::ProgramStarting reports this flag; FormShow clears it.
    vProgrammstart = true;
}

void TFormMain::WriteDefaultSettings()
{
    // Exactly these keys, in this order: the file a service technician expects to find.
    IniSchreiben(QStringLiteral("DLOC"), QStringLiteral("DLOC"), QStringLiteral("BRAX-00002"));
    // An empty COM entry means DVX_DATEN_POLLEN_START does not connect by itself at the next
    // start.
    IniSchreiben(QStringLiteral("POLLING"), QStringLiteral("COM"), QString());
    IniSchreiben(QStringLiteral("SETTING"), QStringLiteral("PWD"), QString());
    IniSchreiben(QStringLiteral("TASKBAR"), QStringLiteral("Show"), QString());
}

void TFormMain::ReadStartSettings()
{
    DLOCValue = IniLesen(QStringLiteral("DLOC"), QStringLiteral("DLOC"), QStringLiteral("BRAX-00002"));
    ADMINISTRATOR = IniLesen(QStringLiteral("SETTING"), QStringLiteral("PWD"), QString());
    Network_Zahnrad = IniLesenBool(QStringLiteral("NETWORK"), QStringLiteral("Zahnrad"));
    CheckBoxZahnrad->setChecked(Network_Zahnrad);
    ImageNetwork->setVisible(Network_Zahnrad);
    CheckBoxWLANAktivieren->setChecked(IniLesenBool(QStringLiteral("NETWORK"), QStringLiteral("Aktiv")));
    Sprache = NormalizeLanguage(IniLesen(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QStringLiteral("DE")));
    bool ok = false;
    // Keep-days check: a non-number or a negative value falls back to the default, so "-1" and
    // "abc" both give kDefaultKeepDays, while "0" is kept.
    const int keepDays =
        IniLesen(QStringLiteral("DEBUG"), QStringLiteral("KeepDays"), QString::number(DebugLog::kDefaultKeepDays))
            .toInt(&ok);
    DebugLog::instance().setKeepDays(ok && keepDays >= 0 ? keepDays : DebugLog::kDefaultKeepDays);
}

// Every debug switch starts hidden and off, and DEBUG and bSaveLOG are false, whatever the last
// session left.
void TFormMain::ResetDebugControls()
{
    bSaveLOG = false;
    DEBUG = false;
    ButtonInterrupt->setVisible(false);
    CheckBoxPolling->setChecked(false);
    CheckBoxPolling->setVisible(false);
    CheckBoxQualityChange->setChecked(false);
    for (TCheckBox* box : {CheckBoxDebug, CheckBoxDebugConsole, CheckBoxSaveConsole, CheckBoxDebugSeriell,
                           CheckBoxDebugListView, CheckBoxDebugRVL, CheckBoxDebugWLAN}) {
        box->setVisible(false);
        box->setChecked(false);
    }
    // The log switches may have been set on the command line before the form existed.
    CheckBoxDebugConsole->setChecked(DebugLog::instance().console());
    CheckBoxSaveConsole->setChecked(DebugLog::instance().saveFile());
    CheckBoxOnlyQOVTXOM->setVisible(false);
    // Hidden, yet checked, so the filter it stands for stays on.
    CheckBoxOnlyQOVTXOM->setChecked(true);
    for (TControl* hidden : {static_cast<TControl*>(ButtonListSwitch), static_cast<TControl*>(ButtonMatrixClear),
                             static_cast<TControl*>(ButtonSimulator), GroupBoxDeleteUnit,
                             static_cast<TControl*>(ButtonAbort), static_cast<TControl*>(RadioGroupListView)})
        hidden->setVisible(false);
    CheckBoxAutoScrolling->setChecked(SCOLLING);
    // "start" matches DEBUG being false; ApplyRunTimeTexts uses the same rule.
    ButtonStop->setCaption(QStringLiteral("start"));
}

// The first block runs only while TIMERRVLCONNECTION is off. It switches that timer on, so later
// shows skip it. After CloseConfirmed stops the timer, the block would run again.
void TFormMain::FormShow()
{
    if (!TIMERRVLCONNECTION.Enabled()) {
        LabelVersion->setCaption(OSName());
        bool ok = false;
        // For example, a stored "7" is out of range and selects index 3; a stored "1" selects ";".
        const int separator =
            IniLesen(QStringLiteral("ORDER"), QStringLiteral("Separator"), QStringLiteral("3")).toInt(&ok);
        ComboBoxSeparator->setItemIndex(ok && separator >= 0 && separator < kSeparators.size() ? separator
                                                                                               : kDefaultSeparator);
        TIMERRVLCONNECTION.setEnabled(true);
        FillComPortList(true);
        // The first port found is selected, or none when the list is empty.
        ComboBoxPort->setItemIndex(ComboBoxPort->Items().isEmpty() ? -1 : 0);
        ComboBoxBaud->setItemIndex(0);
        // TimerWin7 later shows the regional-settings dialog once.
        if (RegionalSettingsCheckRunsOn(LabelVersion->Caption()))
            TimerWin7.setEnabled(true);
        // Services start before the stored port is opened, so language texts, the order lists and
        // the database are in place when polling begins.
        StartServices();
        // The controllers get their answers (refusals while the network is away) and hand
        // over dispensings finished while the gateway was off, without waiting for the network.
        DVX_DATEN_POLLEN_START();
        // POLLING_START is set when the port is still closed after the automatic connect, so a
        // later attempt is made.
        if (!ports_.serialLink || !ports_.serialLink->PortOpen())
            POLLING_START = true;  // try again at the first rebuild of the order display
    }
    LabelWLANOrder->setCaption(QString());
    // The serial link's debug saving follows the check box on every show.
    if (ports_.serialLink)
        ports_.serialLink->Set_FormVerbindungDebugSave(CheckBoxDebugSeriell->Checked());
    PageControl1->setActivePage(TabSheetGateway);
    vProgrammstart = false;
}

void TFormMain::StartServices()
{
    ApplyLanguage();
    Admin->Start(ADMINISTRATOR);
    LoadOrderLists();
    Database_OK = OpenLocalDatabase();
    TabSheetDispensing->setVisible(Database_OK);
    TabSheetRefusals->setVisible(Database_OK);
    TimerGrid.setEnabled(Database_OK);
    // Qt counts Monday as 1 and Sunday as 7. TimerGridTimer compares each tick against this value.
    Wochentag = static_cast<quint16>(Clock::now().date().dayOfWeek());
    if (IniLesenBool(QStringLiteral("TASKBAR"), QStringLiteral("Show")))
        TimerIconStart.setEnabled(true);
    OrderServiceAnmelden();
    if (ports_.wlanLink)
        ports_.wlanLink->LoadWLANini();
}

// A missing language file is only logged; the texts are applied anyway. The texts go to this form
// and to every form in LanguageForms, which includes the WLAN config form that WlanTabWiring adds.
void TFormMain::ApplyLanguage()
{
    const LanguageTexts texts(Sprache);
    if (!texts.loaded())
        WriteLog(QStringLiteral("Sprache:") + LanguageFilePath(Sprache) + QStringLiteral(" fehlt"));
    QList<QObject*> forms{this};
    forms += LanguageForms;
    ApplyLanguageToControls(forms, texts);
    ApplyRunTimeTexts(texts);
}

// Toggle captions follow the current state. An enabled password edit means no one is logged in, so
// the button shows Login; an enabled port box means no port is open, so the button shows Connect.
void TFormMain::ApplyRunTimeTexts(const LanguageTexts& texts)
{
    BUTTON_SPEICHERN = texts.text(100);
    BUTTON_OK = texts.text(101);
    BUTTON_SAVE = texts.text(102);
    BUTTON_LOGIN = texts.text(200);
    BUTTON_LOGOUT = texts.text(201);
    BUTTON_CONNECT = texts.text(300);
    BUTTON_DISCONNECT = texts.text(301);
    ButtonAdminLogin->setCaption(EditPassword->Enabled() ? BUTTON_LOGIN : BUTTON_LOGOUT);
    ApplyDatabaseTexts(texts);
    ButtonConnect->setCaption(ComboBoxPort->Enabled() ? BUTTON_CONNECT : BUTTON_DISCONNECT);
    ButtonStop->setCaption(DEBUG ? QStringLiteral("stop") : QStringLiteral("start"));

    QStringList userHeaders = ListViewUser.columnHeaders();
    // Columns 5 and 6 are renamed only when at least 7 headers exist, so the indexes are valid.
    if (userHeaders.size() > 6) {
        userHeaders[5] = texts.text(2050);
        userHeaders[6] = texts.text(2060);
        ListViewUser.setColumnHeaders(userHeaders);
    }
    // In the order of the registry's columns (wlan/KordalRegistry.h).
    ListViewKordal.setColumnHeaders({texts.text(108140), texts.text(108100), texts.text(108110), texts.text(5030),
                                     texts.text(108120), texts.text(108130), texts.text(108135), texts.text(108000)});
    // The hint-text switch is offered only for German.
    CheckBoxHintText->setVisible(Sprache == QLatin1String("DE"));
    ShowRegionalSettingsLine();
}

// Our number and date texts assume German regional settings; other settings get a line
// on the gateway tab instead of a dialog in the way.
void TFormMain::ShowRegionalSettingsLine()
{
    const QString locale = UserLocale();
    const bool notice = RegionalSettingsNeedNotice(locale);
    // With no notice needed, the label is emptied and hidden.
    LabelRegionalSettings->setCaption(notice ? RegionalSettingsLine(locale, Sprache) : QString());
    LabelRegionalSettings->setVisible(notice);
}

// The choice is stored at once and applied to all registered forms without a restart.
void TFormMain::SetLanguage(const QString& code)
{
    Sprache = NormalizeLanguage(code);
    IniSchreiben(QStringLiteral("SPEECH"), QStringLiteral("Speech"), Sprache);
    ApplyLanguage();
}

// Any answer other than Yes, including closing the dialog, returns false and leaves the form open.
// True means CloseConfirmed has run.
bool TFormMain::FormClose()
{
    WriteLog(QStringLiteral("Program close"));
    const int answer = Dialogs::messageBox(Sprachtext(Sprache, 9000), QString::fromLatin1(kProgramCaption),
                                           DlgYes | DlgNo, DialogIcon::Question);
    if (answer != DlgYes)
        return false;
    CloseConfirmed();
    return true;
}

void TFormMain::CloseWithoutQuestion()
{
    WriteLog(QStringLiteral("Program close"));
    CloseConfirmed();
}

// The timers stop first, so no tick changes the lists while stored dispensings are awaited and the
// lists are saved. The DEBUG setting is reset so the next start does not come up in debug mode.
// Any exception is swallowed and FormClosed is still emitted.
void TFormMain::CloseConfirmed()
{
    try {
        for (Timer* timer :
             {&TIMERRVLCONNECTION, &TimerNetwork, &TimerUserListe, &TimerRVLMelden, &TimerPollingStart, &TimerHintText})
            timer->setEnabled(false);
        WaitForStoredDispensings();
        SaveOrderLists();
        if (CheckBoxDebug->Checked())
            IniSchreibenBool(QStringLiteral("DEBUG"), QStringLiteral("DEBUG"), false);
    } catch (...) {
        // The form closes whatever went wrong; the saved lists keep their last good state.
    }
    emit FormClosed();
}

void TFormMain::FormDestroy()
{
    WriteLog(QStringLiteral("Program Destroy"));
    // The order service is switched off only when one is attached.
    if (ports_.orderService)
        ports_.orderService->OrderServiceActive(false);
    StatusBar1->setPanel(0, QStringLiteral("RVL-NOT CONNECTED"));
    // Gives the library's logout a moment on the wire before the process ends.
    QThread::msleep(30);
}

// A null sender is logged as "nil". For example: "# Sender: QTimer - Typ: std::runtime_error -
// Error: ...". The same text goes to the log and to the error file under a key built from the
// current time.
void TFormMain::ApplicationEventsException(const QObject* Sender, const QString& exceptionClass, const QString& message)
{
    const QString sender = Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QStringLiteral("nil");
    const QString text = QStringLiteral("# Sender: ") + sender + QStringLiteral(" - Typ: ") + exceptionClass +
                         QStringLiteral(" - Error: ") + message;
    WriteLog(QStringLiteral("Exception:") + text);
    ErrorIniSchreiben(QStringLiteral("EXCEPTION"), ErrorEntryKey(Clock::now()), text);
}

}  // namespace korvel
