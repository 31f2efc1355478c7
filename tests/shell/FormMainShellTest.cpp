// The main form's shell half, headless: start-up, timers, keys, monitor, close, errors.
#include "FormFixture.h"
#include "WaitUntil.h"

#include "platform/Clock.h"
#include "shell/ApplicationEvents.h"
#include "shell/UnitSysteminformation.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/UnitWin7check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

using FormStart = FormFixture;

// The text is compared byte for byte, so the key order and the empty values for COM, PWD and Show
// are part of what the first start must write.
TEST_F(FormStart, FirstStartWritesExactlyTheFourDefaultKeysInOrder)
{
    create();
    const QString expected = "[DLOC]\nDLOC=BRAX-00002\n[POLLING]\nCOM=\n[SETTING]\nPWD=\n[TASKBAR]\nShow=\n";
    EXPECT_EQ(readFile(SettingsFilePath()), expected);
    form->FormShow();
    EXPECT_EQ(readFile(SettingsFilePath()), expected);  // reading at start writes nothing
    create();
    EXPECT_EQ(readFile(SettingsFilePath()), expected);  // a later start leaves the file alone
}

// FormCreate alone creates both order list files. On a later start an existing list is kept
// whatever it holds, and only a missing one is recreated.
TEST_F(FormStart, OrderListFilesExistFromCreationAndExistingOnesAreLeftAlone)
{
    create();
    for (const QString& path : {form->OrderListPath(), form->ExOrderListPath()})
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    writeFile(form->OrderListPath(), "owed results, whatever their form");
    QFile::remove(form->ExOrderListPath());
    create();
    EXPECT_EQ(readFile(form->OrderListPath()), "owed results, whatever their form");
    EXPECT_TRUE(QFile::exists(form->ExOrderListPath()));
}

// No modal box in the way on Linux: the regional-settings hint is a line on the gateway tab.
TEST_F(FormStart, RegionalSettingsAreALineNotADialogAndDebugFilesKeepTheirDays)
{
    writeFile(SettingsFilePath(), "[DEBUG]\nKeepDays=5\n");
    createAndShow();
    EXPECT_FALSE(form->TimerWin7.Enabled());
    EXPECT_EQ(DebugLog::instance().keepDays(), 5);
    const bool notice = RegionalSettingsNeedNotice(UserLocale());
    EXPECT_EQ(form->LabelRegionalSettings->Visible(), notice);
    EXPECT_EQ(form->LabelRegionalSettings->Caption().contains(UserLocale().section('~', 1)), notice);
    writeFile(SettingsFilePath(), "[DEBUG]\nKeepDays=viele\n");
    create();
    EXPECT_EQ(DebugLog::instance().keepDays(), DebugLog::kDefaultKeepDays);
}

// Only DE and EN are taken; any other stored language is replaced by DE, and the German texts are
// applied.
TEST_F(FormStart, LanguageOtherThanGermanOrEnglishStartsInGerman)
{
    writeFile(SettingsFilePath(), "[SPEECH]\nSpeech=FR\n");
    createAndShow();
    EXPECT_EQ(form->Sprache, "DE");
    EXPECT_EQ(form->TabSheetSettings->Caption(), "Einstellungen");
    EXPECT_EQ(form->BUTTON_CONNECT, "Verbinden");
}

// Each value is stored and then read by a fresh start. 0 and 1 are used as given, while a
// non-number, an empty value, -1 or 9 all give index 3, which the last check shows is the TAB
// entry.
TEST_F(FormStart, ExportSeparatorIndexFallsBackToTab)
{
    const std::pair<const char*, int> cases[] = {{"x", 3}, {"1", 1}, {"0", 0}, {"9", 3}, {"-1", 3}, {"", 3}};
    for (const auto& [stored, index] : cases) {
        writeFile(SettingsFilePath(), QByteArray("[ORDER]\nSeparator=") + stored + "\n");
        createAndShow();
        EXPECT_EQ(form->ComboBoxSeparator->ItemIndex(), index) << stored;
    }
    EXPECT_EQ(form->ComboBoxSeparator->Items().value(3), "TAB");
}

