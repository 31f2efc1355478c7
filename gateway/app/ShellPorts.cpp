/*
 * One object serves three of the main form's ports: AddTo sets debugLog, statusOutput and settings
 * to it, WriteLog goes to the shared log, and status output and DLOC go to the form.
 */
#include "app/ShellPorts.h"

#include "order/FrmMain.h"
#include "shell/Unit_Console.h"

namespace korvel {

void ShellPorts::WriteLog(const QString& text)
{
    korvel::WriteLog(text);
}

void ShellPorts::STATUSAUSGABE(const QString& Ausgabe)
{
    form_.STATUSAUSGABE(Ausgabe);
}

QString ShellPorts::DLOC() const
{
    return form_.DLOCValue;
}

void ShellPorts::AddTo(FrmMainPorts& ports)
{
    ports.debugLog = this;
    ports.statusOutput = this;
    ports.settings = this;
}

}  // namespace korvel
