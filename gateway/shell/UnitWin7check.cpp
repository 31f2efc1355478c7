/*
 * Decides from the "Locale~LocaleName" text whether the regional settings earn a notice. It words
 * that notice as a dialog text or as one line, in German or English, and limits the dialog to
 * certain Windows versions by name.
 */
#include "shell/UnitWin7check.h"

#include <QStringList>

namespace korvel {

bool RegionalSettingsNeedNotice(const QString& userLocale)
{
    const QStringList parts = userLocale.split(QLatin1Char('~'));
    // value() gives an empty string for a missing part, so text without "~" has an empty
    // LocaleName.
    const QString locale = parts.value(0);
    const QString localeName = parts.value(1);
    // Either "de-DE" as LocaleName or "0407" within Locale avoids the notice: "de_DE~de-DE"
    // passes, while "en_US~en-US" gets the notice.
    return localeName != QLatin1String("de-DE") && !locale.contains(QLatin1String("0407"));
}

QString RegionalSettingsNotice(const QString& userLocale, const QString& language)
{
    const QStringList parts = userLocale.split(QLatin1Char('~'));
    const QString locale = parts.value(0);
    const QString localeName = parts.value(1);
    // Only exactly "EN" gives English; any other code gives the German text.
    if (language == QLatin1String("EN"))
        return QStringLiteral(
                   "The regional settings of this computer are not German (Germany).\n"
                   "Quantities, dates and exports may look different from what the workshop network expects.\n\n"
                   "Locale: %1\nLocaleName: %2")
            .arg(locale, localeName);
    return QStringLiteral(
               "Die Regionaleinstellungen dieses Computers sind nicht Deutsch (Deutschland).\n"
               "Mengen, Datumsangaben und Exporte können anders aussehen, als das Werkstattnetz erwartet.\n\n"
               "Locale: %1\nLocaleName: %2")
        .arg(locale, localeName);
}

QString RegionalSettingsLine(const QString& userLocale, const QString& language)
{
    const QString localeName = userLocale.split(QLatin1Char('~')).value(1);
    if (language == QLatin1String("EN"))
        return QStringLiteral("Regional settings %1 are not German (Germany): quantities and dates may look different.")
            .arg(localeName);
    return QStringLiteral("Regionaleinstellungen %1 sind nicht Deutsch (Deutschland): Mengen und Datumsangaben "
                          "können abweichen.")
        .arg(localeName);
}

bool RegionalSettingsCheckRunsOn(const QString& osName)
{
    // Names are matched as substrings, so "Windows 10 Pro" counts, while a name containing none of
    // the three gives false.
    for (const char* version : {"Windows 7", "Windows 8", "Windows 10"})
        if (osName.contains(QLatin1String(version)))
            return true;
    return false;
}

}  // namespace korvel
