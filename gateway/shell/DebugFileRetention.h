#pragma once
// Which daily debug files ("yyyy.mm.dd_debug.txt") have outlived the kept days.

#include <QDate>
#include <QStringList>

namespace korvel {

// The names among fileNames that are debug files dated before the last keepDays days
// (today counts as one). Other names are never chosen; keepDays <= 0 keeps everything.
QStringList ExpiredDebugFiles(const QStringList& fileNames, const QDate& today, int keepDays);

}  // namespace korvel
