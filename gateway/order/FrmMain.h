#pragma once
// TFormMain, the main form: owns the order lists and drives the gateway. The life of an
// order, and which function moves it on, is drawn in order/OrderLife.h. One class,
// implemented across files named by concern:
//   order/OrderLists.cpp      the lists, their columns, LookupSend, user-list refresh, dumps
//   order/OrderListFiles.cpp  "Orderlist.dat" / "ExOrderlist.dat" (written by ListFileWriter)
//   order/ReleaseCheck.cpp    AuftragsfreigabePruefen and the release dispatch
// Further parts of the form add their own block below and their own .cpp file.
//
// Everything here runs on the main thread.

#include "database/AdminLogin.h"
#include "database/DatabaseConnections.h"
#include "database/DispensingDataPage.h"
#include "database/OperatorsPage.h"
#include "database/PreparationPanel.h"
#include "database/ProductsPage.h"
#include "database/RefusalPage.h"
#include "database/Qualities.h"
#include "order/ActiveRowState.h"
#include "order/FrmMainPorts.h"
#include "order/ListFileFormat.h"
#include "order/ListFileWriter.h"
#include "order/OrderHeartPort.h"
#include "order/OrderClass.h"
#include "order/QovPtr.h"
#include "platform/Controls.h"
#include "platform/ListView.h"
#include "platform/Timer.h"
#include "shell/DataFolders.h"
#include "shell/NetworkState.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QProcess;

struct IQovSend;
struct IQovOrder;

namespace korvel {

// Sub-item indexes (0 = first column after the caption) of the order lists.
namespace RvlColumn {
enum : int { POS = 0, QOVTXOM = 1, RESULT = 2, STATUS = 3, SOLL = 4, IST = 5 };
}
namespace RequestColumn {
enum : int { DATE = 0, MENGE = 1, GERAET = 2, POINT = 3, QUALITY = 4, USERNAME = 5, POS = 6, KOMM = 7 };
}
// Result columns of an "R" row. PLAN_IST and PLAN_TOTAL: what the result reports (the
// network's IST it was based on and the actual amount it sets), written before it is sent.
// END_CODE: the result code of the device's end report; END_IDENT: that report's date and
// time. Both are empty for an interrupted row, which has no end report yet.
namespace ActiveColumn {
enum : int {
    ORDER = 0,
    DATE_TIME = 1,
    ABG_MENGE = 2,
    QUALITY = 3,
    POS = 4,
    USERNAME = 5,
    STATUS = 6,
    GERAET = 7,
    RESULT = 8,
    KOMM = 9,
    PLAN_IST = 10,
    PLAN_TOTAL = 11,
    END_CODE = 12,
    END_IDENT = 13,
    SENT_AT = 14  // ListViewSentResults only
};
}
// Results the network has received, caption the key point + device: an interrupted one
// (END_IDENT empty; REPORTED litres so far, until its end report brings the rest) or an end
// report (END_IDENT set; the device repeating it is not reported again). Kept for a day.
namespace ReportedColumn {
enum : int { ORDER = 0, POS = 1, REPORTED = 2, END_IDENT = 3, DATE_TIME = 4 };
}

class LanguageTexts;
class TExportDataThread;
class RefusalRecorder;

class TFormMain : public QObject, public IOrderHeart {
    Q_OBJECT
public:
    explicit TFormMain(QObject* parent = nullptr);
    ~TFormMain() override;

    // ---- Collaborators (order/FrmMainPorts.h) ------------------------------------------
    // Without a quality port of its own the form answers from its local database.
    void SetPorts(const FrmMainPorts& ports)
    {
        ports_ = ports;
        if (!ports_.qualities)
            ports_.qualities = qualityLookup_.get();
    }
    const FrmMainPorts& Ports() const { return ports_; }

    // ---- Main-form state read across parts -------------------------------------------
    bool DEBUG = false;         // status output on
    bool bSaveLOG = false;      // serial data log on
    bool POLLING_START = true;  // start controller polling at the next user-list rebuild
    QString DirUserData;        // settings folder, with trailing separator
    QLocale Locale;             // local number and date format of all list cells

    // ---- Order lists (OrderLists.cpp) -------------------------------------------------
    ListView ListViewRVL;           // network order positions; each row owns its IQovSend and
                                    // enters through RvlRowFill (LookupSend relies on it)
    ListView ListViewUser;          // display copy of ListViewRVL
    ListView ListViewOrderRequest;  // release requests waiting for the check
    // Released and running dispensings, key point + device; states in order/OrderLife.h.
    // Rows survive restarts in "Orderlist.dat"; "R" rows are results still owed.
    ListView ListViewActiveOrders;
    ListView ListViewReportedResults;        // "Resultlist.dat"; see ReportedColumn
    // "Sentlist.dat": owed rows handed to the network in this run, with their plan and
    // SENT_AT. The library may still hold them when the process dies; after a restart they
    // are owed again and the network's IST tells whether they arrived (SendPass.cpp).
    ListView ListViewSentResults;
    ListView ListViewKordalOrder;            // WLAN meter orders (filled by the WLAN link)
    TEdit* const EditAuftragsnummerAbfrage;  // order-number search field of the network tab
    TCheckBox* const CheckBoxDebugListView;  // hidden "Debug ListView"
    Timer TimerUserListe;                    // one-shot display-copy refresh, 50 ms

