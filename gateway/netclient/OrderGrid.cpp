/*
 * Setters for the order grid model and its LED clamp their input, return early when nothing
 * changes, and otherwise emit one signal. That signal is layoutChanged for columns, rows, widths,
 * row height and enablement, rowChanged for the focus row and changed for the LED color, so a view
 * repaints only on real changes.
 */
#include "netclient/OrderGrid.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int MinRowHeight = 16;
constexpr int NewColumnWidth = 75;

}  // namespace

void TDrawGrid::setColCount(int count)
{
    count = std::max(count, 0);
    if (count == colWidths_.size())
        return;
    // Existing widths are kept and new columns get 75, so going from 5 to 7 columns adds two
    // columns of 75, while shrinking drops the last ones.
    colWidths_.resize(count, NewColumnWidth);
    emit layoutChanged();
}

void TDrawGrid::setRowCount(int count)
{
    // At least one row always remains, the header row 0.
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    rowCount_ = count;
    // Keeps the focus inside the grid: shrinking to 3 rows with row_ at 5 moves it to 2.
    if (row_ >= rowCount_)
        row_ = rowCount_ - 1;
    emit layoutChanged();
}

void TDrawGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= colWidths_.size() || colWidths_[col] == width)
        return;
    colWidths_[col] = std::max(width, 0);
    emit layoutChanged();
}

void TDrawGrid::setDefaultRowHeight(int height)
{
    height = std::max(height, MinRowHeight);
    if (height == defaultRowHeight_)
        return;
    defaultRowHeight_ = height;
    emit layoutChanged();
}

void TDrawGrid::setRow(int row)
{
    // Focus stays on data rows. With 5 rows, 9 becomes 4 and 0 becomes 1. With only the header
    // row, the upper bound max(0, 1) still gives 1.
    row = std::clamp(row, 1, std::max(rowCount_ - 1, 1));
    if (row == row_)
        return;
    row_ = row;
    emit rowChanged();
}

void TDrawGrid::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit layoutChanged();
}

void TLedPanel::setColor(TLedColor color)
{
    if (color == color_)
        return;
    color_ = color;
    emit changed();
}

}  // namespace korvel
