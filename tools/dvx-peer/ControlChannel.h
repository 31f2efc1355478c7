#pragma once
// Script steps on standard input, one per line as they arrive: lets a test or a technician
// drive the controllers while the peer runs (see PeerScript.h for the steps).

#include "PeerScript.h"

#include <QObject>
#include <QSocketNotifier>

#include <string>

namespace korvel::dvxpeer {

class ControlChannel : public QObject {
    Q_OBJECT
public:
    explicit ControlChannel(QObject* parent = nullptr);

signals:
    void stepsArrived(std::vector<korvel::dvxpeer::ScriptStep> steps);
    void logLine(const QString& text);

private:
    void onReadable();
    void takeLine(const std::string& line);

    QSocketNotifier notifier_;
    std::string pending_;
    int lineNumber_ = 0;
};

}  // namespace korvel::dvxpeer
