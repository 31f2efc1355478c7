/*
 * Writes finished dispensings into T_DISPENSING_DATA and checks whether one is already stored.
 * bindDispensingRow fills the same named parameters for the plain insert and the insert-once
 * statement. Both statements name EndIdent, so they need the column that
 * ensureDispensingIdentityKey adds to an older table. dispensingStatus maps the device end status
 * and litres to the code and text of the Status column.
 */
#include "database/DispensingRecords.h"

#include "database/DbDateTime.h"

#include <sqlite3.h>

namespace korvel {

DispensingStatus dispensingStatus(int abgabestatus, double liter)
{
    switch (abgabestatus) {
    case 3:
    case 5:
        // Example: status 3 with 0.4 litres gives {2, "WARNING"}. With exactly 0.5 litres it gives
        // OK, because the limit itself counts as enough.
        return liter >= kMinimumOkLitres ? DispensingStatus{1, "OK"} : DispensingStatus{2, "WARNING"};
    case 4:
        return {3, "BAD"};
    // Every other status value, unknown ones included, counts as OK.
    default:
        return {1, "OK"};
    }
}

QString withoutLeadingZeros(const QString& number)
{
    qsizetype first = 0;
    // Only '0' characters are skipped, and only at the start. Example: "0120" becomes "120" and
    // "000" becomes empty.
    while (first < number.size() && number[first] == u'0')
        ++first;
    return number.mid(first);
}

namespace {

bool bindDispensingRow(SqliteStatement& s, const DispensingRow& row)
{
    // The chain stops at the first failed bind. The order number is only trimmed here; leading
    // zeros are not removed.
    return s.bindText(":Ordernumber", row.ordernumber.trimmed()) && s.bindText(":Productnumber", row.productnumber) &&
           s.bindText(":Productname", row.productname) && s.bindText(":DVX", row.dvx) &&
           s.bindText(":POINT", row.point) && s.bindText(":SequenceNumber", row.sequenceNumber) &&
           s.bindText(":Usernumber", row.usernumber) && s.bindText(":Username", row.username) &&
           s.bindDouble(":Volume", row.volume) && s.bindInteger(":Status", row.status) &&
           s.bindDate(":DispensingDate", row.dispensingDate) && s.bindTime(":DispensingTime", row.dispensingTime) &&
           s.bindText(":EndIdent", row.endIdent);
}

}  // namespace

bool insertDispensingRow(SqliteDatabase& db, const DispensingRow& row, QString* error)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO T_DISPENSING_DATA\n"
        "(Ordernumber, Productnumber, Productname, DVX, POINT, SequenceNumber, Usernumber, Username, Volume, "
        "Status, DispensingDate, DispensingTime, EndIdent)\n"
        "VALUES\n"
        "(:Ordernumber, :Productnumber, :Productname, :DVX, :POINT, :SequenceNumber, :Usernumber, :Username, "
        ":Volume, :Status, :DispensingDate, :DispensingTime, :EndIdent);");
    // The binder captures row by reference and is used only during this call.
    return db.executeInTransaction(
        sql, [&row](SqliteStatement& s) { return bindDispensingRow(s, row); }, error);
}

