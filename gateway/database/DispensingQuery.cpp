/*
 * Builds, binds and re-sorts the grid's SQL, and filters what the search field accepts. build
 * keeps the SELECT as separate lines so that sortByColumn can replace the ORDER BY line in place.
 * prepare binds exactly the parameters that build wrote into the text, taking them from the same
 * object's start, end and search. An automatic query has no WHERE clause and binds nothing.
 */
#include "database/DispensingQuery.h"

namespace korvel {

DispensingQuery DispensingQuery::build(bool automatic, const QDate& start, const QDate& end, const QString& search,
                                       const QString& suffix)
{
    DispensingQuery query;
    query.automatic = automatic;
    query.start = start;
    query.end = end;
    // The search is dropped in automatic mode, so prepare never binds :ORDERNUMBER there.
    query.search = automatic ? QString() : search;
    query.lines = QStringList{QStringLiteral("SELECT ID, Ordernumber, Productnumber, Productname, DVX, POINT,"),
                              QStringLiteral("SequenceNumber, Usernumber, Username, Volume, Status,"),
                              QStringLiteral("DispensingDate, DispensingTime, CreateDateTime"),
                              QStringLiteral("FROM T_DISPENSING_DATA")};
    if (!automatic) {
        query.lines << QStringLiteral("WHERE DispensingDate >= :START")
                    << QStringLiteral("AND DispensingDate <= :ENDE");
        if (!query.search.isEmpty())
            query.lines << QStringLiteral("AND Ordernumber Like :ORDERNUMBER");
    }
    // The suffix comes after ORDER BY. It is kAutomaticSuffix or kFilteredSuffix.
    query.lines << QStringLiteral("ORDER BY T_DISPENSING_DATA.ID DESC") << suffix;
    return query;
}

SqliteStatement DispensingQuery::prepare(SqliteDatabase& db, QString* error) const
{
    SqliteStatement statement = db.prepare(text(), error);
    if (!statement.isValid() || automatic)
        return statement;
    // The first failed bind stops the chain, and the caller gets an invalid statement.
    bool bound = statement.bindDate(":START", start) && statement.bindDate(":ENDE", end);
    if (!search.isEmpty())
        bound = bound && statement.bindText(":ORDERNUMBER", QLatin1Char('%') + search + QLatin1Char('%'));
    if (!bound) {
        if (error)
            *error = QStringLiteral("parameter binding failed");
        return {};
    }
    return statement;
}

bool DispensingQuery::sortByColumn(int column)
{
    if (column < 0 || column >= int(kDispensingFields.size()))
        return false;
    const QString field = QString::fromLatin1(kDispensingFields[size_t(column)]);
    // The search runs from the end, so only the last ORDER BY line is rewritten.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString& line = lines[i];
        if (!line.contains(QLatin1String("ORDER BY")))
            continue;
        // Example: for "ORDER BY T_DISPENSING_DATA.ID DESC", column 0 gives ASC and a second call
        // gives DESC again. Any other column starts at DESC.
        const bool descending = !line.contains(field) || line.contains(QLatin1String("ASC"));
        line = QStringLiteral("ORDER BY T_DISPENSING_DATA.") + field +
               (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        return true;
    }
    return false;
}

bool isSearchKeyAllowed(QChar key)
{
    const char16_t c = key.unicode();
    // Letters outside A–Z and a–z are refused, except the six umlauts listed.
    return c == u'\b' || c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z') || QStringView(u"ÄÖÜäöü").contains(key);
}

QString allowedSearchText(const QString& text)
{
    QString allowed;
    for (QChar c : text)
        if (c != u'\b' && isSearchKeyAllowed(c))
            allowed += c;
    return allowed;
}

}  // namespace korvel
