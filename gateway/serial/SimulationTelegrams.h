#pragma once
// The telegrams the controller simulator plays for a unit, built from the fields of one
// order. Pure: no clock, no I/O. Fields are filled to their width but never shortened, so
// an over-long field typed by the user reaches the gateway as a malformed telegram, the
// way a faulty unit would send it.

#include <QString>

namespace korvel::sim {

// Status digits of the list-form record.
enum class DvxStatus : char { Request = '1', Active = '2', Finished = '3', FinishedWithError = '4' };

struct DvxFields {
    QChar address;           // address character of the unit ("0".."Z")
    QChar point;             // dispensing point character
    QString order;           // filled with blanks to 11
    QString position;        // filled with "0" to 4
    QString quantityMl;      // filled with "0" to 6
    QString operatorNumber;  // filled with "0" to 4
    QString date;            // ddMMyy
    QString time;            // hhmm
};

// The record part P: order, position, quantity, operator, date, time.
QString DvxRecordPart(const DvxFields& fields);
// List-form status body with one record: address + "i1" + point + status + P (unframed).
QString DvxListBody(const DvxFields& fields, DvxStatus status);

enum class UnitType : char { Kordal = '3', Jyx = '4' };

struct DvxngFields {
    int message = 3;  // 2 or 3
    UnitType unit = UnitType::Jyx;
    QString works;
    QString order;
    QString position;
    QString quantityMl;
    QString product;  // message 3 only
    QString point;    // message 3 only
    QString operatorNumber;
    QString date;  // ddMMyy
    QString time;  // hhmmss
};

// "DVXNG@" + message + "@" + unit + "@" + works + "@" + status + "@" + payload + checksum;
// status 0 is the release request, 1 the dispensing data.
QString DvxngMessageText(const DvxngFields& fields, int status);

}  // namespace korvel::sim
