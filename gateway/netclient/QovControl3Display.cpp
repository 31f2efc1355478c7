// How the order list control shows its lists: the grid's layout and cells, the status
// line, the LED, and sorting by the column headers.

#include "netclient/QovControl3.h"
#include "netclient/QovControl3Texts.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int MinRows = 2;
constexpr int MinRowHeight = 16;
constexpr int MinLastColumn = 20;

// Shared by every control of the program, as the column headers expect.
bool sortUp = true;

// Header string ids per column; OrderColumnModes and HistColumnModes run parallel to these. Cell
// and GridMouseUp bound the column index by 5 and 4, the lengths of these arrays.
const int OrderHeaders[] = {20, 29, 30, 31, 32};
const int HistHeaders[] = {31, 33, 34, 28};
const TSortMode OrderColumnModes[] = {TSortMode::sOrder, TSortMode::sPos, TSortMode::sOrderState, TSortMode::sLicPlate,
                                      TSortMode::sOrderText};
const TSortMode HistColumnModes[] = {TSortMode::sLicPlate, TSortMode::sService, TSortMode::sResultDate,
                                     TSortMode::sResultText};

}  // namespace

// sortUp lives at file scope, so every control reports and toggles the same direction.
bool TQovControl3::SortUp()
{
    return sortUp;
}

void TQovControl3::setDisplay(TDrawGrid* grid)
{
    if (display_ == grid)
        return;
    // The old grid's handlers capture this and are cleared before the control switches to the new
    // grid.
    if (display_) {
        display_->OnKeyUp = nullptr;
        display_->OnMouseUp = nullptr;
        display_->OnMouseMove = nullptr;
    }
    display_ = grid;
    SetupGrid();
}

void TQovControl3::setLed(TLedPanel* led)
{
    led_ = led;
}

void TQovControl3::setStatus(TLabel* status)
{
    status_ = status;
    lastStatusRow_ = -1;
}

void TQovControl3::SetupGrid()
{
    if (!display_)
        return;
    // Once the INI is read, rows are text height plus 2, and never below 16: a text height of 13
    // gives 15, so 16; a text height of 18 gives 20.
    const int textHeight = display_->TextHeight() + 2;
    display_->setDefaultRowHeight(std::max(FInitDone ? textHeight : MinRowHeight, MinRowHeight));
    display_->OnKeyUp = [this] { GridKeyUp(); };
    display_->OnMouseUp = [this](int col, int row) { GridMouseUp(col, row); };
    display_->OnMouseMove = [this] { GridMouseMove(); };
    const QVector<int>& widths = mode_ == TMode::mOrders ? orderWidths_ : histWidths_;
    // One column more than stored widths; that last column takes the remaining width in
    // DispResize. For orders, 4 widths give the 5 header columns.
    display_->setColCount(widths.size() + 1);
    for (int i = 0; i < widths.size(); ++i)
        display_->setColWidth(i, widths[i]);
    UpdateGridRows();
    DispResize();
}

void TQovControl3::UpdateGridRows()
{
    if (!display_)
        return;
    const int count = mode_ == TMode::mOrders ? OrderCount() : ResultCount();
    // Row 0 is the header, so count + 1. An empty list still gets 2 rows, one blank data row.
    display_->setRowCount(std::max(count + 1, MinRows));
}

void TQovControl3::InvalidateGrid()
{
    if (display_)
        display_->Invalidate();
}

void TQovControl3::DispResize()
{
    if (!display_ || display_->ColCount() == 0)
        return;
    const int last = display_->ColCount() - 1;
    int used = 0;
    // With the default widths of 75, 75, 75 and 75, used is 304, so a client width of 656 gives
    // the last column 656 - 304 - 1 = 351, but never below 20.
    for (int i = 0; i < last; ++i)
        used += display_->ColWidth(i) + 1;  // each column has its grid line
    display_->setColWidth(last, std::max(display_->ClientWidth() - used - 1, MinLastColumn));
}

void TQovControl3::ShowLed(TLedColor color)
{
    if (led_)
        led_->setColor(color);
}

// ---- cells ----------------------------------------------------------------------------------

