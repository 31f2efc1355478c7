/*
 * Opens the main, grid and writer connections to one file in the given folder, installing it first
 * if absent. If any of the three fails, main and grid are closed again and Failed is returned.
 */
#include "database/DatabaseConnections.h"

#include "database/LocalDatabase.h"

#include <QDir>

namespace korvel {

DatabaseConnections::Result DatabaseConnections::open(const QString& databaseFolder, QString* error)
{
    const QString path = QDir(databaseFolder).filePath(QString::fromLatin1(kDatabaseFileName));
    if (!installDatabaseIfMissing(path, error))
        return Result::Missing;
    if (!openDatabaseFile(main_, path, error) || !grid_.open(path, SqliteDatabase::OpenMode::ReadWrite, error) ||
        !writer_->open(path, error)) {
        main_.close();
        grid_.close();
        return Result::Failed;
    }
    return Result::Open;
}

}  // namespace korvel
