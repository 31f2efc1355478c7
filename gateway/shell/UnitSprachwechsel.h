#pragma once
// User-interface texts from the language files "DE.ini" / "EN.ini" (section INDEX,
// key = text number) in the speech folder. A missing file or key yields "Error".

#include <QList>
#include <QObject>
#include <QString>

#include <map>

namespace korvel {

class TControl;

// "DE" or "EN"; anything else becomes "DE".
QString NormalizeLanguage(const QString& code);
QString LanguageFilePath(const QString& code);

// One text, reading the file for this call.
QString Sprachtext(const QString& code, int number, const QString& defaultText = QStringLiteral("Error"));

// All texts of one language, read once for applying them to many controls.
class LanguageTexts {
public:
    explicit LanguageTexts(const QString& code);
    QString text(int number) const;
    bool loaded() const { return loaded_; }

private:
    std::map<int, QString> texts_;
    bool loaded_ = false;
};

// Sets caption (key n) and, where the kind shows one, hint (key n + 1) of every control
// with a non-zero text number among the forms' children.
void ApplyLanguageToControls(const QList<QObject*>& forms, const LanguageTexts& texts);

// Copies the shipped language files into the speech folder where they are missing;
// returns the files it could not install.
QStringList InstallLanguageFiles(const QString& speechFolder);

}  // namespace korvel
