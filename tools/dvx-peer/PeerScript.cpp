/*
 * Turns script text into ScriptStep records and carries out the steps that act on controllers.
 * ParseScript cuts the text into lines, drops everything from "#" on, splits each line into
 * blank-separated words and hands them to ParseStep, which picks the step kind from the first
 * word; request and memory share ParseDispensing. Parsing stops at the first bad line and gives an
 * empty list plus one message. ApplyStep looks the controller up by the step's address, calls the
 * matching SimulatedController method and returns one sentence for the log; wait and quit are left
 * to the caller.
 */
#include "PeerScript.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace korvel::dvxpeer {

namespace {

// Succeeds only when from_chars reads the whole text: "12x" fails because parsing stops before
// 'x', and an empty word fails with an error code.
template <typename T>
bool ToNumber(std::string_view text, T& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Stream extraction splits on any run of blanks or tabs, so no word is ever empty.
std::vector<std::string> Words(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// "request"/"memory" arguments: ADDR POINT ORDER ML OPERATOR [pos=P] [end=S]
bool ParseDispensing(const std::vector<std::string>& w, ScriptStep& step, std::string& why)
{
    // w[0] is the verb, so six words are the verb plus the five required arguments; any further
    // words are options.
    if (w.size() < 6) {
        why = "expected ADDR POINT ORDER ML OPERATOR";
        return false;
    }
    // ORDER and OPERATOR stay text here, keeping leading zeros, and their widths are checked by
    // the controller when the step is applied.
    if (!ToNumber(w[1], step.address) || !ToNumber(w[2], step.point) || !ToNumber(w[4], step.quantityMl)) {
        why = "address, point and quantity must be numbers";
        return false;
    }
    step.order = w[3];
    step.operatorNumber = w[5];
    // "end=" is accepted only for request steps and only with a number; on a memory step, or with
    // a value that is not a number, it reaches the unknown-option error. The 3..5 range is
    // enforced by requestRelease, not here.
    for (size_t i = 6; i < w.size(); ++i) {
        const std::string_view opt = w[i];
        if (opt.substr(0, 4) == "pos=")
            step.position = std::string(opt.substr(4));
        else if (opt.substr(0, 4) == "end=" && step.kind == ScriptStep::Kind::Request &&
                 ToNumber(opt.substr(4), step.finalStatus))
            continue;
        else {
            why = "unknown option '" + std::string(opt) + "'";
            return false;
        }
    }
    return true;
}

bool ParseStep(const std::vector<std::string>& w, std::string_view rawLine, ScriptStep& step, std::string& why)
{
    const std::string& verb = w[0];
    if (verb == "wait") {
        step.kind = ScriptStep::Kind::Wait;
        // Exactly one argument, a whole number of milliseconds, zero or more.
        if (w.size() != 2 || !ToNumber(w[1], step.waitMs) || step.waitMs < 0) {
            why = "expected wait MS";
            return false;
        }
        return true;
    }
    if (verb == "request" || verb == "memory") {
        step.kind = verb == "request" ? ScriptStep::Kind::Request : ScriptStep::Kind::Memory;
        return ParseDispensing(w, step, why);
    }
    if (verb == "silent" || verb == "wake") {
        step.kind = verb == "silent" ? ScriptStep::Kind::Silent : ScriptStep::Kind::Wake;
        if (w.size() != 2 || !ToNumber(w[1], step.address)) {
            why = "expected " + verb + " ADDR";
            return false;
        }
        return true;
    }
    if (verb == "say") {
        step.kind = ScriptStep::Kind::Say;
        // The text is cut from the line itself rather than from the words, so inner spacing
        // survives: "say  a   b" gives "a   b". The line has already lost any "#" part, and a bare
        // "say" gives empty text.
        const size_t at = rawLine.find("say") + 3;
        const size_t first = rawLine.find_first_not_of(" \t", at);
        step.text = first == std::string_view::npos ? std::string() : std::string(rawLine.substr(first));
        return true;
    }
    // "quit" followed by anything is rejected as an unknown step.
    if (verb == "quit" && w.size() == 1) {
        step.kind = ScriptStep::Kind::Quit;
        return true;
    }
    why = "unknown step '" + verb + "'";
    return false;
}

}  // namespace

std::vector<ScriptStep> ParseScript(std::string_view text, std::string* error)
{
    std::vector<ScriptStep> steps;
    // Counts every line, including blank and comment lines, so the numbers in messages match the
    // script file.
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still handled, and a trailing newline leaves nothing to
        // loop over afterwards.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        line = line.substr(0, line.find('#'));
        const auto words = Words(line);
        if (words.empty())
            continue;
        ScriptStep step;
        step.line = lineNo;
        std::string why;
        // The error text is written only on failure; an empty script also returns an empty list,
        // so callers must check the error text rather than the list size.
        if (!ParseStep(words, line, step, why)) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": " + why;
            return {};
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string ApplyStep(ControllerLine& line, const ScriptStep& step, bool* ok)
{
    *ok = true;
    // Say needs no controller, so it returns before the address lookup.
    if (step.kind == ScriptStep::Kind::Say)
        return step.text;
    SimulatedController* controller = line.find(step.address);
    const std::string who = "controller " + std::to_string(step.address);
    if (!controller) {
        *ok = false;
        return "line " + std::to_string(step.line) + ": no " + who;
    }
    switch (step.kind) {
    case ScriptStep::Kind::Request:
    case ScriptStep::Kind::Memory: {
        const bool request = step.kind == ScriptStep::Kind::Request;
        *ok = request ? controller->requestRelease(step.point, step.order, step.quantityMl, step.operatorNumber,
                                                   step.position, step.finalStatus)
                      : controller->reportFromMemory(step.point, step.order, step.quantityMl, step.operatorNumber,
                                                     step.position);
        char litres[32];
        // The quantity is shown in litres with three decimals: 5000 ml gives "5.000 l".
        std::snprintf(litres, sizeof litres, "%.3f l", static_cast<double>(step.quantityMl) / 1000.0);
        const std::string what =
            who + " point " + std::to_string(step.point) + ": " +
            (request ? "a mechanic asks for a release of order " + step.order + " (" + litres + ", operator " +
                           step.operatorNumber + ")"
                     : "reports a dispensing of order " + step.order + " (" + litres + ") that it kept in memory");
        return *ok ? what : "line " + std::to_string(step.line) + ": cannot do: " + what;
    }
    case ScriptStep::Kind::Silent:
        controller->setSilent(true);
        return who + " goes silent and answers nothing";
    case ScriptStep::Kind::Wake:
        controller->setSilent(false);
        return who + " answers again";
    // Wait and Quit reach this case and return empty text.
    default:
        return {};
    }
}

}  // namespace korvel::dvxpeer
