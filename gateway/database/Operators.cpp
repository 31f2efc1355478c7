/*
 * Looks up, lists and renames operators in T_USER, and steps three-digit operator numbers. Both
 * name lookups go through one helper that prepares a query, binds one text parameter and reads the
 * first column of the first row. The display lookup and the rename normalise the number label the
 * same way, so a label such as "007" reaches the row stored as "7". The stepper works on the label
 * text alone and touches no database.
 */
#include "database/Operators.h"

namespace korvel {

namespace {

// Gives column 0 of the first row only; later rows are ignored, and a failed bind or a step
// without a row gives an empty string.
QString firstUsername(SqliteDatabase& db, const QString& sql, const char* parameter, const QString& number)
{
    SqliteStatement query = db.prepare(sql);
    if (query.bindText(parameter, number) && query.step() == SqliteStatement::Step::Row)
        return query.text(0);
    return {};
}

// T_USER's number text: without leading zeros, but operator "000" is "0", not nothing.
QString storedOperatorNumber(const QString& numberLabel)
{
    // An empty label stays empty; only a non-empty label that strips to nothing becomes "0".
    const QString number = withoutLeadingZeros(numberLabel);
    return number.isEmpty() && !numberLabel.isEmpty() ? QStringLiteral("0") : number;
}

}  // namespace

QString GetUsername(SqliteDatabase& db, const QString& bediener, const LogLine& log)
{
    // Unlike ShowUserNameNumber, the number is bound exactly as given, with no zero stripping.
    const QString name = firstUsername(db,
                                       QStringLiteral("SELECT Username\n"
                                                      "FROM T_USER\n"
                                                      "WHERE Usernumber = :Usernumber;"),
                                       ":Usernumber", bediener);
    // An empty std::function tests false, so a page without a log callback simply skips logging.
    if (log)
        log(QStringLiteral("GetUsername:Bediener=%1 Name=%2").arg(bediener, name));
    return name;
}

QString ShowUserNameNumber(SqliteDatabase& db, const QString& userNo, const LogLine& log)
{
    // Only labels longer than one character are normalised, e.g. "010" → "10"; a single character
    // such as "0" is used as is. The log shows the normalised number.
    const QString number = userNo.size() > 1 ? storedOperatorNumber(userNo) : userNo;
    const QString name = firstUsername(db,
                                       QStringLiteral("SELECT Username\n"
                                                      "FROM T_USER\n"
                                                      "WHERE Usernumber = :USER;"),
                                       ":USER", number);
    if (log)
        log(QStringLiteral("ShowUserNameNumber:UserNo=%1 Username=%2").arg(number, name));
    return name;
}

QStringList dispensingOperatorNumbers(SqliteDatabase& db)
{
    QStringList numbers;
    // "Usernumber > 0" leaves operator 0 out of the list.
    SqliteStatement query = db.prepare(QStringLiteral("SELECT DISTINCT Usernumber\n"
                                                      "FROM T_DISPENSING_DATA\n"
                                                      "WHERE Usernumber > 0\n"
                                                      "ORDER BY Usernumber;"));
    // Reads until the step is no longer a row; no dispensing data gives an empty list.
    while (query.step() == SqliteStatement::Step::Row)
        numbers << query.text(0);
    return numbers;
}

bool saveUsername(SqliteDatabase& db, const QString& numberLabel, const QString& name, QString* error)
{
    // Uses the same normalisation as the display lookup, so the row renamed is the one whose name
    // is shown.
    const QString number = storedOperatorNumber(numberLabel);
    return db.executeInTransaction(
        QStringLiteral("UPDATE T_USER\n"
                       "SET Username = :Username\n"
                       "WHERE Usernumber = :Usernumber;"),
        [&](SqliteStatement& s) { return s.bindText(":Username", name) && s.bindText(":Usernumber", number); }, error);
}

QString stepOperatorNumber(const QString& numberLabel, int delta)
{
    constexpr int kLast = 999;
    // A non-numeric label converts to 0, so +1 gives 1 and -1 wraps to 999. Wrapping resets rather
    // than taking a modulus: "999" +1 → 1000 → "001", "001" -1 → 0 → "999".
    int number = numberLabel.toInt() + delta;
    if (number > kLast)
        number = 1;
    if (number < 1)
        number = kLast;
    // Pads to three digits: 7 → "007".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

}  // namespace korvel
