#pragma once
// A thin RAII face of the SQLite 3 C API: one connection, prepared statements with
// named parameters (":Ordernumber"), and a transaction guard that rolls back unless
// committed. Every statement the gateway runs goes through here.
//
// Dates and times are stored as ISO texts ("yyyy-MM-dd", "hh:mm:ss",
// "yyyy-MM-dd hh:mm:ss"), so comparisons in SQL order them correctly.
//
// A connection belongs to one thread at a time; threads that write at once use
// connections of their own (WAL lets readers and one writer proceed together, and
// the busy timeout queues writers instead of failing them).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel {

inline constexpr const char* kSqlDateFormat = "yyyy-MM-dd";
inline constexpr const char* kSqlTimeFormat = "hh:mm:ss";
inline constexpr const char* kSqlDateTimeFormat = "yyyy-MM-dd hh:mm:ss";

class SqliteStatement {
public:
    enum class Step { Row, Done, Error };

    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt)
        : db_(db)
        , stmt_(stmt)
    {
    }
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }

    // Binding by name (with its ":" prefix); false when the statement has no such
    // parameter or SQLite refuses the value.
    bool bindText(const char* name, const QString& value);
    bool bindDouble(const char* name, double value);
    bool bindInteger(const char* name, qint64 value);
    bool bindDate(const char* name, const QDate& value);
    bool bindTime(const char* name, const QTime& value);
    bool bindDateTime(const char* name, const QDateTime& value);
    bool bindNull(const char* name);

    Step step();
    // Steps until done; false on an error.
    bool execute();
    // Back to the start, bindings kept.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;

    QString lastError() const;

private:
    int parameterIndex(const char* name) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
public:
    enum class OpenMode { ReadWrite, ReadWriteCreate };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file in WAL mode with synchronous=FULL (a dispensing is a billing
    // record) and a busy timeout. The file is read at once, so a file that is not a
    // database fails here, not at the first query.
    bool open(const QString& path, OpenMode mode = OpenMode::ReadWrite, QString* error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    SqliteStatement prepare(const QString& sql, QString* error = nullptr);
    // Runs one or more statements without parameters.
    bool executeScript(const QString& sql, QString* error = nullptr);
    // Runs one statement in a transaction of its own: bind, execute, commit; rolled
    // back when binding or execution fails.
    bool executeInTransaction(const QString& sql, const std::function<bool(SqliteStatement&)>& bind,
                              QString* error = nullptr);

    // Names of the tables matching a LIKE pattern.
    QStringList tableNames(const QString& likePattern = QStringLiteral("%"));
    QString lastError() const;
    qint64 lastInsertRowId() const;
    sqlite3* handle() const { return db_; }

    static constexpr int kBusyTimeoutMs = 10000;

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

// Begins on construction; rolls back on destruction unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    bool isActive() const { return active_; }
    bool commit(QString* error = nullptr);
    void rollback();

private:
    SqliteDatabase& db_;
    bool active_ = false;
};

}  // namespace korvel
