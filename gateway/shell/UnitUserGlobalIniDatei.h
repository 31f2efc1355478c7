#pragma once
// Single-key access to the settings file "Korvel.ini" in the settings folder, to any
// named INI file, and to the error file "Error.INI". Every access opens the file and
// closes it again; nothing is cached. IniLesen and IniSchreiben echo to the debug log.
// Files written here are readable by their owner only.
//
// Booleans are stored as "1"/"0" and read as an integer: non-zero is true; empty,
// missing or not a number reads as the default.

#include <QDateTime>
#include <QString>

namespace korvel {

QString SettingsFilePath();

// Keys whose values never reach the log (the administrator password, the service keys):
// IniLesen and IniSchreiben show "***" for them.
bool IsSecretSetting(const QString& section, const QString& key);
QString ErrorFilePath();

// A file that exists but cannot be read logs the reason and yields the default.
QString IniLesen(const QString& section, const QString& key, const QString& defaultValue);
// A failed write is logged and shown in a message box; returns false then.
bool IniSchreiben(const QString& section, const QString& key, const QString& value);

bool IniLesenBool(const QString& section, const QString& key, bool defaultValue = false);
bool IniSchreibenBool(const QString& section, const QString& key, bool value);
bool IniSectionExists(const QString& section);
bool IniEraseSection(const QString& section);

QString IniLesenDatei(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
bool IniLesenBoolDatei(const QString& file, const QString& section, const QString& key, bool defaultValue = false);
bool IniSchreibenDatei(const QString& file, const QString& section, const QString& key, const QString& value);
bool IniSchreibenBoolDatei(const QString& file, const QString& section, const QString& key, bool value);

// Key of an error entry: local time "dd.mm.yy - hh:mm:ss", so one entry per second.
QString ErrorEntryKey(const QDateTime& when);
// Writes one entry into "Error.INI"; failures are logged only (the error path must not raise).
bool ErrorIniSchreiben(const QString& section, const QString& key, const QString& value);

}  // namespace korvel
