#pragma once
// What makes a finished dispensing of a WLAN unit one dispensing: unit, point, order, the
// unit's date and time to the second, and the quantity. A report with the same identity
// is a repeat (the unit did not get the acknowledgement) and is only acknowledged.

#include "order/OrderClass.h"

#include <QString>

#include <cmath>

namespace korvel {

struct DispensingIdentity {
    QString unit;
    QString point;
    QString order;
    QString date;  // as the unit sent it, DDMMYY
    QString time;  // HHMMSS
    qint64 quantityMl = 0;

    static DispensingIdentity of(const TOrderClass& r)
    {
        return {r.DispenserNummer, r.DispenserPoint, r.Auftragsnummer,
                r.Datum,           r.Zeit,           std::llround(r.AbgabeMenge * 1000.0)};
    }
    QString key() const
    {
        return unit + QLatin1Char('|') + point + QLatin1Char('|') + order + QLatin1Char('|') + date + QLatin1Char('|') +
               time + QLatin1Char('|') + QString::number(quantityMl);
    }
    bool operator==(const DispensingIdentity&) const = default;
};

}  // namespace korvel
