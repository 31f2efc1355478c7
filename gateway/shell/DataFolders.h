#pragma once
// The gateway's folders under its data root, each with a trailing separator.

#include <QString>
#include <QStringList>

namespace korvel {

struct DataFolders {
    QString DirProgramFiles;  // folder of the program file
    QString DataRoot;
    QString DirUserData;          // settings, saved lists, error file
    QString DirUserSpeechFiles;   // language files
    QString DirUserDebugFiles;    // daily debug files
    QString DirUserDataDatabase;  // local database

    static DataFolders forRoot(const QString& dataRoot, const QString& programFolder = {});
};

// The data root: the command line's folder, else $KORVEL_DATA_ROOT, else the machine's
// common data folder + "Korvel RVL". Returned absolute, with a trailing separator.
QString ResolveDataRoot(const QString& commandLineRoot);

// Creates every folder; false, with one message per folder that failed, when any could not be made.
bool CreateDataFolders(const DataFolders& folders, QStringList* errors);

// The folders of this process, set once at start.
const DataFolders& UserFolders();
void SetUserFolders(const DataFolders& folders);

}  // namespace korvel