    // Result code character of an order as the RESULT text; order state as STATUS letter.
    static QString ResultCodeText(char16_t code);
    static QString OrderStateLetter(char16_t state);

    // The ListViewRVL row whose send object equals send (QovCmp), its sub-items cleared;
    // -1 for none.
    int LookupSend(IQovSend* send);
    // Fills a ListViewRVL row (-1: a new one) from an order send object and its order data:
    // caption, attached object (a different old one is released), sub-items. Takes
    // ownership of send; returns the row's index.
    int RvlRowFill(int row, IQovSend* send, IQovOrder* order);
    // The ListViewRVL sub-items of an order position.
    QStringList RvlRowTexts(IQovSend* send, IQovOrder* order) const;
    IQovSend* RvlRowSend(int row) const;

    void TimerUserListeTimer();
    // Deletes the last ListViewActiveOrders row with this key and the WLAN link's entry,
    // unless that row holds a result still owed ("R"), which stays until reported.
    void ListViewActiveOrdersReplace(const QString& key, const TOrderClass& record);
    void DebugListViews();
    void WriteOrderRecordLog(const QString& label, const TOrderClass& record);

    // ---- Saved order lists (OrderListFiles.cpp) ---------------------------------------
    // "Resultlist.dat" first (a kill before "Orderlist.dat" then leaves a delivered row whose
    // plan tells it was delivered), then "Orderlist.dat" and "ExOrderlist.dat"; false when one
    // could not be written (logged).
    bool SaveOrderLists();
    // In FormCreate: both files, empty, where they are missing.
    void CreateOrderListFiles();
    // Both files, replacing the rows; a missing file is created empty.
    void LoadOrderLists();
    QString OrderListPath() const;
    QString ExOrderListPath() const;
    QString ResultListPath() const;
    QString SentListPath() const;
    // Returns once every list save asked for so far is on disk.
    void WaitForListFiles();
    // Calls then on the main thread once every list save asked for so far is on disk; its
    // argument tells whether all saves from ticket since on were written.
    void AfterListFilesWritten(quint64 since, std::function<void(bool)> then);
    // True while owed results wait for their plans to reach the disk before they are sent.
    bool DeliveryInFlight() const { return deliveryInFlight_; }

    // ---- Release check (ReleaseCheck.cpp) ---------------------------------------------
    Timer TimerOrderRequest;  // one-shot, 15 s after a request; initially off
    void TimerOrderRequestTimer();
    void AuftragsfreigabePruefen();
    // Records travel by value: each holder keeps its own copy.
    void AuftragsfreigabeFreigeben(TOrderClass record);
    void AuftragsfreigabeAblehnen(TOrderClass record);
    void AuftragsfreigabeSenden(TOrderClass record);

    // ==== Shell: start-up, timers, keyboard, tray, monitor, close =======================
    //   app/Startup.cpp          FormCreate, FormShow, StartServices, language, close
    //   app/Timers.cpp           the form timers, COMConnect, DVX_DATEN_POLLEN_START
    //   app/Keyboard.cpp         keys, debug mode, help file, tray, settings-tab clicks
    //   app/Monitor.cpp          STATUSAUSGABE, DEBUGAUSGABE, the monitor tab
    // Controls are created here; FormCreate wires their handlers.

    // ---- Shell state (start values as at creation) ------------------------------------
    bool OService = false;              // order service started
    bool DService = false;              // last data service started
    bool RVLDIENST[100] = {};           // 1..99: data service registered for quality n
    QString ADMINISTRATOR;              // stored administrator password
    bool BOOL_ORDER_MESSAGE = false;    // a finished result waits for the network
    bool BOOL_DIENST_ANMELDEN = true;   // data services still to be registered
    bool SCOLLING = true;               // monitor memo scrolls automatically
    bool Database_OK = false;           // local database open
    quint16 Wochentag = 0;              // day of week of the last data-grid move
    bool boolUpdateDispensing = true;   // dispensing tab refreshes itself
    QString FELDKOPIE;                  // text copy of the products tab
    bool Network_Zahnrad = false;       // show the animated network picture
    bool PROG_START = true;             // waiting results may be sent now
    bool RVLNETWORKCONNECTION = false;  // order service connected or logged in
    bool vProgrammstart = true;         // still being created / shown the first time
    bool NETWORKCONNECTION = false;     // the PC has a working LAN
    QString Sprache = QStringLiteral("DE");
    QString DLOCValue = QStringLiteral("BRAX-00002");  // own device location
    QString DirProgramFiles, DirUserSpeechFiles, DirUserDebugFiles, DirUserDataDatabase, DataRoot;
    QString BUTTON_SPEICHERN, BUTTON_OK, BUTTON_SAVE, BUTTON_LOGIN, BUTTON_LOGOUT, BUTTON_CONNECT, BUTTON_DISCONNECT;
    int FormWidth = 700;
    // Forms whose controls take language texts besides this one (other forms add themselves).
    QList<QObject*> LanguageForms;

