#include "shell/specialfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvel {

namespace {

constexpr const char* kSystemDataFolder = "/var/lib/korvel";

QString withSeparator(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString SpecialFolder(SpecialFolderId id)
{
    if (id == SpecialFolderId::CommonAppData) {
        // The machine-wide folder only when this user may write there (a service account
        // or an installed system); otherwise a per-user start would fail on every write.
        const QFileInfo system(QString::fromLatin1(kSystemDataFolder));
        if (system.isDir() && system.isWritable())
            return withSeparator(system.absoluteFilePath());
    }
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

}  // namespace korvel
