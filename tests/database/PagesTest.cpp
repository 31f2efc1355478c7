/*
 * Drives the admin login, operators, products, dispensing-data and preparation pages through their
 * control objects, calling handlers and setters the way the user interface would. FakeSettings
 * supplies the settings read and write callbacks of a DatabasePageContext from a map keyed
 * section/key, so tests can check stored values such as SETTING/PWD directly. Export dialogs run
 * headless with scripted file names, and ScopedClock pins the current time used for date defaults.
 * The admin tests pass no database, while the page tests use the fixture's installed database.
 */
#include "DatabaseFixture.h"

#include "database/AdminLogin.h"
#include "database/AdminPassword.h"
#include "database/DispensingDataPage.h"
#include "database/DispensingRecords.h"
#include "database/OperatorsPage.h"
#include "database/PreparationPanel.h"
#include "database/ProductsPage.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QMap>

using namespace korvel;

namespace {

// Settings file stand-in: a missing key reads as the default.
struct FakeSettings {
    QMap<QString, QString> values;
    // Both callbacks capture this, so FakeSettings must outlive any page built from the context.
    // Writes always report success.
    DatabasePageContext context(SqliteDatabase* db)
    {
        DatabasePageContext c;
        c.db = db;
        c.iniLesen = [this](const QString& s, const QString& k, const QString& d) {
            return values.value(s + "/" + k, d);
        };
        c.iniSchreiben = [this](const QString& s, const QString& k, const QString& v) {
            values[s + "/" + k] = v;
            return true;
        };
        return c;
    }
};

// The gateway tab's login controls with the login logic on them.
struct AdminFixture {
    explicit AdminFixture(FakeSettings& settings)
        : admin(settings.context(nullptr), &password, &button)
    {
    }
    TEdit password{"EditPassword", 0, nullptr};
    TButton button{"ButtonAdminLogin", 0, nullptr};
    AdminLogin admin;
};

// Quality numbers outside 1 to 99 are never reported as registered, and marking them is ignored.
// registered keeps each id|info pair in call order.
struct RecordingRegistration : IDataServiceRegistration {
    bool connected = true;
    bool marks[100] = {};
    QStringList registered;
    bool NetworkConnected() const override { return connected; }
    bool Registered(int q) const override { return q >= 1 && q <= 99 && marks[q]; }
    void SetRegistered(int q) override
    {
        if (q >= 1 && q <= 99)
            marks[q] = true;
    }
    void RegisterDataService(const QString& id, const QString& info) override { registered << id + "|" + info; }
};

}  // namespace

TEST(AdminLoginPage, FreshInstallationStartsOpenAndAnEmptyFieldLogsIn)
{
    FakeSettings settings;
    // An empty stored password counts as no password.
    settings.values["SETTING/PWD"] = "";
    AdminFixture fixture(settings);
    AdminLogin& admin = fixture.admin;
    TButton refresh("ButtonRefresh", 0, nullptr);
    TControl settingsTab(TControl::Kind::TabSheet, "TabSheetSettings", 4000, nullptr);
    admin.setLockedControls(&refresh, {&settingsTab});
    // With no password, the page is logged in at once and shows the no-password label.
    admin.Start("");
    EXPECT_TRUE(admin.LoggedIn());
    EXPECT_TRUE(admin.LabelNoPassword->Visible());
    EXPECT_EQ(admin.ButtonAdmin->Caption(), "Abmelden");
    EXPECT_FALSE(admin.EditAdminPasswort->Enabled());
    // Logging out hides the locked settings tab, disables refresh and moves focus to the password
    // field.
    admin.ButtonAdmin->click();  // log out
    EXPECT_FALSE(admin.LoggedIn());
    EXPECT_FALSE(settingsTab.Visible());
    EXPECT_FALSE(refresh.Enabled());
    EXPECT_EQ(admin.Focused(), admin.EditAdminPasswort);
    admin.ButtonAdmin->click();  // the empty field equals the empty password
    EXPECT_TRUE(admin.LoggedIn());
    EXPECT_TRUE(settingsTab.Visible());
    EXPECT_TRUE(refresh.Enabled());
}