    // ---- Shell timers --------------------------------------------------------------------
    Timer TIMERRVLCONNECTION{1000, this};  // connection watch, whole life
    Timer TimerPollingStart{1500, this};
    Timer TimerRVLMelden{60000, this};
    Timer TimerHintText{3500, this};
    Timer TimerIconStart{500, this};
    Timer TimerNetwork{100, this};  // LAN watch
    Timer TimerGrid{1000, this};
    Timer TimerWin7{1000, this};  // regional-settings check, once

    // ---- Pages, status bar -----------------------------------------------------------------
    TPageControl* const PageControl1 = new TPageControl(this);
    TControl* const TabSheetGateway = Page("TabSheetGateway", 1000);
    TControl* const TabSheetNetwork = Page("TabSheetNetwork", 2000);
    TControl* const TabSheetDispensing = Page("TabSheetDispensing", 3000);
    TControl* const TabSheetRefusals = Page("TabSheetRefusals", 3500);
    TControl* const TabSheetHeldResults = Page("TabSheetHeldResults", 3700);
    TControl* const TabSheetSettings = Page("TabSheetSettings", 4000);
    TControl* const TabSheetProducts = Page("TabSheetProducts", 5000);
    TControl* const TabSheetOperators = Page("TabSheetOperators", 6000);
    TControl* const TabSheetWLAN = Page("TabSheetWLAN", 10000);
    TControl* const TabSheetMonitor = Page("TabSheetMonitor", 7000);
    TControl* const TabSheetViewOrderList = Page("TabSheetViewOrderList", 2090);
    TStatusBar* const StatusBar1 = new TStatusBar(5, this);

    // ---- Gateway tab -------------------------------------------------------------------------
    TLabel* const LabelTitle = Make<TLabel>("LabelTitle", 0);
    TLabel* const LabelNetworkCaption = Make<TLabel>("LabelNetworkCaption", 1010);
    TLabel* const LabelDataRootCaption = Make<TLabel>("LabelDataRootCaption", 1020);
    TLabel* const LabelDataRoot = Make<TLabel>("LabelDataRoot", 0);
    TLabel* const LabelProgramFolderCaption = Make<TLabel>("LabelProgramFolderCaption", 1030);
    TLabel* const LabelProgramFolder = Make<TLabel>("LabelProgramFolder", 0);
    TLabel* const LabelLanguage = Make<TLabel>("LabelLanguage", 1040);
    TButton* const ButtonDeutsch = Make<TButton>("ButtonDeutsch", 1050);
    TButton* const ButtonEnglish = Make<TButton>("ButtonEnglish", 1060);
    TLabel* const LabelWLANOrdersCaption = Make<TLabel>("LabelWLANOrdersCaption", 1070);
    TLabel* const LabelWLANOrder = Make<TLabel>("LabelWLANOrder", 0);
    TLabel* const LabelGatewayInfo = Make<TLabel>("LabelGatewayInfo", 1080);
    TLabel* const LabelRegionalSettings = Make<TLabel>("LabelRegionalSettings", 0);  // shown when not de-DE
    TControl* const ImageNetwork = new TControl(TControl::Kind::Image, QStringLiteral("ImageNetwork"), 0, this);

    // ---- Network tab -------------------------------------------------------------------------
    TLabel* const LabelNetworkList = Make<TLabel>("LabelNetworkList", 2080);
    TLabel* const LabelSearch = Make<TLabel>("LabelSearch", 2020);
    TButton* const ButtonSuchen = Make<TButton>("ButtonSuchen", 2030);
    TButton* const ButtonAlleAnzeigen = Make<TButton>("ButtonAlleAnzeigen", 2040);
    TButton* const ButtonAuftraege = Make<TButton>("ButtonAuftraege", 2070);
    TButton* const ButtonInterrupt = Make<TButton>("ButtonInterrupt", 0);
    // Debug panel: which list the network tab shows (0 ListViewUser, 1 ListViewRVL).
    TComboBox* const RadioGroupListView =
        new TComboBox(QStringLiteral("RadioGroupListView"), 0, this, TControl::Kind::RadioGroup);

