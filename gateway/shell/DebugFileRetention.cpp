/*
 * Picks, from a folder listing, the dated debug files that are older than a number of kept days.
 */
#include "shell/DebugFileRetention.h"

#include <QRegularExpression>

namespace korvel {

QStringList ExpiredDebugFiles(const QStringList& fileNames, const QDate& today, int keepDays)
{
    QStringList expired;
    if (keepDays <= 0)
        return expired;
    static const QRegularExpression debugFile(QStringLiteral("^(\\d{4}\\.\\d{2}\\.\\d{2})_debug\\.txt$"));
    // With keepDays 3, today and the two days before are kept, and a file dated three days back
    // lies before oldestKept.
    const QDate oldestKept = today.addDays(1 - keepDays);
    for (const QString& name : fileNames) {
        const QRegularExpressionMatch match = debugFile.match(name);
        if (!match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy.MM.dd"));
        // A name with an impossible date, such as month 13, matches the pattern but is skipped
        // here.
        if (day.isValid() && day < oldestKept)
            expired << name;
    }
    return expired;
}

}  // namespace korvel
