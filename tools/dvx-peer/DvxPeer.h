#pragma once
// The controller line peer: takes telegrams from the line port, checks them, lets the
// addressed controller answer (paced by the line's byte time when a baud rate is set)
// and runs the script of mechanics' actions.

#include "ControllerLine.h"
#include "LinePort.h"
#include "PeerScript.h"

#include "PeerCodec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace korvel::dvxpeer {

class DvxPeer : public QObject {
    Q_OBJECT
public:
    DvxPeer(ControllerLine& line, LinePort& port, QObject* parent = nullptr);

    // 0: answer at once; otherwise answers arrive when the line could have carried
    // the request and the answer at this rate.
    void setBaud(int baud) { baud_ = baud; }
    // Log every telegram and answer, not only violations and script steps.
    void setLogTelegrams(bool on) { logTelegrams_ = on; }
    void runScript(std::vector<ScriptStep> steps);
    // Steps that arrive later (the control channel): they run after the steps still
    // waiting, their waits included.
    void appendSteps(std::vector<ScriptStep> steps);

    int violations() const { return violations_; }
    int telegrams() const { return telegrams_; }

signals:
    void logLine(const QString& text);
    // The script reached "quit".
    void quitRequested();

private:
    void onBytes(const QByteArray& bytes);
    void onPacket(const std::string& packet);
    void sendAnswer(const std::string& answer, int64_t requestBytes);
    void nextStep();

    ControllerLine& line_;
    LinePort& port_;
    TelegramSplitter splitter_;
    int baud_ = 0;
    bool logTelegrams_ = false;
    int violations_ = 0;
    int telegrams_ = 0;
    std::string lastAnswer_;
    QElapsedTimer clock_;
    int64_t lineBusyUntilUs_ = 0;
    std::vector<ScriptStep> script_;
    size_t nextStep_ = 0;
    bool quit_ = false;
    QTimer stepTimer_;
};

}  // namespace korvel::dvxpeer