    // ---- Settings tab --------------------------------------------------------------------------
    TControl* const GroupBoxController =
        new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxController"), 4010, this);
    TLabel* const LabelPort = Make<TLabel>("LabelPort", 4020);
    TComboBox* const ComboBoxPort = Make<TComboBox>("ComboBoxPort", 0);
    TLabel* const LabelBaud = Make<TLabel>("LabelBaud", 4030);
    TComboBox* const ComboBoxBaud = Make<TComboBox>("ComboBoxBaud", 0);
    TButton* const ButtonConnect = Make<TButton>("ButtonConnect", 4040);
    TButton* const ButtonScan = Make<TButton>("ButtonScan", 4050);
    TLabel* const LabelOSCaption = Make<TLabel>("LabelOSCaption", 4060);
    TLabel* const LabelVersion = Make<TLabel>("LabelVersion", 0);
    TCheckBox* const CheckBoxMinimized = Make<TCheckBox>("CheckBoxMinimized", 4070);  // "Programm minimiert starten"
    TCheckBox* const CheckBoxWLANAktivieren = Make<TCheckBox>("CheckBoxWLANAktivieren", 4080);
    TCheckBox* const CheckBoxZahnrad = Make<TCheckBox>("CheckBoxZahnrad", 4090);
    TControl* const GroupBoxAdmin = new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxAdmin"), 4096, this);
    TLabel* const LabelPassword = Make<TLabel>("LabelPassword", 4097);
    TEdit* const EditPassword = Make<TEdit>("EditPassword", 0);
    TButton* const ButtonAdminLogin = Make<TButton>("ButtonAdminLogin", 4098);
    // Export separator of the dispensing tab: ",", ";", "|", "TAB", "Space".
    TComboBox* const ComboBoxSeparator = Make<TComboBox>("ComboBoxSeparator", 0);

    // ---- WLAN tab --------------------------------------------------------------------------------
    TCheckBox* const CheckBoxUDPAktivieren = Make<TCheckBox>("CheckBoxUDPAktivieren", 10010);
    TLabel* const LabelUDPPort = Make<TLabel>("LabelUDPPort", 10020);
    TEdit* const EditUDPPort = Make<TEdit>("EditUDPPort", 0);
    TButton* const ButtonUDPPortSave = Make<TButton>("ButtonUDPPortSave", 10030);
    TButton* const ButtonWLANSetup = Make<TButton>("ButtonWLANSetup", 10040);
    TButton* const ButtonNetworkExplorer = Make<TButton>("ButtonNetworkExplorer", 10050);
    TCheckBox* const CheckBoxAenderungZulassen = Make<TCheckBox>("CheckBoxAenderungZulassen", 10060);
    TLabel* const LabelKordalQuality = Make<TLabel>("LabelKordalQuality", 10070);
    TComboBox* const ComboBoxKordalQuality = Make<TComboBox>("ComboBoxKordalQuality", 0);
    TButton* const ButtonSaveKordalQuality = Make<TButton>("ButtonSaveKordalQuality", 10080);
    TControl* const GroupBoxDeleteUnit =
        new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxDeleteUnit"), 0, this);
    TButton* const ButtonDeleteKordalUnit = Make<TButton>("ButtonDeleteKordalUnit", 10090);
    TLabel* const LabelKordalDateCaption = Make<TLabel>("LabelKordalDateCaption", 10095);
    TLabel* const LabelKordalDate = Make<TLabel>("LabelKordalDate", 0);
    ListView ListViewKordal;  // WLAN unit registry, filled by the WLAN link
    // Request handling of the WLAN units ("Ordercheck"): check all, allow all, refuse all.
    TComboBox* const RadioGroupAuftrag =
        new TComboBox(QStringLiteral("RadioGroupAuftrag"), 0, this, TControl::Kind::RadioGroup);