// Only the exact value 1 arms the start-minimised timer; empty, 0 and other text do not.
TEST_F(FormStart, StartMinimisedOnlyWhenTheStoredFlagIsSet)
{
    const std::pair<const char*, bool> cases[] = {{"", false}, {"0", false}, {"1", true}, {"ja", false}};
    for (const auto& [stored, minimised] : cases) {
        writeFile(SettingsFilePath(), QByteArray("[TASKBAR]\nShow=") + stored + "\n");
        createAndShow();
        EXPECT_EQ(form->TimerIconStart.Enabled(), minimised) << stored;
    }
}

// The first show arms the connection watch and starts the order service with a fixed ID and the
// DLOC location read from the settings file, and it leaves the first-start flag false. Clearing
// the recorded login and showing again checks that a later show does not start the service a
// second time.
TEST_F(FormStart, FirstShowStartsWatchAndServicesOnlyOnce)
{
    orderService.startResult = true;
    writeFile(SettingsFilePath(), "[DLOC]\nDLOC=BRAX-00042\n");
    createAndShow();
    EXPECT_TRUE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_TRUE(form->OService);
    EXPECT_EQ(orderService.started.LDId, "PLAX_00000");
    EXPECT_EQ(orderService.started.LDLoc, "BRAX-00042");
    EXPECT_TRUE(form->TabSheetDispensing->Visible());  // the first start installed the database
    EXPECT_TRUE(form->TimerGrid.Enabled());
    EXPECT_FALSE(form->vProgrammstart);
    orderService.started = {};
    form->FormShow();  // shown again from the tray
    EXPECT_TRUE(orderService.started.LDId.isEmpty());
}

// Runs every control with a nonzero text number through both languages. "Error" is what a control
// shows when its speech text is missing, as the next test shows, so it must appear in no caption,
// hint or list header. The loop ends on EN, which is why the last check expects the English
// caption.
TEST_F(FormStart, EveryNumberedControlHasATextInBothLanguages)
{
    createAndShow();
    for (const char* code : {"DE", "EN"}) {
        form->Sprache = code;
        form->ApplyLanguage();
        for (const TControl* control : form->findChildren<TControl*>()) {
            if (control->TextNumber() == 0)
                continue;
            EXPECT_NE(control->Caption(), "Error") << code << " " << control->objectName().toStdString();
            if (control->takesHint()) {
                EXPECT_NE(control->Hint(), "Error") << code << " hint " << control->objectName().toStdString();
            }
        }
        for (const QString& header : form->ListViewUser.columnHeaders() + form->ListViewKordal.columnHeaders())
            EXPECT_NE(header, "Error") << code;
    }
    EXPECT_EQ(form->TabSheetSettings->Caption(), "Settings");
}

// With the speech folder blocked, every caption stays at "Error", but start-up carries on: the
// watch timer runs and the log mentions the speech problem.
TEST_F(FormStart, MissingSpeechFolderShowsErrorTextsAndRunsOn)
{
    // The speech folder cannot exist: a file stands in its place.
    QDir(folders.DirUserSpeechFiles).removeRecursively();
    writeFile(folders.DataRoot + "speech", "not a folder");
    createAndShow();
    EXPECT_EQ(form->TabSheetSettings->Caption(), "Error");
    EXPECT_TRUE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_TRUE(logged().join('\n').contains("Sprache:"));
}

// The data root lies below a regular file, so no folder can be made. The form must still start,
// arm its watch and log the failed folder, and it is closed at the end without a dialog.
TEST_F(FormStart, UnwritableDataRootStartsAndLogsTheProblem)
{
    writeFile(root.filePath("blocked"), "a file");
    folders = DataFolders::forRoot(root.filePath("blocked") + "/root", root.path());
    SetUserFolders(folders);
    createAndShow();
    EXPECT_TRUE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_TRUE(logged().join('\n').contains("FormCreate:cannot create folder"));
    form->CloseWithoutQuestion();
}

