/*
 * Describes the host system and the user's locale as text for the gateway.
 */
#include "shell/UnitSysteminformation.h"

#include <QSysInfo>

namespace korvel {

QString OSName()
{
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty() || name == QLatin1String("Unknown"))
        name = QStringLiteral("Unbekanntes System");
    const QString kernel = QSysInfo::kernelVersion();
    // Trimming removes stray spaces when either part is blank.
    return (kernel.isEmpty() ? name : name + QLatin1Char(' ') + kernel).trimmed();
}

QString UserLocale(const QLocale& locale)
{
    QString tag = locale.name();  // "de_DE"
    // The copy leaves tag unchanged for the first half, so "de_DE" gives "de_DE~de-DE".
    return tag + QLatin1Char('~') + QString(tag).replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString UserLocale()
{
    return UserLocale(QLocale::system());
}

}  // namespace korvel
