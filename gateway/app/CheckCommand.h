#pragma once
// Korvel --check: the connection test on the command line, against the settings of the data
// root. Exit code 0 when every link that is set up passes, 1 otherwise.

#include "app/ProgramEntry.h"
#include "check/ConnectionCheck.h"

#include <functional>

namespace korvel {

int RunCheck(int& argc, char** argv, const GatewayOptions& options);

// The texts of a language: the installed language file of the data root, else the shipped one
// (a check on a fresh data root installs nothing).
std::function<QString(int)> CheckTexts(const QString& language);

}  // namespace korvel
