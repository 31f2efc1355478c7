/*
 * Implements the dialog backend with Qt widgets. message() maps the program's icon and button
 * flags onto a QMessageBox parented to the active window, then maps the pressed standard button
 * back to the program's flag. fileName() opens the standard open or save file dialog, depending on
 * request.save.
 */
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace korvel {

namespace {

QMessageBox::Icon iconOf(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::None:
        break;
    }
    // DialogIcon::None, and any value not listed above, gives a box without an icon.
    return QMessageBox::NoIcon;
}

}  // namespace

int WidgetDialogs::message(const DialogMessage& message)
{
    QMessageBox box(iconOf(message.icon), message.caption, message.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const std::pair<int, QMessageBox::StandardButton> buttons[] = {{DlgOk, QMessageBox::Ok},
                                                                   {DlgYes, QMessageBox::Yes},
                                                                   {DlgNo, QMessageBox::No},
                                                                   {DlgCancel, QMessageBox::Cancel}};
    // A button is added for each flag set in message.buttons, always in the order Ok, Yes, No,
    // Cancel, whatever order the flags were given in.
    for (const auto& [ours, theirs] : buttons)
        if (message.buttons & ours)
            box.addButton(theirs);
    const int pressed = box.exec();
    for (const auto& [ours, theirs] : buttons)
        if (pressed == theirs)
            return ours;
    // When the result matches none of the four buttons, the answer is Cancel if it was offered,
    // else No, else Ok.
    return (message.buttons & DlgCancel) ? DlgCancel : (message.buttons & DlgNo) ? DlgNo : DlgOk;
}

QString WidgetDialogs::fileName(const FileDialogRequest& request)
{
    QWidget* parent = QApplication::activeWindow();
    return request.save ? QFileDialog::getSaveFileName(parent, request.caption, request.startPath, request.filter)
                        : QFileDialog::getOpenFileName(parent, request.caption, request.startPath, request.filter);
}

}  // namespace korvel