    // ---- Monitor tab and the hidden debug panel ------------------------------------------------------
    TMemo* const MemoSTATUS = Make<TMemo>("MemoSTATUS", 0);
    TMemo* const MemoDEBUG = Make<TMemo>("MemoDEBUG", 0);
    TLabel* const LabelMemoSTATUS = Make<TLabel>("LabelMemoSTATUS", 7080);
    TLabel* const LabelMemoDEBUG = Make<TLabel>("LabelMemoDEBUG", 7090);
    TButton* const ButtonCopy = Make<TButton>("ButtonCopy", 7010);
    TButton* const ButtonClear = Make<TButton>("ButtonClear", 7020);
    TButton* const ButtonStop = Make<TButton>("ButtonStop", 7030);
    TButton* const ButtonClose = Make<TButton>("ButtonClose", 7040);
    TCheckBox* const CheckBoxAutoScrolling = Make<TCheckBox>("CheckBoxAutoScrolling", 7050);
    TCheckBox* const CheckBoxHintText = Make<TCheckBox>("CheckBoxHintText", 7060);
    TCheckBox* const CheckBoxSaveLOG = Make<TCheckBox>("CheckBoxSaveLOG", 7070);
    TCheckBox* const CheckBoxDebug = Make<TCheckBox>("CheckBoxDebug", 0);
    TCheckBox* const CheckBoxDebugConsole = Make<TCheckBox>("CheckBoxDebugConsole", 0);
    TCheckBox* const CheckBoxSaveConsole = Make<TCheckBox>("CheckBoxSaveConsole", 0);
    TCheckBox* const CheckBoxDebugSeriell = Make<TCheckBox>("CheckBoxDebugSeriell", 0);
    TCheckBox* const CheckBoxDebugRVL = Make<TCheckBox>("CheckBoxDebugRVL", 0);
    TCheckBox* const CheckBoxDebugWLAN = Make<TCheckBox>("CheckBoxDebugWLAN", 0);
    TCheckBox* const CheckBoxOnlyQOVTXOM = Make<TCheckBox>("CheckBoxOnlyQOVTXOM", 0);
    TCheckBox* const CheckBoxPolling = Make<TCheckBox>("CheckBoxPolling", 0);            // hidden polling box
    TCheckBox* const CheckBoxRVLUpdateing = Make<TCheckBox>("CheckBoxRVLUpdateing", 0);  // "RVL updateing"
    TCheckBox* const CheckBoxQualityChange = Make<TCheckBox>("CheckBoxQualityChange", 0);
    TButton* const ButtonAbort = Make<TButton>("ButtonAbort", 0);
    TButton* const ButtonMatrixClear = Make<TButton>("ButtonMatrixClear", 0);
    TButton* const ButtonSimulator = Make<TButton>("ButtonSimulator", 0);
    TButton* const ButtonListSwitch = Make<TButton>("ButtonListSwitch", 0);

    // ---- Start-up and close (app/Startup.cpp) ------------------------------------------
    // Folders of the data root; call before FormCreate.
    void SetFolders(const DataFolders& folders);
    void FormCreate();
    void FormShow();
    void StartServices();
    // Order intake: logs the order service in (OrderServiceStart.cpp); sets OService.
    void OrderServiceAnmelden();
    // Local database: installs "rvl.db" at first start, opens and upgrades it; true when
    // open (app/DatabaseWiring.cpp).
    bool OpenLocalDatabase();
    // The language in Sprache applied to every control with a text number (all forms).
    void ApplyLanguage();
    // Writes SPEECH/Speech and applies the language (language pictures, Alt+F12).
    void SetLanguage(const QString& code);
    // The user closes the window: asks first; false keeps the form open.
    bool FormClose();
    // Headless stop (SIGTERM/SIGINT): the confirmed close without the question.
    void CloseWithoutQuestion();
    void FormDestroy();
    // An exception that reached the event loop: one entry in "Error.INI", nothing shown.
    void ApplicationEventsException(const QObject* Sender, const QString& exceptionClass, const QString& message);
    // The network query the LAN watch uses (replaceable for tests).
    std::function<NetworkState()> NetworkQuery;

    // ---- Timers (app/Timers.cpp) --------------------------------------------------------
    void TIMERRVLCONNECTIONTimer();
    void TimerNetworkTimer();
    void TimerRVLMeldenTimer();
    void TimerPollingStartTimer();
    void TimerHintTextTimer();
    void TimerIconStartTimer();
    void TimerGridTimer();
    void TimerWin7Timer();
    // Switches the serial link's polling and time-out timers on.
    void StartControllerPolling();
    void COMConnect();
    void ButtonConnectClick();
    void ButtonScanClick();
    void DVX_DATEN_POLLEN_START();

    // ---- Keyboard, debug mode, tray, settings clicks (app/Keyboard.cpp) ----------------
    // Returns true when the key was handled.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ToggleDebugMode();
    void OpenHelpFile();
    void TrayIconMinimizeToTray();
    void TrayIconClick();
    void TrayIconBalloonHintClick();
    void CheckBoxMinimizedClick();
    void CheckBoxWLANAktivierenClick();
    void CheckBoxZahnradClick();
    void ButtonUDPPortSaveClick();
    // Opens a folder or file with the desktop's associated application.
    void OpenWithAssociatedApplication(const QString& path, const QString& failureText);

    // ---- Monitor (app/Monitor.cpp) ---------------------------------------------------------
    void STATUSAUSGABE(const QString& Ausgabe);
    void DEBUGAUSGABE(const QString& Ausgabe);
    // A click on a line of the telegram memo: its decoded telegram becomes the memo's hint.
    void MemoDEBUGClick(int line);
    void ButtonCopyClick();
    void ButtonClearClick();
    void ButtonStopClick();
    void CheckBoxSaveLOGClick();
    // Clipboard text of the copy button (the GUI puts it on the clipboard).
    QString ClipboardText;