StoreOutcome insertDispensingRowOnce(SqliteDatabase& db, const DispensingRow& row, QString* error)
{
    // The NOT EXISTS test and the insert are one statement, so the identity check and the write
    // happen together inside the transaction.
    static const QString sql = QStringLiteral(
        "INSERT INTO T_DISPENSING_DATA\n"
        "(Ordernumber, Productnumber, Productname, DVX, POINT, SequenceNumber, Usernumber, Username, Volume, "
        "Status, DispensingDate, DispensingTime, EndIdent)\n"
        "SELECT :Ordernumber, :Productnumber, :Productname, :DVX, :POINT, :SequenceNumber, :Usernumber, :Username, "
        ":Volume, :Status, :DispensingDate, :DispensingTime, :EndIdent\n"
        "WHERE NOT EXISTS (SELECT 1 FROM T_DISPENSING_DATA WHERE DVX = :DVX AND POINT = :POINT "
        "AND Ordernumber = :Ordernumber AND DispensingDate = :DispensingDate AND DispensingTime = :DispensingTime "
        "AND EndIdent = :EndIdent);");
    SqliteTransaction transaction(db);
    // If the transaction did not start, nothing is prepared, and the connection's last error is
    // reported unless prepare already set one.
    SqliteStatement s = transaction.isActive() ? db.prepare(sql, error) : SqliteStatement();
    if (!s.isValid()) {
        if (error && error->isEmpty())
            *error = db.lastError();
        return StoreOutcome::Failed;
    }
    const bool bound = bindDispensingRow(s, row);
    if (!bound || !s.execute()) {
        if (error)
            *error = bound ? s.lastError() : QStringLiteral("parameter binding failed");
        return StoreOutcome::Failed;
    }
    // sqlite3_changes counts the rows of the last insert on this connection: 1 when the row was
    // stored, 0 when NOT EXISTS found the identity already there.
    const int changes = sqlite3_changes(db.handle());
    // A failed commit reports Failed, even when the insert itself changed a row.
    if (!transaction.commit(error))
        return StoreOutcome::Failed;
    return changes > 0 ? StoreOutcome::Inserted : StoreOutcome::AlreadyStored;
}

bool ensureDispensingIdentityKey(SqliteDatabase& db, QString* error)
{
    bool hasColumn = false;
    SqliteStatement columns = db.prepare(QStringLiteral("PRAGMA table_info(T_DISPENSING_DATA)"), error);
    // Column 1 of table_info is the column name. Every column is scanned.
    while (columns.isValid() && columns.step() == SqliteStatement::Step::Row)
        hasColumn |= columns.text(1) == u"EndIdent";
    columns = SqliteStatement();
    // The DEFAULT '' gives every existing row an empty end mark.
    if (!hasColumn && !db.executeScript(QStringLiteral("ALTER TABLE T_DISPENSING_DATA ADD COLUMN EndIdent "
                                                       "VARCHAR(40) NOT NULL DEFAULT '';"),
                                        error))
        return false;
    // The key without the end mark took two dispensings of one minute for one.
    return db.executeScript(QStringLiteral("DROP INDEX IF EXISTS UX_DISPENSING_IDENTITY;\n"
                                           "CREATE UNIQUE INDEX IF NOT EXISTS UX_DISPENSING_END ON "
                                           "T_DISPENSING_DATA (DVX, POINT, Ordernumber, DispensingDate, "
                                           "DispensingTime, EndIdent);"),
                            error);
}

bool CheckOrderAlreadySaved(SqliteDatabase& db, const QString& auftrag, const QString& productnumber,
                            const QString& datum, const QString& uhrzeit, const QDateTime& now,
                            const std::function<void(const QString&)>& log)
{
    // The device texts are converted using now. The date and time are then bound as separate
    // columns.
    const DbDateTime converted = ConvertToDBDateTime(datum, uhrzeit, now);
    SqliteStatement query = db.prepare(QStringLiteral("SELECT *\n"
                                                      "FROM T_DISPENSING_DATA\n"
                                                      "WHERE Ordernumber = :Ordernumber\n"
                                                      "AND DispensingDate = :DispensingDate\n"
                                                      "AND DispensingTime = :DispensingTime"));
    // saved is true only when every bind succeeds and the first step returns a row. A failed bind
    // or step counts as not saved.
    bool saved = query.bindText(":Ordernumber", withoutLeadingZeros(auftrag).trimmed()) &&
                 query.bindDate(":DispensingDate", converted.date.date()) &&
                 query.bindTime(":DispensingTime", converted.time.time()) && query.step() == SqliteStatement::Step::Row;
    if (log)
        log(QStringLiteral("CheckOrderAlreadySaved:Auftrag=%1 Productnumber=%2 Datum=%3 Zeit=%4 Saved:%5")
                .arg(auftrag, productnumber, datum, uhrzeit, saved ? QStringLiteral("True") : QStringLiteral("False")));
    return saved;
}

}  // namespace korvel
