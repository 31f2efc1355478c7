#pragma once
// The gateway with its window; returns the exit code.

#include "app/ProgramEntry.h"

namespace korvel {

int RunGui(int& argc, char** argv, const GatewayOptions& options);

}  // namespace korvel
