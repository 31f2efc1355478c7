#pragma once
// A small stand-in for the gateway's side of the line, used only by the demonstration:
// it polls the controllers in turn, releases requests for the orders it knows and
// refuses the others, clears finished dispensings, and narrates every exchange.
// It reads and writes telegrams with the peer's own codec.

#include "LinePort.h"

#include "PeerCodec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>

namespace korvel::dvxpeer {

// One line telling what a decoded answer means, e.g. "point 2 asks for a release of
// order 00000012345: 5.000 l, operator 7".
QString ExplainAnswer(const Answer& answer);

class DemoMaster : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 400;  // as the gateway waits
    static constexpr int kLostAfterTimeouts = 4;

    DemoMaster(LinePort& port, std::vector<int> addresses, QObject* parent = nullptr);

    // Orders (digits, without leading zeros) that the demo "network" knows and releases.
    void setKnownOrders(std::set<std::string> orders) { knownOrders_ = std::move(orders); }
    // Pause between the end of one exchange and the next transmission.
    void setGapMs(int ms) { gapMs_ = ms; }
    void start();
    void stop();

    int sent() const { return sent_; }
    int answers() const { return answers_; }
    int timeouts() const { return timeouts_; }
    int errors() const { return errors_; }

signals:
    void logLine(const QString& text);

private:
    void transmitNext();
    void transmit(const std::string& body, const QString& why);
    void onBytes(const QByteArray& bytes);
    void onAnswer(const std::string& packet);
    void onTimeout();
    void evaluate(const Answer& a);
    void evaluatePoint(const Answer& a, const AnswerPoint& p);
    void scheduleNext();

    LinePort& port_;
    std::vector<int> addresses_;
    size_t nextAddress_ = 0;
    std::set<std::string> knownOrders_;
    std::deque<std::pair<std::string, QString>> queue_;  // body, why
    std::map<int, std::array<int, 10>> matrix_;          // last status per address and point
    std::map<int, int> missed_;                          // time-outs in a row per address
    std::map<int, QString> lastExplanation_;
    TelegramSplitter splitter_;
    std::string sentFrame_;
    QString sentWhy_;
    int sentAddress_ = 0;
    bool sentIsPoll_ = false;
    bool waiting_ = false;
    int gapMs_ = 200;
    int sent_ = 0, answers_ = 0, timeouts_ = 0, errors_ = 0;
    QTimer gapTimer_;
    QTimer answerTimer_;
};

}  // namespace korvel::dvxpeer
