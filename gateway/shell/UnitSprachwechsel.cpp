/*
 * Looks up user-interface texts by number in the per-language INI files in the speech folder, and
 * installs those files from the program's resources. Sprachtext reads one text per call.
 * LanguageTexts reads a whole file once, and ApplyLanguageToControls spreads it over the captions
 * and hints of numbered controls. Each path comes from UserFolders, so the folders must be set
 * before any lookup.
 */
#include "shell/UnitSprachwechsel.h"

#include "platform/Controls.h"
#include "platform/IniFile.h"
#include "shell/DataFolders.h"
#include "shell/UnitDef.h"

#include <QDir>
#include <QFile>

namespace korvel {

namespace {

const QString kIndexSection = QStringLiteral("INDEX");

}  // namespace

QString NormalizeLanguage(const QString& code)
{
    // Case matters: "en" becomes "DE".
    return code == QLatin1String("EN") ? QStringLiteral("EN") : QStringLiteral("DE");
}

QString LanguageFilePath(const QString& code)
{
    return UserFolders().DirUserSpeechFiles + code + QStringLiteral(".ini");
}

QString Sprachtext(const QString& code, int number, const QString& defaultText)
{
    IniFile ini(LanguageFilePath(code));
    // A file that cannot be read gives the caller's default instead of the text.
    if (!ini.load())
        return defaultText;
    return ini.readString(kIndexSection, QString::number(number), defaultText);
}

LanguageTexts::LanguageTexts(const QString& code)
{
    IniFile ini(LanguageFilePath(code));
    // loaded_ stays false for a missing or unreadable file, and every text() call then gives the
    // missing-key text.
    if (!QFile::exists(ini.path()) || !ini.load())
        return;
    loaded_ = true;
    for (const QString& key : ini.keys(kIndexSection)) {
        bool ok = false;
        // Keys are trimmed, so " 12" and "12" both give number 12; keys that are not numbers are
        // skipped.
        const int number = key.trimmed().toInt(&ok);
        if (ok && !texts_.count(number))  // the first of two equal keys wins, as a lookup would
            texts_[number] = ini.readString(kIndexSection, key);
    }
}

QString LanguageTexts::text(int number) const
{
    const auto it = texts_.find(number);
    return it == texts_.end() ? QString::fromLatin1(kMissingText) : it->second;
}

void ApplyLanguageToControls(const QList<QObject*>& forms, const LanguageTexts& texts)
{
    for (QObject* form : forms) {
        for (TControl* control : form->findChildren<TControl*>()) {
            const int number = control->TextNumber();
            if (number == 0)
                continue;
            control->setCaption(texts.text(number));
            // Hints use the next number: a control with text number 140 gets caption 140 and hint
            // 141.
            if (control->takesHint())
                control->setHint(texts.text(number + 1));
        }
    }
}

namespace {

// A language file from an earlier version lacks the texts added since: add them and keep
// every text the workshop has (its own wording stays).
bool AddMissingTexts(const QString& shipped, const QString& target)
{
    IniFile source(shipped), installed(target);
    if (!source.load() || !installed.load())
        return false;
    // Each write comes before "|| added" below, so it still runs once added is already true.
    bool added = false;
    for (const QString& section : source.sections())
        for (const QString& key : source.keys(section))
            if (!installed.valueExists(section, key))
                added = installed.writeString(section, key, source.readString(section, key)) || added;
    // Saves only when a key was added; a file that already has every key is left untouched and
    // counts as done.
    return !added || installed.save();
}

bool CopyShippedFile(const QString& shipped, const QString& target)
{
    // QFile::copy keeps the resource's read-only mode; the database set-up writes keys later.
    return QFile::copy(shipped, target) &&
           QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

QStringList InstallLanguageFiles(const QString& speechFolder)
{
    QStringList failed;
    QDir().mkpath(speechFolder);
    for (const char* name : {"DE.ini", "EN.ini"}) {
        const QString target = speechFolder + QString::fromLatin1(name);
        const QString shipped = QStringLiteral(":/korvel/data/") + QString::fromLatin1(name);
        // An existing file is only merged with the shipped keys; a missing one is copied from the
        // ":/korvel/data/" resources.
        const bool done =
            QFile::exists(target) ? AddMissingTexts(shipped, target) : CopyShippedFile(shipped, target);
        if (!done)
            failed << target;
    }
    return failed;
}

}  // namespace korvel