TGridCell TQovControl3::Cell(int col, int row) const
{
    // Row 0 shows the header texts; columns beyond the mode's headers are empty.
    if (row == 0) {
        if (mode_ == TMode::mOrders && col >= 0 && col < 5)
            return {Str(OrderHeaders[col]), imgNone, false, TCellBackground::Grid};
        if (mode_ == TMode::mHistory && col >= 0 && col < 4)
            return {Str(HistHeaders[col]), imgNone, false, TCellBackground::Grid};
        return {};
    }
    if (mode_ == TMode::mOrders) {
        const auto& list = curList();
        // Rows past the end of the list give an empty cell.
        if (row - 1 < static_cast<int>(list.size()))
            return OrderCell(col, *list[row - 1], row);
    } else if (row - 1 < static_cast<int>(FResultList.size())) {
        return ResultCell(col, *FResultList[row - 1]);
    }
    return {};
}

TGridCell TQovControl3::OrderCell(int col, const TQovOrderEntry& entry, int row) const
{
    TGridCell cell;
    if (!entry.Own && !displayAll_)
        return cell;
    const bool focused = display_ && display_->Row() == row;
    const bool selected = !FOrder.isEmpty() && entry.Order == FOrder && entry.Pos == FPos;
    cell.Bold = entry.Own;
    // Own orders: the focused row gets Highlight and the selected order gets SelOrder. Other
    // orders are colored only when focused.
    if (entry.Own)
        cell.Background =
            focused ? TCellBackground::Highlight : (selected ? TCellBackground::SelOrder : TCellBackground::Grid);
    else
        cell.Background = focused ? TCellBackground::OtherOrder : TCellBackground::Grid;
    switch (col) {
    case 0:
        cell.Text = entry.Order;
        // Row minus 1 is the list index; a car image means a vehicle record exists for it,
        // otherwise imgNew is shown.
        if (ShowVehicle)
            cell.Image = HasVehicle(row - 1) ? imgCar : imgNew;
        break;
    case 1:
        cell.Text = QString::number(entry.Pos);
        break;
    case 2: {
        // StateCell also learns whether the order runs at this control's location.
        const TStateCell state = StateCell(entry.State, entry.ResultCode, entry.RealDLoc == FDLoc);
        cell.Image = state.Image;
        cell.Text = state.Text;
        break;
    }
    case 3:
        cell.Text = entry.LicPlate;
        break;
    case 4:
        cell.Text = entry.OrderText;
        break;
    default:
        break;
    }
    return cell;
}

TGridCell TQovControl3::ResultCell(int col, const TQovResultEntry& entry) const
{
    TGridCell cell;
    switch (col) {
    case 0:
        cell.Text = entry.LicPlate;
        break;
    case 1: {
        const TQovServInfo3* service =
            ResultInfo == TResultInfo::riInfoText ? FindServiceEntry(entry.ServiceDId) : nullptr;
        cell.Text = service ? service->Info : entry.ServiceDId;
        break;
    }
    case 2:
        cell.Text = entry.TimeText;
        break;
    case 3:
        cell.Text = entry.ResultText;
        break;
    default:
        break;
    }
    return cell;
}

// ---- status line ----------------------------------------------------------------------------

QString TQovControl3::OrderLine(const TQovOrderEntry& entry) const
{
    const QString customer = entry.CustFirstName + QLatin1Char(' ') + entry.CustLastName + QStringLiteral(", ") +
                             entry.VehManufac + QStringLiteral(", ") + entry.VehModell;
    const QString result = QStringLiteral(": \"") + ResultCodeText(entry.ResultCode) + QLatin1Char('"');
    // Each state character has its own phrasing; an unknown state gives an empty line.
    switch (entry.State.unicode()) {
    case u' ':
        return Str(21) + customer;
    case u'!':
        return Str(26) + QLatin1Char(' ') + customer;
    case u'A':
        return Str(22) + QLatin1Char(' ') + entry.RealStartText + QLatin1Char(' ') + Str(23) + QLatin1Char(' ') +
               entry.RealDLoc;
    case u'F':
        return Str(24) + QLatin1Char(' ') + entry.RealEndText + QLatin1Char(' ') + Str(28) + result;
    case u'I':
        return Str(27) + QLatin1Char(' ') + entry.RealEndText;
    case u'T':
        return Str(25) + QLatin1Char(' ') + entry.RealEndText + QLatin1Char(' ') + Str(28) + result;
    default:
        return {};
    }
}

QString TQovControl3::HistoryLine(const TQovResultEntry& entry) const
{
    QString line = Str(20) + QLatin1Char(' ');
    if (!entry.Order.isEmpty())
        line += entry.Order + QStringLiteral(", ");
    if (const TQovServInfo3* service = FindServiceEntry(entry.ServiceDId))
        line += service->Info;
    return line;
}

