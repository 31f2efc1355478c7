#pragma once
// The holder of library objects is shared with the network client; it lives in platform/.
#include "platform/QovPtr.h"
