// The local database inside the main form: first start, version upgrade, administrator
// state, lookups, storage threads, and the three pages rendered offscreen.

#include "FormFixture.h"

#include "database/LocalDatabase.h"
#include "database/DispensingRecords.h"
#include "platform/SqliteDatabase.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "ui/DatabaseTabs.h"
#include "database/ThreadExportData.h"

#include <QDir>
#include <QTest>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace korvel::test {

namespace {

// The file name is appended directly, so DirUserDataDatabase must end in a separator.
QString databasePath(const DataFolders& folders)
{
    return folders.DirUserDataDatabase + QStringLiteral("rvl.db");
}

QString scalar(const QString& path, const QString& sql)
{
    SqliteDatabase db;
    if (!db.open(path))
        return QStringLiteral("<no database>");
    SqliteStatement s = db.prepare(sql);
    return s.step() == SqliteStatement::Step::Row ? s.text(0) : QStringLiteral("<none>");
}

}  // namespace

using FormDatabase = FormFixture;

TEST_F(FormDatabase, FirstStartInstallsTheDatabaseAndOpensTheAdministratorArea)
{
    createAndShow();
    EXPECT_TRUE(form->Database_OK);
    // First start installs the database at software version 300.
    EXPECT_EQ(scalar(databasePath(folders), "SELECT Softwareversion FROM T_VERSION"), "300");
    EXPECT_TRUE(form->TabSheetDispensing->Visible());
    EXPECT_TRUE(form->Admin->LoggedIn());  // PWD written empty at first start
    EXPECT_EQ(form->ButtonAdminLogin->Caption(), form->BUTTON_LOGOUT);
    EXPECT_FALSE(form->EditPassword->Enabled());
    // With no users stored, a user number comes back as itself. A quality number is three digits
    // with a leading zero, and a quality name falls back to its number.
    EXPECT_EQ(form->GetUsername("7"), "7");
    EXPECT_EQ(form->GetQualityNumber(1, 3), "013");
    EXPECT_EQ(form->SQL_Qualityname("013"), "013");
    EXPECT_EQ(form->QualityList().size(), 5);
    EXPECT_TRUE(form->DispensingData->CheckBoxAutoUpdate->Checked());
    EXPECT_TRUE(form->DispensingData->DBGrid.isOpen());
    EXPECT_EQ(form->DispensingData->DBGrid.headerData(1, Qt::Horizontal).toString(), "Auftragsnummer");
}

TEST_F(FormDatabase, StoredPasswordLocksTheConfigurationPages)
{
    // A stored password starts the form logged out, with the configuration tabs hidden.
    writeFile(SettingsFilePath(), "[SETTING]\nPWD=geheim\n[NETWORK]\nAktiv=1\n");
    createAndShow();
    EXPECT_FALSE(form->Admin->LoggedIn());
    for (TControl* tab : {form->TabSheetSettings, form->TabSheetProducts, form->TabSheetOperators, form->TabSheetWLAN})
        EXPECT_FALSE(tab->Visible()) << tab->objectName().toStdString();
    EXPECT_EQ(form->ButtonAdminLogin->Caption(), form->BUTTON_LOGIN);
    form->EditPassword->setText("falsch");
    form->ButtonAdminLogin->click();
    // A wrong password leaves the tabs hidden; only the stored one shows all four.
    EXPECT_FALSE(form->TabSheetSettings->Visible());
    form->EditPassword->setText("geheim");
    form->ButtonAdminLogin->click();
    for (TControl* tab : {form->TabSheetSettings, form->TabSheetProducts, form->TabSheetOperators, form->TabSheetWLAN})
        EXPECT_TRUE(tab->Visible()) << tab->objectName().toStdString();
}

TEST_F(FormDatabase, OlderDatabaseIsUpgradedAndTheLengthNotesWritten)
{
    ASSERT_TRUE(installDatabaseIfMissing(databasePath(folders)));
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(databasePath(folders)));
        // Without T_VERSION the database looks older, so the next start upgrades it.
        ASSERT_TRUE(db.executeScript("DROP TABLE T_VERSION"));
    }
    createAndShow();
    // The upgrade writes version row 1 with 300. It also writes the length note into the English
    // speech file and the German caption.
    EXPECT_EQ(scalar(databasePath(folders), "SELECT Id || ':' || Softwareversion FROM T_VERSION"), "1:300");
    EXPECT_EQ(IniLesenDatei(folders.DirUserSpeechFiles + "EN.ini", "INDEX", "5080", "-"), "( 1..22 signs )");
    EXPECT_EQ(form->Products->LabelLengthNote1->Caption(), "( 1..22 Zeichen )");
}

