/*
 * Runs the dispensing grid tab. Each handler chooses between automatic mode (checkbox on, pickers
 * reset to the last seven days, no search) and filtered mode (checkbox off, pickers and search
 * field in use), then reopens the grid through RunQuery with the matching suffix. Controls changed
 * from code are set inside a CodeChange guard, and while settingByCode_ is set the change handlers
 * return early. The grid reads through the separate grid connection, which the export uses too.
 */
#include "database/DispensingDataPage.h"

#include "database/DispensingExport.h"
#include "database/ExportPath.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace korvel {

namespace {

constexpr int kDaysShown = 7;

// Sets controls from code without their change handlers reacting.
class CodeChange {
public:
    // Keeps the previous flag value and restores it on destruction, so with nested guards the flag
    // stays set until the outermost guard ends.
    explicit CodeChange(bool& flag)
        : flag_(flag)
        , old_(flag)
    {
        flag_ = true;
    }
    ~CodeChange() { flag_ = old_; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace

DispensingDataPage::DispensingDataPage(DatabasePageContext context, QObject* parent)
    : QObject(parent)
    , CheckBoxAutoUpdate(new TCheckBox(QStringLiteral("CheckBoxAutoUpdate"), 3110, this))
    , LabelPeriod(new TLabel(QStringLiteral("LabelPeriod"), 3090, this))
    , DateTimePickerStart(new TDateTimePicker(QStringLiteral("DateTimePickerStart"), 0, this))
    , DateTimePickerEnd(new TDateTimePicker(QStringLiteral("DateTimePickerEnd"), 0, this))
    , LabelOrderSearch(new TLabel(QStringLiteral("LabelOrderSearch"), 3092, this))
    , EditOrderSearch(new TEdit(QStringLiteral("EditOrderSearch"), 0, this))
    , LabelSeparator(new TLabel(QStringLiteral("LabelSeparator"), 3094, this))
    , ButtonExport(new TButton(QStringLiteral("ButtonExport"), 3120, this))
    , CheckBoxHeadline(new TCheckBox(QStringLiteral("CheckBoxHeadline"), 3130, this))
    , context_(std::move(context))
{
    connect(CheckBoxAutoUpdate, &TCheckBox::onClick, this, &DispensingDataPage::CheckBoxAutoUpdateClick);
    connect(DateTimePickerStart, &TDateTimePicker::onChange, this, &DispensingDataPage::DateTimePickerChange);
    connect(DateTimePickerEnd, &TDateTimePicker::onChange, this, &DispensingDataPage::DateTimePickerChange);
    connect(EditOrderSearch, &TControl::changed, this, &DispensingDataPage::EditOrderSearchChange);
    connect(ButtonExport, &TButton::onClick, this, &DispensingDataPage::ButtonExportClick);
    // Starts in automatic mode, then disables the pickers and search field to match.
    CheckBoxAutoUpdate->setChecked(true);
    UpdateFilterEnabled();
}

void DispensingDataPage::setGridConnection(SqliteDatabase* gridConnection)
{
    gridDb_ = gridConnection;
    DBGrid.setDatabase(gridConnection);
}

QList<int> DispensingDataPage::ColumnTitleNumbers()
{
    return {2010, 3010, 3020, 3030, 3040, 3050, 3060, 3070, 3080};
}

void DispensingDataPage::ApplyColumnTitles(const std::function<QString(int)>& text)
{
    QStringList titles;
    for (int number : ColumnTitleNumbers())
        titles << text(number);
    DBGrid.setColumnTitles(titles);
}

void DispensingDataPage::Start()
{
    CheckBoxAutoUpdate->setChecked(true);
    ResetPickers();
    UpdateFilterEnabled();
    if (gridDb_ && gridDb_->isOpen())
        RunQuery({}, QString::fromLatin1(kAutomaticSuffix));
}

void DispensingDataPage::ResetPickers()
{
    CodeChange byCode(settingByCode_);
    // With kDaysShown 7 and today the 10th, the start is the 3rd and the end is the 10th.
    const QDate today = Clock::now().date();
    DateTimePickerStart->setDate(today.addDays(-kDaysShown));
    DateTimePickerEnd->setDate(today);
}

void DispensingDataPage::UpdateFilterEnabled()
{
    // The filter controls can be used only while automatic refresh is off.
    const bool filterOn = !CheckBoxAutoUpdate->Checked();
    DateTimePickerStart->setEnabled(filterOn);
    DateTimePickerEnd->setEnabled(filterOn);
    EditOrderSearch->setEnabled(filterOn);
}

void DispensingDataPage::RunQuery(const QString& search, const QString& suffix)
{
    const DispensingQuery query = DispensingQuery::build(CheckBoxAutoUpdate->Checked(), DateTimePickerStart->Date(),
                                                         DateTimePickerEnd->Date(), search, suffix);
    if (!DBGrid.open(query))
        context_.log(QStringLiteral("DispensingQuery:ERROR ") + DBGrid.lastError());
}

void DispensingDataPage::CheckBoxAutoUpdateClick()
{
    ResetPickers();
    if (CheckBoxAutoUpdate->Checked()) {
        {
            // The guard keeps the cleared search text from reaching EditOrderSearchChange and
            // running a filtered query.
            CodeChange byCode(settingByCode_);
            EditOrderSearch->setText({});
            lastSearchText_.clear();
        }
        RunQuery({}, QString::fromLatin1(kAutomaticSuffix));
    }
    UpdateFilterEnabled();
}

void DispensingDataPage::DateTimePickerChange()
{
    if (settingByCode_)
        return;
    // A user's date choice switches to filtered mode and keeps the current search text in the
    // query.
    CheckBoxAutoUpdate->setChecked(false);
    UpdateFilterEnabled();
    RunQuery(EditOrderSearch->Text(), QString::fromLatin1(kFilteredSuffix));
}

void DispensingDataPage::EditOrderSearchChange()
{
    if (settingByCode_ || EditOrderSearch->Text() == lastSearchText_)
        return;  // our own change, or only the field's look changed
    // Text that arrived without the key filter (pasted) keeps only the allowed keys.
    const QString allowed = allowedSearchText(EditOrderSearch->Text());
    // The filtered text is written back under the guard and then stored in lastSearchText_, so the
    // change signal it raises neither recurses nor reruns the query.
    if (allowed != EditOrderSearch->Text()) {
        CodeChange byCode(settingByCode_);
        EditOrderSearch->setText(allowed);
    }
    lastSearchText_ = allowed;
    CheckBoxAutoUpdate->setChecked(false);
    UpdateFilterEnabled();
    RunQuery(allowed, QString::fromLatin1(kFilteredSuffix));
}

bool DispensingDataPage::EditOrderSearchKeyPress(QChar key)
{
    return isSearchKeyAllowed(key);
}

void DispensingDataPage::DatenAktualisieren()
{
    // A filtered view stays as the user set it; only automatic mode follows new dispensings.
    if (!CheckBoxAutoUpdate->Checked() || !DBGrid.isOpen())
        return;
    if (!DBGrid.refresh())
        context_.log(QStringLiteral("DatenAktualisieren:ERROR ") + DBGrid.lastError());
}

void DispensingDataPage::DayChanged()
{
    if (!CheckBoxAutoUpdate->Checked())
        return;
    // Moves the seven-day window forward to the new day.
    ResetPickers();
    RunQuery({}, QString::fromLatin1(kAutomaticSuffix));
}

void DispensingDataPage::TabSheetDispensingShow()
{
    // Opens the grid only while it is not already open, in whichever mode the checkbox shows.
    if (gridDb_ && gridDb_->isOpen() && !DBGrid.isOpen())
        RunQuery(CheckBoxAutoUpdate->Checked() ? QString() : EditOrderSearch->Text(),
                 QString::fromLatin1(CheckBoxAutoUpdate->Checked() ? kAutomaticSuffix : kFilteredSuffix));
}

void DispensingDataPage::DBGridTitleClick(int column)
{
    // Sorting applies only in filtered mode and only with at least one row.
    if (CheckBoxAutoUpdate->Checked() || !DBGrid.isOpen() || DBGrid.rowCount() == 0)
        return;
    DispensingQuery query = DBGrid.query();
    // The grid's query is copied, and the grid is reopened only when sortByColumn accepts the
    // column.
    if (query.sortByColumn(column))
        DBGrid.open(query);
}

void DispensingDataPage::ButtonExportClick()
{
    // Nothing is exported without a current row or a grid connection; an empty chosen path also
    // ends the click with nothing written.
    if (DBGrid.currentRow() < 0 || !gridDb_)
        return;
    const QString path = chooseExportPath(ButtonExport->Caption());
    if (path.isEmpty())
        return;
    ExportOptions options;
    // Without a separator source the default index is used.
    options.separatorIndex = separatorIndex_ ? separatorIndex_() : kDefaultSeparatorIndex;
    options.withTitles = CheckBoxHeadline->Checked();
    emit busyChanged(true);
    QString error;
    const int rows = exportDispensingData(*gridDb_, DBGrid, path, options, &error);
    emit busyChanged(false);
    // The current row goes back to the first row whether or not the export worked.
    DBGrid.setCurrentRow(0);
    // exportDispensingData returns -1 on failure, with the reason in error for both the log and
    // the message box.
    if (rows < 0) {
        context_.log(QStringLiteral("Export:ERROR ") + path + QStringLiteral(" ") + error);
        Dialogs::messageBox(error, ButtonExport->Caption(), DlgOk, DialogIcon::Error);
        return;
    }
    context_.log(QStringLiteral("Export:%1 rows -> %2").arg(rows).arg(path));
}

}  // namespace korvel
