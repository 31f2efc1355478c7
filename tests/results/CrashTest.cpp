// A gateway process killed at each step of reporting one dispensing, then restarted: the
// database holds the dispensing once and the network's actual amount counts it once.
// The peer's header first: it has a member named like Qt's emit macro.
#include "LoopbackPeer.h"

#include "PeerBook.h"

#include "database/LocalDatabase.h"
#include "platform/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using korvel::testing::LoopbackPeer;

namespace {

// The outcome of one child run. killed is set only for a crash exit such as SIGKILL, exitCode
// stays -1 when the run timed out, and output holds stdout only.
struct ChildRun {
    bool killed = false;
    int exitCode = -1;
    QString output;
};

ChildRun runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(RESULTS_CRASH_CHILD), arguments);
    ChildRun run;
    // After two minutes the child is killed and the default ChildRun is returned, so the
    // expectations fail instead of the test hanging.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    return run;
}

// The answer comes back as text. "no database" and "?" mark an unopenable database and a missing
// row, so a failure message tells them apart from a wrong count.
QString rowsOfTheDispensing(const QString& dataDir)
{
    korvel::SqliteDatabase db;
    if (!db.open(dataDir + QStringLiteral("/database/rvl.db")))
        return QStringLiteral("no database");
    korvel::SqliteStatement s = db.prepare(QStringLiteral(
        "SELECT count(*) FROM T_DISPENSING_DATA WHERE Ordernumber = '4711' AND DVX = '2' AND POINT = '2'"));
    return s.step() == korvel::SqliteStatement::Step::Row ? s.text(0) : QStringLiteral("?");
}

}  // namespace

TEST(Crash, KilledAtEachStepOfReportingStoresAndCountsTheDispensingOnce)
{
    // Each step gets a fresh data folder and peer, then runs a report that is killed at that step,
    // followed by one clean restart.
    for (const char* step : {"before-row", "after-row", "after-send", "after-list-save", "in-queue", "none"}) {
        SCOPED_TRACE(step);
        QTemporaryDir dir;
        LoopbackPeer peer{resultstest::PeerBook};
        const QStringList common = {dir.path(), peer.address()};

        const ChildRun report = runChild(common + QStringList{QStringLiteral("report"), QString::fromLatin1(step)});
        // At "none" nothing kills the child, and it returns its failure count, which must be 0.
        if (QLatin1String(step) == QLatin1String("none"))
            EXPECT_EQ(report.exitCode, 0);
        else
            EXPECT_TRUE(report.killed) << "exit " << report.exitCode;

        const ChildRun restart = runChild(common + QStringList{QStringLiteral("restart")});
        ASSERT_FALSE(restart.killed);
        EXPECT_EQ(restart.exitCode, 0);
        // The peer book starts at 1 l and the child dispenses 4 l, so 5,000 (German format) means
        // the dispensing was counted exactly once, whatever the kill point.
        EXPECT_TRUE(restart.output.contains(QStringLiteral("IST=5,000"))) << restart.output.toStdString();
        EXPECT_TRUE(restart.output.contains(QStringLiteral("OWED=0"))) << restart.output.toStdString();
        EXPECT_EQ(rowsOfTheDispensing(dir.path()), QStringLiteral("1"));
        // Exactly one update to state F reached the peer: neither lost nor sent twice.
        EXPECT_EQ(peer.countOf("order 4711/1 updated, state F"), 1u);
    }
}
