// The order list control's state files are read back at every activation: any bytes must
// load as whole records or fail cleanly, and what loads must save again.
#include "netclient/QovStateFile.h"

#include <cstddef>
#include <cstdint>

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QChar refId : {QChar(u'5'), QChar(u'3')}) {
        std::vector<QovPtr<IQovSend>> records;
        QString error;
        if (!LoadSendImages(bytes, refId, records, &error))
            continue;
        std::vector<IQovSend*> loaded;
        for (const auto& record : records)
            loaded.push_back(record.get());
        QByteArray again;
        SaveSendImages(loaded, again);
    }
    return 0;
}
