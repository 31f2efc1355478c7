/*
 * Creates the local database file when it is missing, opens it, and brings its T_VERSION record to
 * kDatabaseVersion. installDatabaseIfMissing builds a complete database beside the target in one
 * transaction and renames it into place. openDatabaseFile opens only a file that exists.
 * UpdateDatabaseVersion reads the stored version, creates T_VERSION where needed, calls the hooks
 * and writes the current version. writeLengthNotesToLanguageFiles writes one note under two keys
 * of each language file.
 */
#include "database/LocalDatabase.h"

#include "database/DatabasePreparation.h"
#include "database/DatabaseSchemaText.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {

// Reads the version; 1 when there is no T_VERSION table, -1 when it cannot be read.
int storedVersion(SqliteDatabase& db)
{
    // A database without T_VERSION reports 1, the value UpdateDatabaseVersion treats as having had
    // no version table.
    const QStringList tables = db.tableNames(QStringLiteral("T_VERSION"));
    if (!tables.contains(QStringLiteral("T_VERSION")))
        return 1;
    SqliteStatement query = db.prepare(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1"));
    switch (query.step()) {
    case SqliteStatement::Step::Row:
        return int(query.integer(0));
    case SqliteStatement::Step::Done:
        return 0;  // table without its row: brought up like any other old version
    case SqliteStatement::Step::Error:
        break;
    }
    return -1;
}

bool createVersionTable(SqliteDatabase& db, QString* error)
{
    // Each statement on its own: the insert fails (and is rolled back) when row 1 exists.
    db.executeInTransaction(QStringLiteral("CREATE TABLE IF NOT EXISTS T_VERSION (\n"
                                           "Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
                                           "Softwareversion INTEGER NULL )"),
                            {}, error);
    // No error pointer is passed, so a failed insert of an existing row reports nothing. Success
    // is judged only by whether the table exists.
    db.executeInTransaction(QStringLiteral("INSERT INTO T_VERSION\n"
                                           "(Id, Softwareversion)\n"
                                           "VALUES\n"
                                           "(1, 300)"),
                            {}, nullptr);
    return db.tableNames(QStringLiteral("T_VERSION")).contains(QStringLiteral("T_VERSION"));
}

bool setVersion(SqliteDatabase& db, QString* error)
{
    // Only row 1 carries the version.
    return db.executeInTransaction(
        QStringLiteral("UPDATE T_VERSION SET Softwareversion = :Softwareversion WHERE Id = 1"),
        [](SqliteStatement& s) { return s.bindInteger(":Softwareversion", kDatabaseVersion); }, error);
}

bool fillNewDatabase(SqliteDatabase& db, QString* error)
{
    SqliteTransaction transaction(db);
    // The schema and the three fills share this transaction. The first failing step stops the
    // chain before commit, so nothing of it is kept.
    return transaction.isActive() && db.executeScript(databaseSchema(), error) &&
           fillUsers(db, RowTransactions::Caller, {}, error) && fillQualities(db, RowTransactions::Caller, {}, error) &&
           fillQualityNames(db, RowTransactions::Caller, {}, error) && transaction.commit(error);
}

}  // namespace

QString databaseSchema()
{
    return QString::fromUtf8(kDatabaseSchemaText);
}

bool installDatabaseIfMissing(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    // Creates the target's folder first, so the build file can be created.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Built beside the target and renamed, so a failure leaves no half-filled file.
    const QString building = path + QStringLiteral(".new");
    // Leftovers of an earlier failed build, with their WAL and shared-memory files, are removed
    // first.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(building + suffix);
    bool ok = false;
    {
        // The scope closes the connection before the rename.
        SqliteDatabase db;
        ok = db.open(building, SqliteDatabase::OpenMode::ReadWriteCreate, error) && fillNewDatabase(db, error) &&
             db.executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"), error);
    }
    if (ok && !QFile::rename(building, path)) {
        ok = QFileInfo::exists(path);  // someone else installed it meanwhile
        if (!ok && error)
            *error = QStringLiteral("cannot rename %1 to %2").arg(building, path);
    }
    // Runs on success and on failure. After a successful rename, only side files can be left.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(building + suffix);
    return ok;
}

bool openDatabaseFile(SqliteDatabase& db, const QString& path, QString* error)
{
    // The error is cleared first, so a missing file returns false with an empty reason.
    if (error)
        error->clear();
    if (!QFileInfo::exists(path))
        return false;
    return db.open(path, SqliteDatabase::OpenMode::ReadWrite, error);
}

VersionUpdate UpdateDatabaseVersion(SqliteDatabase& db, const VersionUpdateHooks& hooks)
{
    if (!db.isOpen())
        return VersionUpdate::Failed;
    const int version = storedVersion(db);
    // A current version returns before anything is written.
    if (version == kDatabaseVersion)
        return VersionUpdate::Current;
    QString error;
    // Reports the error through the hook with a timestamp and returns Failed.
    const auto fail = [&] {
        if (hooks.writeError) {
            hooks.writeError(QStringLiteral("Exception"), Clock::now().toString(QStringLiteral("dd.MM.yy - hh:mm:ss")),
                             QStringLiteral(" # ") + error);
        }
        return VersionUpdate::Failed;
    };
    if (version == -1) {
        error = db.lastError();
        return fail();
    }
    // For an older version the table is ensured and the notes are written. Version 1 returns
    // Created and keeps the value row 1 was inserted with. Version 0 gets its row and then the
    // current version. A stored version above kDatabaseVersion skips this block and is overwritten
    // by setVersion.
    if (version < kDatabaseVersion) {
        if (!createVersionTable(db, &error))
            return fail();
        if (hooks.writeLengthNotes)
            hooks.writeLengthNotes();
        if (version == 1)
            return VersionUpdate::Created;
    }
    return setVersion(db, &error) ? VersionUpdate::Updated : fail();
}

bool writeLengthNotesToLanguageFiles(const QString& speechFolder, QString* error)
{
    struct Note {
        const char* file;
        const char* text;
    };
    // A failed load or save returns at once, possibly after DE.ini has already been saved.
    for (Note note : {Note{"DE.ini", "( 1..22 Zeichen )"}, Note{"EN.ini", "( 1..22 signs )"}}) {
        IniFile ini(QDir(speechFolder).filePath(QString::fromLatin1(note.file)));
        if (!ini.load(error))
            return false;
        // The same note goes under keys 5080 and 5090 of section INDEX.
        ini.writeString(QStringLiteral("INDEX"), QStringLiteral("5080"), QString::fromUtf8(note.text));
        ini.writeString(QStringLiteral("INDEX"), QStringLiteral("5090"), QString::fromUtf8(note.text));
        if (!ini.save(error))
            return false;
    }
    return true;
}

}  // namespace korvel
