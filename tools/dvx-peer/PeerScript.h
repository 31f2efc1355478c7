#pragma once
// What the mechanics and controllers do, as a script of one step per line:
//
//   wait MS                                    pause before the next step
//   request ADDR POINT ORDER ML OPERATOR [pos=P] [end=3|4|5]
//                                              ask for a release (ORDER 0: no order number);
//                                              after a release the point dispenses ML and
//                                              ends with status 3 (default), 4 or 5
//   memory ADDR POINT ORDER ML OPERATOR [pos=P]
//                                              report a stored dispensing (status 6, list form)
//   silent ADDR / wake ADDR                    the controller stops / resumes answering
//   say TEXT                                   a line for the log
//   quit                                       end the peer
//
// "#" starts a comment.

#include "ControllerLine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::dvxpeer {

struct ScriptStep {
    enum class Kind { Wait, Request, Memory, Silent, Wake, Say, Quit };
    Kind kind = Kind::Say;
    int line = 0;  // in the script text, for messages
    int64_t waitMs = 0;
    int address = 0;
    int point = 0;
    std::string order;
    int64_t quantityMl = 0;
    std::string operatorNumber;
    std::string position = "0";
    int finalStatus = 3;
    std::string text;
};

// The steps, or an empty list and the first error ("line N: ...").
std::vector<ScriptStep> ParseScript(std::string_view text, std::string* error);

// Carries out a step other than wait and quit; returns the log text, and false in *ok
// when the line cannot do it (no such controller, point busy, field too wide).
std::string ApplyStep(ControllerLine& line, const ScriptStep& step, bool* ok);

}  // namespace korvel::dvxpeer
