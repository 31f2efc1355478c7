#include "database/RefusalPage.h"

#include "database/DispensingExport.h"
#include "database/ExportPath.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace korvel {

namespace {

constexpr int kDaysShown = 7;
constexpr int kReasonColumn = kRefusalColumns - 1;

}  // namespace

QVariant RefusalGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kRefusalColumns)
        return {};
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == kReasonColumn))
        return cells(index.row()).value(index.column());
    return {};
}

QVariant RefusalGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return titles_.value(section);
}

void RefusalGridModel::setRows(std::vector<RefusalRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RefusalGridModel::setColumnTitles(const QStringList& titles)
{
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kRefusalColumns - 1);
}

RefusalPage::RefusalPage(DatabasePageContext context, QObject* parent)
    : QObject(parent)
    , LabelRefusalPeriod(new TLabel(QStringLiteral("LabelRefusalPeriod"), 3090, this))
    , DateTimePickerStart(new TDateTimePicker(QStringLiteral("DateTimePickerRefusalStart"), 0, this))
    , DateTimePickerEnd(new TDateTimePicker(QStringLiteral("DateTimePickerRefusalEnd"), 0, this))
    , LabelRefusalCountCaption(new TLabel(QStringLiteral("LabelRefusalCountCaption"), 3610, this))
    , LabelRefusalCount(new TLabel(QStringLiteral("LabelRefusalCount"), 0, this))
    , ButtonExport(new TButton(QStringLiteral("ButtonRefusalExport"), 3600, this))
    , CheckBoxHeadline(new TCheckBox(QStringLiteral("CheckBoxRefusalHeadline"), 3130, this))
    , context_(std::move(context))
{
    connect(DateTimePickerStart, &TDateTimePicker::onChange, this, &RefusalPage::DateTimePickerChange);
    connect(DateTimePickerEnd, &TDateTimePicker::onChange, this, &RefusalPage::DateTimePickerChange);
    connect(ButtonExport, &TButton::onClick, this, &RefusalPage::ButtonExportClick);
    const QDate today = Clock::now().date();
    DateTimePickerStart->setDate(today.addDays(-kDaysShown));
    DateTimePickerEnd->setDate(today);
}

QList<int> RefusalPage::ColumnTitleNumbers()
{
    return {3510, 3520, 3530, 3540, 3550, 3560, 3570, 3580, 3590};
}

void RefusalPage::ApplyColumnTitles(const std::function<QString(int)>& text)
{
    QStringList titles;
    for (int number : ColumnTitleNumbers())
        titles << text(number);
    Grid.setColumnTitles(titles);
}

void RefusalPage::Start()
{
    const QDate today = Clock::now().date();
    DateTimePickerStart->setDate(today.addDays(-kDaysShown));
    DateTimePickerEnd->setDate(today);
    Refresh();
}

void RefusalPage::Refresh()
{
    if (!context_.databaseOpen()) {
        Grid.setRows({});
        LabelRefusalCount->setCaption(QString());
        return;
    }
    QDate from = DateTimePickerStart->Date();
    QDate to = DateTimePickerEnd->Date();
    if (from > to)
        std::swap(from, to);
    QString error;
    std::vector<RefusalRow> rows = readRefusals(*context_.db, from, to, kMaxRows, &error);
    if (!error.isEmpty())
        context_.log(QStringLiteral("RefusalQuery:ERROR ") + error);
    const int count = int(rows.size());
    Grid.setRows(std::move(rows));
    LabelRefusalCount->setCaption(count >= kMaxRows ? QStringLiteral("%1+").arg(count) : QString::number(count));
}

void RefusalPage::DayChanged()
{
    const QDate today = Clock::now().date();
    if (DateTimePickerEnd->Date() == today.addDays(-1)) {
        DateTimePickerEnd->setDate(today);
        Refresh();
    }
}

void RefusalPage::DateTimePickerChange()
{
    Refresh();
}

int RefusalPage::ExportTo(const QString& path, QString* error)
{
    std::vector<QStringList> cells;
    cells.reserve(Grid.rows().size());
    for (int row = 0; row < Grid.rowCount(); ++row)
        cells.push_back(Grid.cells(row));
    ExportOptions options;
    options.separatorIndex = separatorIndex_ ? separatorIndex_() : kDefaultSeparatorIndex;
    options.withTitles = CheckBoxHeadline->Checked();
    QString failure;
    const int rows = exportTextRows(Grid.columnTitles(), cells, path, options, &failure);
    if (rows < 0)
        context_.log(QStringLiteral("RefusalExport:ERROR ") + path + QStringLiteral(" ") + failure);
    else
        context_.log(QStringLiteral("RefusalExport:%1 rows -> %2").arg(rows).arg(path));
    if (error)
        *error = failure;
    return rows;
}

void RefusalPage::ButtonExportClick()
{
    if (Grid.rowCount() == 0)
        return;
    const QString path = chooseExportPath(ButtonExport->Caption());
    if (path.isEmpty())
        return;
    QString error;
    if (ExportTo(path, &error) < 0)
        Dialogs::messageBox(error, ButtonExport->Caption(), DlgOk, DialogIcon::Error);
}

}  // namespace korvel
