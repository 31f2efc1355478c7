/*
 * Computes the CRC bit by bit, low bit first, and prints it as four zero-padded upper-case hex
 * digits, e.g. 0x0A3F as "0A3F".
 */
#include "wlan/DvxngCrc.h"

namespace korvel {

std::uint16_t Crc16Arc(QByteArrayView bytes)
{
    std::uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

QString CRC16Hex(QByteArrayView bytes)
{
    return QStringLiteral("%1").arg(Crc16Arc(bytes), 4, 16, QLatin1Char('0')).toUpper();
}

QString CRC16Hex(const QString& text)
{
    // Characters outside Latin-1 become '?' before the checksum is computed.
    return CRC16Hex(QByteArrayView(text.toLatin1()));
}

}  // namespace korvel
