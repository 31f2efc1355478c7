#include "database/DispensingRecords.h"

#include "database/DbDateTime.h"

namespace korvel {

DispensingStatus dispensingStatus(int abgabestatus, double liter)
{
    switch (abgabestatus) {
    case 3:
    case 5:
        return liter >= kMinimumOkLitres ? DispensingStatus{1, "OK"} : DispensingStatus{2, "WARNING"};
    case 4:
        return {3, "BAD"};
    default:
        return {1, "OK"};
    }
}

QString withoutLeadingZeros(const QString& number)
{
    qsizetype first = 0;
    while (first < number.size() && number[first] == u'0')
        ++first;
    return number.mid(first);
}

bool insertDispensingRow(SqliteDatabase& db, const DispensingRow& row, QString* error)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO T_DISPENSING_DATA\n"
        "(Ordernumber, Productnumber, Productname, DVX, POINT, SequenceNumber, Usernumber, Username, Volume, "
        "Status, DispensingDate, DispensingTime)\n"
        "VALUES\n"
        "(:Ordernumber, :Productnumber, :Productname, :DVX, :POINT, :SequenceNumber, :Usernumber, :Username, "
        ":Volume, :Status, :DispensingDate, :DispensingTime);");
    return db.executeInTransaction(
        sql,
        [&row](SqliteStatement& s) {
            return s.bindText(":Ordernumber", row.ordernumber.trimmed()) &&
                   s.bindText(":Productnumber", row.productnumber) &&
                   s.bindText(":Productname", row.productname) && s.bindText(":DVX", row.dvx) &&
                   s.bindText(":POINT", row.point) && s.bindText(":SequenceNumber", row.sequenceNumber) &&
                   s.bindText(":Usernumber", row.usernumber) && s.bindText(":Username", row.username) &&
                   s.bindDouble(":Volume", row.volume) && s.bindInteger(":Status", row.status) &&
                   s.bindDate(":DispensingDate", row.dispensingDate) &&
                   s.bindTime(":DispensingTime", row.dispensingTime);
        },
        error);
}

bool CheckOrderAlreadySaved(SqliteDatabase& db, const QString& auftrag, const QString& productnumber,
                            const QString& datum, const QString& uhrzeit, const QDateTime& now,
                            const std::function<void(const QString&)>& log)
{
    const DbDateTime converted = ConvertToDBDateTime(datum, uhrzeit, now);
    SqliteStatement query = db.prepare(QStringLiteral("SELECT *\n"
                                                      "FROM T_DISPENSING_DATA\n"
                                                      "WHERE Ordernumber = :Ordernumber\n"
                                                      "AND DispensingDate = :DispensingDate\n"
                                                      "AND DispensingTime = :DispensingTime"));
    bool saved = query.bindText(":Ordernumber", withoutLeadingZeros(auftrag).trimmed()) &&
                 query.bindDate(":DispensingDate", converted.date.date()) &&
                 query.bindTime(":DispensingTime", converted.time.time()) &&
                 query.step() == SqliteStatement::Step::Row;
    if (log)
        log(QStringLiteral("CheckOrderAlreadySaved:Auftrag=%1 Productnumber=%2 Datum=%3 Zeit=%4 Saved:%5")
                .arg(auftrag, productnumber, datum, uhrzeit, saved ? QStringLiteral("True") : QStringLiteral("False")));
    return saved;
}

} // namespace korvel
