// Any datagram: the pre-filter, the decoder and the answer builders never crash and
// agree with each other.
#include "wlan/DvxngAnswer.h"
#include "wlan/DvxngMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bool candidate = korvel::IsDvxngCandidate(bytes);
    const QString text = QString::fromLatin1(korvel::TrimDatagram(bytes));
    const korvel::DvxngDecoded decoded = korvel::DecodeDvxngMessage(text);
    if (decoded.ok()) {
        if (!candidate && bytes.size() <= korvel::Dvxng::MaxDatagramBytes)
            std::abort();  // a valid message must pass the pre-filter
        const korvel::DvxngMessage& m = decoded.message;
        const QString answer = korvel::BuildAnswerType9(QStringLiteral("127.0.0.1"), m.worksNumber, 3, m.order,
                                                        QString::number(m.position));
        if (answer.size() < 4)
            std::abort();
    }
    return 0;
}
