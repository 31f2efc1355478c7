#pragma once
// What a WLAN unit does, as a script of one step per line ("#" starts a comment):
//
//   register                                  message 1 (announcement)
//   request ORDER ML [pos=P] [op=N] [product=Q] [point=N]
//                                             release request (status 0); with product:
//                                             message 3, else message 2
//   dispense ORDER ML [same options] [at=DDMMYY-HHMMSS]
//                                             data of a finished dispensing (status 1)
//   repeat                                    the last message again
//   raw TEXT                                  TEXT as it is (a datagram a unit should not send)
//   expect announce|CODE [ORDER] [within=MS]  waits for an answer (type 1, or type 9 with
//                                             release CODE 1, 2, 3); default within=5000
//   expect-none MS                            no answer for MS
//   silent / wake                             stops / resumes sending and answering
//   wait MS                                   pause
//   say TEXT                                  a line for the log
//   quit                                      end
//
// The runner counts failed expectations; every answer's violations count as failures too.

#include "KordalUnit.h"

#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

namespace korvel::kordalpeer {

struct ScriptStep {
    enum class Kind { Register, Request, Dispense, Repeat, Raw, Expect, ExpectNone, Silent, Wake, Wait, Say, Quit };
    Kind kind = Kind::Say;
    int line = 0;
    Dispensing dispensing;
    int expectType = 0;  // 1 or 9
    int expectCode = 0;
    QString expectOrder;
    int ms = 0;
    QString text;
};

// The steps, or nothing and the first error ("line N: ...").
std::optional<std::vector<ScriptStep>> ParseScript(const QString& text, QString* error);

class ScriptRunner : public QObject {
    Q_OBJECT
public:
    ScriptRunner(KordalUnit& unit, std::vector<ScriptStep> steps, QObject* parent = nullptr);
    void start();
    int failures() const { return failures_; }
    bool done() const { return done_; }

signals:
    void finished(int failures);
    void logLine(const QString& text);

private:
    void next();
    void run(const ScriptStep& step);
    void expectAnswer(const ScriptStep& step);
    bool matches(const ScriptStep& step, const AnswerLine& answer) const;
    void fail(const QString& text);

    KordalUnit& unit_;
    std::vector<ScriptStep> steps_;
    size_t index_ = 0;
    size_t answersSeen_ = 0;
    int failures_ = 0;
    bool done_ = false;
    QTimer timer_;
    QMetaObject::Connection waiting_;
};

}  // namespace korvel::kordalpeer
