// Settings and results shared by every object of the library in the process. The library is used
// from one thread, so nothing here is locked.
#pragma once

#include <string>

namespace qovx {

struct ProcessState {
    int indentStep = 4;
    int validationState = 1;  // 0 automatic, 1 off, 2 on
    int messageMode = 1;      // copied into each new checker
    int writeDepth = 0;
    int lastNodeError = 0;
    std::string lastNodeErrorText;
};

ProcessState& processState();

// Validation states (process-wide, so they apply to every tree):
//
//   1 off --SetValidation--> 0 automatic --(an element named outside the vocabulary is built,
//                                           or a vocabulary element is attached)--> 2 on
//
// Only SetValidation (a node's, a parser's, CreateDocument and the loads) sets 0 or 1 again;
// createElement and validateAttached (cqovnode.cpp) perform the moves to 2.
constexpr int kValidationAutomatic = 0;
constexpr int kValidationOff = 1;
constexpr int kValidationOn = 2;

}  // namespace qovx
