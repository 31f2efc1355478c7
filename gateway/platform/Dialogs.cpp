/*
 * Routes every dialog through one process-wide state, created on first use: the installed backend
 * if there is one, else the built-in HeadlessDialogs. Each Dialogs call builds the request, takes
 * the backend's answer, writes one log line through the installed logger or qInfo, and returns the
 * answer unchanged. HeadlessDialogs answers from its scripted queues first and falls back to fixed
 * defaults.
 */
#include "platform/Dialogs.h"

#include <QDebug>

namespace korvel {

namespace {

constexpr size_t kShownKept = 100;  // enough for a test, bounded for a service running for months

struct DialogState {
    std::unique_ptr<DialogBackend> backend;
    HeadlessDialogs headless;
    std::function<void(const QString&)> logger;
};

DialogState& state()
{
    static DialogState s;
    return s;
}

DialogBackend& backend()
{
    DialogState& s = state();
    return s.backend ? *s.backend : static_cast<DialogBackend&>(s.headless);
}

void log(const QString& line)
{
    if (state().logger)
        state().logger(line);
    else
        qInfo().noquote() << line;
}

QString answerName(int button)
{
    switch (button) {
    case DlgOk:
        return QStringLiteral("OK");
    case DlgYes:
        return QStringLiteral("Yes");
    case DlgNo:
        return QStringLiteral("No");
    case DlgCancel:
        return QStringLiteral("Cancel");
    }
    // A value that is not a single known button, such as 3 for Ok|Yes, is logged as its number.
    return QString::number(button);
}

}  // namespace

int HeadlessDialogs::message(const DialogMessage& message)
{
    // Drops the oldest entry once 100 are kept, so shown() holds the most recent 100.
    if (shown_.size() >= kShownKept)
        shown_.erase(shown_.begin());
    shown_.push_back(message);
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // Default: OK when offered, else Yes, else Cancel even if Cancel was not among the buttons;
    // Yes|No gives Yes, No alone gives Cancel.
    if (message.buttons & DlgOk)
        return DlgOk;
    return (message.buttons & DlgYes) ? DlgYes : DlgCancel;
}

QString HeadlessDialogs::fileName(const FileDialogRequest&)
{
    // With nothing scripted, the empty path reads to callers as a cancel.
    if (fileNames_.empty())
        return {};
    QString path = fileNames_.front();
    fileNames_.pop_front();
    return path;
}

int Dialogs::messageBox(const QString& text, const QString& caption, int buttons, DialogIcon icon)
{
    const int answer = backend().message({text, caption, buttons, icon});
    // One log line per dialog, however many lines the text has.
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    log(QStringLiteral("Dialog: %1: %2 -> %3").arg(caption, oneLine, answerName(answer)));
    return answer;
}

QString Dialogs::saveFileName(const QString& caption, const QString& startPath, const QString& filter)
{
    const QString path = backend().fileName({true, caption, startPath, filter});
    log(QStringLiteral("Dialog: %1 -> %2").arg(caption, path.isEmpty() ? QStringLiteral("Cancel") : path));
    return path;
}

QString Dialogs::openFileName(const QString& caption, const QString& startPath, const QString& filter)
{
    const QString path = backend().fileName({false, caption, startPath, filter});
    log(QStringLiteral("Dialog: %1 -> %2").arg(caption, path.isEmpty() ? QStringLiteral("Cancel") : path));
    return path;
}

void Dialogs::setBackend(std::unique_ptr<DialogBackend> backend)
{
    state().backend = std::move(backend);
}

HeadlessDialogs* Dialogs::headless()
{
    // Null whenever a backend is installed, so scripted answers only take effect in headless runs.
    return state().backend ? nullptr : &state().headless;
}

void Dialogs::setLogger(std::function<void(const QString&)> logger)
{
    state().logger = std::move(logger);
}

}  // namespace korvel
