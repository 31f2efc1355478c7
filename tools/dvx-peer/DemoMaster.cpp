/*
 * Plays a gateway against a controller line for demonstration. It polls the configured addresses
 * in turn, reads each answer, logs it with a plain-language explanation and reacts to changes at
 * the points. Each telegram is written to the port and answerTimer_ waits for the answer; an
 * answer or a timeout schedules the next send after gapTimer_. evaluate() keeps the last status of
 * every point per controller in matrix_ and queues a release, refusal or clear telegram on each
 * change; queued telegrams go out before the next poll. Unchanged poll answers are not logged
 * again.
 */
#include "DemoMaster.h"

namespace korvel::dvxpeer {

namespace {

QString Litres(int64_t ml)
{
    // 5250 ml gives "5.250 l".
    return QString::number(static_cast<double>(ml) / 1000.0, 'f', 3) + " l";
}

QString Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string OrderDigits(std::string_view order)
{
    // Skips leading blanks and zeros and drops trailing blanks: " 000123 " gives "123", and an
    // order of only blanks and zeros gives an empty string.
    const size_t first = order.find_first_not_of(" 0");
    if (first == std::string_view::npos)
        return {};
    return std::string(order.substr(first, order.find_last_not_of(' ') - first + 1));
}

QString ExplainPoint(const AnswerPoint& p)
{
    const QString where = QStringLiteral("point %1 ").arg(p.point);
    const QString order = Text(p.order).trimmed();
    // An answer without a quantity shows as "? l".
    const QString amount = p.quantityMl ? Litres(*p.quantityMl) : QStringLiteral("? l");
    const QString op = Text(p.operatorField);
    switch (p.status) {
    case kIdle:
        return where + "idle";
    case kReleaseRequest:
        return where + "asks for a release of order " + order + ": " + amount + ", operator " + op;
    case kDispensing:
        return where + "dispensing order " + order + ": " + amount + " so far";
    case kFinished:
        return where + "finished order " + order + ": " + amount;
    case kFinishedWithError:
        return where + "finished order " + order + " with an error: " + amount;
    case kInterrupted:
        return where + "interrupted order " + order + ": " + amount;
    case kFromMemory:
        return where + "reports a stored dispensing of order " + order + ": " + amount;
    default:
        return where + QStringLiteral("status %1").arg(p.status);
    }
}

}  // namespace

QString ExplainAnswer(const Answer& t)
{
    // A reading error is reported on its own, before the answer type is looked at.
    if (!t.error.empty())
        return "error: " + QString::fromStdString(t.error);
    switch (t.type) {
    case 'f':
        return "released order " + Text(t.releasedOrder) + " (f)";
    case 'l':
        return QStringLiteral("cleared (l)");
    case 'v':
        return QStringLiteral("taken (v)");
    default:
        break;
    }
    QStringList busy;
    // Only busy points are described; if every point is idle, the text says so.
    for (const AnswerPoint& p : t.points)
        if (p.status != kIdle)
            busy << ExplainPoint(p);
    const QString form = t.type == 't' ? QStringLiteral("four-point status") : QStringLiteral("list status");
    return form + ": " + (busy.isEmpty() ? QStringLiteral("all points idle") : busy.join("; "));
}

DemoMaster::DemoMaster(LinePort& port, std::vector<int> addresses, QObject* parent)
    : QObject(parent)
    , port_(port)
    , addresses_(std::move(addresses))
{
    gapTimer_.setSingleShot(true);
    answerTimer_.setSingleShot(true);
    gapTimer_.setTimerType(Qt::PreciseTimer);
    answerTimer_.setTimerType(Qt::PreciseTimer);
    connect(&gapTimer_, &QTimer::timeout, this, &DemoMaster::transmitNext);
    connect(&answerTimer_, &QTimer::timeout, this, &DemoMaster::onTimeout);
    connect(&port_, &LinePort::received, this, &DemoMaster::onBytes);
}

void DemoMaster::start()
{
    scheduleNext();
}

void DemoMaster::stop()
{
    gapTimer_.stop();
    answerTimer_.stop();
}

void DemoMaster::scheduleNext()
{
    // Cleared before the gap, so onAnswer ignores an answer that arrives late, between telegrams.
    waiting_ = false;
    gapTimer_.start(gapMs_);
}

// Queued release and clear telegrams go before the next poll, as on the gateway.
void DemoMaster::transmitNext()
{
    if (!queue_.empty()) {
        auto [body, why] = queue_.front();
        queue_.pop_front();
        transmit(body, why);
        return;
    }
    if (addresses_.empty())
        return;
    // Round robin: with addresses {1, 2, 11}, polls go to 1, 2, 11, 1, and so on.
    const int address = addresses_[nextAddress_++ % addresses_.size()];
    transmit(std::string{AddressChar(address), 'T'}, QStringLiteral("poll controller %1").arg(address));
}

void DemoMaster::transmit(const std::string& body, const QString& why)
{
    sentFrame_ = Frame(body);
    sentWhy_ = why;
    sentAddress_ = AddressOf(body[0]);
    // Only a two-character body ending in 'T' counts as a poll, which the quiet-repeat check
    // depends on.
    sentIsPoll_ = body.size() == 2 && body[1] == 'T';
    ++sent_;
    waiting_ = true;
    // Drops leftover bytes of an earlier exchange, so they can't join the new answer.
    splitter_.reset();
    port_.write(QByteArray::fromStdString(sentFrame_ + std::string(kCrLf)));
    answerTimer_.start(kAnswerTimeoutMs);
}

void DemoMaster::onBytes(const QByteArray& bytes)
{
    for (const std::string& packet : splitter_.feed(std::string_view(bytes.constData(), bytes.size())))
        onAnswer(packet);
}

void DemoMaster::onAnswer(const std::string& packet)
{
    if (!waiting_)
        return;
    answerTimer_.stop();
    ++answers_;
    const Answer result = ReadAnswer(packet);
    const bool ok = result.error.empty();
    const QString explanation = ExplainAnswer(result);
    const int address = result.address;
    // A successful poll answer is logged again only if it differs from the last one or the
    // controller missed polls before it.
    const bool quietRepeat = sentIsPoll_ && ok && lastExplanation_[address] == explanation && missed_[address] == 0;
    if (!quietRepeat) {
        // The -26 width left-aligns the frame in 26 columns, so the reasons line up.
        emit logLine(QStringLiteral("gateway   %1   %2").arg(QString::fromStdString(sentFrame_), -26).arg(sentWhy_));
        emit logLine(QStringLiteral("DVX %1    %2").arg(address, -2).arg(QString::fromStdString(Printable(packet))));
        emit logLine(QStringLiteral("            -> %1").arg(explanation));
    }
    if (ok) {
        lastExplanation_[address] = explanation;
        missed_[address] = 0;
        evaluate(result);
    } else {
        ++errors_;
    }
    scheduleNext();
}

void DemoMaster::onTimeout()
{
    ++timeouts_;
    // Misses are counted per address and reset only by a successful answer.
    const int missed = ++missed_[sentAddress_];
    // Misses beyond kLostAfterTimeouts are still counted but no longer logged.
    if (missed <= kLostAfterTimeouts) {
        emit logLine(QStringLiteral("gateway   %1   %2").arg(QString::fromStdString(sentFrame_), -26).arg(sentWhy_));
        emit logLine(QStringLiteral("            -> no answer within %1 ms (%2 in a row)%3")
                         .arg(kAnswerTimeoutMs)
                         .arg(missed)
                         .arg(missed == kLostAfterTimeouts ? QStringLiteral(": controller lost") : QString()));
    }
    // With nothing to compare against, the next answer from this address is logged in full.
    lastExplanation_.erase(sentAddress_);
    // A lost controller's points are unknown again.
    if (missed == kLostAfterTimeouts)
        matrix_.erase(sentAddress_);
    scheduleNext();
}

void DemoMaster::evaluate(const Answer& t)
{
    // Release, clear and taken answers carry no point states to compare.
    if (t.type != 't' && t.type != 'i')
        return;
    auto& row = matrix_.try_emplace(t.address).first->second;
    // A list answer with no points means every point is idle.
    if (t.type == 'i' && t.points.empty())
        row.fill(kIdle);
    for (const AnswerPoint& p : t.points)
        evaluatePoint(t, p);
}

// Release and refusal bodies: address, "F", order filled with blanks to 11, flag, position.
static std::string ReleaseBody(int address, std::string_view order, char flag, std::string_view position)
{
    return std::string{AddressChar(address), 'F'} + PadLeft(order, kOrderChars, ' ') + flag +
           PadLeft(position, kPositionChars, '0');
}

void DemoMaster::evaluatePoint(const Answer& t, const AnswerPoint& p)
{
    // Points are numbered from 1, while matrix rows are indexed from 0.
    int& last = matrix_[t.address][static_cast<size_t>(p.point - 1)];
    // Only changes are acted on, so a request repeated in every poll queues a single telegram.
    if (p.status == last)
        return;
    last = p.status;
    // Four-point answers carry no position, so the telegrams use "0000".
    const std::string_view position = t.type == 'i' ? std::string_view(p.position) : std::string_view("0000");
    if (p.status == kReleaseRequest) {
        const std::string digits = OrderDigits(p.order);
        if (knownOrders_.count(digits)) {
            queue_.emplace_back(ReleaseBody(t.address, digits, '1', position),
                                QStringLiteral("release order %1").arg(QString::fromStdString(digits)));
        } else {
            // The refusal repeats the order field as received and carries flag '0'.
            queue_.emplace_back(ReleaseBody(t.address, p.order, '0', position),
                                QStringLiteral("refuse: order %1 is not open").arg(QString::fromStdString(digits)));
            // Resetting to idle makes the next request at this point a change again, so it is
            // refused again.
            last = kIdle;
        }
    } else if (p.status >= kFinished && p.status <= kFromMemory) {
        // Clear body: address, 'L', the order field as received, '0', then the position padded
        // with zeros.
        queue_.emplace_back(std::string{AddressChar(t.address), 'L'} + p.order + '0' +
                                PadLeft(position, kPositionChars, '0'),
                            QStringLiteral("clear point %1 after the report").arg(p.point));
    }
}

}  // namespace korvel::dvxpeer
