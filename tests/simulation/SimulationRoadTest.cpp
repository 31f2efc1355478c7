// The whole gateway in this process with the network-manager peer on loopback and no
// device at all: the controller simulator plays a DVX controller and a Kordal meter, each
// gets its release through the network, dispenses, and its result reaches the peer and
// the database. A request for a wrong order number is refused.
#include "LoopbackPeer.h"  // before Qt: the peer has a member named like Qt's emit macro
#include "FreePort.h"

#include "app/ProgramEntry.h"
#include "platform/IniFile.h"
#include "platform/SqliteDatabase.h"
#include "shell/Unit_Console.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <cstdio>

#include <gtest/gtest.h>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::portFreeForUdpAndTcp;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

const char* const kBook = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5.5

[4712/1]
OrderDId = QOVTXOM013
NominalAmount = 3
)";

class SimulationRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The WLAN link's answers go to the simulated unit's address and the link's port.
        ASSERT_NE(udpPort, 0);
        ASSERT_TRUE(answers.listen(QHostAddress::LocalHost, udpPort));
        QDir().mkpath(root.filePath("settings"));
        IniFile settings(root.filePath("settings/Korvel.ini"));
        settings.writeString("RVL", "Address", peer.address());
        settings.writeString("NETWORK", "UDP", QString::number(udpPort));
        ASSERT_TRUE(settings.save());
        QObject::connect(&answers, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* unit = answers.nextPendingConnection())
                QObject::connect(unit, &QTcpSocket::readyRead, [this, unit] { answerText += unit->readAll(); });
        });

        GatewayOptions options;
        options.headless = true;
        options.dataRoot = root.path();
        options.logConsole = true;
        const bool echo = qEnvironmentVariableIsSet("SIM_LOG");
        DebugLog::instance().setConsoleSink([this, echo](const QByteArray& line) {
            logLines << QString::fromUtf8(line).trimmed();
            if (echo)
                std::fputs(line.constData(), stderr);
        });
        program = std::make_unique<GatewayProgram>(options);
        ASSERT_TRUE(program->start());
        form().NetworkQuery = [] { return NetworkState::Lan; };
        form().FormShow();
        ASSERT_TRUE(pumpUntil([&] { return form().StatusBar1->panel(0) == "UPDATE END"; }, 20000));
        ASSERT_TRUE(form().Database_OK);
        // Results go out at once only once the LAN watch has seen the network.
        ASSERT_TRUE(pumpUntil([&] { return form().NETWORKCONNECTION; }, 5000));

        sim().RadioGroupSimuAnAus->select(1);
        sim().ButtonAktualisieren->click();
        ASSERT_TRUE(pumpUntil([&] { return !sim().Loading(); }, 10000));
        ASSERT_EQ(sim().ListViewAuftrag.count(), 2);
    }
    void TearDown() override
    {
        if (program) {
            form().WaitForStoredDispensings();
            program->stop();
        }
        DebugLog::instance().setConsoleSink({});
    }
    // Debug-log lines containing text, without their time stamp.
    QStringList logged(const QString& text) const
    {
        QStringList found;
        for (const QString& line : logLines)
            if (line.contains(text))
                found << line.section(':', 3);
        return found;
    }

    TFormMain& form() { return program->form(); }
    TFormSimulation& sim() { return program->simulation(); }
    bool paneShows(const QString& text, int timeoutMs = 20000)
    {
        return pumpUntil([&] { return sim().RichEditRx->Text().contains(text); }, timeoutMs);
    }
    int orderRow(const QString& order) { return sim().ListViewAuftrag.findCaption(order); }
    QString stored(const QString& order)
    {
        SqliteStatement s = form().Database.main().prepare(
            "SELECT count(*) || '|' || DVX || '|' || POINT || '|' || Volume FROM T_DISPENSING_DATA "
            "WHERE Ordernumber = '" +
            order + "'");
        return s.step() == SqliteStatement::Step::Row ? s.text(0) : QStringLiteral("<none>");
    }
    bool storedOnce(const QString& order)
    {
        return pumpUntil([&] { return stored(order).startsWith("1|"); }, 10000);
    }

    LoopbackPeer peer{kBook};
    QTemporaryDir root;
    quint16 udpPort = portFreeForUdpAndTcp();
    QTcpServer answers;
    QByteArray answerText;
    std::unique_ptr<GatewayProgram> program;
    QStringList logLines;
};

