// The demonstration's story, headless with short pauses: every step is told, and the
// database and the network manager's log show that each really happened, once.
#include "platform/SqliteDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "order litres" of every stored dispensing, one per line, in the order stored.
std::string StoredRows(const QString& root)
{
    korvel::SqliteDatabase db;
    if (!db.open(root + QStringLiteral("/database/rvl.db")))
        return "no database";
    korvel::SqliteStatement s =
        db.prepare(QStringLiteral("SELECT Ordernumber, Volume FROM T_DISPENSING_DATA ORDER BY rowid"));
    QStringList rows;
    while (s.step() == korvel::SqliteStatement::Step::Row)
        rows << s.text(0).trimmed() + ' ' + s.text(1);
    return rows.join('\n').toStdString();
}

}  // namespace

TEST(DemoStory, EveryStepHappensAndEachResultIsStoredAndReportedOnce)
{
    QTemporaryDir root;
    QProcess story;
    story.setProcessChannelMode(QProcess::MergedChannels);
    story.start(QStringLiteral("bash"),
                {QStringLiteral(KORVEL_SOURCE_DIR "/tools/demo/story.sh"), "--build", KORVEL_BINARY_DIR, "--root",
                 root.path(), "--address", "random", "--udp", "random", "--fast", "--headless"});
    ASSERT_TRUE(story.waitForStarted());
    const bool ended = story.waitForFinished(280000);
    const QString out = QString::fromUtf8(story.readAll());
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(story.exitCode(), 0) << out.toStdString();

    // The console tells each step in a few lines.
    for (const char* line : {
             "the gateway logged in to the network",
             "released: quality and quantity fit",
             "running quantity: 2.50 l",
             "reported: order 4711/1 finished",
             "stored: 5.0 l",
             "reason: ADR [",
             "Order 4712 Quality not available",
             "reported to the network and stored: 4.8 l",
             "the result held for the network",
             "the network is back",
             "delivered: order 4714/1",
             "The story is complete",
         })
        EXPECT_TRUE(out.contains(QString::fromLatin1(line))) << line << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("DVX_"))) << "the debug log stays in its file";

    // Stored once each; the refused order never.
    EXPECT_EQ(StoredRows(root.path()), "4711 5.0\n4713 4.8\n4714 3.5");
    QFile log(root.filePath(QStringLiteral("demo-run/netman-peer.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString network = QString::fromUtf8(log.readAll());
    EXPECT_EQ(network.count(QStringLiteral("order 4711/1 updated, state I")), 1);
    EXPECT_EQ(network.count(QStringLiteral("order 4714/1 updated, state I")), 1) << "delivered once after the drop";
    EXPECT_EQ(network.count(QStringLiteral("order 4712/1 updated")), 0);
}
