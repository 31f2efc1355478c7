/*
 * Keeps the WLAN order list in step with the units. Rows are matched by order number with leading
 * zeros ignored: a request adds or refreshes a row, dispensing data mark a row "F", and a timed
 * sweep removes old rows. Each function works on a ListView the caller passes in and takes "now"
 * from the caller, so only the gateway's clock sets the stored times.
 */
#include "wlan/KordalOrders.h"

namespace korvel {

namespace {

// DeleteExpiredKordalOrders parses times back with this same format, so the written and parsed
// forms must match; a time stored in any other form reads as invalid and expires on the next
// sweep.
const QString TimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// The order heart drops leading zeros that units send ("00000012345" is "12345").
QString withoutLeadingZeros(const QString& order)
{
    // Blanks are trimmed first and at least one character is kept: " 00012 " gives "12", "000"
    // gives "0", and an empty string stays empty.
    QStringView view = QStringView(order).trimmed();
    while (view.size() > 1 && view.front() == u'0')
        view = view.mid(1);
    return view.toString();
}

bool sameOrder(const ListItem& item, const QString& order)
{
    return withoutLeadingZeros(item.subItem(KordalOrderColumn::ORDER)) == withoutLeadingZeros(order);
}

// Returns the first matching row from the top, or -1 when none matches.
int findOrder(const ListView& orders, const QString& order)
{
    for (auto it = orders.begin(); it != orders.end(); ++it)
        if (sameOrder(*it, order))
            return it.row();
    return -1;
}

QStringList rowTexts(const TOrderClass& r, const QDateTime& now)
{
    // Starts with ten empty columns. FREI is never set here and stays empty. A new or refreshed
    // row always starts as "R" with Count 1.
    QStringList columns(KordalOrderColumn::COLUMNS);
    columns[KordalOrderColumn::IP] = r.ClientIP;
    columns[KordalOrderColumn::ORDER] = r.Auftragsnummer;
    columns[KordalOrderColumn::POSITION] = r.DispenserPosition;
    columns[KordalOrderColumn::QUALITY] = r.Quality;
    columns[KordalOrderColumn::AUFTR_MENGE] = QString::number(r.AuftragsMenge);
    columns[KordalOrderColumn::STATUS] = QStringLiteral("R");
    columns[KordalOrderColumn::COUNT] = QStringLiteral("1");
    columns[KordalOrderColumn::DATE_TIME] = KordalOrderTimeText(now);
    columns[KordalOrderColumn::KOMM] = QStringLiteral("UDP");
    return columns;
}

}  // namespace

QString KordalOrderTimeText(const QDateTime& when)
{
    return when.toString(TimeFormat);
}

void ListViewKordalOrderEintragen(ListView& orders, const TOrderClass& r, const QDateTime& now)
{
    QStringList fresh = rowTexts(r, now);
    int row = findOrder(orders, r.Auftragsnummer);
    if (row < 0) {
        orders.add(r.DispenserNummer, fresh);
        return;
    }
    const ListItem& old = orders.item(row);
    // An open row counts the repeat, so Count "2" becomes "3". A finished row keeps the fresh
    // Count 1. Status goes back to "R" in both cases, and the new time restarts the 30 minute
    // expiry from now.
    if (old.subItem(KordalOrderColumn::STATUS) != QLatin1String("F"))
        fresh[KordalOrderColumn::COUNT] = QString::number(old.subItem(KordalOrderColumn::COUNT).toInt() + 1);
    // The subitems are written to the row that setCaption returns, not to the row found before.
    row = orders.setCaption(row, r.DispenserNummer);
    orders.setSubItems(row, fresh);
}

bool ListViewKordalOrderDelete(ListView& orders, const QString& order)
{
    // Scans from the bottom so that the last matching row is the one removed; std::prev(it.base())
    // gives the forward position of the reverse iterator's element.
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
        if (sameOrder(*it, order)) {
            orders.remove(std::prev(it.base()).row());
            return true;
        }
    }
    return false;
}

bool KordalSetFinished(ListView& orders, const QString& worksNumber, const QString& order, const QDateTime& now)
{
    int row = -1;
    // Walks the unit's rows by caption. The first row is kept as a fallback and is replaced when a
    // row of this order turns up: with the unit's rows 2 and 5 and the order in row 5, the result
    // is 5; with no match it is 2.
    for (int r = orders.findCaption(worksNumber); r >= 0; r = orders.findCaption(worksNumber, r + 1)) {
        const bool match = sameOrder(orders.item(r), order);
        if (row < 0 || match)
            row = r;
        if (match)
            break;
    }
    if (row < 0)
        return false;
    orders.setSubItem(row, KordalOrderColumn::STATUS, QStringLiteral("F"));
    // Count goes up on every call, including for a row that is already "F".
    orders.setSubItem(row, KordalOrderColumn::COUNT,
                      QString::number(orders.item(row).subItem(KordalOrderColumn::COUNT).toInt() + 1));
    orders.setSubItem(row, KordalOrderColumn::DATE_TIME, KordalOrderTimeText(now));
    return true;
}

QStringList DeleteExpiredKordalOrders(ListView& orders, const QDateTime& now)
{
    QStringList deleted;
    // Runs bottom-up so that removing a row never shifts a row still to be checked. An "F" row
    // changed 240 s ago is past its 180 s and goes; an "R" row of the same age stays until 1800 s.
    // A row exactly at its limit stays.
    for (int row = orders.count() - 1; row >= 0; --row) {
        const ListItem& item = orders.item(row);
        const QDateTime changed = QDateTime::fromString(item.subItem(KordalOrderColumn::DATE_TIME), TimeFormat);
        const int limit = item.subItem(KordalOrderColumn::STATUS) == QLatin1String("F") ? KordalFinishedExpirySecs
                                                                                        : KordalOpenExpirySecs;
        // A time that cannot be read would keep its row for ever.
        if (!changed.isValid() || changed.secsTo(now) > limit) {
            deleted << item.subItem(KordalOrderColumn::ORDER);
            orders.remove(row);
        }
    }
    return deleted;
}

}  // namespace korvel
