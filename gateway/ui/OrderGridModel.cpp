/*
 * Exposes the order list control's grid as a Qt table model. Grid row 0 holds the headers, so
 * model row r reads grid row r + 1 and headerData reads row 0. Each role fetches the cell from the
 * control afresh, giving text, image, bold font and colours. Layout, invalidation and row signals
 * of the grid only schedule a full model reset, which flush performs at most once per 250 ms.
 */
#include "ui/OrderGridModel.h"

#include "netclient/QovControl3.h"
#include "ui/OrderImages.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QTimer>

namespace korvel {

namespace {

// Rows this high or higher show the 32-pixel images.
constexpr int LargeImageRowHeight = 32;
// A reset makes the view lay out every row again: while records stream in, the list is
// shown again at most this often.
constexpr int MinResetIntervalMs = 250;

}  // namespace

QColor ColorFromBgr(unsigned bgr)
{
    // The low byte is red and the third byte blue: 0x000000FF gives pure red, 0x00FF0000 pure
    // blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

OrderGridModel::OrderGridModel(TQovControl3& control, TDrawGrid& grid, QObject* parent)
    : QAbstractTableModel(parent)
    , control_(control)
    , grid_(grid)
{
    connect(&grid_, &TDrawGrid::layoutChanged, this, &OrderGridModel::scheduleReset);
    connect(&grid_, &TDrawGrid::invalidated, this, &OrderGridModel::scheduleReset);
    connect(&grid_, &TDrawGrid::rowChanged, this, &OrderGridModel::scheduleReset);
}

void OrderGridModel::scheduleReset()
{
    // Changes arriving while a reset is pending join that one reset.
    if (resetPending_)
        return;
    resetPending_ = true;
    // With no earlier reset the wait is zero; if 100 ms have passed since the last one, the timer
    // waits 150 ms.
    const qint64 since = lastReset_.isValid() ? lastReset_.elapsed() : MinResetIntervalMs;
    QTimer::singleShot(since >= MinResetIntervalMs ? 0 : int(MinResetIntervalMs - since), this, &OrderGridModel::flush);
}

void OrderGridModel::flush()
{
    // flush called directly leaves nothing for the pending timer to do when it fires.
    if (!resetPending_)
        return;
    resetPending_ = false;
    lastReset_.start();
    // The model keeps no data of its own; the reset makes the views read every cell again.
    beginResetModel();
    endResetModel();
}

int OrderGridModel::rowCount(const QModelIndex& parent) const
{
    // The grid's header row is not a model row, so a grid with 5 rows gives 4.
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int OrderGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant OrderGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TGridCell cell = control_.Cell(index.column(), index.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
        return cell.Text;
    case Qt::DecorationRole: {
        if (cell.Image == imgNone)
            return {};
        // The same picture in a grid that takes no input: it is shown, not greyed.
        const QPixmap image = OrderImage(cell.Image, grid_.DefaultRowHeight() >= LargeImageRowHeight ? 32 : 16);
        QIcon icon;
        icon.addPixmap(image, QIcon::Normal);
        icon.addPixmap(image, QIcon::Disabled);
        return icon;
    }
    case Qt::FontRole: {
        if (!cell.Bold)
            return {};
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        switch (cell.Background) {
        case TCellBackground::Highlight:
            // The palette's highlight colour, paired with white text in ForegroundRole.
            return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        case TCellBackground::SelOrder:
            return ColorFromBgr(control_.SelOrderColor);
        case TCellBackground::OtherOrder:
            return ColorFromBgr(control_.OtherOrderColor);
        case TCellBackground::Grid:
            return {};
        }
        return {};
    case Qt::ForegroundRole:
        if (cell.Background == TCellBackground::Highlight)
            return QColor(Qt::white);
        // OtherOrder cells get black text whatever the palette; other backgrounds keep the view's
        // default.
        if (cell.Background == TCellBackground::OtherOrder)
            return QColor(Qt::black);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant OrderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return control_.Cell(section, 0).Text;
}

}  // namespace korvel
