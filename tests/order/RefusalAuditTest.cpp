// The refusal audit: every way a release is refused ends as one row in T_REFUSAL, written by
// the refusal worker, with the reason text the device was given.

#include "OrderFixture.h"
#include "WaitUntil.h"

#include "app/WlanHostPort.h"
#include "serial/FrmSimlation.h"
#include "database/LocalDatabase.h"
#include "database/RefusalRecorder.h"
#include "wlan/UnitUDP.h"

#include <QCoreApplication>

using namespace korvel;
using namespace ordertest;

namespace {

struct Expected {
    QString order, position, device, quality, reason, link;
};

class RefusalAudit : public FormTest {
protected:
    RefusalAudit()
    {
        EXPECT_TRUE(installDatabaseIfMissing(dbPath()));
        form.RefusalAudit().SetDatabasePath(dbPath());
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("rvl.db")); }
    std::vector<RefusalRow> stored()
    {
        EXPECT_TRUE(form.RefusalAudit().WaitForAll(5000));
        SqliteDatabase db;
        EXPECT_TRUE(db.open(dbPath()));
        EXPECT_TRUE(ensureRefusalTable(db));  // as the form's start does
        QString error;
        auto rows = readRefusals(db, now.date(), now.date(), 100, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }
    // The WLAN link's own decision for a unit's request, as the decode worker hands it over.
    void wlanRequest(int mode, bool network)
    {
        form.RadioGroupAuftrag->setItems({"check", "allow", "refuse"});
        form.RadioGroupAuftrag->setItemIndex(mode);
        form.RVLNETWORKCONNECTION = network;
        form.ListViewKordal.add(QStringLiteral("7"),
                                {"Unit 7", "7", "013", "1.0", "127.0.0.1", "-60", "12.12.2026 09:00:00"});
        WlanHostPort host(form);
        TFormUDP link(host, form);
        link.SetAnswerSender([](const QString&, const QString&, const QString&) {
            return SendTcpOutcome{true, true, {}};
        });
        TOrderClass record;
        record.Status = QStringLiteral("0");
        record.Telegramm = 2;
        record.DispenserNummer = QStringLiteral("7");
        record.DispenserPoint = QStringLiteral("1");
        record.Auftragsnummer = QStringLiteral("4711");
        record.DispenserPosition = QStringLiteral("0002");
        record.Quality = QStringLiteral("013");
        record.AbgabeMenge = 2;
        record.ClientIP = QStringLiteral("127.0.0.1");
        link.GetOrderDataFromThread(record);
        EXPECT_TRUE(korvel::test::pumpUntil([&] { return link.PendingAnswers() == 0; }));
        link.FormDestroy();
    }
};

struct RefusalCase {
    const char* name;
    std::function<void(RefusalAudit&)> run;
    std::vector<Expected> rows;  // newest first
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalPaths : public RefusalAudit, public ::testing::WithParamInterface<RefusalCase> {
public:
    // Fixture helpers the cases reach.
    using RefusalAudit::AddPosition;
    using RefusalAudit::AddRequest;
    using RefusalAudit::wlanRequest;
    TFormMain& Form() { return form; }
    FakeSerialLink& Serial() { return serial; }
};

const QString kOrder = QStringLiteral("4711");

void check(RefusalAudit& t)
{
    static_cast<RefusalPaths&>(t).Form().AuftragsfreigabePruefen();
}

std::vector<RefusalCase> Cases()
{
    const auto request = [](RefusalAudit& t, const char* quality, const char* quantity = "1,000",
                            const char* position = "", const char* komm = "485") {
        static_cast<RefusalPaths&>(t).AddRequest(kOrder, quantity, "5", "2", quality, position, komm);
    };
    const auto position = [](RefusalAudit& t, const Position& p) { static_cast<RefusalPaths&>(t).AddPosition(p); };
    const QString prefix485 = QStringLiteral("ADR [4][2] = Order 4711");
    return {
        {"unknown order",
         [=](RefusalAudit& t) {
             request(t, "010");
             check(t);
         },
         {{kOrder, "0", "5", "010", prefix485 + " not found", "485"}}},
        {"quantity that is no number",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 1, "QOVTXOM010"));
             request(t, "010", "viel");
             check(t);
         },
         {{kOrder, "0", "5", "010", prefix485 + " Quantity not available", "485"}}},
        {"order finished",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 1, "QOVTXOM010").State(u'F'));
             request(t, "010");
             check(t);
         },
         {{kOrder, "0", "5", "010", prefix485 + " activ or finished", "485"}}},
        {"too little left",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 1, "QOVTXOM010").Soll(4).Ist(3.5));
             request(t, "010");
             check(t);
         },
         {{kOrder, "0", "5", "010", prefix485 + " Quantity not available", "485"}}},
        {"wrong oil",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 1, "QOVTXOM010"));
             request(t, "023");
             check(t);
         },
         {{kOrder, "0", "5", "023", prefix485 + " Quality not available", "485"}}},
        {"wrong position",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 7, "QOVTXOM010"));
             request(t, "010", "1,000", "3");
             check(t);
         },
         {{kOrder, "3", "5", "010", prefix485 + " / Position [3] not available", "485"}}},
        {"active at another gateway",
         [=](RefusalAudit& t) {
             Position network = At(kOrder, 1, "QOVTXOM010").State(u'A');
             network.realLocation = QStringLiteral("BRAX-00009");
             IQovSend* send = MakeOrderSend(network);
             auto shown = MakeOrderSendOwned(At(kOrder, 1, "QOVTXOM010"));
             IQovOrder* shownOrder = OrderOf(shown.get());
             static_cast<RefusalPaths&>(t).Form().RvlRowFill(-1, send, shownOrder);
             shownOrder->Delete();
             request(t, "010");
             check(t);
         },
         {{kOrder, "0", "5", "010", prefix485 + " Quality not available", "485"}}},
        {"request that waited too long during a check",
         [=](RefusalAudit& t) {
             auto& p = static_cast<RefusalPaths&>(t);
             request(t, "010");
             p.Serial().onRelease = [&p] {
                 p.Form().ListViewOrderRequest.add(
                     QStringLiteral("5000"), {"12.12.2026 09:59:44", "1,000", "7", "1", "010", "Meier", "7", "485"});
             };
             check(t);
         },
         {{"5000", "0007", "7", "010", "ADR [6][1] = Order 5000 not found", "485"},
          {kOrder, "0", "5", "010", prefix485 + " not found", "485"}}},
        {"WLAN unit refused by the check",
         [=](RefusalAudit& t) {
             position(t, At(kOrder, 1, "QOVTXOM010"));
             request(t, "023", "1,000", "", "UDP");
             check(t);
         },
         {{kOrder, "0", "5", "023", "ADR [5][2] = Order 4711 Quality not available", "UDP"}}},
        {"WLAN: all orders refused",
         [](RefusalAudit& t) { static_cast<RefusalPaths&>(t).wlanRequest(2, true); },
         {{kOrder, "0002", "7", "013", "ADR [7][] = All orders refused", "UDP"}}},
        {"WLAN: no network connection",
         [](RefusalAudit& t) { static_cast<RefusalPaths&>(t).wlanRequest(0, false); },
         {{kOrder, "0002", "7", "013", "ADR [7][] = No RVL network connection", "UDP"}}},
    };
}