using FormTimers = FormFixture;

// State 3 with bit 0x80 added still reads as logged in. Only states 0 to 2 write a log line, and 2
// and 3 count as connected. The console is cleared for each case, so each log check sees only that
// call. With OService off, the watch shows a plain NOT CONNECTED and still fills panel 4.
TEST_F(FormTimers, ConnectionWatchMapsTheOrderServiceState)
{
    struct Case {
        int state;
        bool connected;
        const char* panel;
        bool logged;
    };
    const Case cases[] = {
        {0, false, "RVL:CONNECTION LOST", true}, {1, false, "RVL:NOT CONNECTED", true},
        {2, true, "RVL:CONNECTED", true},        {3 | 0x80, true, "RVL:LOGGED IN", false},
        {4, false, "RVL:DATA WAITING", false},
    };
    createAndShow();
    for (const Case& c : cases) {
        console.clear();
        orderService.state = c.state;
        form->TIMERRVLCONNECTIONTimer();
        EXPECT_EQ(form->RVLNETWORKCONNECTION, c.connected) << c.state;
        EXPECT_EQ(form->StatusBar1->panel(0), c.panel);
        EXPECT_EQ(logged().contains(QString("TIMER RVL-CONNECTION:") + c.panel), c.logged) << c.state;
    }
    form->OService = false;
    form->TIMERRVLCONNECTIONTimer();
    EXPECT_EQ(form->StatusBar1->panel(0), "NOT CONNECTED");
    EXPECT_FALSE(form->StatusBar1->panel(4).isEmpty());
}

TEST_F(FormTimers, ConnectionBackReleasesTheWaitingResults)
{
    // With state 3 while results are waiting, the watch clears the waiting flag, arms PROG_START,
    // stops the report timer and logs the connection as OK. While the controller port is open it
    // leaves the send pass to the poll cycle.
    createAndShow();
    serial.open = true;  // the next poll cycle runs the send pass
    form->BOOL_ORDER_MESSAGE = true;
    form->PROG_START = false;
    form->TimerRVLMelden.setEnabled(true);
    form->NETWORKCONNECTION = true;
    orderService.state = 3;
    form->TIMERRVLCONNECTIONTimer();
    EXPECT_FALSE(form->BOOL_ORDER_MESSAGE);
    EXPECT_TRUE(form->PROG_START);
    EXPECT_FALSE(form->TimerRVLMelden.Enabled());
    EXPECT_TRUE(logged().contains("RVL:CONNECTION:OK"));
    EXPECT_FALSE(logged().contains("OrderRVLnetworkSenden..."));

    // No controller line, so no poll cycle: the watch runs the send pass itself.
    serial.open = false;
    // Same state with the port closed: this time the watch runs the send pass itself, and
    // PROG_START ends up false.
    form->TIMERRVLCONNECTIONTimer();
    EXPECT_TRUE(logged().contains("OrderRVLnetworkSenden..."));
    EXPECT_FALSE(form->PROG_START);
}

// NotAlive clears the flag and logs it, WanOnly leaves it as it was, and Lan sets it. A failed
// query sets the flag back to true even after it was cleared, and switches the timer off so the
// watch does not run again.
TEST_F(FormTimers, LanWatchFollowsTheQueryAndStopsForGoodWhenItFails)
{
    createAndShow();
    form->TimerNetwork.setEnabled(true);
    network = NetworkState::NotAlive;
    form->TimerNetworkTimer();
    EXPECT_FALSE(form->NETWORKCONNECTION);
    EXPECT_TRUE(logged().contains("no NETWORKCONNECTION"));
    network = NetworkState::WanOnly;
    form->TimerNetworkTimer();
    EXPECT_FALSE(form->NETWORKCONNECTION);  // unchanged
    network = NetworkState::Lan;
    form->TimerNetworkTimer();
    EXPECT_TRUE(form->NETWORKCONNECTION);
    network = NetworkState::QueryFailed;
    form->NETWORKCONNECTION = false;
    form->TimerNetworkTimer();
    EXPECT_TRUE(form->NETWORKCONNECTION);
    EXPECT_FALSE(form->TimerNetwork.Enabled());
}

