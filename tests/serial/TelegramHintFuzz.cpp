// Any line of the telegram memo (the serial line's bytes as shown): the decoder never
// crashes, and a hint exists exactly when the line holds ">".
#include "serial/TelegramHint.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString hint = korvel::TelegramHint(line);
    if (hint.isEmpty() == line.contains(QLatin1Char('>')))
        std::abort();
    return 0;
}
