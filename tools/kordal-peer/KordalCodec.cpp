/*
 * Builds the lines a unit sends and checks the answer lines it receives. For outgoing messages,
 * join writes every field followed by the separator and then a CRC of all those bytes as four hex
 * digits. CheckAnswer strips the line end, separates off the checksum after its blank, recomputes
 * it, then splits the fields and checks them by answer type. Problems are collected as text;
 * checking stops early only when the checksum or the field count cannot be located.
 */
#include "KordalCodec.h"

#include <array>

namespace korvel::kordalpeer {

namespace {

// Table-driven, as unit firmware does it.
const std::array<uint16_t, 256>& crcTable()
{
    // Built once, on the first call; entry i is the reflected bitwise CRC step applied eight times
    // to byte value i, so Checksum needs one lookup per byte.
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t v = static_cast<uint16_t>(i);
            for (int k = 0; k < 8; ++k)
                v = (v & 1u) ? static_cast<uint16_t>((v >> 1) ^ 0xA001u) : static_cast<uint16_t>(v >> 1);
            t[i] = v;
        }
        return t;
    }();
    return table;
}

// The separator also follows the last field, so the checksum covers it: the line is
// "DVXNG@1@...@11@" plus four hex digits.
QByteArray join(const QList<QByteArray>& fields, char sep)
{
    QByteArray body;
    for (const QByteArray& f : fields)
        body += f + sep;
    return body + Checksum(body).toLatin1();
}

QByteArray num(int64_t v)
{
    return QByteArray::number(static_cast<qlonglong>(v));
}

bool allDigits(const QString& s, int length)
{
    if (s.size() != length)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

}  // namespace

QString Checksum(const QByteArray& text)
{
    uint16_t crc = 0;
    for (char c : text)
        crc = static_cast<uint16_t>((crc >> 8) ^ crcTable()[(crc ^ static_cast<uint8_t>(c)) & 0xFF]);
    return QString::asprintf("%04X", crc);
}

QByteArray Announcement(const UnitIdentity& u, bool blankSeparated)
{
    return join({"DVXNG", "1", num(u.type), u.works.toLatin1(), "0", u.firmware.toLatin1(), u.configuration.toLatin1(),
                 num(u.wlan), num(u.product)},
                blankSeparated ? ' ' : '@');
}

QByteArray RequestOrData(const UnitIdentity& u, const Dispensing& d, bool blankSeparated)
{
    // A product of -1 selects message 2; otherwise message 3, which adds product and point after
    // the quantity.
    const bool withPoint = d.product >= 0;
    QList<QByteArray> f{"DVXNG",       withPoint ? "3" : "2", num(u.type),     u.works.toLatin1(),
                        num(d.status), d.order.toLatin1(),    num(d.position), num(d.quantityMl)};
    if (withPoint)
        f << num(d.product) << num(d.point);
    f << num(d.operatorNumber) << d.when.toString(QStringLiteral("ddMMyy")).toLatin1()
      << d.when.toString(QStringLiteral("hhmmss")).toLatin1();
    return join(f, blankSeparated ? ' ' : '@');
}

AnswerLine CheckAnswer(const QByteArray& raw, const QString& works)
{
    AnswerLine a;
    // A missing CR LF is recorded, but the rest of the checks still run on the line with its
    // line-end characters removed.
    if (!raw.endsWith("\r\n"))
        a.violations << QStringLiteral("line does not end with CR LF");
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The checksum must be the last four characters with a blank in front of them.
    if (line.size() < 5 || line[line.size() - 5] != ' ') {
        a.violations << QStringLiteral("no blank before the checksum");
        return a;
    }
    // The body keeps that blank, matching join, where the checksum also covers the last separator.
    const QByteArray body = line.left(line.size() - 4);
    if (Checksum(body).toLatin1() != line.right(4))
        a.violations
            << QStringLiteral("checksum %1 expected %2").arg(QString::fromLatin1(line.right(4)), Checksum(body));
    const QString text = QString::fromLatin1(body);
    if (text.contains(QStringLiteral("  ")))
        a.violations << QStringLiteral("double blank");
    // Empty parts are skipped, so a double blank is reported once above and does not add fields or
    // stop the later checks.
    a.fields = text.split(u' ', Qt::SkipEmptyParts);
    if (a.fields.size() != 6) {
        a.violations << QStringLiteral("%1 fields, expected 6").arg(a.fields.size());
        return a;
    }
    // A type that is not a number reads as 0 and ends in the unknown-type branch.
    a.type = a.fields[0].toInt();
    if (a.fields[2] != works)
        a.violations << QStringLiteral("works number %1, expected %2").arg(a.fields[2], works);
    if (a.type == 1) {
        if (!allDigits(a.fields[3], 6) || !allDigits(a.fields[4], 6))
            a.violations << QStringLiteral("date or time not ddmmyy / hhnnss");
        if (a.fields[5] != QLatin1String("0"))
            a.violations << QStringLiteral("last field of type 1 not 0");
    } else if (a.type == 9) {
        a.code = a.fields[3].toInt();
        a.order = a.fields[4];
        a.position = a.fields[5];
        // Release codes outside 1..3 are recorded as a violation, but code, order and position are
        // still filled in.
        if (a.code < 1 || a.code > 3)
            a.violations << QStringLiteral("release code %1").arg(a.fields[3]);
    } else {
        a.violations << QStringLiteral("unknown answer type ") + a.fields[0];
    }
    return a;
}

}  // namespace korvel::kordalpeer
