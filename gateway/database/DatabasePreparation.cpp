/*
 * Fills a new database with fixed rows through one shared loop. Each fill supplies its SQL, a row
 * count and a binder that turns the row index into parameter values. insertRows prepares the
 * statement once, then binds and runs it per row, optionally commits per row, and reports
 * progress.
 */
#include "database/DatabasePreparation.h"

#include <optional>

namespace korvel {

namespace {

using Binder = std::function<bool(SqliteStatement&, int)>;

// Runs the insert once per row; each row in a transaction of its own when asked.
bool insertRows(SqliteDatabase& db, RowTransactions mode, const QString& sql, int total, const Binder& bind,
                const PreparationProgress& progress, QString* error)
{
    SqliteStatement statement = db.prepare(sql, error);
    if (!statement.isValid())
        return false;
    for (int i = 0; i < total; ++i) {
        // In Each mode the transaction lives for one loop pass, so on a bind or execute failure it
        // goes out of scope uncommitted.
        std::optional<SqliteTransaction> transaction;
        if (mode == RowTransactions::Each)
            transaction.emplace(db);
        // Reset before binding so the single prepared statement can run again for the next row.
        statement.reset();
        if (!bind(statement, i) || !statement.execute()) {
            if (error)
                *error = statement.lastError();
            return false;
        }
        if (transaction && !transaction->commit(error))
            return false;
        // A progress callback that returns false ends the fill early but still counts as success;
        // the rows done so far are kept.
        if (progress && !progress(i + 1, total))
            return true;
    }
    return true;
}

}  // namespace

bool fillUsers(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress, QString* error)
{
    return insertRows(
        db, mode, QStringLiteral("INSERT INTO T_USER (Usernumber, Username) VALUES (:Usernumber, :Username);"),
        kPreparedUsers,
        [](SqliteStatement& s, int i) {
            // Number and name are both the index, "0" to "999".
            return s.bindText(":Usernumber", QString::number(i)) && s.bindText(":Username", QString::number(i));
        },
        progress, error);
}

bool fillQualities(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress, QString* error)
{
    constexpr int kPoints = 10;
    return insertRows(
        db, mode,
        QStringLiteral("INSERT INTO T_QUALITY (DVX, POINT, Quality, Account, Tanknumber) "
                       "VALUES (:DVX, :POINT, :QUALITY, :ACCOUNT, :TANKNR);"),
        kPreparedControllers * kPoints,
        [](SqliteStatement& s, int i) {
            // For i = 17 this gives DVX 2, point 8, product 3, quality "013", and account and tank
            // number 18. Points 1-5 and 6-10 share products 1-5, over 40 * 10 = 400 rows.
            const int point = i % kPoints + 1;
            const int product = point > 5 ? point - 5 : point;
            const QString count = QString::number(i + 1);
            return s.bindText(":DVX", QString::number(i / kPoints + 1)) &&
                   s.bindText(":POINT", QString::number(point)) &&
                   s.bindText(":QUALITY", QStringLiteral("01") + QString::number(product)) &&
                   s.bindText(":ACCOUNT", count) && s.bindText(":TANKNR", count);
        },
        progress, error);
}

bool fillQualityNames(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress, QString* error)
{
    return insertRows(
        db, mode,
        QStringLiteral("INSERT INTO T_QUALITYNAME (Quality, Qualityname, Itemnumber) "
                       "VALUES (:QUALITY, :Qualityname, :Itemnumber);"),
        kPreparedQualityNames,
        [](SqliteStatement& s, int i) {
            // Zero-padded to three digits: i = 7 gives "007" for quality, name and item number
            // alike.
            const QString quality = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            return s.bindText(":QUALITY", quality) && s.bindText(":Qualityname", quality) &&
                   s.bindText(":Itemnumber", quality);
        },
        progress, error);
}

}  // namespace korvel