// Each one-shot handler turns its own timer off. The report timer sets PROG_START. The
// polling-start timer turns on polling and the timeout on the serial link and unchecks the polling
// box. The icon-start timer first hides to the tray, then shows a balloon (title and text joined
// here), and arms the hint-text timer.
TEST_F(FormTimers, OneShotTimersSwitchThemselvesOff)
{
    createAndShow();
    form->PROG_START = false;
    form->TimerRVLMelden.setEnabled(true);
    form->TimerRVLMeldenTimer();
    EXPECT_TRUE(form->PROG_START);
    EXPECT_FALSE(form->TimerRVLMelden.Enabled());

    form->CheckBoxPolling->setChecked(true);
    form->TimerPollingStart.setEnabled(true);
    form->TimerPollingStartTimer();
    EXPECT_FALSE(form->TimerPollingStart.Enabled());
    EXPECT_FALSE(form->CheckBoxPolling->Checked());
    EXPECT_TRUE(serial.polling);
    EXPECT_TRUE(serial.timeout);

    QStringList shown;
    QObject::connect(form.get(), &TFormMain::HideToTray, [&] { shown << "tray"; });
    QObject::connect(form.get(), &TFormMain::ShowBalloon,
                     [&](const QString& title, const QString& text, int) { shown << title + ": " + text; });
    form->TimerIconStart.setEnabled(true);
    form->TimerIconStartTimer();
    EXPECT_FALSE(form->TimerIconStart.Enabled());
    EXPECT_TRUE(form->TimerHintText.Enabled());
    EXPECT_TRUE(form->CheckBoxMinimized->Checked());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("Korvel RVL: Korvel RVL läuft im Hintergrund")) << shown[1].toStdString();
    form->TimerHintTextTimer();
    EXPECT_FALSE(form->TimerHintText.Enabled());
}

using ControllerPort = FormFixture;

// Item index 1 in both boxes gives the second port at 19200 baud. A second click on the same
// button disconnects and empties the stored keys. They read back as empty strings, not the "x"
// default, so they stay in the file without a value.
TEST_F(ControllerPort, ConnectStoresThePortAndClosingByHandClearsIt)
{
    createAndShow();
    form->ComboBoxPort->setItems({"/dev/ttyUSB0", "/dev/pts/7"});
    form->ComboBoxPort->setItemIndex(1);
    form->ComboBoxBaud->setItemIndex(1);
    form->ButtonConnect->click();
    EXPECT_EQ(serial.connects, QStringList({"/dev/pts/7@19200"}));
    EXPECT_EQ(IniLesen("POLLING", "COM", ""), "/dev/pts/7");
    EXPECT_EQ(IniLesen("POLLING", "Baudrate", ""), "19200");
    EXPECT_FALSE(form->ComboBoxPort->Enabled());
    EXPECT_EQ(form->ButtonConnect->Caption(), "Trennen");
    EXPECT_EQ(form->StatusBar1->panel(1), "/dev/pts/7");

    form->ButtonConnect->click();
    EXPECT_FALSE(serial.open);
    EXPECT_EQ(IniLesen("POLLING", "COM", "x"), "");
    EXPECT_EQ(IniLesen("POLLING", "Baudrate", "x"), "");
    EXPECT_TRUE(form->ComboBoxPort->Enabled());
    EXPECT_EQ(form->ButtonConnect->Caption(), "Verbinden");
}

// A failed open stores nothing. COM keeps the empty value the first start wrote, which is why the
// "none" default does not come back.
TEST_F(ControllerPort, FailedOpenChangesNothing)
{
    createAndShow();
    serial.connectResult = false;
    form->ComboBoxPort->setItems({"/dev/ttyUSB0"});
    form->ComboBoxPort->setItemIndex(0);
    form->COMConnect();
    EXPECT_TRUE(form->ComboBoxPort->Enabled());
    EXPECT_EQ(IniLesen("POLLING", "COM", "none"), "");
}

