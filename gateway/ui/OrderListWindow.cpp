/*
 * Shows the services form's order grid in a Qt dialog and keeps the two in step. An OrderGridModel
 * feeds a QTableView. Header clicks, row clicks, hovering and hand-made column resizes go back to
 * the form's draw grid and its mouse handlers. After every model reset and window resize,
 * syncColumns copies the grid's widths, row height, enabled state and current row into the view,
 * with syncing_ keeping that copy from being written back. The window follows the form's Visible
 * flag through followVisible, and activation changes reach the form one event-loop turn later.
 */
#include "ui/OrderListWindow.h"

#include "netclient/FrmVelmar.h"
#include "ui/Bind.h"
#include "ui/OrderGridModel.h"
#include "ui/OrderImages.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace korvel {

namespace {

constexpr int ClientWidth = 657;
constexpr int ClientHeight = 267;
constexpr int GridHeight = 219;
constexpr int PanelHeight = 25;
constexpr int LedPanelWidth = 34;
const QPoint OffsetFromOwner(10, 140);

}  // namespace

OrderListWindow::OrderListWindow(TFormVelmar& form, QWidget* owner)
    : QWidget(owner, Qt::Dialog)
    , form_(form)
    , owner_(owner)
{
    setFixedSize(ClientWidth, ClientHeight);
    setFont(QFont(QStringLiteral("Tahoma")));
    setWindowTitle(form.Caption->Caption());
    // The title follows every later change of the caption, not only its value at construction.
    connect(form.Caption, &TControl::changed, this, [this] { setWindowTitle(form_.Caption->Caption()); });

    TDrawGrid& grid = *form.DrawGrid1;
    model_ = new OrderGridModel(*form.QovControl31, grid, this);
    view_ = new QTableView(this);
    view_->setModel(model_);
    view_->setFixedHeight(GridHeight);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->verticalHeader()->hide();
    view_->setWordWrap(false);
    view_->setMouseTracking(true);
    // A disabled grid keeps its colours, it only takes no input.
    QPalette palette = view_->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    view_->setPalette(palette);

    // A header click reaches the form as a mouse-up in row 0, the grid's header row; data rows are
    // passed as view row + 1.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [&grid](int col) {
        if (grid.OnMouseUp)
            grid.OnMouseUp(col, 0);
    });
    // Only widths the user drags go back to the grid. While syncColumns is setting widths,
    // syncing_ is true, so the widths it copies are not written straight back.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this, &grid](int col, int, int width) {
        if (!syncing_)
            grid.setColWidth(col, width);
    });
    // A model reset can change the columns and the current row, so the view is re-synced from the
    // grid.
    connect(model_, &QAbstractItemModel::modelReset, this, &OrderListWindow::syncColumns);
    connect(view_, &QTableView::entered, this, [&grid](const QModelIndex&) {
        if (grid.OnMouseMove)
            grid.OnMouseMove();
    });
    connect(view_, &QTableView::clicked, this, [&grid](const QModelIndex& index) {
        // The grid counts its header as row 0, so view row 0 is grid row 1. The grid's row is set
        // before OnMouseUp is called.
        grid.setRow(index.row() + 1);
        if (grid.OnMouseUp)
            grid.OnMouseUp(index.column(), index.row() + 1);
    });

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedHeight(PanelHeight);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(1);
    led_ = new QLabel(panel);
    led_->setFixedWidth(LedPanelWidth);
    led_->setAlignment(Qt::AlignCenter);
    led_->setPixmap(LedImage(form.Panel3->Color()));
    // The LED pixmap is redrawn from Panel3's colour on each change.
    connect(form.Panel3, &TLedPanel::changed, this, [this] { led_->setPixmap(LedImage(form_.Panel3->Color())); });
    panelLayout->addWidget(led_);
    panelLayout->addWidget(BindLabel(form.Panel2, panel), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BindButton(form.Buttonaktualisieren, this));
    buttons->addWidget(BindButton(form.ButtonClose, this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    layout->addWidget(panel);

    connect(&form, &TFormVelmar::visibleChanged, this, &OrderListWindow::followVisible);
    // The initial sync and visibility check run once here; after that they run only on the signals
    // connected above.
    syncColumns();
    followVisible();
}

// Copies the grid's layout into the view. If the visible viewport's width differs from the grid's
// client width, the grid takes the viewport width and DispResize recomputes the columns. Then, for
// each grid column, its width is applied to the view, and the grid's current row is mirrored.
void OrderListWindow::syncColumns()
{
    // Guards against re-entry: DispResize or setting widths can lead back here through modelReset
    // or resize handling.
    if (syncing_)
        return;
    TDrawGrid& grid = *form_.DrawGrid1;
    syncing_ = true;
    // A hidden view's viewport width is not handed to the grid.
    if (view_->isVisible() && view_->viewport()->width() != grid.ClientWidth()) {
        grid.setClientWidth(view_->viewport()->width());
        form_.QovControl31->DispResize();  // the last column fills the grid
    }
    view_->setEnabled(grid.Enabled());
    view_->verticalHeader()->setDefaultSectionSize(grid.DefaultRowHeight());
    for (int col = 0; col < grid.ColCount(); ++col)
        view_->setColumnWidth(col, grid.ColWidth(col));
    // Grid row 1 is view row 0. A grid row of 0 (the header) or one past the model's rows leaves
    // the view's current index unchanged.
    const int focused = grid.Row() - 1;
    if (focused >= 0 && focused < model_->rowCount() && view_->currentIndex().row() != focused)
        view_->setCurrentIndex(model_->index(focused, 0));
    syncing_ = false;
}

void OrderListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize changes the viewport width, which syncColumns passes on to the grid.
    syncColumns();
}

void OrderListWindow::placeBesideOwner()
{
    // Without an owner the window stays where it is.
    if (owner_)
        move(owner_->frameGeometry().topLeft() + OffsetFromOwner);
}

void OrderListWindow::followVisible()
{
    // Nothing happens when window and flag already agree, so repeated signals neither re-place nor
    // re-activate the window.
    if (form_.Visible() == isVisible())
        return;
    if (form_.Visible()) {
        placeBesideOwner();  // opening: 140 pixels below and 10 to the right of the main window
        show();
        raise();
        activateWindow();
    } else {
        hide();
        // Hiding also tells the form it is no longer active.
        form_.FormDeactivate();
    }
}

void OrderListWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // From the loop, not inside the event: activating may show an error dialog, and a quick
    // switch back and forth ends in the state the window has by then.
    QTimer::singleShot(0, this, [this] {
        // The state is read when the timer fires, not when the event arrived.
        if (isActiveWindow() && isVisible()) {
            placeBesideOwner();
            form_.FormActivate();
        } else {
            form_.FormDeactivate();
        }
    });
}

void OrderListWindow::closeEvent(QCloseEvent* event)
{
    // Closing goes through the form's flag, so the form records the list as closed.
    form_.setVisible(false);
    event->accept();
}

}  // namespace korvel