    // ==== Local database: dispensing data, products, operators, administrator ============
    //   app/DatabaseWiring.cpp     opening and version, the pages' wiring, lookups, storage
    //   app/ProductsWiring.cpp     data-service registration of a saved quality
    // The pages own their controls (database/*Page.h); the form owns the pages.
    DatabaseConnections Database;  // before the pages: they keep its main connection
    DispensingDataPage* const DispensingData = new DispensingDataPage(DatabaseContext(), this);
    ProductsPage* const Products = new ProductsPage(DatabaseContext(), this);
    OperatorsPage* const Operators = new OperatorsPage(DatabaseContext(), this);
    AdminLogin* const Admin = new AdminLogin(DatabaseContext(), EditPassword, ButtonAdminLogin, this);
    PreparationPanel* const Preparation = new PreparationPanel(DatabaseContext(), this);
    RefusalPage* const Refusals = new RefusalPage(DatabaseContext(), this);
    // Every refused release goes into T_REFUSAL through the refusal worker (started at the
    // first refusal; it writes once the database is open). link: "485" or "UDP".
    void RecordRefusal(const TOrderClass& record, const QString& link);
    RefusalRecorder& RefusalAudit();

    void UpdateDatabaseVersion();
    // After a stored dispensing: the grid refreshes in automatic mode.
    void DatenAktualisieren();
    bool ConvertToDBDateTime(const QString& Datum, const QString& Uhrzeit, QDateTime& LDate, QDateTime& Ltime);
    bool CheckOrderAlreadySaved(const QString& Auftrag, const QString& Productnumber, const QString& Datum,
                                const QString& Uhrzeit);
    QString GetUsername(const QString& Bediener);
    QString GetQualityNumber(int Adresse, int Zapfstelle);
    QString GetQualityPoint(const QString& Quality);
    QString SQL_Qualityname(const QString& Quality);
    QString SQL_Quality(const QString& Qualityname);
    void ProduktQualityBezeichnung(const QString& Nummer, QString& Qualityname, QString& Designation);
    PointData AbgabestelleDaten(int DVX, int POINT);
    // Qualities configured on any dispensing point, ascending.
    QStringList QualityList();
    void AdminAnmeldung(bool loggedIn) { Admin->AdminAnmeldung(loggedIn); }
    // Queues one finished dispensing for T_DISPENSING_DATA on the storage worker; whenStored
    // runs on this thread once it is durable (database/ThreadExportData.h).
    void StoreDispensing(quint8 Abgabestatus, const QString& Adresse, const QString& Abgabestelle, double Liter,
                         const QString& Quality, const QString& Qualityname, const QString& SequenceNumber,
                         const QString& Auftrag, const QString& Datum, const QString& Uhrzeit, const QString& Bediener,
                         const QString& BedienerName, std::function<void()> whenStored, const QString& EndIdent = {});
    // The storage worker, started at the first use (or when the database opens).
    TExportDataThread& ExportData();
    // Closing: the worker finishes its queue and is joined.
    void WaitForStoredDispensings();

    // ==== Order intake and dispensing states ==================================================
    //   order/OrderIntake.cpp       WmQov, ReadOrder, ReadData, AddList
    //   order/DataServices.cpp      DiensteAnmeldenAuftragsabfrage
    //   order/OrderQueries.cpp      refresh, search, "Alle anzeigen", "Aufträge", service code
    //   order/OrderRequest.cpp      AUFTRAGSABFRAGE
    //   order/DispensingStates.cpp  DVX_ORDER_ACTIV, DVX_ORDER_AMOUNT, DVX_LOST_INTERRUPT_ORDER,
    //                               clean-up, INTERRUPT and ABORT
    TButton* const ButtonAktualisieren = Make<TButton>("ButtonAktualisieren", 2095);
    Timer TimerDataServiceAnnounce{30, this};  // wait after announcing one data service
    bool NetworkAnimated = false;              // the network picture is animated (logged in)
    // Typed into the search field in debug mode, shows the INTERRUPT button.
    static constexpr const char* ServiceCode = "KVS";
    // Position of a query for every position of an order.
    static constexpr int AllPositions = -5;

