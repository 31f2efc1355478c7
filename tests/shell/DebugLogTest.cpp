// The debug log: switches, daily files, threads.
#include "ShellTestSupport.h"

#include "platform/Clock.h"

#include <QDir>
#include <QThread>
#include <QTimer>

#include "shell/DebugFileRetention.h"

using namespace korvel;
using namespace korvel::test;

using DebugLogFile = ShellFixture;

// Only the console switch is turned off here and saving is not turned on, so the line must reach
// neither the captured console nor the debug folder.
TEST_F(DebugLogFile, BothSwitchesOffWritesNothingAnywhere)
{
    DebugLog::instance().setConsole(false);
    WriteLog("unsichtbar");
    EXPECT_TRUE(console.isEmpty());
    EXPECT_TRUE(QDir(folders.DirUserDebugFiles).isEmpty());
}

// Each write gets its own "hh:mm:ss.zzz:" prefix, even when the previous write ended without a
// line break. That is why "Teil 2" carries a second stamp right after "Teil 1 ". The file is
// chosen by the clock at the moment of writing: moving the clock 3 ms past midnight sends the next
// line to a file named for the new day, while the umlauts come back unchanged.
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

// With saving on, a line made of a lone carriage return still gives exactly one console entry,
// which is empty, and it creates no debug file.
TEST_F(DebugLogFile, LoneCarriageReturnIsAnEmptyConsoleLineOnly)
{
    DebugLog::instance().setSaveFile(true);
    WriteLog("\r");
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].isEmpty());
    EXPECT_TRUE(QDir(folders.DirUserDebugFiles).isEmpty());
}

// WriteLogIf writes only when its condition is true; WriteLogA takes a byte array and logs it as
// an ordinary line.
TEST_F(DebugLogFile, ConditionalAndEightBitVariants)
{
    WriteLogIf(false, "aus");
    WriteLogIf(true, "an");
    WriteLogA(QByteArray("acht bit"));
    EXPECT_EQ(logged(), QStringList({"an", "acht bit"}));
}

// A plain file sits where a folder of the path must be, so the debug folder cannot be made; the
// write must neither throw nor lose the console copy.
TEST_F(DebugLogFile, UnwritableFolderIsIgnored)
{
    writeFile(root.filePath("notafolder"), "x");
    DebugLog::instance().setFolder(root.filePath("notafolder") + "/debug/");
    DebugLog::instance().setSaveFile(true);
    WriteLog("geht verloren, stört aber nicht");
    EXPECT_EQ(logged(), QStringList({"geht verloren, stört aber nicht"}));
}

// The sink records which thread delivers each line, so the test can check that a worker's line is
// handed over to the main thread. Events are pumped while joining, because the main thread can
// only take the handed-off line from its event loop.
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

// After the main loop has ended nobody takes a handed-off line: the worker must not wait
// for ever, or joining it would deadlock the closing program.
TEST_F(DebugLogFile, WorkerLineAfterTheEventLoopEndedIsWrittenWithoutBlocking)
{
    // Queuing quit before exec makes the loop start and end at once, which leaves the application
    // in the state that follows its main loop.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    QThread* worker = QThread::create([] { WriteLog("nach dem Ende der Schleife"); });
    worker->start();
    // A bounded join: if the worker waited for a line nobody takes, this would time out and joined
    // would be false instead of the test hanging.
    const bool joined = worker->wait(10000);
    DebugLog::instance().setHandOffToMainThread(true);  // the next tests run a loop again
    // Joins for good even if the bounded wait timed out, and pumps events in case the line was
    // handed off after all.
    while (!worker->wait(1))
        QCoreApplication::processEvents();
    delete worker;
    EXPECT_TRUE(joined);
    EXPECT_EQ(logged(), QStringList({"nach dem Ende der Schleife"}));
}

// A keep of N keeps today and the N−1 days before. With 3, today and the two days before stay, so
// the file three days back and the one from the previous year are returned, in input order. With
// 1, only today's file stays; 0 returns nothing. Names that are not a valid date with exactly the
// debug suffix (a backup suffix, month 13, other files) are never returned.
TEST(DebugFileRetention, KeepsTheLastDaysAndNothingElseIsTouched)
{
    const QDate today(2024, 3, 1);
    const QStringList names{"2024.03.01_debug.txt",
                            "2024.02.29_debug.txt",
                            "2024.02.28_debug.txt",
                            "2024.02.27_debug.txt",
                            "2023.12.31_debug.txt",
                            "2024.02.01_debug.txt.bak",
                            "notes.txt",
                            "2024.13.01_debug.txt",
                            "Error.INI"};
    EXPECT_EQ(ExpiredDebugFiles(names, today, 3), QStringList({"2024.02.27_debug.txt", "2023.12.31_debug.txt"}));
    EXPECT_EQ(ExpiredDebugFiles(names, today, 1), QStringList({"2024.02.29_debug.txt", "2024.02.28_debug.txt",
                                                               "2024.02.27_debug.txt", "2023.12.31_debug.txt"}));
    EXPECT_TRUE(ExpiredDebugFiles(names, today, 0).isEmpty());
}

// With the default keep, the first line of the day leaves a file sixteen days old in place. After
// the keep drops to 2 and the clock moves one day on, the next first line removes both older debug
// files. It keeps today's and yesterday's, and the other text file stays. The default is restored
// right after that write, because the log instance is shared with all later tests.
TEST_F(DebugLogFile, FirstLineOfADayRemovesExpiredFilesAndNewFilesAreOwnerOnly)
{
    const QString debug = folders.DirUserDebugFiles;
    writeFile(debug + "2024.05.01_debug.txt", "alt\n");
    writeFile(debug + "2024.05.16_debug.txt", "gestern\n");
    writeFile(debug + "notizen.txt", "bleibt\n");
    QDateTime now(QDate(2024, 5, 17), QTime(8, 0));
    ScopedClock clock([&] { return now; });
    DebugLog::instance().setSaveFile(true);
    DebugLog::instance().setKeepDays(DebugLog::kDefaultKeepDays);
    WriteLog("heute");
    EXPECT_EQ(QDir(debug).entryList(QDir::Files),
              QStringList({"2024.05.01_debug.txt", "2024.05.16_debug.txt", "2024.05.17_debug.txt", "notizen.txt"}));

    DebugLog::instance().setKeepDays(2);
    now = now.addDays(1);
    WriteLog("morgen");
    DebugLog::instance().setKeepDays(DebugLog::kDefaultKeepDays);
    EXPECT_EQ(QDir(debug).entryList(QDir::Files),
              QStringList({"2024.05.17_debug.txt", "2024.05.18_debug.txt", "notizen.txt"}));
    // The new day's file must grant no read or write to group or others.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(debug + "2024.05.18_debug.txt") & others);
}