TEST_P(RefusalPaths, EachRefusalIsStoredOnceWithItsReason)
{
    const RefusalCase& c = GetParam();
    c.run(*this);
    const std::vector<RefusalRow> rows = stored();
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = c.rows[i];
        EXPECT_EQ(rows[i].order, e.order);
        EXPECT_EQ(rows[i].position, e.position);
        EXPECT_EQ(rows[i].device, e.device);
        EXPECT_EQ(rows[i].quality, e.quality);
        EXPECT_EQ(rows[i].reason, e.reason);
        EXPECT_EQ(rows[i].link, e.link);
        EXPECT_EQ(rows[i].at, now);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalPaths, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Releases and the allow-all mode leave the audit empty.
TEST_F(RefusalAudit, ReleasesAreNotAudited)
{
    AddPosition(At(kOrder, 1, "QOVTXOM010"));
    AddRequest(kOrder, "1,000", "5", "2", "010");
    form.AuftragsfreigabePruefen();
    wlanRequest(1, true);
    EXPECT_EQ(serial.releases.at(0).decision, QStringLiteral("1"));
    EXPECT_TRUE(stored().empty());
}

// The table joins an existing database without touching its version or other tables.
TEST(RefusalTable, AddedBesideTheExistingTables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rvl.db");
    ASSERT_TRUE(installDatabaseIfMissing(path));
    SqliteDatabase db;
    ASSERT_TRUE(db.open(path));
    const QStringList before = db.tableNames();
    ASSERT_TRUE(ensureRefusalTable(db));
    ASSERT_TRUE(ensureRefusalTable(db));  // a second start
    QStringList after = db.tableNames();
    after.removeAll(QStringLiteral("T_REFUSAL"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(UpdateDatabaseVersion(db, {}), VersionUpdate::Current);
}

// Refusals before the database is known wait for it; a database that cannot be written
// keeps them waiting (logged) instead of losing them or blocking the caller.
TEST(RefusalRecorderTest, RowsWaitForTheDatabase)
{
    QTemporaryDir dir;
    QObject context;
    QStringList log;
    int refreshed = 0;
    RefusalRecorder recorder({&context, [&log](const QString& line) { log << line; }, [&refreshed] { ++refreshed; }});
    RefusalRow row{"4711", "1",
                   "5",    "2",
                   "010",  "ADR [4][2] = Order 4711 not found",
                   "485",  QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
    recorder.Record(row);
    recorder.SetDatabasePath(dir.filePath("missing/rvl.db"));
    EXPECT_TRUE(korvel::test::pumpUntil([&] { return !log.isEmpty(); }));
    EXPECT_EQ(recorder.Pending(), 1);
    EXPECT_TRUE(log.first().startsWith("T_REFUSAL:ERROR")) << log.first().toStdString();

    const QString path = dir.filePath("rvl.db");
    ASSERT_TRUE(installDatabaseIfMissing(path));
    recorder.SetDatabasePath(path);
    recorder.Record(row);
    EXPECT_TRUE(korvel::test::pumpUntil([&] { return recorder.Pending() == 0; }));
    QCoreApplication::processEvents();
    recorder.Stop();
    SqliteDatabase db;
    ASSERT_TRUE(db.open(path));
    const auto rows = readRefusals(db, row.at.date(), row.at.date(), 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], row);
    EXPECT_GE(refreshed, 1);
}

}  // namespace