void TQovControl3::UpdateStatusLine(bool force)
{
    if (!status_)
        return;
    // Without a grid, the first data row is described.
    const int row = display_ ? display_->Row() : 1;
    // Mouse moves and key releases call this often, so the line is rebuilt only when the focused
    // row changed or force is set.
    if (!force && row == lastStatusRow_)
        return;
    lastStatusRow_ = row;
    QString line;
    if (mode_ == TMode::mOrders) {
        const auto& list = curList();
        if (row >= 1 && row - 1 < static_cast<int>(list.size()))
            line = OrderLine(*list[row - 1]);
    } else if (row >= 1 && row - 1 < static_cast<int>(FResultList.size())) {
        line = HistoryLine(*FResultList[row - 1]);
    }
    QString text = line;
    // While active, the connection state comes first, as "state, line", or stands alone when the
    // row has no line.
    if (active_ && !FQovState.isEmpty())
        text = line.isEmpty() ? FQovState : FQovState + QStringLiteral(", ") + line;
    status_->setCaption(text);
}

void TQovControl3::GridKeyUp()
{
    UpdateStatusLine();
}

void TQovControl3::GridMouseMove()
{
    UpdateStatusLine();
}

void TQovControl3::GridMouseUp(int col, int row)
{
    if (row == 0) {
        // The toggle is undone when the column picks a different mode, because setSortMode resets
        // to ascending. The first click on a new column sorts ascending, and repeated clicks on
        // the same column alternate.
        sortUp = !sortUp;
        DispResize();
        if (mode_ == TMode::mOrders && col >= 0 && col < 5)
            setSortMode(OrderColumnModes[col]);
        else if (mode_ == TMode::mHistory && col >= 0 && col < 4)
            setSortMode(HistColumnModes[col]);
        SortList(sortUp);
    }
    UpdateStatusLine();
}

int TQovControl3::GetDispIndex() const
{
    // The data index of the focused row, or -1 without a grid.
    return display_ ? display_->Row() - 1 : -1;
}

// ---- sorting --------------------------------------------------------------------------------

void TQovControl3::setSortMode(TSortMode mode)
{
    if (mode == sortMode_)
        return;
    sortMode_ = mode;
    sortUp = true;
    curSorted_ = false;
}

void TQovControl3::SortList(bool Up)
{
    sortUp = Up;
    if (mode_ == TMode::mOrders) {
        auto& list = curList();
        // Lists of two or fewer entries, or modes that SortsOrders rejects, are left as they are
        // and marked unsorted.
        curSorted_ = list.size() > 2 && SortsOrders(sortMode_);
        if (curSorted_) {
            std::stable_sort(list.begin(), list.end(), [&](const TQovOrderEntry* a, const TQovOrderEntry* b) {
                return OrderPrecedes(*a, *b, sortMode_, Up, FDLoc);
            });
            // Indices have moved, so a cached selection index would be stale.
            FSelOrderCache = -1;
        }
    } else if (FResultList.size() > 2 && SortsResults(sortMode_)) {
        std::stable_sort(FResultList.begin(), FResultList.end(),
                         [&](const auto& a, const auto& b) { return ResultPrecedes(*a, *b, sortMode_, Up); });
    }
    InvalidateGrid();
}

void TQovControl3::SortCurrent()
{
    SortList(sortUp);
}

// One changed entry of a sorted list moves to its place; the rest stays sorted.
void TQovControl3::PlaceSorted(TQovOrderEntry* entry)
{
    auto& list = curList();
    auto it = std::find(list.begin(), list.end(), entry);
    // An entry outside the current list, such as a foreign order in own-only view, is left alone.
    if (it == list.end())
        return;
    // Removed first so that upper_bound searches a range that is still sorted; the entry then
    // lands after all equal entries.
    list.erase(it);
    auto place =
        std::upper_bound(list.begin(), list.end(), entry, [&](const TQovOrderEntry* a, const TQovOrderEntry* b) {
            return OrderPrecedes(*a, *b, sortMode_, sortUp, FDLoc);
        });
    list.insert(place, entry);
    FSelOrderCache = -1;
}

void TQovControl3::AfterOrderListChange(TQovOrderEntry* changed)
{
    UpdateGridRows();
    const auto& list = curList();
    // A short or unsortable list is marked unsorted, an unsorted list is sorted fully, and an
    // already sorted list only moves the changed entry.
    if (list.size() <= 2 || !SortsOrders(sortMode_))
        curSorted_ = false;
    else if (!curSorted_)
        SortCurrent();
    else if (changed)
        PlaceSorted(changed);
    InvalidateGrid();
}

}  // namespace korvel
