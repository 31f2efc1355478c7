#pragma once
// The main form's connections to "rvl.db": the main one (lookups and updates, main
// thread), the grid's (reads that may stay open while the user scrolls) and the
// writer of the storage threads. All three or none.

#include "database/DispensingWriter.h"
#include "platform/SqliteDatabase.h"

#include <QString>

#include <memory>

namespace korvel {

class DatabaseConnections {
public:
    enum class Result { Open, Missing, Failed };

    // Installs the database at first start when the file is missing, then opens it.
    // Failed carries the reason in *error; Missing means it could not be installed
    // either (the reason is in *error too).
    Result open(const QString& databaseFolder, QString* error = nullptr);
    bool isOpen() const { return main_.isOpen(); }

    SqliteDatabase& main() { return main_; }
    SqliteDatabase& grid() { return grid_; }
    const std::shared_ptr<DispensingWriter>& writer() const { return writer_; }

private:
    SqliteDatabase main_;
    SqliteDatabase grid_;
    std::shared_ptr<DispensingWriter> writer_ = std::make_shared<DispensingWriter>();
};

}  // namespace korvel
