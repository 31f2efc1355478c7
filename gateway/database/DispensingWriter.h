#pragma once
// The connection through which finished dispensings are inserted: its own connection to
// "rvl.db" (so the grid and the lookups on the main connection never wait for it, nor it
// for them), used by one export thread at a time.

#include "database/DispensingRecords.h"
#include "platform/SqliteDatabase.h"

#include <QMutex>
#include <QString>

namespace korvel {

class DispensingWriter {
public:
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const;
    // One insert in its own transaction; callers from any thread are served one by one.
    bool insert(const DispensingRow& row, QString* error = nullptr);
    // The same, once per dispensing identity (see insertDispensingRowOnce).
    StoreOutcome insertOnce(const DispensingRow& row, QString* error = nullptr);

private:
    mutable QMutex mutex_;
    SqliteDatabase db_;
};

}  // namespace korvel
