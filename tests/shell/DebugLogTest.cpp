// The debug log: switches, daily files, threads.
#include "ShellTestSupport.h"

#include "platform/Clock.h"

#include <QDir>
#include <QThread>

using namespace korvel;
using namespace korvel::test;

using DebugLogFile = ShellFixture;

TEST_F(DebugLogFile, BothSwitchesOffWritesNothingAnywhere)
{
    DebugLog::instance().setConsole(false);
    WriteLog("unsichtbar");
    EXPECT_TRUE(console.isEmpty());
    EXPECT_TRUE(QDir(folders.DirUserDebugFiles).isEmpty());
}

TEST_F(DebugLogFile, FirstLineAfterMidnightGoesToTheNewDaysFile)
{
    QDateTime now(QDate(2024, 5, 17), QTime(23, 59, 59, 998));
    ScopedClock clock([&] { return now; });
    QDir(folders.DirUserDebugFiles).removeRecursively();  // the log creates its folder
    DebugLog::instance().setConsole(false);
    DebugLog::instance().setSaveFile(true);
    WriteLog("vor Mitternacht äöü");
    WriteLogNoLineEnd("Teil 1 ");
    WriteLog("Teil 2");
    now = QDateTime(QDate(2024, 5, 18), QTime(0, 0, 0, 1));
    WriteLog("nach Mitternacht");
    EXPECT_EQ(readFile(folders.DirUserDebugFiles + "2024.05.17_debug.txt"),
              "23:59:59.998:vor Mitternacht äöü\n23:59:59.998:Teil 1 23:59:59.998:Teil 2\n");
    EXPECT_EQ(readFile(folders.DirUserDebugFiles + "2024.05.18_debug.txt"), "00:00:00.001:nach Mitternacht\n");
}

TEST_F(DebugLogFile, LoneCarriageReturnIsAnEmptyConsoleLineOnly)
{
    DebugLog::instance().setSaveFile(true);
    WriteLog("\r");
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].isEmpty());
    EXPECT_TRUE(QDir(folders.DirUserDebugFiles).isEmpty());
}

TEST_F(DebugLogFile, ConditionalAndEightBitVariants)
{
    WriteLogIf(false, "aus");
    WriteLogIf(true, "an");
    WriteLogA(QByteArray("acht bit"));
    EXPECT_EQ(logged(), QStringList({"an", "acht bit"}));
}

TEST_F(DebugLogFile, UnwritableFolderIsIgnored)
{
    writeFile(root.filePath("notafolder"), "x");
    DebugLog::instance().setFolder(root.filePath("notafolder") + "/debug/");
    DebugLog::instance().setSaveFile(true);
    WriteLog("geht verloren, stört aber nicht");
    EXPECT_EQ(logged(), QStringList({"geht verloren, stört aber nicht"}));
}

TEST_F(DebugLogFile, WorkerLinesAreWrittenOnTheMainThread)
{
    QThread* writerThread = nullptr;
    DebugLog::instance().setConsoleSink([&](const QByteArray& line) {
        writerThread = QThread::currentThread();
        console << QString::fromUtf8(line).trimmed();
    });
    QThread* worker = QThread::create([] { WriteLog("aus dem Thread"); });
    worker->start();
    while (!worker->wait(1))
        QCoreApplication::processEvents();
    delete worker;
    EXPECT_EQ(logged(), QStringList({"aus dem Thread"}));
    EXPECT_EQ(writerThread, QCoreApplication::instance()->thread());
}
