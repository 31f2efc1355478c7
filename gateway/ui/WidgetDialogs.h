#pragma once
// Message boxes and file dialogs with widgets, for the window.

#include "platform/Dialogs.h"

namespace korvel {

class WidgetDialogs : public DialogBackend {
public:
    int message(const DialogMessage& message) override;
    QString fileName(const FileDialogRequest& request) override;
};

}  // namespace korvel
