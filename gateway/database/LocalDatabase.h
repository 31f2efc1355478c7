#pragma once
// The local database "rvl.db": first-start installation, opening, and the version
// check that brings an older file to the current schema version.

#include "platform/SqliteDatabase.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace korvel {

inline constexpr int kDatabaseVersion = 300;
inline constexpr const char* kDatabaseFileName = "rvl.db";

// The schema as shipped with the program.
QString databaseSchema();

// Creates the file with the schema and the prepared operators and qualities when it is
// missing. The file appears complete or not at all. True when the file exists after.
bool installDatabaseIfMissing(const QString& path, QString* error = nullptr);

// Opens an existing file; a missing file is no error (*error stays empty), just false.
bool openDatabaseFile(SqliteDatabase& db, const QString& path, QString* error = nullptr);

struct VersionUpdateHooks {
    // Writes the two length notes into the language files and labels.
    std::function<void()> writeLengthNotes;
    // An entry of the error file: section, key, value.
    std::function<void(const QString&, const QString&, const QString&)> writeError;
};

enum class VersionUpdate { Current, Created, Updated, Failed };

// Reads T_VERSION and brings it to kDatabaseVersion. Error entries are keyed by
// Clock::now().
VersionUpdate UpdateDatabaseVersion(SqliteDatabase& db, const VersionUpdateHooks& hooks);

// Writes keys 5080 and 5090 of both language files in the given folder.
bool writeLengthNotesToLanguageFiles(const QString& speechFolder, QString* error = nullptr);

}  // namespace korvel
