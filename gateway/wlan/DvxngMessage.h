#pragma once
// The messages WLAN meters (Kordal, JYX) send to the gateway as UDP datagrams:
//
//   DVXNG@<msg>@<unit type>@<works number>@...@<CRC>      ("@" anywhere: "@" and blanks separate)
//   DVXNG <msg> <unit type> <works number> ... <CRC>      (otherwise blanks separate)
//
// The CRC (wlan/DvxngCrc.h) is four upper-case hex digits over everything before them.
// Message 1 announces a unit; 2 and 3 carry a release request (status 0) or the data of a
// finished dispensing (status 1), 3 with product and dispensing point.
// Pure functions: no I/O, no clock.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvel {

namespace Dvxng {
inline constexpr char Prefix[] = "DVXNG";
// A unit's message is a short text line; anything longer is not one of theirs and is
// dropped before it costs a thread.
inline constexpr qsizetype MaxDatagramBytes = 1500;
inline constexpr int UnitTypeKordal = 3;
inline constexpr int UnitTypeJyx = 4;
inline constexpr int StatusRequest = 0;
inline constexpr int StatusDispensingData = 1;
}  // namespace Dvxng

// Leading and trailing blanks and control characters removed (the units pad and end lines).
QByteArray TrimDatagram(const QByteArray& bytes);
// Cheap test before any decoding: size within the limit and the prefix at the start
// after trimming.
bool IsDvxngCandidate(const QByteArray& datagram);

// Starts with "DVXNG" and the last four characters are the upper-case CRC of the rest.
bool IsValidDvxngMessage(const QString& text);
// Fields by the separator rule; the checksum is the last field.
QStringList SplitDvxngFields(const QString& text);

struct DvxngMessage {
    int number = 0;    // 1, 2 or 3
    int unitType = 0;  // 3 Kordal, 4 JYX
    QString worksNumber;
    // Message 1.
    QString firmware;
    QString configurationByte;
    int wlan = 0;
    bool hasProductNumber = false;
    // Messages 2 and 3 (productNumber also from message 1).
    int status = 0;
    QString order;
    int position = 0;
    double quantityMl = 0;
    int productNumber = 0;
    int point = 0;  // message 3 only
    int operatorNumber = 0;
    QString date;  // DDMMYY as sent; empty when the unit left it out
    QString time;  // HHMMSS as sent
};

enum class DvxngError {
    None,
    NoPrefix,
    BadChecksum,
    UnknownMessage,   // message number other than 1, 2, 3
    UnknownUnitType,  // unit type other than 3, 4
    MissingFields,    // fewer fields than the message's layout needs
    NoWorksNumber,
};
QString DvxngErrorText(DvxngError error);

struct DvxngDecoded {
    DvxngError error = DvxngError::None;
    DvxngMessage message;
    bool ok() const { return error == DvxngError::None; }
};

// Checks and decodes a trimmed message text.
DvxngDecoded DecodeDvxngMessage(const QString& text);

// Field helpers as the units' texts are read: trimmed; not a number counts as 0.
int DvxngInteger(const QString& field);
double DvxngNumber(const QString& field);
// Product number as three-digit quality: 7 -> "007".
QString DvxngQuality(int productNumber);

}  // namespace korvel
