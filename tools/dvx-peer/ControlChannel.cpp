#include "ControlChannel.h"

#include <unistd.h>

namespace korvel::dvxpeer {

namespace {

// A control line is a script step; anything longer is no step, only a runaway writer.
constexpr size_t kMaxLine = 4096;

}  // namespace

ControlChannel::ControlChannel(QObject* parent)
    : QObject(parent)
    , notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &ControlChannel::onReadable);
}

void ControlChannel::onReadable()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // End of input (or an error): the peer goes on with what it has.
        notifier_.setEnabled(false);
        if (!pending_.empty())
            takeLine(pending_);
        pending_.clear();
        return;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    for (size_t lf; (lf = pending_.find('\n')) != std::string::npos;) {
        takeLine(pending_.substr(0, lf));
        pending_.erase(0, lf + 1);
    }
    if (pending_.size() > kMaxLine) {
        emit logLine(QStringLiteral("control: line longer than %1 bytes dropped").arg(kMaxLine));
        pending_.clear();
    }
}

void ControlChannel::takeLine(const std::string& line)
{
    ++lineNumber_;
    std::string error;
    std::vector<ScriptStep> steps = ParseScript(line, &error);
    if (!error.empty()) {
        emit logLine(QStringLiteral("control: step %1: %2").arg(lineNumber_).arg(QString::fromStdString(error)));
        return;
    }
    for (ScriptStep& step : steps)
        step.line = lineNumber_;
    if (!steps.empty())
        emit stepsArrived(std::move(steps));
}

}  // namespace korvel::dvxpeer
