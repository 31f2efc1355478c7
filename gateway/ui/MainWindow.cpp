/*
 * Presents a TFormMain as a Qt main window. Each page of the form's page control becomes a tab
 * whose content comes from a builder registered for that page, the status bar labels mirror the
 * form's status panels, and a tray icon, when the platform has a tray, relays clicks and balloon
 * messages. User actions go to the form's handlers (FormShow, FormClose, FormKeyDown, tray
 * clicks), and form signals drive the window (resize, close, hide, clipboard). Tabs are built
 * once, on the first show, so builders must be registered before then. GatewayStatus refreshes
 * only while the window is shown: it starts in showEvent and stops in hideEvent.
 */
#include "ui/MainWindow.h"

#include "app/GatewayStatus.h"
#include "app/ServicesFormPort.h"
#include "order/FrmMain.h"
#include "shell/UnitDef.h"
#include "shell/UnitSprachwechsel.h"
#include "ui/DatabaseTabs.h"
#include "ui/StatusPage.h"
#include "ui/Tabs.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>

namespace korvel {

namespace {

// Only the height is fixed; the width comes from the form's FormWidth and follows
// FormWidthChanged.
constexpr int kWindowHeight = 560;

// The program's icon, drawn so that no image file has to ship: a drop on a blue disc.
QIcon programIcon()
{
    // Painted at 64 pixels; the disc fills it with a 2-pixel margin, and Qt scales the icon down
    // where smaller sizes are needed.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 60, 60);
    QPainterPath drop;
    drop.moveTo(32, 12);
    drop.cubicTo(44, 30, 46, 36, 46, 40);
    // Rectangle 18..46 by 26..54 with start angle 0 and sweep -180: the arc begins at the right
    // point (46, 40), runs through the bottom and ends at (18, 40), where the next curve starts
    // back up to the tip.
    drop.arcTo(18, 26, 28, 28, 0, -180);
    drop.cubicTo(18, 36, 20, 30, 32, 12);
    painter.setBrush(QColor(0xf2, 0xb1, 0x34));
    painter.drawPath(drop);
    return QIcon(pixmap);
}

}  // namespace

// status_ is created in the initializer list, so it already exists when the builder lambdas below
// capture this and read it.
MainWindow::MainWindow(TFormMain& form, QWidget* parent)
    : QMainWindow(parent)
    , form_(form)
    , tabs_(new QTabWidget(this))
    , status_(new GatewayStatus(form, NetworkConfig::FromSettings().address, this))
{
    // syncPages copies the title again on every page change, so a language switch reaches the
    // title bar.
    setWindowTitle(form.LabelTitle->Caption());
    setWindowIcon(programIcon());
    setCentralWidget(tabs_);
    resize(form.FormWidth, kWindowHeight);
    // Builders are keyed by the page model; a page with no entry gets an empty QWidget in
    // buildPages.
    builders_ = {
        {form.TabSheetGateway, [this](TFormMain& f) { return BuildGatewayTab(f, status_); }},
        {form.TabSheetNetwork, BuildNetworkTab},
        {form.TabSheetDispensing, BuildDispensingTab},
        {form.TabSheetRefusals, BuildRefusalTab},
        {form.TabSheetHeldResults, [this](TFormMain& f) { return BuildHeldResultsTab(f, *status_); }},
        {form.TabSheetSettings, BuildSettingsTab},
        {form.TabSheetProducts, BuildProductsTab},
        {form.TabSheetOperators, BuildOperatorsTab},
        {form.TabSheetWLAN, BuildWlanTab},
        {form.TabSheetMonitor, BuildMonitorTab},
        {form.TabSheetViewOrderList, BuildOrderListTab},
    };
    createStatusBar();
    // Runs after setWindowIcon because the tray takes windowIcon().
    createTray();

    // Only the width follows the form; the current height is kept.
    connect(&form, &TFormMain::FormWidthChanged, this, [this](int width) { resize(width, height()); });
    connect(&form, &TFormMain::ClipboardRequested, this,
            [](const QString& text) { QApplication::clipboard()->setText(text); });
    // closing_ is set before close() so that closeEvent quits without asking FormClose again.
    connect(&form, &TFormMain::FormClosed, this, [this] {
        closing_ = true;
        close();
    });
    connect(&form, &TFormMain::HideToTray, this, &MainWindow::hideToTray);
    connect(&form, &TFormMain::ShowFromTray, this, &MainWindow::raiseWindow);
    // The form switching its active page moves the tab selection through syncPages.
    connect(form.PageControl1, &TPageControl::activePageChanged, this, [this] { syncPages(); });
    // The guard is needed because addTab in buildPages emits currentChanged(0) before the page is
    // appended to builtPages_, and the index is -1 when no tab is current.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < builtPages_.size())
            form_.PageControl1->setActivePage(builtPages_[index]);
    });
    // The form sees keys before any control, as the original form's key preview did.
    qApp->installEventFilter(this);
}

// Adds or replaces the builder; it only has an effect before buildPages has run, because tabs are
// built once.
void MainWindow::setPageBuilder(TControl* page, PageBuilder builder)
{
    builders_[page] = std::move(builder);
}

