/*
 * Reads and writes single INI keys and reopens the file on every call. Reads go through load,
 * which logs a read failure and then answers with defaults. Writes go through modify, which loads,
 * applies one change and saves; it reports failures in the log and, unless told otherwise, in a
 * message box. The settings and error files are saved readable by their owner only, and values of
 * secret keys are masked in the log.
 */
#include "shell/UnitUserGlobalIniDatei.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shell/DataFolders.h"
#include "shell/UnitDef.h"
#include "shell/Unit_Console.h"

#include <QFileInfo>

namespace korvel {

namespace {

// Sets whether a failed change also shows a dialog; the error file uses LogOnly.
enum class OnWriteError { ShowMessage, LogOnly };

// Loads the file; a read error is logged and leaves the INI empty, so reads give defaults.
IniFile load(const QString& path)
{
    IniFile ini(path);
    QString error;
    if (!ini.load(&error))
        WriteLog(QStringLiteral("IniFile:") + error);
    return ini;
}

void reportWriteError(const QString& what, OnWriteError onError)
{
    WriteLog(QStringLiteral("IniFile:") + what);
    if (onError == OnWriteError::ShowMessage)
        Dialogs::messageBox(what, QString::fromLatin1(kProgramCaption), DlgOk, DialogIcon::Error);
}

// Changes one file by change(); false when the file cannot be read or written.
template <typename Change>
bool modify(const QString& path, Change change, OnWriteError onError = OnWriteError::ShowMessage)
{
    IniFile ini(path);
    QString error;
    if (!ini.load(&error)) {
        // Writing on top of an unreadable file would replace content we never saw.
        reportWriteError(error, onError);
        return false;
    }
    // A change that returns false counts as a failure even though the file was read.
    if (!change(ini)) {
        reportWriteError(QStringLiteral("cannot store the value in %1").arg(path), onError);
        return false;
    }
    // The settings hold the password hash and the service keys; errors may quote them.
    const bool secret = path == SettingsFilePath() || path == ErrorFilePath();
    if (!ini.save(&error, secret ? FileAccess::OwnerOnly : FileAccess::Default)) {
        reportWriteError(error, onError);
        return false;
    }
    return true;
}

QString boolText(bool value)
{
    // Written as "1" or "0" so that readInteger in IniLesenBoolDatei reads them back as 1 and 0.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString logLine(const char* operation, const QString& path, const QString& section, const QString& key,
                const QString& value)
{
    // Empty values stay visible, so the log still shows that a secret key is unset.
    const QString shown = IsSecretSetting(section, key) && !value.isEmpty() ? QStringLiteral("***") : value;
    return QString::fromLatin1(operation) + path + QLatin1Char(' ') + section + QLatin1Char(' ') + key +
           QStringLiteral(" :") + shown;
}

}  // namespace

bool IsSecretSetting(const QString& section, const QString& key)
{
    // Each pair is matched without regard to case, so "setting"/"pwd" is secret too.
    static const struct {
        const char* section;
        const char* key;
    } secrets[] = {{"SETTING", "PWD"}, {"RVL", "OrderKey"}, {"RVL", "DataKey"}};
    for (const auto& secret : secrets) {
        if (section.compare(QLatin1String(secret.section), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(secret.key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SettingsFilePath()
{
    return UserFolders().DirUserData + QString::fromLatin1(kSettingsFileName);
}

QString ErrorFilePath()
{
    return UserFolders().DirUserData + QString::fromLatin1(kErrorFileName);
}

QString IniLesen(const QString& section, const QString& key, const QString& defaultValue)
{
    const QString value = load(SettingsFilePath()).readString(section, key, defaultValue);
    // The logged value is the one returned, so for a missing key the log shows the default.
    WriteLog(logLine("IniLesen:", SettingsFilePath(), section, key, value));
    return value;
}

bool IniSchreiben(const QString& section, const QString& key, const QString& value)
{
    // Logged before the write, so the line appears even when the write then fails.
    WriteLog(logLine("IniSchreiben:", SettingsFilePath(), section, key, value));
    return IniSchreibenDatei(SettingsFilePath(), section, key, value);
}

bool IniLesenBool(const QString& section, const QString& key, bool defaultValue)
{
    return IniLesenBoolDatei(SettingsFilePath(), section, key, defaultValue);
}

bool IniSchreibenBool(const QString& section, const QString& key, bool value)
{
    // Unlike IniSchreiben, this writes no log line.
    return IniSchreibenDatei(SettingsFilePath(), section, key, boolText(value));
}

bool IniSectionExists(const QString& section)
{
    return load(SettingsFilePath()).sectionExists(section);
}

bool IniEraseSection(const QString& section)
{
    return modify(SettingsFilePath(), [&](IniFile& ini) {
        ini.eraseSection(section);
        // Always true, so only a failed load or save makes the erase fail.
        return true;
    });
}

QString IniLesenDatei(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    return load(file).readString(section, key, defaultValue);
}

bool IniLesenBoolDatei(const QString& file, const QString& section, const QString& key, bool defaultValue)
{
    // defaultValue is passed as 1 or 0, so an absent key comes back as the same bool.
    return load(file).readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniSchreibenDatei(const QString& file, const QString& section, const QString& key, const QString& value)
{
    return modify(file, [&](IniFile& ini) { return ini.writeString(section, key, value); });
}

bool IniSchreibenBoolDatei(const QString& file, const QString& section, const QString& key, bool value)
{
    return IniSchreibenDatei(file, section, key, boolText(value));
}

QString ErrorEntryKey(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd.MM.yy - hh:mm:ss"));
}

bool ErrorIniSchreiben(const QString& section, const QString& key, const QString& value)
{
    // Messages may span lines; the entry keeps them on one.
    QString oneLine = value;
    // CR and LF each become one space, so "a\r\nb" becomes "a  b" with two spaces.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // LogOnly keeps dialogs off the error path.
    return modify(
        ErrorFilePath(), [&](IniFile& ini) { return ini.writeString(section, key, oneLine); }, OnWriteError::LogOnly);
}

}  // namespace korvel
