// Result reporting with the real services form and protocol library against netman-peer on
// loopback (fixed address, no discovery), and the real database.
// The peer's header first: it has a member named like Qt's emit macro.
#include "LoopbackPeer.h"

#include "PeerBook.h"

#include "ResultsFixture.h"
#include "app/ServicesFormPort.h"

using namespace resultstest;
using korvel::testing::LoopbackPeer;
namespace Rvl = korvel::RvlColumn;

namespace {

class ResultsAgainstPeer : public FormTest {
protected:
    // The peer is declared first, so it is built before the constructor body reads its address;
    // members are destroyed in reverse order, so port goes before config, velmar and peer.
    LoopbackPeer peer{resultstest::PeerBook};
    korvel::TFormVelmar velmar;
    korvel::NetworkConfig config;
    // Held by pointer so it can be built in the constructor body, once config has the peer's
    // address.
    std::unique_ptr<korvel::ServicesFormPort> port;
    FakeQualities qualities;
    // Counts calls of the clear callback given to RVL_ORDER_MESSAGE; the test waits for it to
    // reach 2.
    int cleared = 0;

    ResultsAgainstPeer()
    {
        // The port is built from config on the next line, so the address has to be in place first.
        config.address = peer.address();
        port = std::make_unique<korvel::ServicesFormPort>(velmar, config);
        // Each QOV event velmar raises is handed to the form's WmQov with its event and service.
        velmar.SetWmQov([this](const korvel::TQovEventMessage& m) { form.WmQov(m.Event, m.Service); });
        velmar.SetLog([this](const QString& line) { log.WriteLog(line); });
        // "013" is the quality the test's order is asked for with in AUFTRAGSABFRAGE.
        qualities.qualities = {QStringLiteral("013")};
        // port.get() takes the first slot, the one ResultsTest fills with its recording services.
        form.SetPorts({port.get(), &serial, &wlan, &log, &status, &settings, &qualities});
        form.CheckBoxOnlyQOVTXOM->setChecked(true);
        form.DirUserDataDatabase = dir.path() + QStringLiteral("/database/");
        // The test asserts Database_OK before doing anything else.
        form.Database_OK = form.OpenLocalDatabase();
        korvel::Clock::setNowFunction({});
    }
    // Stored dispensings are awaited and the handler is emptied before FormDestroy, so no QOV
    // event reaches a form being torn down; the 200 ms pump lets queued events run out.
    ~ResultsAgainstPeer() override
    {
        form.WaitForStoredDispensings();
        form.ListViewRVL.clear();
        velmar.SetWmQov({});
        velmar.FormDestroy();
        korvel::test::pumpFor(200);
    }
    QString scalar(const QString& sql)
    {
        korvel::SqliteStatement s = form.Database.main().prepare(sql);
        return s.step() == korvel::SqliteStatement::Step::Row ? s.text(0) : QStringLiteral("<none>");
    }
};

}  // namespace

TEST_F(ResultsAgainstPeer, UpdateAndBothFilesArriveAndTheRowIsStoredOnce)
{
    ASSERT_TRUE(form.Database_OK);
    form.OrderServiceAnmelden();
    // Logging in starts an update; the status bar reads "UPDATE END" once it is done, within 5 s.
    ASSERT_TRUE(pumpUntil([&] { return form.StatusBar1->panel(0) == "UPDATE END"; }, 5000));
    form.RVLNETWORKCONNECTION = form.NETWORKCONNECTION = true;
    form.AUFTRAGSABFRAGE(QStringLiteral("00000004711"), 4.0, QStringLiteral("3"), QStringLiteral("2"),
                         QStringLiteral("013"), QStringLiteral("Meier"), QStringLiteral("0001"), QStringLiteral("485"),
                         {});
    // The order query leaves order 4711, position 1, in state A at the peer.
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state A"));
    form.DVX_ORDER_ACTIV(QStringLiteral("4711"), 3);

    korvel::TOrderClass record;
    record.KOMM = QStringLiteral("485");
    // Both reports must yield position "0001".
    for (int repeat = 0; repeat < 2; ++repeat) {  // the second: the device was not cleared
        EXPECT_EQ(form.RVL_ORDER_MESSAGE(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("3"), 4.0,
                                         QStringLiteral("00000004711"), QStringLiteral("7"), QStringLiteral("121226"),
                                         QStringLiteral("1000"), record, [this] { ++cleared; }),
                  "0001");
    }
    // Each of the two reports must run its clear callback.
    ASSERT_TRUE(pumpUntil([&] { return cleared == 2; }, 10000));
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state F"));
    // Two "file complete:" lines at the peer are the two result files.
    EXPECT_TRUE(peer.saw("file complete:", 2));
    // One row only, with the order number stored without its leading zeros and volume 4.0, even
    // though the end report came twice.
    EXPECT_EQ(scalar("SELECT count(*) || '|' || Ordernumber || '|' || DVX || '|' || POINT || '|' || Volume FROM "
                     "T_DISPENSING_DATA"),
              "1|4711|2|2|4.0");

    // The network's actual amount counts the dispensing once.
    korvel::test::pumpFor(300);
    // After a further 300 ms the state F update is still logged once, so the repeated report sent
    // no second update.
    EXPECT_EQ(peer.countOf("order 4711/1 updated, state F"), 1u);
    form.ButtonAktualisierenClick();
    // On failure the row's actual-amount text is printed.
    ASSERT_TRUE(pumpUntil(
        [&] { return form.ListViewRVL.count() == 1 && form.ListViewRVL.item(0).subItem(Rvl::IST) == "5,000"; }, 5000))
        << form.ListViewRVL.item(0).subItem(Rvl::IST).toStdString();
}
