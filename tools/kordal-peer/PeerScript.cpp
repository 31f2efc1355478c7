/*
 * Turns script text into ScriptStep values and plays them against one KordalUnit. ParseScript
 * reads the text line by line, strips comments and stops at the first line it cannot read.
 * ScriptRunner runs one step per event-loop turn: next picks the step and run performs it. run
 * then schedules next at once, after a delay, or when an expectation is met or times out.
 * answersSeen_ marks how many of the unit's stored answers expectations have already consumed, so
 * an answer can satisfy at most one expect.
 */
#include "PeerScript.h"

namespace korvel::kordalpeer {

namespace {

// Used for expect when no within= option is given.
constexpr int DefaultExpectMs = 5000;

// Reads the options from word index from onward, and a later option overwrites an earlier one with
// the same key. One bare word is taken as the expected order, only for expect and only once. Any
// other unknown word fails the whole line.
bool parseOptions(const QStringList& words, int from, ScriptStep& step, QString* why)
{
    for (int i = from; i < words.size(); ++i) {
        // section splits at the first '=' only, so the value keeps any further '='; a word without
        // '=' gets an empty value, which then fails to convert.
        const QString key = words[i].section(u'=', 0, 0);
        const QString value = words[i].section(u'=', 1);
        bool ok = true;
        Dispensing& d = step.dispensing;
        if (key == QLatin1String("pos"))
            d.position = value.toInt(&ok);
        else if (key == QLatin1String("op"))
            d.operatorNumber = value.toInt(&ok);
        else if (key == QLatin1String("product"))
            d.product = value.toInt(&ok);
        else if (key == QLatin1String("point"))
            d.point = value.toInt(&ok);
        else if (key == QLatin1String("within"))
            step.ms = value.toInt(&ok);
        else if (key == QLatin1String("at")) {
            // The two-digit year is read as 19yy, so 100 years are added; e.g. "150324-101500"
            // gives 15 March 1924, which becomes 2024.
            d.when = QDateTime::fromString(value, QStringLiteral("ddMMyy-hhmmss")).addYears(100);
            // Unparsable text gives an invalid QDateTime and is reported. Leaving out at= keeps
            // when invalid, and run then fills in the current time.
            ok = d.when.isValid();
        } else if (step.kind == ScriptStep::Kind::Expect && step.expectOrder.isEmpty() && !words[i].contains(u'='))
            step.expectOrder = words[i];
        else
            ok = false;
        if (!ok) {
            *why = QStringLiteral("cannot read ") + words[i];
            return false;
        }
    }
    return true;
}

// Shared by request and dispense: word 1 is the order, word 2 the quantity in ml as a whole
// number, and options start at word 3.
bool parseDispensing(const QStringList& w, ScriptStep& step, QString* why)
{
    if (w.size() < 3) {
        *why = QStringLiteral("needs ORDER and ML");
        return false;
    }
    bool ok = false;
    step.dispensing.order = w[1];
    step.dispensing.quantityMl = w[2].toLongLong(&ok);
    // Status follows the verb, 1 for dispense and 0 for request, so parseLine must have set kind
    // before this call.
    step.dispensing.status = step.kind == ScriptStep::Kind::Dispense ? 1 : 0;
    if (!ok) {
        *why = QStringLiteral("quantity is no number");
        return false;
    }
    return parseOptions(w, 3, step, why);
}

bool parseExpect(const QStringList& w, ScriptStep& step, QString* why)
{
    // Set before the options are read, so within= can override the default.
    step.ms = DefaultExpectMs;
    if (w.size() < 2) {
        *why = QStringLiteral("expect what?");
        return false;
    }
    if (w[1] == QLatin1String("announce")) {
        // Any first word other than announce is read as the release code of a type 9 answer.
        step.expectType = 1;
    } else {
        step.expectType = 9;
        // toInt gives 0 for a non-number, and the range check rejects 0, so e.g. "expect foo"
        // fails here.
        step.expectCode = w[1].toInt();
        if (step.expectCode < 1 || step.expectCode > 3) {
            *why = QStringLiteral("release code 1, 2 or 3");
            return false;
        }
    }
    return parseOptions(w, 2, step, why);
}

// Only called for non-empty trimmed lines, so w has at least one word. Verbs that need more
// checking hand off and return their parser's result. The rest fall through to the shared error at
// the end.
bool parseLine(const QString& line, ScriptStep& step, QString* why)
{
    const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
    const QString& verb = w[0];
    using K = ScriptStep::Kind;
    bool ok = true;
    if (verb == QLatin1String("register"))
        step.kind = K::Register;
    else if (verb == QLatin1String("request") || verb == QLatin1String("dispense")) {
        step.kind = verb == QLatin1String("request") ? K::Request : K::Dispense;
        return parseDispensing(w, step, why);
    } else if (verb == QLatin1String("repeat"))
        step.kind = K::Repeat;
    else if (verb == QLatin1String("raw")) {
        step.kind = K::Raw;
        // The text comes from the line itself rather than from the split words, so runs of spaces
        // inside TEXT are kept.
        step.text = line.section(u' ', 1);
    } else if (verb == QLatin1String("expect")) {
        step.kind = K::Expect;
        return parseExpect(w, step, why);
    } else if (verb == QLatin1String("expect-none") || verb == QLatin1String("wait")) {
        step.kind = verb == QLatin1String("wait") ? K::Wait : K::ExpectNone;
        // w.value(1) is empty when MS is missing, which makes toInt fail; words after MS are
        // ignored.
        step.ms = w.value(1).toInt(&ok);
    } else if (verb == QLatin1String("silent"))
        step.kind = K::Silent;
    else if (verb == QLatin1String("wake"))
        step.kind = K::Wake;
    else if (verb == QLatin1String("say")) {
        step.kind = K::Say;
        // As for raw, the text after the verb is taken with its spacing intact.
        step.text = line.section(u' ', 1);
    } else if (verb == QLatin1String("quit"))
        step.kind = K::Quit;
    else
        ok = false;
    if (!ok)
        *why = QStringLiteral("cannot read \"") + line + QLatin1Char('"');
    return ok;
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseScript(const QString& text, QString* error)
{
    std::vector<ScriptStep> steps;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Everything from the first '#' on is a comment, so raw and say text cannot contain '#'.
        const QString line = lines[i].section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        ScriptStep step;
        // One-based and counting blank and comment lines, so the numbers in error and failure
        // texts match the file.
        step.line = i + 1;
        QString why;
        if (!parseLine(line, step, &why)) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

ScriptRunner::ScriptRunner(KordalUnit& unit, std::vector<ScriptStep> steps, QObject* parent)
    : QObject(parent)
    , unit_(unit)
    , steps_(std::move(steps))
{
    // One timer serves every expect; expectAnswer rewires it each time.
    timer_.setSingleShot(true);
}

void ScriptRunner::start()
{
    // Deferred to the event loop, so the caller can connect the signals and enter exec before the
    // first step runs.
    QTimer::singleShot(0, this, &ScriptRunner::next);
}

void ScriptRunner::fail(const QString& text)
{
    ++failures_;
    emit logLine(QStringLiteral("FAIL: ") + text);
}

void ScriptRunner::next()
{
    // Past the last step, or after quit, the run ends. The unit's violations are added once here,
    // not as they arrive.
    if (index_ >= steps_.size()) {
        done_ = true;
        failures_ += static_cast<int>(unit_.violations().size());
        emit finished(failures_);
        return;
    }
    // index_ moves on before run, so when the step later calls next, the following step runs.
    run(steps_[index_++]);
}

void ScriptRunner::run(const ScriptStep& step)
{
    using K = ScriptStep::Kind;
    // A copy, so that a missing at= time is filled with the time of running, not the time of
    // parsing.
    Dispensing d = step.dispensing;
    if (!d.when.isValid())
        d.when = QDateTime::currentDateTime();
    switch (step.kind) {
    case K::Register:
        unit_.sendAnnouncement();
        break;
    case K::Request:
    case K::Dispense:
        unit_.send(d);
        break;
    case K::Repeat:
        unit_.repeat();
        break;
    case K::Raw:
        unit_.sendRaw(step.text.toLatin1());
        break;
    case K::Silent:
        unit_.setSilent(true);
        break;
    case K::Wake:
        unit_.setSilent(false);
        break;
    case K::Say:
        emit logLine(step.text);
        break;
    case K::Expect:
        expectAnswer(step);
        // Expect, ExpectNone and Wait return without reaching the shared next below, and each
        // schedules next itself when its wait ends.
        return;
    case K::ExpectNone: {
        // Compares against all stored answers rather than answersSeen_, so any answer during the
        // window fails the step, yet it stays available to a later expect.
        const size_t before = unit_.answers().size();
        QTimer::singleShot(step.ms, this, [this, before, line = step.line] {
            if (unit_.answers().size() != before)
                fail(QStringLiteral("line %1: an answer came").arg(line));
            next();
        });
        return;
    }
    case K::Wait:
        QTimer::singleShot(step.ms, this, &ScriptRunner::next);
        return;
    case K::Quit:
        // Moving index_ to the end makes the following next finish the run, so steps after quit
        // never run.
        index_ = steps_.size();
        break;
    }
    QTimer::singleShot(0, this, &ScriptRunner::next);
}

bool ScriptRunner::matches(const ScriptStep& step, const AnswerLine& a) const
{
    if (a.type != step.expectType)
        return false;
    // The release code is compared only for type 9; an expected order, if one was given, must also
    // match.
    if (step.expectType == 9 && a.code != step.expectCode)
        return false;
    return step.expectOrder.isEmpty() || a.order == step.expectOrder;
}

void ScriptRunner::expectAnswer(const ScriptStep& step)
{
    // Answers that came while earlier steps ran count too.
    while (answersSeen_ < unit_.answers().size())
        if (matches(step, unit_.answers()[answersSeen_++])) {
            // Deferred rather than a direct call to next, so a long run of already-answered
            // expects does not nest calls.
            QTimer::singleShot(0, this, &ScriptRunner::next);
            return;
        }
    waiting_ = connect(&unit_, &KordalUnit::answerReceived, this, [this, step](const AnswerLine& a) {
        // Every answer that arrives while waiting counts as seen, matching or not, so it cannot
        // satisfy a later expect.
        ++answersSeen_;
        if (!matches(step, a))
            return;
        disconnect(waiting_);
        timer_.stop();
        next();
    });
    // Removes the timeout handler of the previous expect, so only this step's handler fires.
    timer_.disconnect();
    connect(&timer_, &QTimer::timeout, this, [this, step] {
        // The answer handler is removed first, so a late match cannot call next a second time.
        disconnect(waiting_);
        fail(QStringLiteral("line %1: no answer %2 within %3 ms")
                 .arg(step.line)
                 .arg(step.expectType == 1 ? QStringLiteral("announce") : QString::number(step.expectCode))
                 .arg(step.ms));
        next();
    });
    timer_.start(step.ms);
}

}  // namespace korvel::kordalpeer