TEST_F(FormDatabase, UnreadableDatabaseIsReportedAndTheRestRuns)
{
    // 4096 bytes of 'x' are not a database. The form records the failure, shows a dialog and keeps
    // running without database features.
    writeFile(databasePath(folders), QByteArray(4096, 'x'));
    createAndShow();
    EXPECT_FALSE(form->Database_OK);
    EXPECT_FALSE(form->TabSheetDispensing->Visible());
    EXPECT_FALSE(form->TimerGrid.Enabled());
    ASSERT_FALSE(Dialogs::headless()->shown().empty());
    // With no database, user lookups give an empty string instead of the number.
    EXPECT_EQ(form->GetUsername("7"), "");
    EXPECT_TRUE(form->OService);
}

TEST_F(FormDatabase, StorageWorkerStoresAndRefreshesTheGrid)
{
    createAndShow();
    int stored = 0;
    // Status 3 with 0.4 liter is stored with status code 2 in column 10, and the order is shown
    // without leading zeros.
    form->StoreDispensing(3, "0", "1", 0.4, "013", "Motoröl", "0001", "00012345", "311224", "0930", "7", "Hans",
                          [&stored] { ++stored; });
    ASSERT_TRUE(form->ExportData().WaitForAll(30000));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(form->DispensingData->DBGrid.rowCount(), 1);
    EXPECT_EQ(form->DispensingData->DBGrid.cellText(0, 1), "12345");
    EXPECT_EQ(form->DispensingData->DBGrid.cellText(0, 10), "2");
    EXPECT_TRUE(form->CheckOrderAlreadySaved("12345", "013", "311224", "0930"));
    EXPECT_TRUE(logged().filter("Export SQL-Data:ExportDataThread->T_DISPENSING_DATA:Auftragsnummer=12345").size() ==
                1);

    // Closing joins the worker after its queue.
    form->StoreDispensing(3, "0", "1", 2.0, "013", "Motoröl", "0001", "777", "311224", "1000", "7", "Hans", {});
    form->CloseWithoutQuestion();
    EXPECT_EQ(form->ExportData().Pending(), 0);
    EXPECT_TRUE(form->CheckOrderAlreadySaved("777", "013", "311224", "1000"));
}

// Records the data services the form starts.
class RecordingServices : public FakeOrderService {
public:
    // Records "LDId|LInfo" for each start, and the order of all calls in calls.
    bool DataServiceStart(const ServiceLogin& login) override
    {
        started << login.LDId + "|" + login.LInfo;
        calls << "start " + login.LDId;
        return true;
    }
    int DataServiceAnnounce() override
    {
        calls << "announce";
        return 0;
    }
    // Only switching off is counted and recorded; switching on just returns true.
    bool DataServiceActive(bool on) override
    {
        if (!on) {
            ++deactivated;
            calls << "off";
        }
        return true;
    }
    QStringList started;
    QStringList calls;
    int deactivated = 0;
};

namespace {

// The ports are copied, the order service replaced, and the ports set back, so the other ports
// stay as they were.
void useOrderService(TFormMain& form, IOrderService* services)
{
    FrmMainPorts ports = form.Ports();
    ports.orderService = services;
    form.SetPorts(ports);
}

// Saves name and article number of the quality after the one shown on the products tab.
void saveNextQuality(TFormMain& form, const char* name, const char* item)
{
    // The quality is moved up one before saving, so caption "012" saves quality 013.
    form.Products->ButtonQualityUpClick();
    form.Products->EditQualityName->setText(name);
    form.Products->EditItemNumber->setText(item);
    form.Products->ButtonSaveQuality->click();
}

}  // namespace

TEST_F(FormDatabase, SavingAQualityRegistersItsDataServicesOneAfterTheOther)
{
    RecordingServices services;
    createAndShow();
    useOrderService(*form, &services);
    EXPECT_EQ(form->Ports().qualities->QualityList().size(), 5);  // the form answers from its database
    // Registration runs only with the network connection flag set.
    form->RVLNETWORKCONNECTION = true;
    form->Products->LabelQuality->setCaption("012");
    saveNextQuality(*form, "Motoröl 5W-40", "M-540");
    // The saved quality's own service starts at once; a second one follows, and both are switched
    // off again.
    EXPECT_EQ(services.started, QStringList{"QOVTXOM013|Motoröl 5W-40"});
    QTRY_COMPARE_WITH_TIMEOUT(services.deactivated, 2, 5000);
    EXPECT_EQ(services.started,
              (QStringList{"QOVTXOM013|Motoröl 5W-40", "QOVTXOM010|Öl-, Fett- und Flüssigkeitsmanagement"}));
    // Both services' marks are set after registration.
    EXPECT_TRUE(form->RVLDIENST[13] && form->RVLDIENST[10]);
    EXPECT_EQ(form->Ports().qualities->QualityName("013"), "Motoröl 5W-40");
    form->SetPorts({});  // the fake goes before the form
}