TEST_F(SimulationRoad, SimulatedDvxControllerIsReleasedDispensesAndIsReportedAndStored)
{
    sim().RadioGroupGeraet->select(TFormSimulation::DVX);
    sim().LabeledEditGeraeteNummerDVX1->setText("0");  // controller 1, whose point 3 has quality 013

    // A wrong order number first, at point 4: no such order, the controller is refused.
    sim().CheckBoxStelleAuto->setChecked(false);
    sim().LabeledEditStelle1->setText("4");
    sim().RadioGroupFehler->select(TFormSimulation::FalscheAuftragNummer);
    sim().ListViewAuftragSelect(orderRow("4711"));
    sim().ButtonFreigabeanforderung->click();
    ASSERT_TRUE(paneShows(">0F        4710")) << sim().RichEditRx->Text().toStdString();
    EXPECT_EQ(peer.countOf("order 4711/1 updated"), 0u);

    sim().CheckBoxStelleAuto->setChecked(true);
    sim().RadioGroupFehler->select(TFormSimulation::OhneFehler);
    sim().ListViewAuftragSelect(orderRow("4711"));
    EXPECT_EQ(sim().LabeledEditStelle1->Text(), "3");
    sim().ButtonFreigabeanforderung->click();
    ASSERT_TRUE(paneShows(">0F       471110001")) << sim().RichEditRx->Text().toStdString();
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state A", 1, 10000));

    sim().ButtonAbgabeAktiv->click();
    sim().ButtonAbgabeOhneFehler->click();
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state F", 1, 20000));
    // The results document for the order; the one for the vehicle is refused by the library,
    // for the order has no number plate to refer to.
    EXPECT_TRUE(peer.saw("file complete:", 1, 30000));
    EXPECT_EQ(logged("DataServiceSendData refused, error -53").size(), 1);
    ASSERT_TRUE(storedOnce("4711")) << stored("4711").toStdString();
    EXPECT_EQ(stored("4711"), "1|0|3|5.5");  // the DVX column holds the address character
    // Cleared once stored: the "L" telegram to the point.
    EXPECT_TRUE(paneShows(">0L"));

    for (const char* step : {"Freigabeanforderung:0i1", "DVX3_Protokoll:", "RVL_ORDER_MESSAGE->rvl.db"}) {
        const QStringList lines = logged(step);
        ASSERT_FALSE(lines.isEmpty()) << step;
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith("SIM:")) << line.toStdString();
    }
}

TEST_F(SimulationRoad, SimulatedKordalMeterIsReleasedDispensesAndIsReportedAndStored)
{
    sim().RadioGroupGeraet->select(TFormSimulation::Kordal);
    sim().EditJYXIP1->setText("127.0.0.1");
    sim().ListViewAuftragSelect(orderRow("4712"));
    sim().ButtonFreigabeanforderung->click();
    ASSERT_TRUE(paneShows("Auftragsnummer=4712 Position=1 Freigabe=2/")) << sim().RichEditRx->Text().toStdString();
    ASSERT_TRUE(peer.saw("order 4712/1 updated, state A", 1, 10000));
    ASSERT_TRUE(pumpUntil([&] { return answerText.contains(" 34567890 2 4712 1 "); }, 10000)) << answerText.data();

    sim().ButtonAbgabeOhneFehler->click();
    ASSERT_TRUE(peer.saw("order 4712/1 updated, state F", 1, 20000));
    ASSERT_TRUE(storedOnce("4712")) << stored("4712").toStdString();
    // Acknowledged to the unit once the row is stored.
    EXPECT_TRUE(pumpUntil([&] { return answerText.contains(" 34567890 3 4712 1 "); }, 10000)) << answerText.data();

    // The unit repeats its data: acknowledged again, neither reported nor stored twice.
    sim().ButtonAbgabeOhneFehler->click();
    ASSERT_TRUE(pumpUntil([&] { return answerText.count(" 34567890 3 4712 1 ") == 2; }, 10000)) << answerText.data();
    pumpFor(300);
    EXPECT_EQ(peer.countOf("order 4712/1 updated, state F"), 1u);
    EXPECT_EQ(stored("4712").left(2), "1|");

    // The simulated traffic is told from real traffic in the debug log.
    for (const char* step : {"Sim-Rx: ClientIP:127.0.0.1", "AbgabedatenSicherung:", "RVL_ORDER_MESSAGE->rvl.db"}) {
        const QStringList lines = logged(step);
        ASSERT_FALSE(lines.isEmpty()) << step;
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith("SIM:")) << line.toStdString();
    }
}

}  // namespace
