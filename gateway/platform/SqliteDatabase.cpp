/*
 * Wraps the SQLite C handles in owning objects. SqliteDatabase holds the connection, and prepare()
 * hands out SqliteStatement objects that finalize their sqlite3_stmt on destruction; each
 * statement keeps the connection pointer only to read error text. SqliteTransaction drives BEGIN,
 * COMMIT and ROLLBACK through executeScript. Failures come back as false or an invalid statement,
 * plus an optional QString filled from SQLite's message. close uses sqlite3_close_v2, which defers
 * the actual close until statements still alive are finalized.
 */
#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace korvel {

namespace {

QString errorText(sqlite3* db)
{
    // Without a connection there is no SQLite message to read, so a fixed text is returned.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("database not open");
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

// --- statement ---------------------------------------------------------------------

SqliteStatement::~SqliteStatement()
{
    // sqlite3_finalize on null is a no-op, so moved-from and invalid statements need no check.
    sqlite3_finalize(stmt_);
}

// The source is left empty, so its destructor finalizes nothing.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
    , stmt_(std::exchange(other.stmt_, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalized before the other's is taken over.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

int SqliteStatement::parameterIndex(const char* name) const
{
    // SQLite numbers parameters from 1 and returns 0 for an unknown name, which every bind method
    // treats as failure; the name includes its prefix, e.g. ":PATTERN".
    return stmt_ ? sqlite3_bind_parameter_index(stmt_, name) : 0;
}

bool SqliteStatement::bindText(const char* name, const QString& value)
{
    const int index = parameterIndex(name);
    if (index == 0)
        return false;
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return; the explicit length means no terminating zero is needed.
    return sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(const char* name, double value)
{
    const int index = parameterIndex(name);
    return index != 0 && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindInteger(const char* name, qint64 value)
{
    const int index = parameterIndex(name);
    return index != 0 && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindDate(const char* name, const QDate& value)
{
    return bindText(name, value.toString(QLatin1String(kSqlDateFormat)));
}

bool SqliteStatement::bindTime(const char* name, const QTime& value)
{
    return bindText(name, value.toString(QLatin1String(kSqlTimeFormat)));
}

bool SqliteStatement::bindDateTime(const char* name, const QDateTime& value)
{
    return bindText(name, value.toString(QLatin1String(kSqlDateTimeFormat)));
}

bool SqliteStatement::bindNull(const char* name)
{
    const int index = parameterIndex(name);
    return index != 0 && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::step()
{
    if (!stmt_)
        return Step::Error;
    // Any other code, such as SQLITE_BUSY after the busy timeout or a constraint failure, becomes
    // Error.
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

bool SqliteStatement::execute()
{
    // Rows produced on the way are stepped over and discarded.
    for (;;) {
        switch (step()) {
        case Step::Row:
            continue;
        case Step::Done:
            return true;
        case Step::Error:
            return false;
        }
    }
}

void SqliteStatement::reset()
{
    if (stmt_)
        sqlite3_reset(stmt_);
}

int SqliteStatement::columnCount() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString SqliteStatement::columnName(int column) const
{
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, column)) : QString();
}

bool SqliteStatement::isNull(int column) const
{
    // With no statement every column counts as NULL.
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    if (!stmt_)
        return {};
    // column_text is read before column_bytes so the byte count matches the converted text; a NULL
    // value gives a null pointer and an empty QString.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
}

qint64 SqliteStatement::integer(int column) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

double SqliteStatement::real(int column) const
{
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0;
}

QString SqliteStatement::lastError() const
{
    return errorText(db_);
}

// --- connection --------------------------------------------------------------------

SqliteDatabase::~SqliteDatabase()
{
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
    , path_(std::move(other.path_))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool SqliteDatabase::open(const QString& path, OpenMode mode, QString* error)
{
    // Any previous connection is closed first, so a failed open leaves the object closed.
    close();
    // FULLMUTEX opens in serialized mode; without CREATE a missing file fails to open.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails; its message is used when present,
    // and it is closed either way, closing null being a no-op.
    if (rc != SQLITE_OK) {
        setError(error, db ? errorText(db) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    path_ = path;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Reading the schema proves the file is a database before anyone relies on it.
    if (!executeScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                      "SELECT count(*) FROM sqlite_master;"),
                       error)) {
        // E.g. a file that is not a database fails the schema read; closing leaves isOpen() false.
        close();
        return false;
    }
    return true;
}

void SqliteDatabase::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        // Resetting the handle makes a second close do nothing.
        db_ = nullptr;
    }
}

SqliteStatement SqliteDatabase::prepare(const QString& sql, QString* error)
{
    if (!db_) {
        setError(error, errorText(nullptr));
        return {};
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // SQL with no statement in it, such as empty text, prepares with SQLITE_OK and a null stmt,
    // which also yields an invalid statement but sets no error.
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        setError(error, errorText(db_));
        sqlite3_finalize(stmt);
        return {};
    }
    return SqliteStatement(db_, stmt);
}

bool SqliteDatabase::executeScript(const QString& sql, QString* error)
{
    if (!db_) {
        setError(error, errorText(nullptr));
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message comes from sqlite3_exec and must be freed with sqlite3_free; it is preferred
        // over the connection's last error.
        setError(error, message ? QString::fromUtf8(message) : errorText(db_));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDatabase::executeInTransaction(const QString& sql, const std::function<bool(SqliteStatement&)>& bind,
                                          QString* error)
{
    // The transaction is declared before the statement, so on any early return the statement is
    // finalized before the transaction's destructor rolls back.
    SqliteTransaction transaction(*this);
    if (!transaction.isActive()) {
        setError(error, lastError());
        return false;
    }
    SqliteStatement statement = prepare(sql, error);
    if (!statement.isValid())
        return false;
    // A null bind function means the statement has no parameters.
    if (bind && !bind(statement)) {
        setError(error, QStringLiteral("parameter binding failed"));
        return false;
    }
    if (!statement.execute()) {
        setError(error, statement.lastError());
        return false;
    }
    return transaction.commit(error);
}

QStringList SqliteDatabase::tableNames(const QString& likePattern)
{
    QStringList names;
    SqliteStatement statement =
        prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE :PATTERN "
                               "ORDER BY name;"));
    // When prepare fails, the statement has no parameters, so binding fails and the list stays
    // empty; a step error ends the loop with the names read so far.
    if (!statement.bindText(":PATTERN", likePattern))
        return names;
    while (statement.step() == SqliteStatement::Step::Row)
        names << statement.text(0);
    return names;
}

QString SqliteDatabase::lastError() const
{
    return errorText(db_);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// --- transaction -------------------------------------------------------------------

SqliteTransaction::SqliteTransaction(SqliteDatabase& db)
    : db_(db)
{
    // IMMEDIATE takes the write lock up front, so a busy writer is waited for
    // (busy timeout) instead of failing half-way through.
    active_ = db_.executeScript(QStringLiteral("BEGIN IMMEDIATE;"));
}

SqliteTransaction::~SqliteTransaction()
{
    // Rolls back only a transaction still active, so a committed one is left alone.
    rollback();
}

bool SqliteTransaction::commit(QString* error)
{
    if (!active_) {
        setError(error, QStringLiteral("no transaction"));
        return false;
    }
    // A failed COMMIT, e.g. on a busy database, can leave the transaction open, so it is rolled
    // back here.
    if (!db_.executeScript(QStringLiteral("COMMIT;"), error)) {
        rollback();
        return false;
    }
    active_ = false;
    return true;
}

void SqliteTransaction::rollback()
{
    if (active_) {
        // The rollback's result is ignored; active_ is cleared either way, so it is never
        // attempted twice.
        db_.executeScript(QStringLiteral("ROLLBACK;"));
        active_ = false;
    }
}

}  // namespace korvel