// The due signal connects with the stored port and baud, and clears POLLING_START. In the second
// half a new form gets a stored path that is neither listed nor found, so no connect is tried and
// the abort is logged.
TEST_F(ControllerPort, AutomaticConnectUsesTheStoredPortAndStopsWhenItIsGone)
{
    createAndShow();
    form->ComboBoxPort->setItems({"/dev/pts/7"});
    IniSchreiben("POLLING", "COM", "/dev/pts/7");
    IniSchreiben("POLLING", "Baudrate", "38400");
    emit form->ControllerPollingStartDue();
    EXPECT_FALSE(form->POLLING_START);
    EXPECT_EQ(serial.connects, QStringList({"/dev/pts/7@38400"}));

    createAndShow();
    serial.connects.clear();
    serial.open = false;
    IniSchreiben("POLLING", "COM", "/dev/gone");
    form->DVX_DATEN_POLLEN_START();
    EXPECT_TRUE(serial.connects.isEmpty());
    EXPECT_TRUE(logged().contains("DVX_DATEN_POLLEN_START:ComPort nicht gefunden. Abbruch."));
}

// The stored port opens at the first show, before the network is there, so the controllers
// get answers and hand over what they finished while the gateway was off.
TEST_F(ControllerPort, StoredPortOpensAtStartWithoutWaitingForTheNetwork)
{
    create();
    IniSchreiben("POLLING", "COM", "/dev/null");  // a character device no enumeration lists
    IniSchreiben("POLLING", "Baudrate", "19200");
    form->FormShow();
    EXPECT_EQ(serial.connects, QStringList({"/dev/null@19200"}));
    // Stays false here because the open at show succeeded; the next test shows it stays set when
    // that open fails.
    EXPECT_FALSE(form->POLLING_START);
    EXPECT_TRUE(logged().contains("DVX_DATEN_POLLEN_START:ComPort nicht in der Liste, Gerät vorhanden:/dev/null"));

    emit form->ControllerPollingStartDue();  // the first rebuild leaves the open port alone
    EXPECT_EQ(serial.connects.size(), 1);
    EXPECT_TRUE(serial.open);
}

// When the open at show fails, POLLING_START stays set, so the first due signal tries again: two
// attempts in all, and the second succeeds.
TEST_F(ControllerPort, StoredPortThatCannotOpenAtStartIsTriedAgainAtTheFirstRebuild)
{
    create();
    serial.connectResult = false;
    IniSchreiben("POLLING", "COM", "/dev/null");
    IniSchreiben("POLLING", "Baudrate", "19200");
    form->FormShow();
    EXPECT_TRUE(form->POLLING_START);
    serial.connectResult = true;
    emit form->ControllerPollingStartDue();
    EXPECT_EQ(serial.connects.size(), 2);
    EXPECT_TRUE(serial.open);
}

// Typed text loses its surrounding spaces before it becomes the chosen port, and that exact path
// is both connected and stored as COM.
TEST_F(ControllerPort, TypedDevicePathIsChosenAndConnected)
{
    createAndShow();
    form->ComboBoxPort->enterText(" /dev/serial/by-id/usb-FTDI_RS485-if00-port0 ");
    EXPECT_EQ(form->ComboBoxPort->Text(), "/dev/serial/by-id/usb-FTDI_RS485-if00-port0");
    form->ButtonConnect->click();
    ASSERT_EQ(serial.connects.size(), 1);
    EXPECT_TRUE(serial.connects[0].startsWith("/dev/serial/by-id/usb-FTDI_RS485-if00-port0@"));
    EXPECT_EQ(IniLesen("POLLING", "COM", ""), "/dev/serial/by-id/usb-FTDI_RS485-if00-port0");
}

TEST_F(ControllerPort, MatrixClearButtonClearsTheSerialLinksMatrix)
{
    createAndShow();
    form->ButtonMatrixClear->setVisible(true);
    form->ButtonMatrixClear->click();
    EXPECT_EQ(serial.matrixClears, 1);
}