    // event: 0 connect, 1 connection lost, 2 data waiting, 3 all sent, 4 error;
    // service: 0 order service, 1 data service.
    void WmQov(int event, int service);
    void DiensteAnmeldenAuftragsabfrage();
    // The one queue of data-service registrations (start-up and products tab): started,
    // announced and deactivated 30 ms later, one at a time. quality (1..99) is the
    // RVLDIENST mark to clear again when the service cannot be started.
    void QueueDataService(const QString& did, const QString& info, int quality);
    void TimerDataServiceAnnounceTimer();
    void ReadOrder();
    void ReadData();
    // Takes ownership of send: attached to its row or released.
    void AddList(IQovSend* send);
    void GetAllOrderFromRVL();
    void ButtonAktualisierenClick();
    void ButtonSuchenClick();
    void EditAuftragsnummerAbfrageEnter();
    void EditAuftragsnummerAbfrageChange();
    void ButtonAlleAnzeigenClick();
    void ButtonAuftraegeClick();
    // Order number as the order heart keeps it: trimmed, leading zeros dropped.
    static QString NormaliseOrderNumber(const QString& order);
    void AUFTRAGSABFRAGE(const QString& Order, double Abgabemenge, const QString& TerminalAdresse,
                         const QString& Stelle, const QString& Quality, const QString& Username,
                         const QString& Position, const QString& KOMM, TOrderClass LOrderClass) override;

    void DVX_ORDER_ACTIV(const QString& Auftrag, quint8 DVX) override;
    // Liter: running quantity in thousandths of a litre, as decimal text.
    void DVX_ORDER_AMOUNT(quint8 Adr, quint8 Stelle, const QString& Liter) override;
    // Saves the lists like every other change of "R" rows.
    void DVX_LOST_INTERRUPT_ORDER(quint8 Adr) override;
    // First step of every result send pass: rows that never start or never finish.
    void ListViewActiveOrdersCleanUp();
    void ButtonXinterruptClick();
    void ButtonABORTClick();

    // ==== Result reporting =====================================================================
    //   order/ResultReport.cpp   ReportResult: results document, data-service sends, order update
    //   order/OrderMessage.cpp   RVL_ORDER_MESSAGE
    //   order/SendPass.cpp       OrderRVLnetworkSenden and the held results
    struct ResultReport {
        QString order;
        QString position;
        QString quality;  // three digits
        QString point;
        QString device;
        QString operatorName;
        double litres = 0;
        QChar code = u'1';
        PointData pointData;  // account, tank number, quality name, item number
    };
    // whenStored: see IOrderHeart. Without an open database the record goes to the storage
    // worker's spool (database/ThreadExportData.h) and whenStored runs once the spool holds it.
    QString RVL_ORDER_MESSAGE(const QString& Adr, const QString& Stelle, const QString& Status, double AbgabeMenge,
                              const QString& Auftragsnummer, const QString& Bediener, const QString& Datum,
                              const QString& Uhrzeit, TOrderClass LOrderClass,
                              std::function<void()> whenStored) override;
    void OrderRVLnetworkSenden();
    // The ListViewRVL row of a result: the order's row with this position, else the order's
    // first row; -1 for none.
    int ResultNetworkRow(const QString& order, const QString& position) const;
    // Reports one result on a network row: the document "xml.txt", the two data-service sends
    // and the order update with this total as the actual amount. The row's IST follows, so a
    // second result for the position in the same pass builds on it. False when nothing went.
    bool ReportResult(int rvlRow, const ResultReport& report, double total);
    QString ResultDocumentPath() const;

signals:
    void NetworkAnimationChanged(bool animated);

private:
    struct PendingDataService {
        QString did;
        QString info;
        int quality = 0;
        bool finishesStartUp = false;  // after the start-up batch: LAN watch and order query
    };
    std::deque<PendingDataService> PendingDataServices;
    void WireIntakeHandlers();
    int OrderServiceState() const;
    void WmQovOrderService(int event);
    void WmQovDataService(int event);
    void SetNetworkAnimated(bool animated);
    bool AddListOrder(QovPtr<IQovSend>& owned, int row);
    void AddListUpdateEnd(QChar operation);
    QStringList DataServiceQualities() const;
    void StartNextDataService();
    void NotRegistered(const PendingDataService& service);
    void FinishDataServiceRegistration();
    int QueryOrders(const QString& order, int position);
    void SuspendControllerPolling();
    int SendOrderChange(IQovSend* send, QChar state, QChar resultCode, QChar operation, const QString& result,
                        const QString& logLabel);

