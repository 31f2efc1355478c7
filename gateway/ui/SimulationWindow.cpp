/*
 * Builds the controller simulator's tool window from the simulation form's controls. A top row
 * holds the settings column and the order list; below it come the telegram buttons with their
 * fields, then the received-text pane. Window and form stay in step both ways: the form's
 * visibleChanged shows or hides the window, and closing the window clears the form's visible flag.
 * The title follows the Dialog caption, and text from ClipboardRequested goes to the system
 * clipboard.
 */
#include "ui/SimulationWindow.h"

#include "serial/FrmSimlation.h"
#include "ui/Bind.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Closing the window is the same as the "Simulatron" button: the form knows it is hidden.
class SimulationWindow : public QWidget {
public:
    // As a Qt::Tool child of the main window, it is destroyed with the main window.
    SimulationWindow(QWidget& mainWindow, TFormSimulation& simulation)
        : QWidget(&mainWindow, Qt::Tool)
        , simulation_(simulation)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The form's flag is cleared before the close is accepted.
        simulation_.setVisible(false);
        event->accept();
    }

private:
    TFormSimulation& simulation_;
};

// Builds five rows, each a label followed by two edits (units 1 and 2 in columns 1 and 2), in the
// order of the table below. The two check boxes go in row 5, under the unit columns. Zero margins
// let it line up with the rest of the column.
QWidget* unitFields(TFormSimulation& s, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::tuple<TLabel*, TEdit*, TEdit*> rows[] = {
        {s.LabelGeraeteNummerDVX, s.LabeledEditGeraeteNummerDVX1, s.EditGeraeteNummerDVX2},
        {s.LabelGeraeteNummerJYX, s.LabeledEditGeraeteNummerJYX1, s.LabeledEditGeraeteNummerJYX2},
        {s.LabelJYXIP, s.EditJYXIP1, s.EditJYXIP2},
        {s.LabelUser, s.LabeledEditUser1, s.EditUser2},
        {s.LabelStelle, s.LabeledEditStelle1, s.EditStelle2},
    };
    int row = 0;
    for (const auto& [label, unit1, unit2] : rows) {
        grid->addWidget(BindLabel(label, box), row, 0);
        grid->addWidget(BindEdit(unit1, box), row, 1);
        grid->addWidget(BindEdit(unit2, box), row, 2);
        ++row;
    }
    grid->addWidget(BindCheckBox(s.CheckBoxStelleAuto, box), row, 1);
    grid->addWidget(BindCheckBox(s.CheckBoxGeraetSelect, box), row, 2);
    return box;
}

// Places five radio groups (three in the first grid row, two in the second), then the unit fields,
// the error radio group and the quantity row. A trailing stretch keeps them at the top.
QWidget* settingsColumn(TFormSimulation& s, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* groups = new QGridLayout;
    groups->addWidget(BindRadioGroup(s.RadioGroupGeraet, column), 0, 0);
    groups->addWidget(BindRadioGroup(s.RadioGroupConnect, column), 0, 1);
    groups->addWidget(BindRadioGroup(s.RadioGroupSimuAnAus, column), 0, 2);
    groups->addWidget(BindRadioGroup(s.RadioGroupTelegrammnummer, column), 1, 0);
    groups->addWidget(BindRadioGroup(s.RadioGroupAktivNummer, column), 1, 1);
    layout->addLayout(groups);
    layout->addWidget(unitFields(s, column));
    layout->addWidget(BindRadioGroup(s.RadioGroupFehler, column));
    auto* quantity = new QHBoxLayout;
    quantity->addWidget(BindLabel(s.LabelMenge, column));
    quantity->addWidget(BindEdit(s.EditMenge, column));
    quantity->addWidget(BindLabel(s.LabelRestMenge, column));
    layout->addLayout(quantity);
    layout->addStretch();
    return column;
}

QWidget* orderColumn(TFormSimulation& s, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BindLabel(s.LabelAuftrag, column));
    QTreeView* orders = BindListView(&s.ListViewAuftrag, column);
    // A click and a double click both select the order by its row index. With &s as context, each
    // connection ends when the form is destroyed.
    QObject::connect(orders, &QTreeView::clicked, &s,
                     [&s](const QModelIndex& index) { s.ListViewAuftragSelect(index.row()); });
    QObject::connect(orders, &QTreeView::doubleClicked, &s,
                     [&s](const QModelIndex& index) { s.ListViewAuftragSelect(index.row()); });
    layout->addWidget(orders, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BindButton(s.ButtonAktualisieren, column));
    buttons->addWidget(BindButton(s.ButtonAbbrechen, column));
    buttons->addStretch();
    layout->addLayout(buttons);
    return column;
}

// Builds five telegram rows, each a send button with its field. Fields use a monospace font, and
// column 1 stretches so the fields take all spare width.
QWidget* telegramGroup(TFormSimulation& s, QWidget* parent)
{
    QGroupBox* group = BindGroupBox(s.GroupBoxDispenserPC, parent);
    auto* grid = new QGridLayout(group);
    const std::pair<TButton*, TEdit*> rows[] = {
        {s.ButtonFreigabeanforderung, s.EditFreigabeanforderung},   {s.ButtonAbgabeAktiv, s.EditAbgabeAktiv},
        {s.ButtonAbgabeOhneFehler, s.EditAbgabeOhneFehler},         {s.ButtonAbgabeMitFehler, s.EditAbgabeMitFehler},
        {s.ButtonAbgabedatenGesichert, s.EditAbgabedatenGesichert},
    };
    int row = 0;
    for (const auto& [button, field] : rows) {
        grid->addWidget(BindButton(button, group), row, 0);
        QLineEdit* edit = BindEdit(field, group);
        edit->setFont(QFont(QStringLiteral("monospace")));
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* pane(TFormSimulation& s, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(BindLabel(s.LabelRx, column));
    head->addStretch();
    head->addWidget(BindButton(s.ButtonCopy, column));
    head->addWidget(BindButton(s.ButtonClr, column));
    layout->addLayout(head);
    // The received-text memo is monospace and takes all the pane's spare height.
    QPlainTextEdit* memo = BindMemo(s.RichEditRx, column);
    memo->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(memo, 1);
    return column;
}

}  // namespace

// The order column takes spare width beside the settings column. The top row and the text pane
// share spare height 1:1, while the telegram group keeps its natural height. The window starts at
// 1000×760 and is not shown here; it appears only when the form emits visibleChanged.
QWidget* BuildSimulationWindow(QWidget& mainWindow, TFormSimulation& simulation)
{
    auto* window = new SimulationWindow(mainWindow, simulation);
    window->setObjectName(QStringLiteral("FormSimulation"));
    auto* layout = new QVBoxLayout(window);
    auto* top = new QHBoxLayout;
    top->addWidget(settingsColumn(simulation, window));
    top->addWidget(orderColumn(simulation, window), 1);
    layout->addLayout(top, 1);
    layout->addWidget(telegramGroup(simulation, window));
    layout->addWidget(pane(simulation, window), 1);
    // The same lambda sets the title once now and again on each caption change.
    const auto title = [window, &simulation] { window->setWindowTitle(simulation.Dialog->Caption()); };
    title();
    QObject::connect(simulation.Dialog, &TControl::changed, window, title);
    QObject::connect(&simulation, &TFormSimulation::ClipboardRequested, window,
                     [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(&simulation, &TFormSimulation::visibleChanged, window,
                     [window](bool visible) { window->setVisible(visible); });
    window->resize(1000, 760);
    return window;
}

}  // namespace korvel
