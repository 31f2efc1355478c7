// The gateway's results document for one dispensing, built node by node as the gateway does it.
#pragma once

#include "qovx32.h"

// The dispensing the document reports.
struct Dispensing {
    const char* plate = "B-KV 123";
    const char* odometer = "45678";
    const char* start = "12.12.2026 10:00:00";
    const char* end = "12.12.2026 10:05:00";
    const char* operatorName = "Meier";
    const char* order = "A123456";
    const char* tank = "1";
    const char* hose = "2";
    const char* quality = "5W-30";
    const char* item = "0815";
    const char* code = "1";
    const char* litres = "4.5";
    const char* cubicMetres = "4.5E-3";
};

// Creates the document in an empty parser; returns the number of elements a rule refused.
int buildResults(CQovPars* parser, const Dispensing& d);
