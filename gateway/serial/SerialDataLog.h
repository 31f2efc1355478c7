#pragma once
// The serial data log "log.txt" in the settings folder: one line per call,
// "dd.mm.yyyy - hh:nn:ss  #  " + text. File errors are swallowed (the log must never stop
// the line).

#include <QDateTime>
#include <QString>

namespace korvel {

class ISerialLinkHost;

QString SerialDataLogLine(const QDateTime& when, const QString& Daten);

class SerialDataLog {
public:
    explicit SerialDataLog(ISerialLinkHost& host)
        : host_(host)
    {
    }
    void setDebugSave(bool on) { debugSave_ = on; }
    bool debugSave() const { return debugSave_; }
    void SaveLokalData(const QString& Daten);

private:
    ISerialLinkHost& host_;
    bool debugSave_ = false;
};

}  // namespace korvel
