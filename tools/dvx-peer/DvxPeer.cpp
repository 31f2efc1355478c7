/*
 * Connects the line port to the controller line. Incoming bytes are cut into telegrams, and each
 * one goes to ControllerLine::handle with the current date and time. Violations and traffic are
 * reported through logLine, and any answer is written back either at once or after the time the
 * line would need at the set baud rate. Separately, a single-shot timer walks the script, running
 * steps until it meets a wait or quit.
 */
#include "DvxPeer.h"

#include <QDateTime>

namespace korvel::dvxpeer {

namespace {

QString PrintableText(const std::string& telegram)
{
    return QString::fromStdString(Printable(telegram));
}

}  // namespace

DvxPeer::DvxPeer(ControllerLine& line, LinePort& port, QObject* parent)
    : QObject(parent)
    , line_(line)
    , port_(port)
{
    clock_.start();
    // Single-shot so that each Wait step arms exactly one pause; nextStep restarts it.
    stepTimer_.setSingleShot(true);
    stepTimer_.setTimerType(Qt::PreciseTimer);
    connect(&stepTimer_, &QTimer::timeout, this, &DvxPeer::nextStep);
    connect(&port_, &LinePort::received, this, &DvxPeer::onBytes);
}

void DvxPeer::runScript(std::vector<ScriptStep> steps)
{
    script_ = std::move(steps);
    nextStep_ = 0;
    stepTimer_.start(0);
}

void DvxPeer::appendSteps(std::vector<ScriptStep> steps)
{
    // Idle means the timer is off and every step was consumed. If a wait is still pending, the new
    // steps run when it expires, so only the idle case needs a kick.
    const bool idle = !stepTimer_.isActive() && nextStep_ == script_.size();
    for (ScriptStep& step : steps)
        script_.push_back(std::move(step));
    if (idle && !quit_)
        stepTimer_.start(0);
}

void DvxPeer::nextStep()
{
    // Runs steps back to back until a Wait arms the timer, which resumes at the next index when it
    // fires, or Quit ends stepping.
    while (nextStep_ < script_.size()) {
        const ScriptStep& step = script_[nextStep_++];
        if (step.kind == ScriptStep::Kind::Wait) {
            stepTimer_.start(static_cast<int>(step.waitMs));
            return;
        }
        if (step.kind == ScriptStep::Kind::Quit) {
            quit_ = true;
            emit quitRequested();
            return;
        }
        bool ok = true;
        const QString text = QString::fromStdString(ApplyStep(line_, step, &ok));
        emit logLine(ok ? text : "script: " + text);
    }
}

void DvxPeer::onBytes(const QByteArray& bytes)
{
    const size_t droppedBefore = splitter_.dropped();
    for (const std::string& packet : splitter_.feed(std::string_view(bytes.constData(), bytes.size())))
        onPacket(packet);
    // Several dropped telegrams in one chunk count as one violation.
    if (splitter_.dropped() != droppedBefore) {
        ++violations_;
        emit logLine(QStringLiteral("violation: telegram longer than %1 bytes without LF, dropped")
                         .arg(TelegramSplitter::kMaxPacket));
    }
}

void DvxPeer::onPacket(const std::string& packet)
{
    // On a two-wire line our own answer comes back as an echo.
    if (packet == lastAnswer_)
        return;
    // Any packet equal to the last answer is taken as its echo and is neither counted nor handled.
    ++telegrams_;
    const QDateTime now = QDateTime::currentDateTime();
    // The date is formatted as six characters and the time as four, the widths the status bodies
    // require.
    const LineExchange exchange =
        line_.handle(packet, now.toString("ddMMyy").toStdString(), now.toString("HHmm").toStdString());
    for (const std::string& violation : exchange.check.violations) {
        ++violations_;
        emit logLine("violation: " + QString::fromStdString(violation) + ": " + PrintableText(packet));
    }
    if (logTelegrams_) {
        QString text = "RX " + PrintableText(packet);
        if (!exchange.note.empty())
            text += "  (" + QString::fromStdString(exchange.note) + ")";
        emit logLine(text);
    }
    if (exchange.answer)
        sendAnswer(*exchange.answer, static_cast<int64_t>(packet.size()));
}

void DvxPeer::sendAnswer(const std::string& answer, int64_t requestBytes)
{
    // Recorded before the possibly delayed write, so the echo that follows it is recognised in
    // onPacket.
    lastAnswer_ = answer;
    auto write = [this, answer] {
        if (logTelegrams_)
            emit logLine("TX " + PrintableText(answer));
        port_.write(QByteArray::fromStdString(answer));
    };
    if (baud_ <= 0) {
        write();
        return;
    }
    // The request arrived in one piece; on the real line it took its byte time, and
    // the answer cannot be complete before its own byte time after that.
    const int64_t nowUs = clock_.nsecsElapsed() / 1000;
    // The answer starts after the request's byte time from now, but never before the previous
    // answer has left the line, so successive answers do not overlap.
    const int64_t start = std::max(nowUs + LineTimeMicros(static_cast<size_t>(requestBytes), baud_), lineBusyUntilUs_);
    lineBusyUntilUs_ = start + LineTimeMicros(answer.size(), baud_);
    // Rounded up to whole milliseconds so the write never comes early: e.g. now 1000 µs and line
    // busy until 51000 µs give (50000 + 999) / 1000 = 50 ms.
    const int delayMs = static_cast<int>((lineBusyUntilUs_ - nowUs + 999) / 1000);
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, write);
}

}  // namespace korvel::dvxpeer
