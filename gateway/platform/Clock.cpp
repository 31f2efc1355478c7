#include "platform/Clock.h"

#include <QMutex>

namespace korvel {

namespace {

QMutex& clockMutex()
{
    static QMutex mutex;
    return mutex;
}

Clock::NowFunction& replacement()
{
    static Clock::NowFunction function;
    return function;
}

}  // namespace

QDateTime Clock::now()
{
    // Worker threads ask too (debug log lines), so the replacement is read under the lock.
    Clock::NowFunction function;
    {
        QMutexLocker lock(&clockMutex());
        function = replacement();
    }
    return function ? function() : QDateTime::currentDateTime();
}

void Clock::setNowFunction(NowFunction now)
{
    QMutexLocker lock(&clockMutex());
    replacement() = std::move(now);
}

}  // namespace korvel
