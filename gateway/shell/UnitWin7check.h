#pragma once
// The regional-settings check after start: the gateway's number and date texts assume
// German regional settings, so other settings earn the user a notice.

#include <QString>

namespace korvel {

// True when the settings ("Locale~LocaleName", see UserLocale) are not German and the
// notice should be shown.
bool RegionalSettingsNeedNotice(const QString& userLocale);

// The notice with both values, in the given language ("DE" or "EN").
QString RegionalSettingsNotice(const QString& userLocale, const QString& language);
// The same as one line for the gateway tab.
QString RegionalSettingsLine(const QString& userLocale, const QString& language);

// Whether the check runs as a dialog after start: only on the Windows versions whose
// regional settings it reads (never on Linux, where the line on the gateway tab says it).
bool RegionalSettingsCheckRunsOn(const QString& osName);

}  // namespace korvel
