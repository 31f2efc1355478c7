#pragma once
// Message boxes and file dialogs as a service. The GUI installs a widget backend; without
// one (headless, tests) every dialog is logged and answered by a scripted or default answer,
// so no code path ever waits for a user who is not there.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

enum class DialogIcon { None, Information, Warning, Error, Question };

// Buttons of a message box, combinable; the answer is one of them.
enum DialogButton : int { DlgOk = 1, DlgYes = 2, DlgNo = 4, DlgCancel = 8 };

struct DialogMessage {
    QString text;
    QString caption;
    int buttons = DlgOk;
    DialogIcon icon = DialogIcon::None;
};

struct FileDialogRequest {
    bool save = true;
    QString caption;
    QString startPath;
    QString filter;
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual int message(const DialogMessage& message) = 0;
    // Empty when the user cancels.
    virtual QString fileName(const FileDialogRequest& request) = 0;
};

// Answers without a user: scripted answers first, then the default (OK, or Yes for a
// question; Cancel for file dialogs). Keeps what was shown for inspection.
class HeadlessDialogs : public DialogBackend {
public:
    int message(const DialogMessage& message) override;
    QString fileName(const FileDialogRequest& request) override;

    void scriptAnswer(int button) { answers_.push_back(button); }
    void scriptFileName(const QString& path) { fileNames_.push_back(path); }
    const std::vector<DialogMessage>& shown() const { return shown_; }
    void clearShown() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::deque<QString> fileNames_;
    std::vector<DialogMessage> shown_;
};

class Dialogs {
public:
    static int messageBox(const QString& text, const QString& caption, int buttons = DlgOk,
                          DialogIcon icon = DialogIcon::None);
    static QString saveFileName(const QString& caption, const QString& startPath, const QString& filter);
    static QString openFileName(const QString& caption, const QString& startPath, const QString& filter);

    // Installs a backend (the GUI's); null restores the headless one. Returns the headless
    // backend in use when none is installed, else null.
    static void setBackend(std::unique_ptr<DialogBackend> backend);
    static HeadlessDialogs* headless();

    // Where dialogs are logged ("Dialog: caption: text -> answer"); default qInfo.
    static void setLogger(std::function<void(const QString&)> logger);
};

}  // namespace korvel
