/*
 * Builds the WLAN link's two windows from the form-side objects and wires them to those objects.
 * The explorer tool window follows NetworkExplorer::visibleChanged. The configuration dialog
 * forwards close and width requests from TFormConfigWLAN to the QDialog and calls ButtonSaveExit
 * whenever it finishes. InstallWlanWindows creates both as children of the main window and opens
 * the dialog modally on the WLAN tab's ConfigWlanRequested, sized to the form's current width.
 */
#include "ui/WlanWindows.h"

#include "app/ProgramEntry.h"
#include "ui/Bind.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korvel {

namespace {

// Double clicks on a label reach the form's handler.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , action_(std::move(action))
    {
    }
    // The action runs first and the base filter's result, false, is returned, so the label still
    // receives the double click itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

QWidget* BuildNetworkExplorerWindow(QWidget& mainWindow, NetworkExplorer& explorer)
{
    // Qt::Tool with the main window as parent makes the explorer a tool window owned by it and
    // deleted with it.
    auto* window = new QWidget(&mainWindow, Qt::Tool);
    window->setWindowTitle(QStringLiteral("Network-Explorer"));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(BindMemo(explorer.MemoNetwork, window), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BindButton(explorer.ButtonClr, window));
    buttons->addStretch();
    buttons->addWidget(BindButton(explorer.ButtonX, window));
    buttons->addWidget(BindButton(explorer.ButtonClose, window));
    layout->addLayout(buttons);
    window->resize(mainWindow.width(), 300);
    QObject::connect(&explorer, &NetworkExplorer::visibleChanged, window, [window, &mainWindow](bool visible) {
        if (!visible) {
            window->hide();
            return;
        }
        // Directly above the main window.
        const QRect frame = mainWindow.frameGeometry();
        // The explorer's frame ends where the main window's frame begins, clamped at the top of
        // the screen. With the main window at y 200 and a 330-pixel explorer frame, the explorer
        // goes to y 0 rather than -130.
        window->move(frame.left(), std::max(0, frame.top() - window->frameGeometry().height()));
        window->show();
    });
    return window;
}

QDialog* BuildConfigWlanDialog(QWidget& mainWindow, TFormConfigWLAN& config)
{
    auto* dialog = new QDialog(&mainWindow);
    dialog->setWindowTitle(config.Dialog->Caption());
    auto* outer = new QHBoxLayout(dialog);
    auto* fields = new QFormLayout;
    fields->addRow(BindCheckBox(config.CheckBoxDHCP, dialog));
    fields->addRow(BindLabel(config.LabelIpAdresse, dialog), BindEdit(config.EditIpAdresse, dialog));
    fields->addRow(BindLabel(config.LabelSubnetzmaske, dialog), BindEdit(config.EditSubnetzmaske, dialog));
    fields->addRow(BindLabel(config.LabelGatewayIp, dialog), BindEdit(config.EditGatewayIp, dialog));
    QLabel* port = BindLabel(config.LabelPort, dialog);
    port->setObjectName(QStringLiteral("LabelPort"));
    // The filter is parented to the label, so it is deleted with it. Its lambda holds config by
    // reference, so config must outlive the dialog.
    port->installEventFilter(new DoubleClickFilter(port, [&config] { config.LabelPortDblClick(); }));
    fields->addRow(port, BindEdit(config.EditNetzwerkPort, dialog));
    QLineEdit* ssid = BindEdit(config.EditSSID, dialog);
    ssid->setMaxLength(WlanSsidMaxLength);
    fields->addRow(BindLabel(config.LabelSSID, dialog), ssid);
    QLineEdit* password = BindEdit(config.EditPasswort, dialog);
    password->setMaxLength(WlanPassphraseMaxLength);
    password->setObjectName(QStringLiteral("EditPasswort"));
    password->setEchoMode(QLineEdit::Password);
    // The field starts in password mode; every change of the show-password box switches the echo
    // mode to match it.
    QObject::connect(config.CheckBoxPasswortAnzeigen, &TControl::changed, password, [password, &config] {
        password->setEchoMode(config.CheckBoxPasswortAnzeigen->Checked() ? QLineEdit::Normal : QLineEdit::Password);
    });
    fields->addRow(BindLabel(config.LabelPasswort, dialog), password);
    fields->addRow(BindCheckBox(config.CheckBoxPasswortAnzeigen, dialog));
    fields->addRow(BindComboBox(config.RadioGroupWiFiProtection, dialog));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BindButton(config.ButtonSave, dialog));
    buttons->addWidget(BindButton(config.ButtonClose, dialog));
    fields->addRow(buttons);
    outer->addLayout(fields, 1);
    auto* viewer = new QVBoxLayout;
    viewer->addWidget(BindMemo(config.MemoShowConfig, dialog), 1);
    viewer->addWidget(BindButton(config.ButtonOpenFile, dialog));
    outer->addLayout(viewer, 1);
    QObject::connect(&config, &TFormConfigWLAN::CloseRequested, dialog, &QDialog::accept);
    QObject::connect(&config, &TFormConfigWLAN::WidthChanged, dialog,
                     [dialog](int width) { dialog->resize(width, dialog->height()); });
    // Each close of the dialog, by its buttons or by the window, restores the save button caption
    // that a successful save changed.
    QObject::connect(dialog, &QDialog::finished, &config, [&config] { config.ButtonSaveExit(); });
    return dialog;
}

void InstallWlanWindows(QWidget& mainWindow, GatewayProgram& program)
{
    BuildNetworkExplorerWindow(mainWindow, *program.wlanLink().Explorer);
    QDialog* dialog = BuildConfigWlanDialog(mainWindow, program.configWlan());
    QObject::connect(&program.wlanTab(), &WlanTabWiring::ConfigWlanRequested, dialog, [dialog, &program] {
        // The width is read from the form at every opening, wider while the viewer shows; the
        // height comes from the layout's size hint.
        dialog->resize(program.configWlan().Width(), dialog->sizeHint().height());
        dialog->exec();
    });
}

}  // namespace korvel