using Keyboard = FormFixture;

// Alt+F5 returns true as handled. The first press turns debug on, widens the form to 930 and shows
// the monitor tab and the save-console box. The second press restores 700, hides the monitor and
// order list tabs, and moves from the monitor back to the gateway tab. F5 without Alt is not
// handled.
TEST_F(Keyboard, AltF5TwiceReturnsToWidth700AndTheGatewayTab)
{
    createAndShow();
    QList<int> widths;
    QObject::connect(form.get(), &TFormMain::FormWidthChanged, [&](int width) { widths << width; });
    EXPECT_TRUE(form->FormKeyDown(Qt::Key_F5, Qt::AltModifier));
    EXPECT_TRUE(form->DEBUG);
    EXPECT_TRUE(form->TabSheetMonitor->Visible());
    EXPECT_TRUE(form->CheckBoxSaveConsole->Visible());
    form->PageControl1->setActivePage(form->TabSheetMonitor);
    EXPECT_TRUE(form->FormKeyDown(Qt::Key_F5, Qt::AltModifier));
    EXPECT_EQ(widths, QList<int>({930, 700}));
    EXPECT_FALSE(form->TabSheetMonitor->Visible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheetGateway);
    EXPECT_FALSE(form->TabSheetViewOrderList->Visible());
    EXPECT_FALSE(form->FormKeyDown(Qt::Key_F5, Qt::NoModifier));
}

