// The main form's local database: opening and upgrading "rvl.db", the dispensing-data
// page, the lookups other parts use, and the storage threads of finished dispensings.

#include "order/FrmMain.h"

#include "database/DbDateTime.h"
#include "database/DispensingRecords.h"
#include "database/LocalDatabase.h"
#include "database/Operators.h"
#include "database/Qualities.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/UnitDef.h"
#include "shell/UnitSprachwechsel.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "database/RefusalRecorder.h"
#include "database/ThreadExportData.h"

namespace korvel {

// Bundles the main connection with log and ini callbacks. The log lambda captures this, so the
// context must not outlive the form.
DatabasePageContext TFormMain::DatabaseContext()
{
    DatabasePageContext context;
    context.db = &Database.main();
    context.writeLog = [this](const QString& line) { WriteLog(line); };
    context.iniLesen = [](const QString& section, const QString& key, const QString& value) {
        return IniLesen(section, key, value);
    };
    context.iniSchreiben = [](const QString& section, const QString& key, const QString& value) {
        return IniSchreiben(section, key, value);
    };
    return context;
}

void TFormMain::WireDatabaseHandlers()
{
    // The grid gets its own connection from Database, separate from main().
    DispensingData->setGridConnection(&Database.grid());
    DispensingData->DBGrid.setLocale(Locale);
    // The page reads the separator index through a callback, so it always sees the combo's current
    // selection rather than a copy.
    DispensingData->setSeparatorIndexSource([this] { return ComboBoxSeparator->ItemIndex(); });
    connect(ComboBoxSeparator, &TComboBox::onChange, this, [this] {
        // Changes made while vProgrammstart is set are not written to the ini.
        if (!vProgrammstart)
            IniSchreiben(QStringLiteral("ORDER"), QStringLiteral("Separator"),
                         QString::number(ComboBoxSeparator->ItemIndex()));
    });
    connect(this, &TFormMain::DispensingDayChanged, DispensingData, &DispensingDataPage::DayChanged);
    Refusals->setSeparatorIndexSource([this] { return ComboBoxSeparator->ItemIndex(); });
    connect(this, &TFormMain::DispensingDayChanged, Refusals, &RefusalPage::DayChanged);
    // Each page loads its data only when its tab becomes active; all other tabs trigger nothing.
    connect(PageControl1, &TPageControl::activePageChanged, this, [this](TControl* page) {
        if (page == TabSheetDispensing)
            DispensingData->TabSheetDispensingShow();
        else if (page == TabSheetRefusals)
            Refusals->Refresh();
        else if (page == TabSheetProducts)
            Products->TabSheetProductsShow();
        else if (page == TabSheetOperators)
            Operators->TabSheetOperatorsShow();
    });
    WireProductsPage();
    // These controls are locked by the admin login. The WLAN tab's visibility is handled
    // separately, below.
    Admin->setLockedControls(ButtonAktualisieren, {TabSheetSettings, TabSheetProducts, TabSheetOperators});
    // The WLAN page also needs WLAN switched on in the settings.
    connect(Admin, &AdminLogin::loggedInChanged, this,
            [this](bool loggedIn) { TabSheetWLAN->setVisible(loggedIn && CheckBoxWLANAktivieren->Checked()); });
}

void TFormMain::ApplyDatabaseTexts(const LanguageTexts& texts)
{
    // The same five captions go to all three pages. The column-title lambdas hold a reference to
    // texts, so they are valid only while texts lives.
    const ButtonCaptions captions{BUTTON_SPEICHERN, BUTTON_OK, BUTTON_SAVE, BUTTON_LOGIN, BUTTON_LOGOUT};
    Products->setButtonCaptions(captions);
    Operators->setButtonCaptions(captions);
    Admin->setButtonCaptions(captions);
    DispensingData->ApplyColumnTitles([&texts](int number) { return texts.text(number); });
    Refusals->ApplyColumnTitles([&texts](int number) { return texts.text(number); });
}

// The order is: open, upgrade the schema, ensure the identity key and the refusal table, point the
// recorder at the file, export spooled dispensings, then start both pages. A missing file is only
// logged; any other failure also shows a dialog. A failed key or table step is logged but does not
// stop the open.
bool TFormMain::OpenLocalDatabase()
{
    QString error;
    switch (Database.open(DirUserDataDatabase, &error)) {
    case DatabaseConnections::Result::Missing:
        WriteLog(QStringLiteral("OpenDatabase:rvl.db fehlt ") + error);
        return false;
    case DatabaseConnections::Result::Failed:
        WriteLog(QStringLiteral("OpenDatabase:ERROR ") + error);
        Dialogs::messageBox(error, QString::fromLatin1(kProgramCaption), DlgOk, DialogIcon::Error);
        return false;
    case DatabaseConnections::Result::Open:
        break;
    }
    WriteLog(QStringLiteral("OpenDatabase:") + Database.main().path());
    UpdateDatabaseVersion();
    if (!ensureDispensingIdentityKey(Database.main(), &error))
        WriteLog(QStringLiteral("OpenDatabase:T_DISPENSING_DATA ohne eindeutigen Schlüssel (Doppelte?): ") + error);
    if (!ensureRefusalTable(Database.main(), &error))
        WriteLog(QStringLiteral("OpenDatabase:T_REFUSAL:ERROR ") + error);
    // The first call creates the refusal recorder.
    RefusalAudit().SetDatabasePath(Database.main().path());
    ExportData();  // spooled dispensings go in now
    DispensingData->Start();
    Refusals->Start();
    return true;
}

// The length-note hook writes the notes into the language files, then sets the two Products labels
// to texts 5080 and 5090. Any result other than Current is logged as its integer value.
void TFormMain::UpdateDatabaseVersion()
{
    VersionUpdateHooks hooks;
    hooks.writeLengthNotes = [this] {
        QString error;
        if (!writeLengthNotesToLanguageFiles(DirUserSpeechFiles, &error))
            WriteLog(QStringLiteral("UpdateDatabaseVersion:") + error);
        Products->LabelLengthNote1->setCaption(Sprachtext(Sprache, 5080));
        Products->LabelLengthNote2->setCaption(Sprachtext(Sprache, 5090));
    };
    hooks.writeError = [](const QString& section, const QString& key, const QString& value) {
        ErrorIniSchreiben(section, key, value);
    };
    const VersionUpdate result = korvel::UpdateDatabaseVersion(Database.main(), hooks);
    if (result != VersionUpdate::Current)
        WriteLog(QStringLiteral("UpdateDatabaseVersion:%1").arg(int(result)));
}

void TFormMain::DatenAktualisieren()
{
    DispensingData->DatenAktualisieren();
}

// Conversion uses Clock::now() as the reference time. Both outputs are assigned even when the
// conversion failed; the return value says which case applies.
bool TFormMain::ConvertToDBDateTime(const QString& Datum, const QString& Uhrzeit, QDateTime& LDate, QDateTime& Ltime)
{
    const DbDateTime converted = korvel::ConvertToDBDateTime(Datum, Uhrzeit, Clock::now());
    LDate = converted.date;
    Ltime = converted.time;
    return converted.converted;
}

bool TFormMain::CheckOrderAlreadySaved(const QString& Auftrag, const QString& Productnumber, const QString& Datum,
                                       const QString& Uhrzeit)
{
    // Without the database, an order counts as not yet saved.
    if (!Database_OK)
        return false;
    return korvel::CheckOrderAlreadySaved(Database.main(), Auftrag, Productnumber, Datum, Uhrzeit, Clock::now(),
                                          [this](const QString& line) { WriteLog(line); });
}

QString TFormMain::GetUsername(const QString& Bediener)
{
    if (!Database_OK)
        return {};
    return korvel::GetUsername(Database.main(), Bediener, [this](const QString& line) { WriteLog(line); });
}

QString TFormMain::GetQualityNumber(int Adresse, int Zapfstelle)
{
    return Database_OK ? korvel::GetQualityNumber(Database.main(), Adresse, Zapfstelle) : QString();
}

QString TFormMain::GetQualityPoint(const QString& Quality)
{
    return Database_OK ? korvel::GetQualityPoint(Database.main(), Quality) : QString();
}

// Without the database, name lookups return their input unchanged, while GetQualityNumber,
// GetQualityPoint, GetUsername and QualityList return empty values.
QString TFormMain::SQL_Qualityname(const QString& Quality)
{
    return Database_OK ? korvel::SQL_Qualityname(Database.main(), Quality) : Quality;
}

QString TFormMain::SQL_Quality(const QString& Qualityname)
{
    return Database_OK ? korvel::SQL_Quality(Database.main(), Qualityname) : Qualityname;
}

void TFormMain::ProduktQualityBezeichnung(const QString& Nummer, QString& Qualityname, QString& Designation)
{
    // Without the database, both the quality name and the designation fall back to the number
    // itself.
    const QualityDesignation designation =
        Database_OK ? korvel::ProduktQualityBezeichnung(Database.main(), Nummer) : QualityDesignation{Nummer, Nummer};
    Qualityname = designation.qualityname;
    Designation = designation.itemnumber;
}

PointData TFormMain::AbgabestelleDaten(int DVX, int POINT)
{
    if (!Database_OK)
        return {};
    return korvel::AbgabestelleDaten(Database.main(), DVX, POINT, [this](const QString& line) { WriteLog(line); });
}

QStringList TFormMain::QualityList()
{
    return Database_OK ? qualityList(Database.main()) : QStringList();
}

// Creates the worker on first use. The spool path joins DirUserData directly with the file name,
// so DirUserData must end with a separator. An empty DirUserData gives an empty spool path.
TExportDataThread& TFormMain::ExportData()
{
    if (!exportData_) {
        exportData_ = std::make_unique<TExportDataThread>(
            Database.writer(),
            ExportDataTarget{this, [this](const QString& line) { WriteLog(line); }, [this] { DatenAktualisieren(); }},
            DirUserData.isEmpty() ? QString() : DirUserData + QStringLiteral("DispensingSpool.dat"));
    }
    return *exportData_;
}

void TFormMain::StoreDispensing(quint8 Abgabestatus, const QString& Adresse, const QString& Abgabestelle, double Liter,
                                const QString& Quality, const QString& Qualityname, const QString& SequenceNumber,
                                const QString& Auftrag, const QString& Datum, const QString& Uhrzeit,
                                const QString& Bediener, const QString& BedienerName, std::function<void()> whenStored,
                                const QString& EndIdent)
{
    // Every stored dispensing goes through the one worker, which is created here if needed.
    ExportData().Daten(Abgabestatus, Adresse, Abgabestelle, Liter, Quality, Qualityname, SequenceNumber, Auftrag, Datum,
                       Uhrzeit, Bediener, BedienerName, std::move(whenStored), EndIdent);
}

// Created on first use. After a record, the refresh callback redraws the refusal page only while
// its tab is the active one.
RefusalRecorder& TFormMain::RefusalAudit()
{
    if (!refusalAudit_) {
        refusalAudit_ = std::make_unique<RefusalRecorder>(
            RefusalRecorderTarget{this, [this](const QString& line) { WriteLog(line); },
                                  [this] {
                                      if (PageControl1->ActivePage() == TabSheetRefusals)
                                          Refusals->Refresh();
                                  }});
    }
    return *refusalAudit_;
}

void TFormMain::RecordRefusal(const TOrderClass& record, const QString& link)
{
    RefusalRow row;
    row.order = record.Auftragsnummer;
    row.position = record.DispenserPosition;
    row.device = record.DispenserNummer;
    row.point = record.DispenserPoint;
    row.quality = record.Quality;
    // The reason is trimmed; the row is stamped with the current time, not a time taken from the
    // record.
    row.reason = record.FreigabeGrund.trimmed();
    row.link = link;
    row.at = Clock::now();
    RefusalAudit().Record(std::move(row));
}

// Shutdown order: refusals first, waiting up to 3 s, then dispensings, waiting up to 30 s.
// Dispensings not stored by then remain in the spool.
void TFormMain::WaitForStoredDispensings()
{
    constexpr int kWaitMs = 30000;
    constexpr int kRefusalWaitMs = 3000;
    if (refusalAudit_) {
        // The wait is skipped when the database is closed. The recorder is stopped and dropped
        // either way.
        if (Database.isOpen() && !refusalAudit_->WaitForAll(kRefusalWaitMs))
            WriteLog(QStringLiteral("T_REFUSAL:%1 Ablehnungen nicht gespeichert").arg(refusalAudit_->Pending()));
        refusalAudit_->Stop();
        refusalAudit_.reset();
    }
    if (!exportData_)
        return;
    if (exportData_->Pending() > 0) {
        WriteLog(QStringLiteral("ExportData:warte auf %1 Speichervorgänge").arg(exportData_->Pending()));
        if (!exportData_->WaitForAll(kWaitMs))
            WriteLog(QStringLiteral("ExportData:%1 Abgaben bleiben im Spool").arg(exportData_->Pending()));
    }
    exportData_->Stop();
    exportData_.reset();  // a dispensing after this starts a new worker
}

}  // namespace korvel
