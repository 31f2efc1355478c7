#pragma once
// The WLAN unit's own side of the DVXNG messages: what a Kordal or JYX unit sends and the
// checks it applies to every answer line the gateway writes. Written apart from the
// gateway's codec on purpose, so each checks the other.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace korvel::kordalpeer {

// CRC-16/ARC as four upper-case hex digits.
QString Checksum(const QByteArray& text);

struct UnitIdentity {
    QString works = QStringLiteral("4711");
    int type = 3;  // 3 Kordal, 4 JYX
    QString firmware = QStringLiteral("KP-1.0");
    QString configuration = QStringLiteral("3F");
    int wlan = -55;
    int product = 11;
};

struct Dispensing {
    int status = 0;  // 0 request, 1 dispensing data
    QString order;
    int position = 0;
    int64_t quantityMl = 0;
    int operatorNumber = 1;
    int product = -1;  // -1: message 2, else message 3 with point
    int point = 1;
    QDateTime when;
};

// Message 1 and messages 2/3, "@" separated unless blankSeparated.
QByteArray Announcement(const UnitIdentity& unit, bool blankSeparated = false);
QByteArray RequestOrData(const UnitIdentity& unit, const Dispensing& d, bool blankSeparated = false);

struct AnswerLine {
    int type = 0;        // 1 or 9; 0 when not recognisable
    QStringList fields;  // without the checksum
    int code = 0;        // type 9
    QString order;       // type 9
    QString position;    // type 9
    QStringList violations;
    bool ok() const { return violations.isEmpty(); }
};

// Checks one received line (with its line end) against what a unit accepts.
AnswerLine CheckAnswer(const QByteArray& line, const QString& works);

}  // namespace korvel::kordalpeer