// Alt+F12 switches to English for the session only and leaves SPEECH unset; clicking the German
// button switches back and stores DE. The hint-text box is hidden in English and visible again in
// German.
TEST_F(Keyboard, AltF12TogglesTheLanguageAndOnlyThePictureStoresIt)
{
    createAndShow();
    form->FormKeyDown(Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(form->Sprache, "EN");
    EXPECT_EQ(form->ButtonConnect->Caption(), "Connect");
    EXPECT_FALSE(form->CheckBoxHintText->Visible());
    EXPECT_EQ(IniLesen("SPEECH", "Speech", "none"), "none");
    form->ButtonDeutsch->click();
    EXPECT_EQ(form->Sprache, "DE");
    EXPECT_EQ(IniLesen("SPEECH", "Speech", "none"), "DE");
    EXPECT_TRUE(form->CheckBoxHintText->Visible());
}

// Shift with Return or with keypad Enter is accepted, but it shows and activates the order list
// tab only while the debug box is checked.
TEST_F(Keyboard, ShiftEnterShowsTheOrderListsOnlyWithDebugChecked)
{
    createAndShow();
    form->FormKeyDown(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(form->TabSheetViewOrderList->Visible());
    form->CheckBoxDebug->setChecked(true);
    form->FormKeyDown(Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_TRUE(form->TabSheetViewOrderList->Visible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheetViewOrderList);
}

// Without the file, F1 only logs the missing path. With a file present and "false" as the opener,
// the opener exits with failure and an error dialog follows asynchronously. Events are therefore
// pumped for up to 20 seconds until a dialog is recorded.
TEST_F(Keyboard, HelpFileThatCannotBeOpenedIsReported)
{
    createAndShow();
    form->FormKeyDown(Qt::Key_F1, Qt::NoModifier);  // no file: nothing to open
    EXPECT_TRUE(logged().join('\n').contains("Hilfedatei fehlt:" + form->DirProgramFiles + "Korvel RVL DE.pdf"));
    writeFile(form->DirProgramFiles + "Korvel RVL DE.pdf", "%PDF-1.4");
    qputenv("KORVEL_OPEN_COMMAND", "false");  // an opener that fails
    form->OpenHelpFile();
    const auto& shown = Dialogs::headless()->shown();
    QElapsedTimer waited;
    waited.start();
    while (shown.empty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    qunsetenv("KORVEL_OPEN_COMMAND");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Unable to open PDF file !");
    EXPECT_EQ(shown.back().icon, DialogIcon::Error);
}

// The program folder is a usr/bin directory, and the English help exists only under
// usr/share/korvel beside it. The script opener writes its first argument to a file next to
// itself, so the test can see that the installed path was opened and that no error dialog
// appeared.
TEST_F(Keyboard, HelpFileOfTheInstalledProgramIsFoundInItsSharedData)
{
    createAndShow();
    form->Sprache = "EN";
    form->DirProgramFiles = root.filePath("usr/bin") + "/";
    QDir().mkpath(root.filePath("usr/share/korvel"));
    const QString installed = root.filePath("usr/share/korvel/Korvel RVL EN.pdf");
    writeFile(installed, "%PDF-1.4");
    // An opener that notes what it was given.
    const QString opener = root.filePath("opener.sh");
    writeFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.opened\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("KORVEL_OPEN_COMMAND", opener.toLocal8Bit());
    form->FormKeyDown(Qt::Key_F1, Qt::NoModifier);
    const bool opened = pumpUntil([&] { return readFile(opener + ".opened") == installed; });
    qunsetenv("KORVEL_OPEN_COMMAND");
    EXPECT_TRUE(opened) << readFile(opener + ".opened").toStdString();
    EXPECT_TRUE(Dialogs::headless()->shown().empty());
}

using Monitor = FormFixture;

TEST_F(Monitor, OutputsCarryTheirTimeAndStopAndClearWork)
{
    createAndShow();
    ScopedClock clock([] { return QDateTime(QDate(2024, 5, 17), QTime(9, 5, 7, 42)); });
    form->STATUSAUSGABE("RVL:CONNECTION - OK");
    form->DEBUGAUSGABE(">0T<FE");
    EXPECT_EQ(form->MemoSTATUS->Lines(), QStringList({"09:05:07 # RVL:CONNECTION - OK"}));
    EXPECT_EQ(form->MemoDEBUG->Lines(), QStringList({"09:05:07:042 # >0T<FE"}));

    form->CheckBoxHintText->setChecked(true);
    form->MemoDEBUGClick(0);
    EXPECT_TRUE(form->MemoDEBUG->Hint().startsWith(">0T<FE\n\rAdresse: 0"));
    form->MemoDEBUGClick(5);
    EXPECT_TRUE(form->MemoDEBUG->Hint().isEmpty());

    form->ButtonCopy->click();
    EXPECT_EQ(form->ClipboardText, "09:05:07:042 # >0T<FE\n\r09:05:07 # RVL:CONNECTION - OK");
    form->ButtonClear->click();
    EXPECT_TRUE(form->MemoDEBUG->Lines().isEmpty());
    EXPECT_TRUE(form->MemoSTATUS->Lines().isEmpty());

    EXPECT_FALSE(form->DEBUG);
    form->ButtonStop->click();
    EXPECT_TRUE(form->DEBUG);
    EXPECT_EQ(form->ButtonStop->Caption(), "stop");
    form->ButtonStop->click();
    EXPECT_EQ(form->ButtonStop->Caption(), "start");
}

// Clicking the box away from the monitor tab changes neither bSaveLOG nor the settings. On the
// monitor tab the flag follows the box, and LOG File is stored as 1 or 0.
TEST_F(Monitor, SaveLogFileIsStoredOnlyFromTheMonitorTab)
{
    createAndShow();
    form->CheckBoxSaveLOG->click();
    EXPECT_FALSE(form->bSaveLOG);
    EXPECT_EQ(IniLesen("LOG", "File", "none"), "none");
    form->PageControl1->setActivePage(form->TabSheetMonitor);
    form->CheckBoxSaveLOG->click();
    EXPECT_EQ(form->bSaveLOG, form->CheckBoxSaveLOG->Checked());
    EXPECT_EQ(IniLesen("LOG", "File", "none"), form->CheckBoxSaveLOG->Checked() ? "1" : "0");
}

using FormClose = FormFixture;

// A No answer keeps the form open: FormClose returns false, the timers run on and FormClosed is
// not emitted. A Yes closes once, stops both timers, writes the deleted order list again and
// stores DEBUG as 0. The question uses the program caption with Yes and No buttons. FormDestroy
// then switches the order service off exactly once.
TEST_F(FormClose, NoKeepsTheFormYesSavesListsAndStopsTimers)
{
    createAndShow();
    int closed = 0;
    QObject::connect(form.get(), &TFormMain::FormClosed, [&] { ++closed; });
    form->TimerNetwork.setEnabled(true);
    Dialogs::headless()->scriptAnswer(DlgNo);
    EXPECT_FALSE(form->FormClose());
    EXPECT_TRUE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_EQ(closed, 0);
    QFile::remove(form->OrderListPath());
    form->CheckBoxDebug->setChecked(true);
    Dialogs::headless()->scriptAnswer(DlgYes);
    EXPECT_TRUE(form->FormClose());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_FALSE(form->TimerNetwork.Enabled());
    EXPECT_TRUE(QFile::exists(form->OrderListPath()));
    EXPECT_EQ(IniLesen("DEBUG", "DEBUG", ""), "0");
    EXPECT_EQ(Dialogs::headless()->shown().back().caption, "Korvel RVL");
    EXPECT_EQ(Dialogs::headless()->shown().back().buttons, DlgYes | DlgNo);

    form->FormDestroy();
    EXPECT_EQ(orderService.activeCalls, QList<bool>({false}));
    EXPECT_EQ(form->StatusBar1->panel(0), "RVL-NOT CONNECTED");
}

// CloseWithoutQuestion records no dialog, yet it still stops the watch and leaves the ex order
// list on disk.
TEST_F(FormClose, HeadlessStopAsksNothing)
{
    createAndShow();
    const size_t before = Dialogs::headless()->shown().size();
    form->CloseWithoutQuestion();
    EXPECT_EQ(Dialogs::headless()->shown().size(), before);
    EXPECT_FALSE(form->TIMERRVLCONNECTION.Enabled());
    EXPECT_TRUE(QFile::exists(form->ExOrderListPath()));
}

using ExceptionLog = FormFixture;

// Both exceptions fall in the same second (100 ms and 900 ms past it), so they share one key in
// the EXCEPTION section. The second one replaces the first, and its sender is written by class
// name.
TEST_F(ExceptionLog, TwoExceptionsInOneSecondLeaveOneEntry)
{
    createAndShow();
    QDateTime now(QDate(2024, 5, 17), QTime(9, 5, 7, 100));
    ScopedClock clock([&] { return now; });
    form->ApplicationEventsException(form.get(), "std::runtime_error", "first");
    now = now.addMSecs(800);
    form->ApplicationEventsException(form->ButtonConnect, "std::logic_error", "second");
    EXPECT_EQ(readFile(ErrorFilePath()),
              "[EXCEPTION]\n17.05.24 - 09:05:07=# Sender: korvel::TButton - Typ: std::logic_error - Error: second\n");
}

// A lambda queued on the form throws, and the reporter routes the exception to the form's error
// log. The next queued lambda must still run, which shows the loop survived. Events are pumped at
// most 50 times for 10 ms each. The reporter is cleared afterwards so later tests do not report
// through this form.
TEST_F(ExceptionLog, ExceptionInAnEventHandlerIsLoggedAndTheLoopCarriesOn)
{
    createAndShow();
    SetExceptionReporter([this](const QObject* sender, const QString& type, const QString& message) {
        form->ApplicationEventsException(sender, type, message);
    });
    bool after = false;
    QTimer::singleShot(0, form.get(), [] { throw std::runtime_error("kaputt"); });
    QTimer::singleShot(0, form.get(), [&] { after = true; });
    for (int i = 0; i < 50 && !after; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SetExceptionReporter({});
    EXPECT_TRUE(after);
    EXPECT_TRUE(readFile(ErrorFilePath()).contains("- Typ: std::runtime_error - Error: kaputt"))
        << readFile(ErrorFilePath()).toStdString();
}
