// Opening the local database at start-up. Until the database layer is connected there is
// no database: the dispensing tab stays hidden and its day-change timer off.

#include "order/FrmMain.h"

namespace korvel {

bool TFormMain::OpenLocalDatabase()
{
    WriteLog(QStringLiteral("Datenbank: nicht verfügbar"));
    return false;
}

} // namespace korvel
