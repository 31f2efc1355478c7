#pragma once
// Filling a new database: operators 0..999, the points of controllers 1..40 and the
// quality names 000..099, the shape the installed database has.

#include "platform/SqliteDatabase.h"

#include <functional>

namespace korvel {

// Called after each row with the number of rows done and the total; returning false
// stops the fill (the rows so far stay).
using PreparationProgress = std::function<bool(int done, int total)>;

enum class RowTransactions {
    Each,    // every insert commits on its own, as the preparation panel does
    Caller,  // the caller holds one transaction around the whole fill
};

inline constexpr int kPreparedUsers = 1000;
inline constexpr int kPreparedControllers = 40;
inline constexpr int kPreparedQualityNames = 100;

bool fillUsers(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress = {},
               QString* error = nullptr);
bool fillQualities(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress = {},
                   QString* error = nullptr);
bool fillQualityNames(SqliteDatabase& db, RowTransactions mode, const PreparationProgress& progress = {},
                      QString* error = nullptr);

}  // namespace korvel
