/*
 * Keeps per reason a total, a count since the last log line and a timer of that line. drop()
 * writes a line only when the reason's timer is unset or at least a second old; flush() writes out
 * the counts still pending.
 */
#include "wlan/DropCounter.h"

namespace korvel {

namespace {
constexpr qint64 LogEveryMs = 1000;
}  // namespace

void DropCounter::drop(const QString& reason, const QString& detail)
{
    Count& c = counts_[reason];
    ++c.total;
    ++c.sinceLine;
    // An unstarted QElapsedTimer is invalid, so the first drop of each reason is always logged.
    if (c.lastLine.isValid() && c.lastLine.elapsed() < LogEveryMs)
        return;
    log_(QStringLiteral("UDP-DROP:") + reason + QStringLiteral(" ") + detail + QStringLiteral(" verworfen=") +
         QString::number(c.sinceLine) + QStringLiteral(" gesamt=") + QString::number(c.total));
    c.sinceLine = 0;
    c.lastLine.start();
}

void DropCounter::flush()
{
    for (auto it = counts_.begin(); it != counts_.end(); ++it) {
        if (it->sinceLine == 0)
            continue;
        log_(QStringLiteral("UDP-DROP:") + it.key() + QStringLiteral(" verworfen=") + QString::number(it->sinceLine) +
             QStringLiteral(" gesamt=") + QString::number(it->total));
        it->sinceLine = 0;
        it->lastLine.start();
    }
}

qint64 DropCounter::total() const
{
    qint64 sum = 0;
    for (const Count& c : counts_)
        sum += c.total;
    return sum;
}

}  // namespace korvel