    // Result reporting
    int FindActiveRowForEnd(const QString& key, const QString& order, bool serial = false) const;
    struct EndTwin {
        int owedRow = -1;
        int reportedRow = -1;
        QString endIdent;
    };
    EndTwin FindControllerEndTwin(const QString& key, const QString& order, double litres) const;
    void ForgetControllerEnds(const QString& key);
    bool NetworkReachable() const { return RVLNETWORKCONNECTION && NETWORKCONNECTION; }
    void DeliverOwedResults(const QString& logPrefix);
    enum class OwedPlan { NotNow, Settled, Planned };
    OwedPlan PlanOwedRow(int row, const QString& logPrefix);
    void SendPlannedRows(const QStringList& planned, bool plansSaved, const QString& logPrefix);
    bool SendPlannedRow(int row, bool plansSaved, const QString& logPrefix);
    void HoldOwedResults();
    // One dispensing's row, in ListViewActiveOrders or ListViewSentResults: point + device,
    // order, release time and end mark.
    static QString DispensingRef(const ListItem& item);
    int FindOwedRow(const QString& ref) const;
    bool deliveryInFlight_ = false;  // plans queued, their sends wait for the writer
    bool deliveryAgain_ = false;
    // sent: handed to the network now (kept in ListViewSentResults until the next start);
    // false: the network showed it had it.
    void FinishDeliveredRow(int row, bool sent);
    void RestoreSentResults();
    int FindReported(const QString& key, const QString& order, const QString& endIdent) const;
    void ForgetOldReportedResults();
    std::vector<QString> OwedRowsInSendOrder() const;
    ResultReport OwedRowReport(int row) const;
    void WriteDataSendLog(IQovSend* send, int sendResult);

signals:
    // The user-list rebuild found POLLING_START set: start the controller polling.
    void ControllerPollingStartDue();

    // ---- Shell: what the window shows (gateway/ui) -----------------------------------------------
    void FormWidthChanged(int width);
    void ShowBalloon(const QString& title, const QString& text, int timeoutMs);
    void HideBalloon();
    void HideToTray();
    void ShowFromTray();
    void ClipboardRequested(const QString& text);
    // The form asks to be closed and freed (after a confirmed close).
    void FormClosed();
    // TimerGrid saw the day change: the dispensing data grid moves on.
    void DispensingDayChanged();
    // The user selected a row of ListViewKordal (the view has set it as selected).
    void ListViewKordalSelectItem(int row);

private:
    void WriteLog(const QString& text) const;

    // Order lists
    void CopyRvlRowToUser(int row);

    // Saved order lists
    bool SaveOrderList(const QString& path, const QString& listName, const ListView& list);
    bool SaveResultList();
    bool SaveSentList();
    bool WriteListFile(ListFileWriter::Save save);  // waits; a failure is logged
    // The saves that need not be durable before the caller goes on: in order behind the
    // ones before them (see ListFileWriter).
    quint64 QueueOrderLists();  // the ticket of its first save
    std::unique_ptr<ListFileWriter> listWriter_;
    void LoadOrderList(const QString& path, const QString& listName, ListView& list);
    void SetUnreadableListAside(const QString& path);

    // Release check
    struct ReleaseRequest;
    struct ReleaseScan;
    bool releaseCheckRunning_ = false;
    bool releaseCheckAgain_ = false;
    void CheckAllReleaseRequests();
    ReleaseRequest ReadReleaseRequest(const ListRowText& row) const;
    void FillRecordFromRequest(const ReleaseRequest& request, TOrderClass& record) const;
    void CheckReleaseRequest(const ReleaseRequest& request, TOrderClass& record);
    enum class RowMatch { None, Category, Exact };
    ReleaseScan ScanRvlForRequest(const ReleaseRequest& request) const;
    RowMatch EvaluateRvlRow(const ReleaseRequest& request, const ListItem& item, ReleaseScan& scan) const;
    bool ActivateNetworkOrder(int rvlRow, const ReleaseRequest& request);
    void ReleaseRequestRecord(const ReleaseRequest& request, const QString& rvlPos, TOrderClass& record);
    void RefuseRequestRecord(const TOrderClass& record);
    void RefuseStaleRequests(TOrderClass& record);
    bool RemoveRequestRow(const ListRowText& snapshot);

    // Shell
    template <typename T>
    T* Make(const char* name, int textNumber)
    {
        return new T(QString::fromLatin1(name), textNumber, this);
    }
    TControl* Page(const char* name, int textNumber);
    void WireShellHandlers();
    void SetFixedCaptions();
    void WriteDefaultSettings();
    void ReadStartSettings();
    void ResetDebugControls();
    void ApplyRunTimeTexts(const LanguageTexts& texts);
    void ShowRegionalSettingsLine();
    void ShowBalloonHint();
    void CloseConfirmed();
    void SelectComPort(const QString& port);
    void FillComPortList(bool logEach);
    QProcess* helpProcess_ = nullptr;

    // Local database
    class ServiceRegistration;
    class QualityLookup;
    DatabasePageContext DatabaseContext();
    void WireDatabaseHandlers();
    void WireProductsPage();
    void ApplyDatabaseTexts(const LanguageTexts& texts);
    std::shared_ptr<ServiceRegistration> serviceRegistration_;
    std::shared_ptr<IQualityLookup> qualityLookup_ = MakeQualityLookup();
    std::shared_ptr<IQualityLookup> MakeQualityLookup();
    std::unique_ptr<TExportDataThread> exportData_;
    std::unique_ptr<RefusalRecorder> refusalAudit_;

    FrmMainPorts ports_;
};

}  // namespace korvel
