/*
 * Builds the gateway's folders for one data root and keeps one process-wide copy of them.
 * ResolveDataRoot picks the root, forRoot derives each user folder from it, and CreateDataFolders
 * makes them on disk. UserFolders returns a reference to the shared copy, which SetUserFolders
 * overwrites, so the copy should be set before any code builds paths from it.
 */
#include "shell/DataFolders.h"

#include "shell/UnitDef.h"
#include "shell/specialfolders.h"

#include <QCoreApplication>
#include <QDir>

namespace korvel {

namespace {

QString folder(const QString& path)
{
    // cleanPath drops a trailing separator except on the root itself, hence the check below; e.g.
    // "data/../logs" with working folder "/srv" becomes "/srv/logs/".
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

DataFolders& current()
{
    // Every path is empty until SetUserFolders runs.
    static DataFolders folders;
    return folders;
}

}  // namespace

DataFolders DataFolders::forRoot(const QString& dataRoot, const QString& programFolder)
{
    DataFolders f;
    f.DataRoot = folder(dataRoot);
    QString program = programFolder;
    // With no folder given and no QCoreApplication, DirProgramFiles stays empty.
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationDirPath();
    f.DirProgramFiles = program.isEmpty() ? QString() : folder(program);
    f.DirUserData = f.DataRoot + QStringLiteral("settings/");
    f.DirUserSpeechFiles = f.DataRoot + QStringLiteral("speech/");
    f.DirUserDebugFiles = f.DataRoot + QStringLiteral("debug/");
    f.DirUserDataDatabase = f.DataRoot + QStringLiteral("database/");
    return f;
}

QString ResolveDataRoot(const QString& commandLineRoot)
{
    if (!commandLineRoot.isEmpty())
        return folder(commandLineRoot);
    const QString fromEnvironment = qEnvironmentVariable(kDataRootEnvironment);
    if (!fromEnvironment.isEmpty())
        return folder(fromEnvironment);
    return folder(SpecialFolder(SpecialFolderId::CommonAppData) + QString::fromLatin1(kDataRootName));
}

bool CreateDataFolders(const DataFolders& folders, QStringList* errors)
{
    bool ok = true;
    // Goes on after a failure so that every folder that could not be made is reported;
    // DirProgramFiles is never created here.
    for (const QString& path : {folders.DataRoot, folders.DirUserData, folders.DirUserSpeechFiles,
                                folders.DirUserDebugFiles, folders.DirUserDataDatabase}) {
        if (QDir().mkpath(path))
            continue;
        ok = false;
        if (errors)
            *errors << QStringLiteral("cannot create folder %1").arg(path);
    }
    return ok;
}

const DataFolders& UserFolders()
{
    return current();
}

void SetUserFolders(const DataFolders& folders)
{
    current() = folders;
}

}  // namespace korvel