void MainWindow::buildPages()
{
    // A second show must not add the tabs again.
    if (!builtPages_.isEmpty())
        return;
    for (TControl* page : form_.PageControl1->pages()) {
        // value() returns an empty std::function for a page without a builder, and that tests
        // false.
        QWidget* content = builders_.value(page) ? builders_.value(page)(form_) : new QWidget;
        content->setObjectName(page->objectName());
        tabs_->addTab(content, page->Caption());
        builtPages_ << page;
        // A change to any page (caption, hint, visibility) resynchronises every tab.
        connect(page, &TControl::changed, this, [this] { syncPages(); });
    }
    syncPages();
}

void MainWindow::syncPages()
{
    // Tab i and builtPages_[i] refer to the same page because both were appended in the same
    // order.
    for (int i = 0; i < builtPages_.size(); ++i) {
        TControl* page = builtPages_[i];
        tabs_->setTabText(i, page->Caption());
        tabs_->setTabToolTip(i, page->Hint());
        tabs_->setTabVisible(i, page->Visible());
    }
    // indexOf gives -1 when the active page is not among the built pages; a hidden page is never
    // made the current tab.
    const int active = static_cast<int>(builtPages_.indexOf(form_.PageControl1->ActivePage()));
    if (active >= 0 && builtPages_[active]->Visible())
        tabs_->setCurrentIndex(active);
    setWindowTitle(form_.LabelTitle->Caption());
}

void MainWindow::createStatusBar()
{
    // Panel 0 is at least 170 pixels wide and the others 90; panels 0 and 3 take stretch factor 1,
    // so they share any extra width.
    for (int i = 0; i < form_.StatusBar1->panelCount(); ++i) {
        auto* panel = new QLabel(form_.StatusBar1->panel(i), this);
        panel->setMinimumWidth(i == 0 ? 170 : 90);
        statusBar()->addWidget(panel, i == 0 || i == 3 ? 1 : 0);
        panels_ << panel;
    }
    connect(form_.StatusBar1, &TStatusBar::panelChanged, this,
            [this](int index) { panels_[index]->setText(form_.StatusBar1->panel(index)); });
    // A result held for more than an hour: the network still owes the workshop its money.
    heldWarning_ = new QLabel(this);
    heldWarning_->setObjectName(QStringLiteral("LabelHeldWarning"));
    heldWarning_->setStyleSheet(QStringLiteral("color: white; background: #b00020; padding: 0 6px;"));
    heldWarning_->setVisible(false);
    statusBar()->addPermanentWidget(heldWarning_);
    // shown and language live in the mutable lambda, so the warning text is rebuilt only when the
    // held order or the language changes; a refresh with the same order and language only sets
    // visibility. The held order number fills the text's %1.
    connect(status_, &GatewayStatus::changed, this, [this, shown = QString(), language = QString()]() mutable {
        const QString order = status_->heldWarningOrder();
        if (!order.isEmpty() && (order != shown || language != form_.Sprache))
            heldWarning_->setText(Sprachtext(form_.Sprache, 3840).arg(order));
        shown = order;
        language = form_.Sprache;
        heldWarning_->setVisible(!order.isEmpty());
    });
}

void MainWindow::createTray()
{
    // Without a tray, tray_ stays null; hideToTray minimizes instead, and changeEvent does not
    // notify the form.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    // The tooltip uses the fixed application title, not the form's translated caption.
    tray_->setToolTip(QString::fromLatin1(kApplicationTitle));
    connect(tray_, &QSystemTrayIcon::activated, &form_, &TFormMain::TrayIconClick);
    connect(tray_, &QSystemTrayIcon::messageClicked, &form_, &TFormMain::TrayIconBalloonHintClick);
    connect(&form_, &TFormMain::ShowBalloon, tray_, [this](const QString& title, const QString& text, int timeoutMs) {
        tray_->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
    });
    tray_->show();
}

void MainWindow::hideToTray()
{
    // Never hide the only window into a tray that is not there.
    if (tray_)
        hide();
    else
        showMinimized();
}

void MainWindow::raiseWindow()
{
    // showNormal restores a window that was hidden or minimized; raise and activateWindow then
    // bring it to the front.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Tabs are built before FormShow runs, so page changes it makes reach existing tabs.
    buildPages();
    QMainWindow::showEvent(event);
    form_.FormShow();
    // Status refreshing resumes on every show, including a return from the tray.
    status_->start();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    // Hidden in the tray nobody reads the figures.
    status_->stop();
    QMainWindow::hideEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The form decides through FormClose; once it agrees, or the form itself asked to close, the
    // whole application quits. Otherwise the event is ignored and the window stays open.
    if (closing_ || form_.FormClose()) {
        closing_ = true;
        event->accept();
        QApplication::quit();
        return;
    }
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimizing while a tray exists hands over to the form's minimize-to-tray handler.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_)
        form_.TrayIconMinimizeToTray();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on qApp, so it sees key presses bound for every object;
    // isActiveWindow limits it to when this window is active.
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true consumes the key, so the focused control never receives it.
        if (form_.FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace korvel
