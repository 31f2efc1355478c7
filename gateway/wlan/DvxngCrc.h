#pragma once
// The checksum of the WLAN meters' messages, in both directions: CRC-16/ARC (polynomial
// 0x8005 reflected = 0xA001, initial value 0, no final XOR). The common MODBUS variant
// starts from 0xFFFF and does not match what the units send.

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace korvel {

std::uint16_t Crc16Arc(QByteArrayView bytes);
// Four upper-case hexadecimal digits of the CRC over the Latin-1 bytes of text.
QString CRC16Hex(QByteArrayView bytes);
QString CRC16Hex(const QString& text);
inline QString CRC16Hex(const QByteArray& bytes)
{
    return CRC16Hex(QByteArrayView(bytes));
}

}  // namespace korvel
