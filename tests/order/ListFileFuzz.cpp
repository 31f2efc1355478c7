// A saved list comes from disk, where anything may stand: reading it must never crash.
#include "order/ListFileFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<korvel::ListRowText> rows;
    QString error;
    korvel::ParseListRows(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), rows, &error);
    return 0;
}
