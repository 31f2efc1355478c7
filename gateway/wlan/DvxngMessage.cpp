/*
 * Turns a trimmed DVXNG text into a DvxngMessage through a fixed order of checks. It tests the
 * prefix, then the checksum over all but the last four characters. It then splits the fields and
 * checks the message number 1 to 3, the unit type, the field count against the shortest layout,
 * and the works number, then reads the number-specific fields. The first failing check returns its
 * DvxngError. Field helpers read non-numbers as 0, so a malformed number never fails decoding.
 */
#include "wlan/DvxngMessage.h"

#include "wlan/DvxngCrc.h"

#include <cmath>

namespace korvel {

namespace {

constexpr int CrcDigits = 4;

bool isBlankOrControl(char c)
{
    // Space, every ASCII control character and DEL all count as padding.
    return static_cast<unsigned char>(c) <= 32 || c == 127;
}

// Field counts with the checksum: the full layout and the shortest accepted one (message 1
// without product number, 2 and 3 without date and time).
struct Layout {
    int full;
    int least;
};

Layout layoutOf(int number)
{
    switch (number) {
    case 1:
        // Counts include the DVXNG field and the checksum field: message 1 has 10 fields with a
        // product number and 9 without.
        return {10, 9};
    case 2:
        return {12, 10};
    default:
        return {14, 12};
    }
}

void decodeAnnouncement(const QStringList& f, DvxngMessage& m)
{
    m.firmware = f[5];
    m.configurationByte = f[6];
    m.wlan = DvxngInteger(f[7]);
    // The product number is read only with all ten fields present; index 8 is then the field just
    // before the checksum.
    m.hasProductNumber = f.size() >= layoutOf(1).full;
    if (m.hasProductNumber)
        m.productNumber = DvxngInteger(f[8]);
}

void decodeRequestOrData(const QStringList& f, DvxngMessage& m)
{
    const bool withPoint = m.number == 3;
    m.status = DvxngInteger(f[4]);
    m.order = f[5].trimmed();
    m.position = DvxngInteger(f[6]);
    m.quantityMl = DvxngNumber(f[7]);
    // Message 2 has no product or point, so its operator is field 8; message 3 moves it to field
    // 10. Date and time follow the operator only when the full layout is present, e.g. message 3
    // with 14 fields reads the date at 11 and the time at 12.
    int next = 8;
    if (withPoint) {
        m.productNumber = DvxngInteger(f[8]);
        m.point = DvxngInteger(f[9]);
        next = 10;
    }
    m.operatorNumber = DvxngInteger(f[next]);
    if (f.size() >= layoutOf(m.number).full) {
        m.date = f[next + 1].trimmed();
        m.time = f[next + 2].trimmed();
    }
}

}  // namespace

QByteArray TrimDatagram(const QByteArray& bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlankOrControl(bytes[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

bool IsDvxngCandidate(const QByteArray& datagram)
{
    return datagram.size() <= Dvxng::MaxDatagramBytes && TrimDatagram(datagram).startsWith(Dvxng::Prefix);
}

bool IsValidDvxngMessage(const QString& text)
{
    if (!text.startsWith(QLatin1String(Dvxng::Prefix)) ||
        text.size() < qsizetype(sizeof(Dvxng::Prefix)) - 1 + CrcDigits)
        return false;
    const QString body = text.left(text.size() - CrcDigits);
    return text.right(CrcDigits) == CRC16Hex(body);
}

QStringList SplitDvxngFields(const QString& text)
{
    QStringList fields;
    // With an '@' present, each @-part is split again on blanks, and an empty part still yields
    // one empty field, so field positions stay fixed. Without one, runs of blanks act as a single
    // separator.
    if (text.contains(QLatin1Char('@'))) {
        for (const QString& part : text.split(QLatin1Char('@'))) {
            const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                fields << QString();
            else
                fields << words;
        }
    } else {
        fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return fields;
}

QString DvxngErrorText(DvxngError error)
{
    switch (error) {
    case DvxngError::None:
        return QStringLiteral("ok");
    case DvxngError::NoPrefix:
        return QStringLiteral("kein DVXNG");
    case DvxngError::BadChecksum:
        return QStringLiteral("CRC falsch");
    case DvxngError::UnknownMessage:
        return QStringLiteral("unbekannte Telegrammnummer");
    case DvxngError::UnknownUnitType:
        return QStringLiteral("unbekannter Gerätetyp");
    case DvxngError::MissingFields:
        return QStringLiteral("Felder fehlen");
    case DvxngError::NoWorksNumber:
        return QStringLiteral("keine Werknummer");
    }
    return QString();
}

DvxngDecoded DecodeDvxngMessage(const QString& text)
{
    DvxngDecoded result;
    if (!text.startsWith(QLatin1String(Dvxng::Prefix))) {
        result.error = DvxngError::NoPrefix;
        return result;
    }
    if (!IsValidDvxngMessage(text)) {
        result.error = DvxngError::BadChecksum;
        return result;
    }
    const QStringList f = SplitDvxngFields(text);
    DvxngMessage& m = result.message;
    // Missing number or type fields read as 0, which the range checks below reject.
    m.number = f.size() > 1 ? DvxngInteger(f[1]) : 0;
    if (m.number < 1 || m.number > 3) {
        result.error = DvxngError::UnknownMessage;
        return result;
    }
    m.unitType = f.size() > 2 ? DvxngInteger(f[2]) : 0;
    if (m.unitType != Dvxng::UnitTypeKordal && m.unitType != Dvxng::UnitTypeJyx) {
        result.error = DvxngError::UnknownUnitType;
        return result;
    }
    if (f.size() < layoutOf(m.number).least) {
        result.error = DvxngError::MissingFields;
        return result;
    }
    m.worksNumber = f[3].trimmed();
    if (m.worksNumber.isEmpty()) {
        result.error = DvxngError::NoWorksNumber;
        return result;
    }
    if (m.number == 1)
        decodeAnnouncement(f, m);
    else
        decodeRequestOrData(f, m);
    return result;
}

int DvxngInteger(const QString& field)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double DvxngNumber(const QString& field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString DvxngQuality(int productNumber)
{
    return QStringLiteral("%1").arg(productNumber < 0 ? 0 : productNumber, 3, 10, QLatin1Char('0'));
}

}  // namespace korvel
