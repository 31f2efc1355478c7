#include "database/RefusalLog.h"

namespace korvel {

bool ensureRefusalTable(SqliteDatabase& db, QString* error)
{
    return db.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS T_REFUSAL (\n"
                                           "  ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
                                           "  Ordernumber VARCHAR(30),\n"
                                           "  Position VARCHAR(5),\n"
                                           "  DVX VARCHAR(5),\n"
                                           "  POINT VARCHAR(5),\n"
                                           "  Quality VARCHAR(5),\n"
                                           "  Reason VARCHAR(200),\n"
                                           "  Link VARCHAR(5),\n"
                                           "  RefusalDate DATE,\n"
                                           "  RefusalTime TIME );\n"
                                           "CREATE INDEX IF NOT EXISTS IX_REFUSAL_DATE ON T_REFUSAL (RefusalDate);"),
                            error);
}

bool insertRefusalRow(SqliteDatabase& db, const RefusalRow& row, QString* error)
{
    return db.executeInTransaction(
        QStringLiteral("INSERT INTO T_REFUSAL (Ordernumber, Position, DVX, POINT, Quality, Reason, Link, "
                       "RefusalDate, RefusalTime) VALUES (:Ordernumber, :Position, :DVX, :POINT, :Quality, "
                       ":Reason, :Link, :RefusalDate, :RefusalTime)"),
        [&row](SqliteStatement& s) {
            return s.bindText(":Ordernumber", row.order) && s.bindText(":Position", row.position) &&
                   s.bindText(":DVX", row.device) && s.bindText(":POINT", row.point) &&
                   s.bindText(":Quality", row.quality) && s.bindText(":Reason", row.reason) &&
                   s.bindText(":Link", row.link) && s.bindDate(":RefusalDate", row.at.date()) &&
                   s.bindTime(":RefusalTime", row.at.time());
        },
        error);
}

std::vector<RefusalRow> readRefusals(SqliteDatabase& db, const QDate& from, const QDate& to, int limit, QString* error)
{
    std::vector<RefusalRow> rows;
    SqliteStatement s = db.prepare(QStringLiteral("SELECT Ordernumber, Position, DVX, POINT, Quality, Reason, Link, "
                                                  "RefusalDate, RefusalTime FROM T_REFUSAL "
                                                  "WHERE RefusalDate >= :From AND RefusalDate <= :To "
                                                  "ORDER BY ID DESC LIMIT :Limit"),
                                   error);
    if (!s.isValid() || !s.bindDate(":From", from) || !s.bindDate(":To", to) || !s.bindInteger(":Limit", limit))
        return rows;
    SqliteStatement::Step step;
    while ((step = s.step()) == SqliteStatement::Step::Row) {
        RefusalRow row{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), {}};
        row.at = QDateTime(QDate::fromString(s.text(7), QString::fromLatin1(kSqlDateFormat)),
                           QTime::fromString(s.text(8), QString::fromLatin1(kSqlTimeFormat)));
        rows.push_back(std::move(row));
    }
    if (step == SqliteStatement::Step::Error && error)
        *error = s.lastError();
    return rows;
}

QStringList refusalCells(const RefusalRow& row, const QLocale& locale)
{
    return {locale.toString(row.at.date(), QLocale::ShortFormat),
            row.at.time().toString(QStringLiteral("hh:mm:ss")),
            row.order,
            row.position,
            row.device,
            row.point,
            row.quality,
            row.link,
            row.reason};
}

}  // namespace korvel