// One data service component: a registration from the products tab must wait until the
// start-up's registrations are through, or one switches off a service the other started.
TEST_F(FormDatabase, StartUpAndProductsRegistrationsRunOneAtATime)
{
    RecordingServices services;
    createAndShow();
    useOrderService(*form, &services);
    form->RVLNETWORKCONNECTION = true;
    // The start-up registrations are queued first, then the products save adds its two, nine
    // starts in all.
    form->DiensteAnmeldenAuftragsabfrage();
    form->Products->LabelQuality->setCaption("020");
    saveNextQuality(*form, "Getriebeöl 75W-90", "G-7590");
    QTRY_VERIFY_WITH_TIMEOUT(services.started.size() == 9 && services.deactivated == 9, 10000);
    // The calls come in threes (start, announce, off), so no registration started before the
    // previous one was switched off.
    for (qsizetype i = 0; i < services.calls.size(); i += 3) {
        EXPECT_TRUE(services.calls[i].startsWith("start ")) << services.calls.join(", ").toStdString();
        EXPECT_EQ(services.calls.mid(i + 1, 2), (QStringList{"announce", "off"})) << i;
    }
    // The last two starts come from the save: caption "020" moved up gives 021, then a second
    // service.
    EXPECT_EQ(services.started.mid(7), (QStringList{"QOVTXOM021|Getriebeöl 75W-90", "QOVTXOM020|Getriebeöl allg."}));

    // Without a services form nothing starts: the marks go again, so a later save retries.
    useOrderService(*form, nullptr);
    // The next quality is 022. Without a service nothing starts, the mark stays unset and the
    // failure is logged.
    saveNextQuality(*form, "Getriebeöl 80W", "G-80");
    EXPECT_FALSE(form->RVLDIENST[22]);
    EXPECT_TRUE(logged().contains("DataServiceStart:QOVTXOM022 nicht gestartet"));
    form->SetPorts({});
}

TEST_F(FormDatabase, PagesRenderWithData)
{
    createAndShow();
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(databasePath(folders)));
        ASSERT_TRUE(db.executeScript("UPDATE T_USER SET Username = 'Jürgen Maier' WHERE Usernumber = '7';"
                                     "UPDATE T_QUALITYNAME SET Qualityname = 'Motoröl 5W-30', Itemnumber = 'A-4711' "
                                     "WHERE Quality = '011';"));
        const char* names[] = {"Jürgen Maier", "Anna Schulz", "Öl-Service"};
        // Twelve rows: volume is 0.3 + i × 0.85, so only i = 0 (0.3) is below 0.5 and gets status
        // 2. Dates go back up to three days, and times start at 08:05 in steps of 1337 seconds.
        for (int i = 0; i < 12; ++i) {
            DispensingRow row;
            row.ordernumber = QString::number(4711 + i * 13);
            row.productnumber = "011";
            row.productname = "Motoröl 5W-30";
            row.dvx = QString::number(i % 3);
            row.point = QString::number(i % 10 + 1);
            row.sequenceNumber = "0001";
            row.usernumber = QString::number(7 + i % 3);
            row.username = names[i % 3];
            row.volume = 0.3 + i * 0.85;
            row.status = row.volume < 0.5 ? 2 : 1;
            row.dispensingDate = QDate::currentDate().addDays(-(i % 4));
            row.dispensingTime = QTime(8, 5).addSecs(i * 1337);
            ASSERT_TRUE(insertDispensingRow(db, row));
        }
    }
    // The rows were inserted through a separate connection, so the form reloads before rendering.
    form->DatenAktualisieren();
    form->Operators->LabelUserNumber->setCaption("007");
    form->Operators->TabSheetOperatorsShow();
    form->Products->TabSheetProductsShow();
    const QString shots = QStringLiteral(KORVEL_BINARY_DIR) + "/screenshots";
    QDir().mkpath(shots);
    const std::pair<const char*, QWidget* (*)(TFormMain&)> pages[] = {
        {"dispensing", BuildDispensingTab}, {"products", BuildProductsTab}, {"operators", BuildOperatorsTab}};
    // Each page is built fresh, owned by the unique_ptr, sized, shown and grabbed. A null image
    // fails that page before saving.
    for (const auto& [name, build] : pages) {
        std::unique_ptr<QWidget> page(build(*form));
        page->resize(1000, 560);
        page->show();
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_TRUE(image.save(shots + "/" + name + ".png")) << name;
    }
}

}  // namespace korvel::test
