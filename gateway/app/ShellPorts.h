#pragma once
// The shell's side of the main form's ports: debug log, status output and the settings the
// order heart reads, all served by the shell units and the form itself.

#include "order/FrmMainPorts.h"

namespace korvel {

class TFormMain;

class ShellPorts : public IDebugLog, public IStatusOutput, public IGatewaySettings {
public:
    explicit ShellPorts(TFormMain& form)
        : form_(form)
    {
    }

    void WriteLog(const QString& text) override;
    void STATUSAUSGABE(const QString& Ausgabe) override;
    QString DLOC() const override;

    // Fills the shell's ports into ports, leaving the others as they are.
    void AddTo(FrmMainPorts& ports);

private:
    TFormMain& form_;
};

}  // namespace korvel