TEST(AdminLoginPage, MissingKeyUsesTheDefaultAndAWrongPasswordStaysLocked)
{
    FakeSettings settings;
    AdminFixture fixture(settings);
    AdminLogin& admin = fixture.admin;
    admin.Start(kDefaultAdminPassword);
    EXPECT_FALSE(admin.LoggedIn());
    struct Case {
        const char* typed;
        bool loggedIn;
    };
    // Each attempt first resets with AdminAnmeldung(false). The first case differs from the
    // accepted one only in letter case, so matching is case-sensitive.
    for (Case c : {Case{"%!7W=&", false}, {"", false}, {"%!7w=&", true}}) {
        admin.AdminAnmeldung(false);
        admin.EditAdminPasswort->setText(c.typed);
        admin.ButtonAdminClick();
        EXPECT_EQ(admin.LoggedIn(), c.loggedIn) << c.typed;
        // The password field is cleared after every attempt, whether it succeeded or not.
        EXPECT_EQ(admin.EditAdminPasswort->Text(), "");
    }
}

TEST(AdminLoginPage, PasswordChangeChecksOldAndConfirmation)
{
    FakeSettings settings;
    settings.values["SETTING/PWD"] = "alt";
    AdminFixture fixture(settings);
    AdminLogin& admin = fixture.admin;
    const auto attempt = [&](const char* old, const char* fresh, const char* confirm) {
        admin.EditOldPassword->setText(old);
        admin.EditNewPassword->setText(fresh);
        admin.EditConfirmPassword->setText(confirm);
        admin.ButtonSavePasswordClick();
    };
    // A wrong old password moves focus to the old field. A mismatched confirmation moves focus to
    // the new field. In both cases the stored value is unchanged.
    attempt("falsch", "neu", "neu");
    EXPECT_EQ(admin.Focused(), admin.EditOldPassword);
    EXPECT_EQ(settings.values["SETTING/PWD"], "alt");
    attempt("alt", "neu", "neu2");
    EXPECT_EQ(admin.Focused(), admin.EditNewPassword);
    EXPECT_EQ(settings.values["SETTING/PWD"], "alt");
    // On success a hash is stored, the caption shows OK until ButtonSavePasswordExit, and all
    // three fields are cleared.
    attempt("alt", "neu", "neu");
    EXPECT_TRUE(IsAdminPasswordHash(settings.values["SETTING/PWD"]));
    EXPECT_TRUE(AdminPasswordMatches(settings.values["SETTING/PWD"], "neu"));
    EXPECT_EQ(admin.ButtonSavePassword->Caption(), "OK");
    EXPECT_EQ(admin.EditOldPassword->Text() + admin.EditNewPassword->Text() + admin.EditConfirmPassword->Text(), "");
    admin.ButtonSavePasswordExit();
    EXPECT_EQ(admin.ButtonSavePassword->Caption(), "Speichern");
    EXPECT_FALSE(admin.LabelNoPassword->Visible());
    // An empty new password is stored as an empty string rather than a hash, and the no-password
    // label appears.
    attempt("neu", "", "");  // an empty password is allowed and opens the next start
    EXPECT_EQ(settings.values["SETTING/PWD"], "");
    EXPECT_TRUE(admin.LabelNoPassword->Visible());
}

