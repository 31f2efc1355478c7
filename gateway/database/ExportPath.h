#pragma once
// The export's file question, shared by the tabs that export a grid: the save dialog with a
// dated default name, ".csv" added where the user typed no suffix. Empty when cancelled.

#include <QString>

namespace korvel {

QString chooseExportPath(const QString& caption);

}  // namespace korvel
