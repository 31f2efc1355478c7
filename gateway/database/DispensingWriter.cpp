/*
 * Serialises every use of one SqliteDatabase behind mutex_, so each open check, insert or
 * insert-once runs whole before another thread's call starts.
 */
#include "database/DispensingWriter.h"

#include <QMutexLocker>

namespace korvel {

bool DispensingWriter::open(const QString& path, QString* error)
{
    QMutexLocker lock(&mutex_);
    return db_.open(path, SqliteDatabase::OpenMode::ReadWrite, error);
}

bool DispensingWriter::isOpen() const
{
    QMutexLocker lock(&mutex_);
    return db_.isOpen();
}

bool DispensingWriter::insert(const DispensingRow& row, QString* error)
{
    QMutexLocker lock(&mutex_);
    return insertDispensingRow(db_, row, error);
}

StoreOutcome DispensingWriter::insertOnce(const DispensingRow& row, QString* error)
{
    QMutexLocker lock(&mutex_);
    // insertOnce refuses a closed connection itself. insert leaves that case to
    // insertDispensingRow.
    if (!db_.isOpen()) {
        if (error)
            *error = QStringLiteral("database not open");
        return StoreOutcome::Failed;
    }
    return insertDispensingRowOnce(db_, row, error);
}

}  // namespace korvel
