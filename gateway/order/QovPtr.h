#pragma once
// Kept for the order heart's includes; the holder lives with the network client.
#include "netclient/QovPtr.h"