TEST(AdminPasswordHash, SaltedHashMatchesOnlyItsPasswordAndGarbleIsClearText)
{
    const QString stored = HashAdminPassword("Geheim 1");
    EXPECT_TRUE(IsAdminPasswordHash(stored));
    EXPECT_FALSE(stored.contains("Geheim"));
    // Each call draws a new salt, so hashing the same password twice gives different strings. A
    // fixed salt and iteration count make the result repeatable.
    EXPECT_NE(HashAdminPassword("Geheim 1"), stored) << "each hash has its own salt";
    EXPECT_EQ(HashAdminPassword("x", "salz", 2), HashAdminPassword("x", "salz", 2));
    // An empty password hashes to an empty string, which is what lets an empty stored value match
    // an empty entry.
    EXPECT_EQ(HashAdminPassword(""), "");
    struct Case {
        QString stored;
        const char* entered;
        bool matches;
    };
    // A value not recognised as a hash is compared as clear text, case-sensitively. The iteration
    // count of 0, and the one too large to be accepted, both make the value count as clear text.
    const Case cases[] = {
        {stored, "Geheim 1", true},
        {stored, "geheim 1", false},
        {stored, "Geheim 1 ", false},
        {stored, "", false},
        {"alt", "alt", true},
        {"alt", "Alt", false},
        {"", "", true},
        {"", "x", false},
        // not a hash of ours: compared as an older clear value
        {"pbkdf2-sha256$0$c2Fseg==$AAAA", "pbkdf2-sha256$0$c2Fseg==$AAAA", true},
        {"pbkdf2-sha256$99999999999$c2Fseg==$" + QString(44, 'A'), "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdminPasswordMatches(c.stored, c.entered), c.matches) << c.stored.toStdString() << " / " << c.entered;
    EXPECT_FALSE(IsAdminPasswordHash("pbkdf2-sha256$99999999999$c2Fseg==$" + QString(44, 'A')));
}

TEST(AdminLoginPage, OlderClearPasswordLogsInOnceAndIsReplacedByItsHash)
{
    FakeSettings settings;
    settings.values["SETTING/PWD"] = "alt";
    AdminFixture fixture(settings);
    AdminLogin& admin = fixture.admin;
    admin.Start("alt");
    EXPECT_FALSE(admin.LabelNoPassword->Visible());
    const auto login = [&](const char* typed) {
        admin.AdminAnmeldung(false);
        admin.EditAdminPasswort->setText(typed);
        admin.ButtonAdminClick();
        return admin.LoggedIn();
    };
    // A wrong entry leaves the clear value as it was.
    EXPECT_FALSE(login("Alt"));
    EXPECT_EQ(settings.values["SETTING/PWD"], "alt");
    // A successful login with the clear value replaces it with its hash. Later logins check
    // against the hash and do not rehash it.
    EXPECT_TRUE(login("alt"));
    const QString hashed = settings.values["SETTING/PWD"];
    EXPECT_TRUE(IsAdminPasswordHash(hashed));
    EXPECT_TRUE(login("alt"));
    EXPECT_EQ(settings.values["SETTING/PWD"], hashed);
    EXPECT_FALSE(login("Alt"));

    FakeSettings missing;  // the built-in default is not written when it is used
    AdminFixture defaulted(missing);
    defaulted.admin.Start(kDefaultAdminPassword);
    defaulted.admin.EditAdminPasswort->setText(kDefaultAdminPassword);
    defaulted.admin.ButtonAdminClick();
    EXPECT_TRUE(defaulted.admin.LoggedIn());
    // Logging in with the default password, used when the key is missing, writes nothing to the
    // settings.
    EXPECT_TRUE(missing.values.isEmpty());
}

using DatabasePages = InstalledDatabase;

TEST_F(DatabasePages, OperatorsTabListStepperAndSave)
{
    FakeSettings settings;
    OperatorsPage page(settings.context(&db));
    page.TabSheetOperatorsShow();
    // Before any dispensing, the list holds only operator 000.
    EXPECT_EQ(page.ListBoxOperators->Items(), QStringList{"000"});
    EXPECT_EQ(page.ListBoxOperators->ItemIndex(), 0);

    DispensingRow row;
    for (const char* number : {"5", "12"}) {
        row.usernumber = number;
        ASSERT_TRUE(insertDispensingRow(db, row));
    }
    page.TabSheetOperatorsShow();
    // The list is rebuilt on each show and ordered as text. Selecting entry 1 (operator 5) shows
    // the padded label 005.
    EXPECT_EQ(page.ListBoxOperators->Items(), (QStringList{"12", "5"}));
    page.ListBoxOperators->select(1);
    EXPECT_EQ(page.LabelUserNumber->Caption(), "005");
    EXPECT_EQ(page.EditUserName->Text(), "5");

    page.LabelUserNumber->setCaption("001");
    // 001 stepped down wraps to 999, and the name field is reloaded for the new number.
    page.ButtonUserDown->click();
    EXPECT_EQ(page.LabelUserNumber->Caption(), "999");
    EXPECT_EQ(page.EditUserName->Text(), "999");
    page.ButtonUserUp->click();
    EXPECT_EQ(page.LabelUserNumber->Caption(), "001");

    page.EditUserNameEnter();
    page.EditUserName->setText("");
    // Emptying the field between enter and exit restores the copy taken on enter.
    page.EditUserNameExit();
    EXPECT_EQ(page.EditUserName->Text(), "1");  // field copy puts it back
    page.EditUserName->setText("   ");
    // A name of only blanks is refused and focus returns to the field.
    page.ButtonSaveUser->click();
    EXPECT_EQ(page.Focused(), page.EditUserName);
    page.EditUserName->setText("  Jörg Schmidt ");
    // The name is trimmed and saved under the label's number, so 001 is stored as 1.
    page.ButtonSaveUser->click();
    EXPECT_EQ(page.ButtonSaveUser->Caption(), "OK");
    EXPECT_EQ(scalar("SELECT Username FROM T_USER WHERE Usernumber = '1'"), "Jörg Schmidt");
    page.ButtonSaveUserExit();
    EXPECT_EQ(page.ButtonSaveUser->Caption(), "Save");
}

TEST_F(DatabasePages, OperatorZeroIsShownAndRenamedAndDesignationsHoldTwentyTwo)
{
    FakeSettings settings;
    OperatorsPage operators(settings.context(&db));
    operators.TabSheetOperatorsShow();
    ASSERT_EQ(operators.ListBoxOperators->Text(), "000");
    operators.ListBoxOperators->select(0);
    EXPECT_EQ(operators.LabelUserNumber->Caption(), "000");
    EXPECT_EQ(operators.EditUserName->Text(), "0");
    operators.EditUserName->setText("Werkstatt");
    operators.ButtonSaveUser->click();
    EXPECT_EQ(scalar("SELECT Username FROM T_USER WHERE Usernumber = '0'"), "Werkstatt");
    operators.ButtonUserUp->click();
    // 000 steps up to 001, and 001 steps down to 999 rather than 000.
    operators.ButtonUserDown->click();  // "001" down wraps to "999", so step back by hand
    operators.LabelUserNumber->setCaption("000");
    operators.ListBoxOperators->select(0);
    EXPECT_EQ(operators.EditUserName->Text(), "Werkstatt");

    ProductsPage products(settings.context(&db));
    const QString longName = "Motoröl 5W-30 Longlife III";  // 26 characters
    products.EditQualityName->setText(longName);
    products.EditItemNumber->setText("ART-1234567890-1234567890");
    // Both edit fields cut input to 22 characters: the 26-character name and the 25-character item
    // number lose their tails.
    EXPECT_EQ(products.EditQualityName->Text(), longName.left(22));
    EXPECT_EQ(products.EditItemNumber->Text(), "ART-1234567890-1234567");
    products.ButtonSaveQuality->click();
    // Saving writes both cut values for the quality shown on the label.
    EXPECT_EQ(scalar("SELECT Qualityname || '/' || Itemnumber FROM T_QUALITYNAME WHERE Quality = '" +
                     products.LabelQuality->Caption() + "'"),
              longName.left(22) + "/ART-1234567890-1234567");
}

TEST_F(DatabasePages, ProductsTabLoadsSavesAndRegistersDataServices)
{
    FakeSettings settings;
    RecordingRegistration registration;
    ProductsPage page(settings.context(&db));
    page.setServiceRegistration(&registration);
    page.ButtonAddressDownClick();  // "0" wraps to "Z"
    EXPECT_EQ(page.LabelAddress->Caption(), "Z");
    // Combo box index 6 belongs to point 7.
    EXPECT_EQ(page.ComboBoxHose[6]->Text(), "357");  // controller 36, point 7
    EXPECT_EQ(page.LabelQuality->Caption(), "011");

    // Index 20 in the quality list is 021, and index 41 in the tank list is tank 42.
    page.ComboBoxQuality[3]->select(20);  // "021"
    page.ComboBoxTank[3]->select(41);
    EXPECT_EQ(page.LabelQuality->Caption(), "021");
    // Saving point index 3 writes the row for controller 36, point 4.
    page.ButtonSavePoint[3]->click();
    EXPECT_EQ(page.ButtonSavePoint[3]->Caption(), "OK");
    EXPECT_EQ(scalar("SELECT Quality || '/' || Tanknumber FROM T_QUALITY WHERE DVX = '36' AND POINT = '4'"), "021/42");

    page.LabelQuality->setCaption("019");
    // At 020 the save button is disabled. Seven steps down reach 013, where it is enabled again.
    page.ButtonQualityUpClick();
    EXPECT_EQ(page.LabelQuality->Caption(), "020");
    EXPECT_FALSE(page.ButtonSaveQuality->Enabled());
    page.ButtonQualityDownClick();
    page.ButtonQualityDownClick();
    page.ButtonQualityDownClick();
    page.ButtonQualityDownClick();
    page.ButtonQualityDownClick();
    page.ButtonQualityDownClick();
    EXPECT_EQ(page.LabelQuality->Caption(), "014");
    page.ButtonQualityDownClick();
    EXPECT_TRUE(page.ButtonSaveQuality->Enabled());
    page.EditQualityName->setText(" Motoröl 5W-30 ");
    page.EditItemNumber->setText("");
    page.ButtonSaveQuality->click();
    // An empty item number is refused and focus moves to that field. The quality name is saved
    // trimmed.
    EXPECT_EQ(page.Focused(), page.EditItemNumber);
    page.EditItemNumber->setText("A-4711");
    page.ButtonSaveQuality->click();
    EXPECT_EQ(scalar("SELECT Qualityname || '/' || Itemnumber FROM T_QUALITYNAME WHERE Quality = '013'"),
              "Motoröl 5W-30/A-4711");
    // Saving quality 013 registers it and also quality 010, in that order.
    EXPECT_EQ(registration.registered,
              (QStringList{"QOVTXOM013|Motoröl 5W-30", "QOVTXOM010|Öl-, Fett- und Flüssigkeitsmanagement"}));
    // Both are already marked, so saving again registers nothing new.
    page.ButtonSaveQuality->click();  // both already registered
    EXPECT_EQ(registration.registered.size(), 2);
    registration.connected = false;
    page.ButtonQualityDownClick();
    page.EditQualityName->setText("x");
    page.EditItemNumber->setText("y");
    // With the network reported as disconnected, the save for 012 registers nothing.
    page.ButtonSaveQuality->click();
    EXPECT_EQ(registration.registered.size(), 2);
}

TEST_F(DatabasePages, DispensingTabFiltersSortsRefreshesAndExports)
{
    ScopedClock clock([] { return QDateTime(QDate(2024, 12, 31), QTime(12, 0)); });
    FakeSettings settings;
    SqliteDatabase gridConnection;
    ASSERT_TRUE(gridConnection.open(path()));
    DispensingDataPage page(settings.context(&db));
    page.setGridConnection(&gridConnection);
    page.setSeparatorIndexSource([] { return 3; });
    page.Start();
    EXPECT_TRUE(page.CheckBoxAutoUpdate->Checked());
    // Start selects the week up to the pinned day, turns auto update on and disables the search
    // field.
    EXPECT_EQ(page.DateTimePickerStart->Date(), QDate(2024, 12, 24));
    EXPECT_EQ(page.DateTimePickerEnd->Date(), QDate(2024, 12, 31));
    EXPECT_FALSE(page.EditOrderSearch->Enabled());
    EXPECT_EQ(page.DBGrid.rowCount(), 0);

    // With no current row, export returns without showing a dialog.
    page.ButtonExport->click();  // no current row: no dialog
    EXPECT_TRUE(Dialogs::headless()->shown().empty());

    DispensingRow row;
    row.dispensingDate = QDate(2024, 12, 30);
    for (const char* order : {"4711", "815", "47110"}) {
        row.ordernumber = order;
        ASSERT_TRUE(insertDispensingRow(db, row));
        // In auto mode, each DatenAktualisieren reloads the grid.
        page.DatenAktualisieren();
    }
    EXPECT_EQ(page.DBGrid.rowCount(), 3);

    page.CheckBoxAutoUpdate->click();  // off: filter fields open, the grid stays
    EXPECT_TRUE(page.EditOrderSearch->Enabled());
    page.EditOrderSearch->setText("47%1_");
    // Wildcards are stripped as they are typed, and the search applies at once: 4711 and 47110
    // match, 815 does not.
    EXPECT_EQ(page.EditOrderSearch->Text(), "471");
    EXPECT_EQ(page.DBGrid.rowCount(), 2);
    // The row buffer still holds order 47110, so this is a second 47110 row with ID 4.
    ASSERT_TRUE(insertDispensingRow(db, row));
    page.DatenAktualisieren();  // filtered: no refresh
    EXPECT_EQ(page.DBGrid.rowCount(), 2);

    page.DBGridTitleClick(1);
    EXPECT_EQ(page.DBGrid.query().lines.value(page.DBGrid.query().lines.size() - 2),
              "ORDER BY T_DISPENSING_DATA.Ordernumber DESC");
    // A second click on the same title toggles to ascending. As text, 4711 sorts before 47110.
    page.DBGridTitleClick(1);
    EXPECT_EQ(page.DBGrid.query().lines.value(page.DBGrid.query().lines.size() - 2),
              "ORDER BY T_DISPENSING_DATA.Ordernumber ASC");
    EXPECT_EQ(page.DBGrid.cellText(0, 1), "4711");

    page.DateTimePickerStart->choose(QDate(2024, 12, 31));
    // All rows are dated the day before the new start date, so none match.
    EXPECT_EQ(page.DBGrid.rowCount(), 0);
    page.DateTimePickerStart->choose(QDate(2024, 12, 1));
    EXPECT_EQ(page.DBGrid.rowCount(), 3);  // now with the row stored meanwhile

    const QString file = folder.filePath("out");
    Dialogs::headless()->scriptFileName(file);
    page.CheckBoxHeadline->setChecked(true);
    page.ButtonExport->click();
    QFile exported(file + ".csv");
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6);
    // The rows export in descending ID order, 4 first and 1 last, not in the title sort chosen
    // earlier.
    EXPECT_TRUE(lines[2].startsWith("4\t47110\t"));
    EXPECT_TRUE(lines[4].startsWith("1\t4711\t"));
    // With tab as separator (index 3), each row ends with a trailing tab and then CRLF, so
    // splitting on LF leaves the CR. The scripted file name gets ".csv" appended.
    EXPECT_TRUE(lines[4].endsWith("\t\r"));

    page.CheckBoxAutoUpdate->click();  // back on: search cleared, newest rows
    // Turning auto update back on clears the search, resets the start date to a week back and
    // shows all four rows.
    EXPECT_EQ(page.EditOrderSearch->Text(), "");
    EXPECT_EQ(page.DBGrid.rowCount(), 4);
    EXPECT_EQ(page.DateTimePickerStart->Date(), QDate(2024, 12, 24));
}

TEST(PreparationPanelFill, FillsAnEmptySchemaRowByRowWithProgress)
{
    QTemporaryDir folder;
    SqliteDatabase db;
    ASSERT_TRUE(db.open(folder.filePath("empty.db"), SqliteDatabase::OpenMode::ReadWriteCreate));
    // A new file with only the schema and no data.
    ASSERT_TRUE(db.executeScript(databaseSchema()));
    FakeSettings settings;
    PreparationPanel panel(settings.context(&db));
    EXPECT_FALSE(panel.PanelPreparation->Visible());
    // Clicking the button fills T_QUALITYNAME with 100 rows whose highest Quality is 099, and
    // reports progress and the result in the labels.
    panel.ButtonQualityname->click();
    EXPECT_EQ(panel.LabelProgress->Caption(), "T_QUALITYNAME: 100 / 100");
    EXPECT_EQ(panel.LabelResult->Caption(), "T_QUALITYNAME: OK");
    SqliteStatement count = db.prepare("SELECT count(*), max(Quality) FROM T_QUALITYNAME");
    ASSERT_EQ(count.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(count.integer(0), 100);
    EXPECT_EQ(count.text(1), "099");
}
