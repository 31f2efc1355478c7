#pragma once
// The WLAN order list (ListViewKordalOrder; the main form owns and saves it): one row per
// order a unit asked for. Life of a row:
//
//   request ----------------------------> "R"  (ListViewKordalOrderEintragen; Count 1)
//   "R" --another request----------------> "R"  (Count + 1)
//   "R" --dispensing data saved----------> "F"  (KordalSetFinished; Count + 1)
//   "F" --new request for the order------> "R"  (ListViewKordalOrderEintragen; Count 1)
//   "F" older than 3 min, other older than 30 min --> deleted (DeleteExpiredKordalOrders)
//   refused or cancelled ----------------> deleted (ListViewKordalOrderDelete)
//
// "Date+Time" holds the gateway's time of the last change ("dd.MM.yyyy hh:mm:ss"), so the
// expiry never depends on a unit's clock.

#include "order/OrderClass.h"
#include "platform/ListView.h"

#include <QDateTime>

namespace korvel {

namespace KordalOrderColumn {
enum : int {
    IP = 0,
    ORDER = 1,
    POSITION = 2,
    QUALITY = 3,
    AUFTR_MENGE = 4,
    STATUS = 5,
    FREI = 6,
    COUNT = 7,
    DATE_TIME = 8,
    KOMM = 9,
    COLUMNS = 10
};
}

inline constexpr int KordalFinishedExpirySecs = 3 * 60;
inline constexpr int KordalOpenExpirySecs = 30 * 60;

QString KordalOrderTimeText(const QDateTime& when);

void ListViewKordalOrderEintragen(ListView& orders, const TOrderClass& record, const QDateTime& now);
// Deletes the last row of the record's order; false when there is none.
bool ListViewKordalOrderDelete(ListView& orders, const QString& order);
// Marks the unit's row of this order finished (else the unit's first row); false when the
// unit has no row.
bool KordalSetFinished(ListView& orders, const QString& worksNumber, const QString& order, const QDateTime& now);
// Deletes rows past their age; returns the order numbers of the rows that went.
QStringList DeleteExpiredKordalOrders(ListView& orders, const QDateTime& now);

}  // namespace korvel
