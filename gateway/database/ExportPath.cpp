/*
 * Asks for the export file with a dated default name from the clock. Unless the dialog was
 * cancelled, ".csv" is appended to a name without a suffix.
 */
#include "database/ExportPath.h"

#include "database/DispensingExport.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QFileInfo>

namespace korvel {

QString chooseExportPath(const QString& caption)
{
    QString path = Dialogs::saveFileName(caption, defaultExportFileName(Clock::now()),
                                         QStringLiteral("CSV (*.csv);;Text file (*.txt)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

}  // namespace korvel
