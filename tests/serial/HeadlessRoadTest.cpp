// The road of one order with the Korvel program (headless), the network-manager peer on
// its own loopback address and the DVX peer program on a pseudo-terminal: request, query,
// release "F" with flag 1, "f", order active in the network, running quantity, end, order
// update and results document at the network, database row, and only then "L".
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro

#include "HeadlessKorvel.h"
#include "PeerProcess.h"

#include "platform/SqliteDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using korvel::testing::HeadlessKorvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::PeerProcess;

namespace {

const char* const kBook = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5
VehLicPlate = KS-AB 123
)";

// The rows of order 4711 in the gateway's database, "address point code litres" each, one
// per line.
std::string DispensingRows(const QString& root)
{
    korvel::SqliteDatabase db;
    if (!db.open(root + QStringLiteral("/database/rvl.db")))
        return "no database";
    korvel::SqliteStatement s = db.prepare(
        QStringLiteral("SELECT DVX, POINT, Status, Volume FROM T_DISPENSING_DATA WHERE Ordernumber = '4711'"));
    QStringList rows;
    while (s.step() == korvel::SqliteStatement::Step::Row)
        rows << s.text(0) + ' ' + s.text(1) + ' ' + s.text(2) + ' ' + s.text(3);
    return rows.join('\n').toStdString();
}

// The results documents the network received, as the peer wrote them.
QStringList ReceivedDocuments(const LoopbackPeer& network)
{
    QStringList documents;
    for (const std::string& line : const_cast<LoopbackPeer&>(network).peer().log()) {
        const size_t at = line.find("file complete: ");
        if (at == std::string::npos)
            continue;
        const std::string path = line.substr(at + 15, line.find(" (", at) - at - 15);
        QFile file(QString::fromStdString(path));
        documents << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString());
        file.remove();
    }
    return documents;
}

std::string NetworkLog(const LoopbackPeer& network)
{
    std::string all;
    for (const std::string& line : const_cast<LoopbackPeer&>(network).peer().log())
        all += line + '\n';
    return all;
}

}  // namespace

TEST(HeadlessRoad, RequestAtTheControllerIsReleasedDispensedReportedStoredAndCleared)
{
    LoopbackPeer network(kBook);
    PeerProcess line;
    ASSERT_TRUE(line.startDvxPeer(QStringLiteral("1:t"))) << line.output().toStdString();
    HeadlessKorvel gateway;
    ASSERT_TRUE(gateway.writeSettings("[RVL]\r\nAddress=" + network.address().toLatin1() +
                                      "\r\n[POLLING]\r\nCOM=" + line.devicePath().toLatin1() +
                                      "\r\nBaudrate=38400\r\n[ONLINE]\r\n1=0\r\n"));
    ASSERT_TRUE(gateway.start());
    ASSERT_TRUE(network.saw("(update end)", 1, 30000));
    ASSERT_TRUE(line.saw(QStringLiteral("RX >0T<FE"), 1, 30000)) << "the stored port is polled";

    // Point 3 of controller 1 is configured for quality 013 in the installed database.
    line.command(QStringLiteral("request 1 3 4711 5000 7"));
    EXPECT_TRUE(network.saw("query ref=5 key=\"4711", 1, 30000));
    ASSERT_TRUE(line.saw(QStringLiteral("released: dispensing starts"), 1, 30000)) << line.output().toStdString();
    EXPECT_EQ(line.countOf(QStringLiteral("RX >0F       47111")), 1) << line.output().toStdString();
    EXPECT_TRUE(network.saw("order 4711/1 updated, state A", 1, 30000));
    EXPECT_TRUE(gateway.logged(QStringLiteral("DVX_ORDER_AMOUNT:Adr=1 Stelle=3 Liter="), 2, 30000))
        << "running quantity";

    // 5 of 5.5 litres: incomplete, result OK; the results document goes out twice
    // (vehicle and order reference).
    EXPECT_TRUE(network.saw("order 4711/1 updated, state I, result 1", 1, 30000));
    ASSERT_TRUE(network.saw("file complete:", 2, 30000)) << NetworkLog(network);
    for (const QString& document : ReceivedDocuments(network)) {
        EXPECT_TRUE(document.contains("<ORDER>4711</ORDER>")) << document.toStdString();
        EXPECT_TRUE(document.contains("<VALUE RESULT=\"1\" UNIT=\"m3\" CALIBRATED=\"1\">5E-3</VALUE>"))
            << document.toStdString();
    }
    ASSERT_TRUE(line.saw(QStringLiteral("cleared: the point is idle"), 1, 30000)) << line.output().toStdString();
    EXPECT_EQ(line.countOf(QStringLiteral("RX >0L0000000471100000")), 1) << line.output().toStdString();
    // The clear telegram waits for the stored row: it is there when the controller sees "L".
    EXPECT_EQ(DispensingRows(gateway.root()), "0 3 1 5.0");
    EXPECT_EQ(line.countOf(QStringLiteral("violation")), 0) << line.output().toStdString();

    EXPECT_TRUE(gateway.stop());
    EXPECT_EQ(network.countOf("order 4711/1 updated, state I"), 1u) << "reported once";
    EXPECT_EQ(DispensingRows(gateway.root()), "0 3 1 5.0") << "stored once";
}
