// The services form's window half ("Aufträge"): the order list control with its grid,
// status line and LED, active only while the window is the active one. Its events are
// only logged; it takes no part in the gateway's own order handling.

#include "netclient/FrmVelmar.h"

#include <QFileInfo>

namespace korvel {

void TFormVelmar::SetUpOrderList()
{
    DrawGrid1->setEnabled(false);
    QovControl31->setDisplay(DrawGrid1);
    QovControl31->setLed(Panel3);
    QovControl31->setStatus(Panel2);
    QovControl31->setMode(TMode::mOrders);
    QovControl31->ResultRef = TResultRef::rrOrder;
    QovControl31->setSaveDir(QStringLiteral("Save/"));
    QovControl31->setSortMode(TSortMode::sOrder);
    QovControl31->SetLog([this](const QString& line) { WriteLog(line); });
    BindOrderListEvents();
    connect(ButtonClose, &TButton::onClick, this, &TFormVelmar::ButtonCloseClick);
    connect(Buttonaktualisieren, &TButton::onClick, this, &TFormVelmar::ButtonaktualisierenClick);
}

void TFormVelmar::BindOrderListEvents()
{
    TQovControl3& c = *QovControl31;
    const auto logged = [this](const char* line) {
        return [this, line](TQovControl3*) { WriteLog(QString::fromLatin1(line)); };
    };
    c.OnConnect = logged("QovControl.Connect");
    c.OnConnectionLost = logged("QovControl.ConnectionLost");
    c.OnDataReceived = logged("QovControl.DataReceived");
    c.OnQuery = [this](TQovControl3*, int) { WriteLog(QStringLiteral("QovControl.Query")); };
    c.OnQueryEnd = [this](TQovControl3*, int) { WriteLog(QStringLiteral("QovControl.QueryEnd")); };
    const auto withFile = [this](const char* line) {
        return [this, line](TQovControl3*, IQovSend*, IQovOrder*, QString& FileName) {
            WriteLog(QString::fromLatin1(line) + FileName);
        };
    };
    c.OnCrash = [this](TQovControl3*, IQovSend*, IQovOrder*, QString&) {
        WriteLog(QStringLiteral("QovControl.Crash"));
    };
    c.OnFinished = withFile("QovControl.Finished ");
    c.OnInterrupted = withFile("QovControl.Interrupted ");
    c.OnResume = withFile("QovControl.Resume ");
    c.OnStarted = withFile("QovControl.Started ");
    c.OnTerminated = withFile("QovControl.Terminated ");
    c.OnUnFinished = withFile("QovControl.UnFinished ");
    c.OnUpdated = withFile("QovControl.Updated ");
}

void TFormVelmar::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void TFormVelmar::FormActivate()
{
    WriteLog(QStringLiteral("QovControl.Create..."));
    QovControl31->setDisplayAll(false);
    QovControl31->ShowVehicle = true;
    QovControl31->setMode(TMode::mOrders);
    QovControl31->setSortMode(TSortMode::sOrderText);
    QovControl31->ResultRef = TResultRef::rrOrder;
    QovControl31->setSaveDir(userDataDir_ + QStringLiteral("save"));
    const QString iniFile = userDataDir_ + QStringLiteral("Auftrag.ini");
    if (QovControl31->IniFile() != iniFile)
        QovControl31->setIniFile(iniFile);  // a new file is read again; the same one is not
    // An INI error shows a dialog, which takes the activation away and gives it back when
    // closed: the same faulty file is not tried again until it changes or "aktualisieren".
    const QDateTime stamp = QFileInfo(iniFile).lastModified();
    if (!QovControl31->Initialised() && failedIni_ == stamp && failedIniPath_ == iniFile) {
        WriteLog(QStringLiteral("QovControl.IniFile unchanged since its error: ") + iniFile);
        return;
    }
    QovControl31->setActive(true);
    if (QovControl31->Active())
        WriteLog(QStringLiteral("QovControl.Active"));
    failedIniPath_ = QovControl31->Initialised() ? QString() : iniFile;
    failedIni_ = stamp;
    WriteLog(QStringLiteral("QovControl.DLoc: ") + QovControl31->DLoc());
    WriteLog(QStringLiteral("QovControl.IniFile: ") + QovControl31->IniFile());
    WriteLog(QStringLiteral("QovControl.SaveDir: ") + QovControl31->SaveDir());
}

void TFormVelmar::FormDeactivate()
{
    QovControl31->setActive(false);
}

void TFormVelmar::ButtonCloseClick()
{
    setVisible(false);
}

void TFormVelmar::ButtonaktualisierenClick()
{
    failedIniPath_.clear();
    QovControl31->setActive(false);
    QovControl31->setActive(true);
}

}  // namespace korvel
