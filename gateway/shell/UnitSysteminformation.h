#pragma once
// What the gateway tells about the machine it runs on.

#include <QLocale>
#include <QString>

namespace korvel {

// Operating system name and version, e.g. "Debian GNU/Linux 12 (bookworm) 6.1.0".
QString OSName();

// The user's regional setting as "Locale~LocaleName": the system's locale code
// (e.g. "de_DE") and its name as a language tag (e.g. "de-DE").
QString UserLocale();
QString UserLocale(const QLocale& locale);

}  // namespace korvel
