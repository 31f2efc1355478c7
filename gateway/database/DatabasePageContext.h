#pragma once
// What the database pages of the main form need from it, kept narrow so the pages run
// and are tested without the rest of the form.

#include "platform/SqliteDatabase.h"

#include <QString>

#include <functional>

namespace korvel {

// Run-time button captions from the language file (numbers 100-201).
struct ButtonCaptions {
    QString speichern = QStringLiteral("Speichern");  // BUTTON_SPEICHERN
    QString ok = QStringLiteral("OK");                // BUTTON_OK
    QString save = QStringLiteral("Save");            // BUTTON_SAVE
    QString login = QStringLiteral("Anmelden");       // BUTTON_LOGIN
    QString logout = QStringLiteral("Abmelden");      // BUTTON_LOGOUT
};

struct DatabasePageContext {
    // The main connection (lookups and updates); null or closed while there is none.
    SqliteDatabase* db = nullptr;
    std::function<void(const QString&)> writeLog;
    // Settings file access (section, key, default) / (section, key, value).
    std::function<QString(const QString&, const QString&, const QString&)> iniLesen;
    std::function<bool(const QString&, const QString&, const QString&)> iniSchreiben;

    bool databaseOpen() const { return db && db->isOpen(); }
    void log(const QString& line) const
    {
        if (writeLog)
            writeLog(line);
    }
};

}  // namespace korvel
