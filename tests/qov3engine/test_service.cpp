// A client that uses only the library's exports, against netman-peer over loopback.
#include "peer_fixture.h"
#include "KeyFingerprint.h"

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>

using namespace qovtest;

namespace {

// Runs a client through the library's exported interfaces against a netman peer on loopback, with
// PeerFixture starting the peer, creating services and pumping the message loop until a condition
// holds or a time passes. The peer takes text commands such as raw hex bytes, echo, file,
// timesync, fatal and drop, and its log is checked by counting lines; client notifications are
// counted in events. hex turns a byte range into uppercase hex digits for the raw command and
// stops at the end of the buffer. Tests cover discovery, login, queries, reading records and
// files, READY flow control, messages, reconnects, sending, debug output and an engine outliving
// its deleted service.
std::string hex(const netman::Bytes& b, size_t from, size_t to)
{
    std::string out;
    char buf[3];
    for (size_t i = from; i < to && i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        out += buf;
    }
    return out;
}

// The peer's order book: sections named order/position with key = value lines. There are three
// positions over two orders, so a query for all orders returns three records.
const char* kBook = R"(
[4711/1]
OrderDId = QOVTXOM013
OrderState = O
ItemNumber = 013
NominalAmount = 5.5
[4711/2]
OrderDId = QOVTXOM017
NominalAmount = 2
[4712/1]
OrderDId = QOVTXOM013
NominalAmount = 40
)";

// A copy of the fields a test checks, taken so each record can be deleted at once.
struct Received {
    char16_t op;
    int pos;
    std::string order;
    int dataLen;
    QOV_OBJ_TYPE type;
};

class ServiceOverLoopback : public PeerFixture {
protected:
    void SetUp() override
    {
        PeerFixture::SetUp();
        std::string error;
        // The book must parse before any test starts the peer that serves it.
        ASSERT_TRUE(book.parse(kBook, error)) << error;
    }

    // Reads every waiting record as a client does on QOV_DATA_WAITING.
    std::vector<Received> readAll(IQovServ* s, size_t expected)
    {
        std::vector<Received> got;
        pumpUntil([&] {
            // ReadData(1) is called until it returns null, and each record is deleted after
            // copying; pumpUntil repeats this until expected records are collected or it gives up.
            while (IQovSend* r = s->ReadData(1)) {
                got.push_back({r->GetOperation(), r->GetPos(), u8(r->GetReference()->GetOrder()), r->GetDataLen(),
                               r->GetObjType()});
                r->Delete();
            }
            return got.size() >= expected;
        });
        return got;
    }
};

TEST_F(ServiceOverLoopback, DiscoveryFindsThePeerConnectsAndLogsIn)
{
    startPeer();
    IQovServ* s = createService();
    EXPECT_EQ(s->GetState(), NOT_CONNECTED);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    EXPECT_EQ(events.postedCount(QOV_CONNECT), 0) << "posted messages wait for the loop";
    EXPECT_TRUE(peer->countOf("discovery from 127.0.0.1") >= 1);
    EXPECT_EQ(u8(s->GetAddress()), options.address);
    ASSERT_TRUE(peerSaw("LINK QOVTXOM013/BRAX-00002"));
    // The login must carry the fingerprint of the service's key and appear exactly once.
    EXPECT_EQ(peer->countOf(std::string("op=C prio=9 doq=1 diq=1 ") +
                            korvel::testing::keyFingerprint("key of the service") + " resend=1"),
              1u);
    EXPECT_EQ(s->GetState(), LOGGED_IN);
    EXPECT_TRUE(s->IsReady()) << "the login counts as the first READY";
    // The login already counts as a READY, so SetReady returns 0 and sends nothing.
    EXPECT_EQ(s->SetReady(u'1', 0, 0), 0);
    pumpFor(100);
    EXPECT_EQ(peer->countOf("<- READY"), 0u) << "ready already: nothing is sent";
    EXPECT_TRUE(pumpUntil([&] { return events.postedCount(QOV_CONNECT) == 1; }));
}

TEST_F(ServiceOverLoopback, QueryAllOrdersOnePerReadyThenUpdateEnd)
{
    startPeer();
    IQovServ* s = loggedIn();
    // A null key with reference '5' asks for all orders. The answer is three update records of
    // 1847 data characters, then an 'E' record with position -5, no data and an order of ten '*'.
    ASSERT_EQ(s->DoSimpleQuery(u'5', nullptr, -2, -5), 0);
    auto got = readAll(s, 4);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].op, u'U');
        EXPECT_EQ(got[i].dataLen, 1847);
        EXPECT_EQ(got[i].type, ORDER_OBJ);
    }
    EXPECT_EQ(got[0].order, "4711");
    EXPECT_EQ(got[1].pos, 2);
    EXPECT_EQ(got[2].order, "4712");
    EXPECT_EQ(got[3].op, u'E');
    EXPECT_EQ(got[3].pos, -5) << "update end names any position";
    EXPECT_EQ(got[3].dataLen, 0);
    EXPECT_EQ(got[3].order, "**********");
    EXPECT_EQ(events.count(QOV_DATA_WAITING), 4);
    // The peer sends the next record only after a READY, so four records read means four READYs.
    EXPECT_TRUE(peerSaw("<- READY", 4)) << "one READY per record read";
    EXPECT_EQ(peer->countOf("order=\"**********\" pos=-5"), 2u) << "query and update end";
}

TEST_F(ServiceOverLoopback, OrderDataReadsBackThroughTheOrderInterface)
{
    startPeer();
    IQovServ* s = loggedIn();
    ASSERT_EQ(s->DoSimpleQuery(u'5', u"4711", -2, 1), 0);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    IQovSend* r = s->ReadData(1);
    ASSERT_NE(r, nullptr);
    // CreateData on an order record yields an IQovOrder; the values come from section [4711/1] of
    // kBook.
    auto* order = static_cast<IQovOrder*>(r->CreateData());
    ASSERT_EQ(order->GetObjType(), ORDER_OBJ);
    QOVCHAR buf[32];
    ASSERT_EQ(order->GetOrderDId(buf), 0);
    EXPECT_EQ(u8(buf), "QOVTXOM013");
    EXPECT_DOUBLE_EQ(order->GetNominalAmount(), 5.5);
    order->Delete();
    r->Delete();
}

TEST_F(ServiceOverLoopback, SendRecordSplitOverThreeReadsIsDeliveredOnce)
{
    startPeer();
    IQovServ* s = loggedIn();
    // 201 + 1847 characters of two bytes give 4096 bytes. The pieces 0 to 50, 50 to 1000 and 1000
    // to 4096 go out as separate raw commands with pumping in between.
    netman::Bytes rec = netman::sendRecord(options.self, 'U', '5', "4711", 3, std::u16string(1847, u'x'));
    ASSERT_EQ(rec.size(), 4096u);
    for (auto [from, to] : {std::pair<size_t, size_t>{0, 50}, {50, 1000}, {1000, 4096}}) {
        peer->command("raw " + hex(rec, from, to));
        pumpFor(100);
    }
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    pumpFor(100);
    // The extra 100 ms pump checks that the pieces did not produce a second notification.
    EXPECT_EQ(events.count(QOV_DATA_WAITING), 1);
    IQovSend* r = s->ReadData(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetPos(), 3);
    EXPECT_EQ(r->GetDataLen(), 1847);
    r->Delete();
}

TEST_F(ServiceOverLoopback, EchoIsAnsweredByTheEngineAlone)
{
    startPeer();
    loggedIn();
    peer->command("echo");
    // The answer is the request itself with operation 'D' and a new time.
    ASSERT_TRUE(peerSaw("<- SEND RVLNM00000/NETMAN"));
    // The engine answers the echo with operation 'D' itself, and the client is never told of it.
    EXPECT_EQ(peer->countOf("op=D ref=9"), 1u);
    pumpFor(100);
    EXPECT_EQ(events.count(QOV_DATA_WAITING), 0);
}

TEST_F(ServiceOverLoopback, FileOf8013BytesArrivesInThreeBlocksWithThreeReadys)
{
    startPeer();
    IQovServ* s = loggedIn();
    std::string content(8013, '\0');
    // Bytes i * 7, truncated to char, so a block out of order or cut short would not match.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    std::string path = (dir / "result.xml").string();
    std::ofstream(path, std::ios::binary) << content;

    peer->command("file " + path);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    pumpFor(100);
    EXPECT_EQ(events.count(QOV_DATA_WAITING), 1);
    // The file goes out as three BLOB blocks; READYs follow the SEND record and the first two
    // blocks, none the last.
    EXPECT_EQ(peer->countOf("<- READY"), 3u) << "after the SEND and after each of the first two blocks";
    EXPECT_EQ(peer->countOf("-> BLOB"), 3u);

    IQovSend* r = s->ReadData(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetObjType(), FILE_OBJ);
    auto* file = static_cast<IQovFile*>(r->CreateData());
    // 1848 characters leaves room for a name of up to 1847 characters and its terminator.
    QOVCHAR name[1848];
    ASSERT_EQ(file->GetFileName(name), 0);
    std::string local = u8(name);
    EXPECT_EQ(std::filesystem::path(local).parent_path(), dir / "tmp");
    EXPECT_EQ(std::filesystem::path(local).extension(), ".qov");
    // The stem of 8 characters matches the %08d naming the receiver test plants links for.
    EXPECT_EQ(std::filesystem::path(local).stem().string().size(), 8u);
    std::ifstream in(local, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, content);
    file->Delete();
    r->Delete();
}

TEST_F(ServiceOverLoopback, RecordSentBeforeReadyWaitsOnTheLinkUntilTheFirstIsRead)
{
    startPeer();
    IQovServ* s = loggedIn();
    netman::Bytes a = netman::sendRecord(options.self, 'U', '5', "1000", 1, {});
    netman::Bytes b = netman::sendRecord(options.self, 'U', '5', "2000", 2, {});
    // Both records go out in one write. The second must stay on the link while the first sits in
    // the single receive slot; 402 bytes is the first record without data.
    peer->command("raw " + hex(a, 0, a.size()) + hex(b, 0, b.size()));
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    pumpFor(300);
    EXPECT_EQ(events.count(QOV_DATA_WAITING), 1) << "the second must not replace the first";
    EXPECT_EQ(s->GetState(), DATA_WAITING);
    EXPECT_EQ(s->BytesInBuffer(RECV_BUF), 402u);
    IQovSend* r = s->ReadData(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(u8(r->GetReference()->GetOrder()), "1000");
    r->Delete();
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 2; }))
        << "reading goes on once the slot is free";
    r = s->ReadData(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(u8(r->GetReference()->GetOrder()), "2000");
    r->Delete();
    EXPECT_EQ(s->ReadData(0), nullptr);
    // With both records read, ReadData returns null and sets -18.
    EXPECT_EQ(s->GetLastError(), -18);
}

TEST_F(ServiceOverLoopback, NoReadyGoesOutWhileARecordWaits)
{
    startPeer();
    loggedIn();
    netman::Bytes a = netman::sendRecord(options.self, 'U', '5', "1000", 1, {});
    netman::Bytes b = netman::sendRecord(options.self, 'U', '5', "2000", 2, std::u16string(100, u'x'));
    // The start of a second record, whose rest never comes: a stalled record would time out.
    peer->command("raw " + hex(a, 0, a.size()) + hex(b, 0, 300));
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    pumpFor(3500);
    EXPECT_EQ(peer->countOf("<- READY"), 0u) << "a READY now would invite a record the slot cannot take";
}

TEST_F(ServiceOverLoopback, FileNobodyTookGoesWithItsService)
{
    startPeer();
    IQovServ* s = loggedIn();
    std::string path = (dir / "result.xml").string();
    std::ofstream(path, std::ios::binary) << std::string(100, 'r');
    peer->command("file " + path);
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    // The received file waits unread in dir/tmp; deleting the service must remove it.
    ASSERT_FALSE(std::filesystem::is_empty(dir / "tmp"));
    forget(s);
    s->SetNotification(nullptr, 0);
    s->SetCallBack(nullptr, nullptr);
    s->Delete();
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::is_empty(dir / "tmp"); }));
}

TEST_F(ServiceOverLoopback, TimeSyncSetsTheClockThroughTheHookAndIsDelivered)
{
    startPeer();
    IQovServ* s = loggedIn();
    int64_t before = time(nullptr);
    peer->command("timesync");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    ASSERT_EQ(events.clockSets.size(), 1u);
    // The peer offers its current time, so the clock set must be within 2 s of the time taken
    // before the command.
    EXPECT_NEAR(static_cast<double>(events.clockSets[0]), static_cast<double>(before), 2.0);
    IQovSend* r = s->ReadData(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetReference()->GetId(), u'0');
    r->Delete();
}

TEST_F(ServiceOverLoopback, TimeSyncIsTracedWithTheOfferedTimeAndItsOffset)
{
    startPeer();
    IQovServ* s = createService(u"QOVTXOM013", true, u'1', true);
    s->SetAddress(u16(options.address).c_str());
    ASSERT_TRUE(peerSaw("LINK QOVTXOM013"));
    peer->command("timesync");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) >= 1; }));
    std::string traced;
    char line[512];
    // Every trace line is scanned and the last one containing the time-sync text is kept.
    for (int i = 0; i < QovDebugLineCount(); ++i)
        if (QovDebugGetLine(i, line, sizeof line) == 0 && std::strstr(line, "Time sync: offered "))
            traced = line;
    // The peer's clock is ours; its stamp may be from the second before.
    EXPECT_TRUE(traced.find("offset +0 s") != std::string::npos || traced.find("offset -1 s") != std::string::npos)
        << traced;
}

TEST_F(ServiceOverLoopback, FatalMessageStopsEveryReconnect)
{
    startPeer();
    IQovServ* s = loggedIn();
    peer->command("fatal Lizenz abgelaufen");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) >= 1; }));
    EXPECT_EQ(events.postedCount(QOV_MESSAGE_WAITING), 1) << "sent synchronously, not posted";
    // The message was not fetched inside its notification, so a box is shown with number 1, type
    // 'F' and the text.
    ASSERT_EQ(events.boxes.size(), 1u) << "not fetched during the notification: the box shows";
    EXPECT_EQ(events.boxes[0], u"1-F: Lizenz abgelaufen");
    IQovMessage* m = s->GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetType(), u'F');
    m->Delete();

    peer->command("drop");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECTION_LOST) >= 1; }));
    EXPECT_EQ(s->GetState(), LOST);
    // 1500 ms without a second connection shows that a fatal message stops reconnects.
    pumpFor(1500);
    EXPECT_EQ(peer->countOf("connected from"), 1u) << "no reconnect after a fatal message";
}

TEST_F(ServiceOverLoopback, MessageFetchedInTheNotificationShowsNoBox)
{
    startPeer();
    IQovServ* s = loggedIn();
    // Fetching the message inside the notification suppresses the box.
    events.onCallback = [&](int reason) {
        if (reason == QOV_MESSAGE_WAITING)
            if (IQovMessage* m = s->GetMessage())
                m->Delete();
    };
    peer->command("message 12 I Hallo Werkstatt");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) >= 1; }));
    EXPECT_TRUE(events.boxes.empty());
    peer->command("drop");
    // After a message that is not fatal, the dropped link is made again, so the peer logs a second
    // connection.
    ASSERT_TRUE(peerSaw("connected from", 2)) << "a message that is not fatal keeps reconnecting";
}

struct VersionCase {
    const char* version;
    bool connects;
};

class ManagerVersion : public ServiceOverLoopback, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ManagerVersion, BelowThreeIsRefusedForGood)
{
    // Each case sets the version the peer's discovery answer reports.
    options.version = GetParam().version;
    startPeer();
    IQovServ* s = createService();
    ASSERT_TRUE(peerSaw("discovery answer"));
    if (GetParam().connects) {
        ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
        EXPECT_TRUE(events.boxes.empty());
        return;
    }
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_MESSAGE_WAITING) == 1; }));
    // Version 2.9 is refused with -47 and a fatal message number 7, and the 4000 ms pump shows no
    // connection and no further discovery.
    EXPECT_EQ(s->GetLastError(), -47);
    IQovMessage* m = s->GetMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetNumber(), 7);
    EXPECT_EQ(m->GetType(), u'F');
    EXPECT_EQ(u8(m->GetText()), "Network manager is outdated, version 3.0 or later is required!");
    m->Delete();
    pumpFor(4000);  // past a broadcast cycle
    EXPECT_EQ(peer->countOf("connected from"), 0u);
    EXPECT_EQ(peer->countOf("discovery answer"), 1u) << "no further discovery either";
}

INSTANTIATE_TEST_SUITE_P(Versions, ManagerVersion,
                         ::testing::Values(VersionCase{"2.9", false}, VersionCase{"3.0", true},
                                           VersionCase{"10.2", true}, VersionCase{"", true}));

TEST_F(ServiceOverLoopback, LinkDroppedAndRestoredLogsInAgain)
{
    startPeer();
    IQovServ* s = loggedIn();
    peer->command("drop");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECTION_LOST) == 1; }));
    // The engine reconnects and sends its login again by itself, giving a second connect
    // notification.
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 2; }));
    ASSERT_TRUE(peerSaw("op=C prio=9", 2)) << "the login goes out again by itself";
    EXPECT_EQ(s->GetState(), LOGGED_IN);
    // And the link works: a query is answered on it.
    ASSERT_EQ(s->DoSimpleQuery(u'5', u"4712", -2, -5), 0);
    // A query for one order returns its record and the update end, two records.
    auto got = readAll(s, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].order, "4712");
}

// A client that links anew inside its loss notification and runs the message loop there
// sees the new link connect, likely on the socket number the old one had: the close that
// caused the loss must not tear that new link down afterwards.
TEST_F(ServiceOverLoopback, NewLinkMadeDuringTheLossNotificationSurvivesTheClose)
{
    startPeer();
    IQovServ* s = loggedIn();
    bool pumpedInside = false;
    events.onCallback = [&](int reason) {
        // pumpedInside stops the nested loop from running again if the loss is reported once more
        // during it.
        if (reason != QOV_CONNECTION_LOST || pumpedInside)
            return;
        pumpedInside = true;
        s->SetAddress(u16(options.address).c_str());
        // The message loop runs inside the notification until the new link has connected.
        pumpUntil([&] { return events.count(QOV_CONNECT) == 2; });
    };
    peer->command("drop");
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) >= 2; }));
    pumpFor(300);
    // Only one loss may be reported, and the close of the old socket must not tear down the new
    // link.
    EXPECT_EQ(events.count(QOV_CONNECTION_LOST), 1);
    EXPECT_EQ(peer->countOf("connected from"), 2u);
    EXPECT_EQ(s->GetState(), LOGGED_IN);
}

TEST_F(ServiceOverLoopback, GetMessageBeforeAnyMessageReturnsTheEmptyLastMessage)
{
    startPeer();
    IQovServ* s = loggedIn();
    IQovMessage* m = s->GetMessage();
    ASSERT_NE(m, nullptr);
    // Before any message arrives, GetMessage still returns an object with empty text.
    EXPECT_EQ(u8(m->GetText()), "");
    m->Delete();
}

TEST_F(ServiceOverLoopback, LoginWaitsInTheRingUntilTheManagerIsThere)
{
    IQovServ* s = createService();
    s->SetAddress(u16(options.address).c_str());
    // No peer listens yet, so the connect is refused and reported as QOV_ERROR.
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_ERROR) >= 1; }));
    EXPECT_EQ(s->GetState(), NOT_CONNECTED);
    // The login waits in the send ring, 318 bytes.
    EXPECT_EQ(s->BytesInBuffer(SEND_BUF), 318u) << "the LINK login is queued";
    EXPECT_GE(events.count(QOV_ERROR), 1) << "a refused connect is reported";
    startPeer();  // the fixed address is tried again on each cycle
    // The fixed address is tried again on each cycle, so the 8000 ms limit lets the login go out
    // once the peer starts and empties the ring.
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }, 8000));
    ASSERT_TRUE(peerSaw("op=C prio=9"));
    EXPECT_EQ(s->GetState(), LOGGED_IN);
    EXPECT_EQ(s->BytesInBuffer(SEND_BUF), 0u);
}

struct QueryCase {
    char16_t refId;
    const char16_t* key;
    int32_t result;
    // seen null means DoSimpleQuery must fail before anything is sent, checked by no "op=Q" in 100
    // ms.
    const char* seen;  // what the peer logs for the query, or null when nothing goes out
};

class SimpleQuery : public ServiceOverLoopback, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SimpleQuery, KeyRules)
{
    startPeer();
    IQovServ* s = loggedIn();
    const QueryCase& c = GetParam();
    EXPECT_EQ(s->DoSimpleQuery(c.refId, c.key, -2, -5), c.result);
    if (c.seen) {
        EXPECT_TRUE(peerSaw(c.seen));
    } else {
        pumpFor(100);
        EXPECT_EQ(peer->countOf("op=Q"), 0u);
    }
}

// A null key and "*" both become ten '*' with reference '5'. An empty key with reference '4'
// becomes 25 '*'. A key with a leading space fails with -53, reference 'C' ignores its key, and
// reference '7' fails with -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, SimpleQuery,
    ::testing::Values(QueryCase{u'5', nullptr, 0,
                                "op=Q ref=5 kba=\"\" cust=\"\" plate=\"\" ident=\"\" order=\"**********\""},
                      QueryCase{u'5', u"*", 0, "order=\"**********\" pos=-5"},
                      QueryCase{u'5', u"4711", 0, "op=Q ref=5 kba=\"\" cust=\"\" plate=\"\" ident=\"\" order=\"4711\""},
                      QueryCase{u'3', u"M-AB 123", 0, "op=Q ref=3 kba=\"\" cust=\"\" plate=\"M-AB 123\""},
                      QueryCase{u'4', u"", 0, "ident=\"*************************\""},
                      QueryCase{u'2', u" 12", -53, nullptr}, QueryCase{u'C', u"ignored", 0, "op=Q ref=C"},
                      QueryCase{u'7', u"4711", -1, nullptr}));

TEST_F(ServiceOverLoopback, SendDataChecksBeforeQueuing)
{
    startPeer();
    IQovServ* s = loggedIn();
    IQovSend* rec = CreateQovSend(nullptr);
    IQovReference* ref = CreateQovReference(nullptr);
    ref->SetIdAndStr(u'5', u"4711");
    rec->SetReference(ref);
    ref->Delete();
    rec->SetPos(1);
    rec->SetOperation(u'U');
    rec->SetDataLen(0);
    // Operation 'X' cannot be set through SetOperation; write it into the record's image.
    uint8_t image[4096];
    struct Sink {
        uint8_t* p;
        // save copies the whole image to p without moving it; load copies and advances, so one
        // load reads the image back.
        static int32_t QOVCALL save(void* u, const void* d, int32_t n)
        {
            std::memcpy(static_cast<Sink*>(u)->p, d, static_cast<size_t>(n));
            return n;
        }
        static int32_t QOVCALL load(void* u, void* d, int32_t n)
        {
            auto* self = static_cast<Sink*>(u);
            std::memcpy(d, self->p, static_cast<size_t>(n));
            self->p += n;
            return n;
        }
    } sink{image};
    ASSERT_EQ(rec->SaveTo(Sink::save, &sink), 0);
    // Characters take two bytes, so character 40, the operation, starts at byte 80.
    image[2 * 40] = 'X';
    Sink source{image};
    ASSERT_EQ(rec->LoadFrom(Sink::load, &source), 0);
    ASSERT_EQ(rec->GetOperation(), u'X');

    uint32_t queued = s->BytesInBuffer(SEND_BUF);
    // SendData must reject operation 'X' with -54 and queue nothing, leaving the send buffer at
    // its previous size.
    EXPECT_EQ(s->SendData(rec, 0), -54);
    EXPECT_EQ(s->GetLastError(), -54);
    EXPECT_EQ(s->BytesInBuffer(SEND_BUF), queued) << "nothing queued";

    rec->SetOperation(u'U');
    EXPECT_EQ(s->SendData(rec, 0), 0);
    ASSERT_TRUE(peerSaw("op=U ref=5"));
    // The record's own header is replaced by the service's, so the peer sees this service as the
    // sender.
    EXPECT_EQ(peer->countOf("<- SEND QOVTXOM013/BRAX-00002"), 1u) << "the service header replaced the record's";
    rec->Delete();
}

TEST_F(ServiceOverLoopback, ResultFileTravelsAsBlobBlocks)
{
    startPeer();
    IQovServ* s = loggedIn();
    std::string path = (dir / "results.xml").string();
    std::string content(10000, 'r');
    std::ofstream(path, std::ios::binary) << content;
    IQovSend* rec = CreateQovSend(nullptr);
    IQovReference* ref = CreateQovReference(nullptr);
    ref->SetIdAndStr(u'5', u"4711");
    rec->SetReference(ref);
    ref->Delete();
    rec->SetOperation(u'I');
    IQovFile* file = CreateQovFile(u16(path).c_str());
    rec->SetData(file);
    file->Delete();
    // For a file, SendData returns the file's size, 10000, which travels as three BLOB blocks into
    // the peer's inbox.
    EXPECT_EQ(s->SendData(rec, 0), 10000) << "the byte count of the file";
    rec->Delete();
    ASSERT_TRUE(peerSaw("file complete"));
    EXPECT_EQ(peer->countOf("<- BLOB"), 3u);
    auto inbox = std::filesystem::directory_iterator(dir / "inbox");
    ASSERT_NE(inbox, std::filesystem::directory_iterator());
    EXPECT_EQ(std::filesystem::file_size(inbox->path()), 10000u);
    EXPECT_TRUE(pumpUntil([&] { return events.count(QOV_ALL_SENT) >= 1; }));
}

TEST_F(ServiceOverLoopback, SendOnlyServiceCannotReceive)
{
    IQovServ* s = createService(u"QOVTXOM000", false, u'0');
    // A send-only service cannot read or set ready (-36) and reports IsReady 0.
    EXPECT_EQ(s->ReadData(1), nullptr);
    EXPECT_EQ(s->SetReady(u'1', 0, 0), -36);
    EXPECT_EQ(s->IsReady(), 0);
    // A notification with null and a nonzero value fails with -1, while null with 0 succeeds.
    EXPECT_EQ(s->SetNotification(nullptr, 10900), -1);
    EXPECT_EQ(s->SetNotification(nullptr, 0), 0);
    // An unknown buffer value returns all bits set, -1 as uint32_t.
    EXPECT_EQ(s->BytesInBuffer(static_cast<QOV_BUFFER>(7)), static_cast<uint32_t>(-1));
    // A 16-character address returns 0 but is not taken, so GetAddress stays empty.
    EXPECT_EQ(s->SetAddress(u"127.000.000.0001"), 0) << "16 characters";
    EXPECT_EQ(u8(s->GetAddress()), "");
}

TEST_F(ServiceOverLoopback, ServiceWithBlankDIdReportsItsCheck)
{
    IQovServ* s = createService(u"", false);
    // A blank DId is checked at creation and leaves -50 as the last error.
    EXPECT_EQ(s->GetLastError(), -50);
}

TEST_F(ServiceOverLoopback, DeletedServiceEngineSendsItsQueueThenGoes)
{
    startPeer();
    IQovServ* s = createService(u"QOVTXOM013", true, u'1', true);
    ASSERT_TRUE(QovDebugIsOpen());
    forget(s);
    s->SetNotification(nullptr, 0);
    s->SetCallBack(nullptr, nullptr);
    s->SetAddress(u16(options.address).c_str());
    // After Delete the engine still sends the queued login and logout, then ends, which closes the
    // debug window.
    s->Delete();  // login and logout still queued: the engine outlives its service
    ASSERT_TRUE(peerSaw("op=D prio=9"));
    EXPECT_EQ(peer->countOf("op=C prio=9"), 1u);
    ASSERT_TRUE(pumpUntil([] { return !QovDebugIsOpen(); })) << "the last engine closes the debug window";
}

TEST_F(ServiceOverLoopback, DebugWindowKeepsLinesAndCountsObjects)
{
    startPeer();
    IQovServ* s = createService(u"QOVTXOM013", true, u'1', true);
    s->SetAddress(u16(options.address).c_str());
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    ASSERT_GT(QovDebugLineCount(), 0);
    char line[512];
    bool sawConnected = false;
    for (int i = 0; i < QovDebugLineCount(); ++i) {
        ASSERT_EQ(QovDebugGetLine(i, line, sizeof line), 0);
        // Any trace line may hold the connected state; the last line read must begin with '['.
        sawConnected |= std::string(line).find("NetState TCP_CONNECTED, no timeout") != std::string::npos;
    }
    EXPECT_TRUE(sawConnected);
    EXPECT_EQ(line[0], '[');
    QovDebugClear();
    QovDebugObjectInfo();
    std::vector<std::string> report;
    for (int i = 0; i < QovDebugLineCount(); ++i) {
        QovDebugGetLine(i, line, sizeof line);
        report.push_back(line);
    }
    ASSERT_GE(report.size(), 18u);
    EXPECT_EQ(report[1], "Object Count:\t\tTotal\tUser");
    EXPECT_EQ(report[3], "CQovServ\t\t1\t1");
    EXPECT_EQ(report[4], "CQovCom\t\t1\t0");
    EXPECT_EQ(report[8], "CQovSend\t\t2\t0") << "a service's own objects are not the user's";
    EXPECT_EQ(report[9], "CQovHeader\t\t4\t0");
    EXPECT_EQ(std::string(QovDebugSaveCaption()), "Save debug");
    // Creating a service without debug closes the window, even with another service alive.
    createService(u"QOVTXOM017", false, u'1', false);
    EXPECT_FALSE(QovDebugIsOpen()) << "a service created without debug closes the window";
}

}  // namespace

namespace {

// Queues order records of 4096 bytes, numbered by their position.
void queueOrderRecords(IQovServ* s, int count)
{
    // One record object is reused and only its position changes, so each of the count records is
    // 4096 bytes: 201 fixed plus 1847 data characters, two bytes each.
    IQovSend* rec = CreateQovSend(nullptr);
    IQovReference* ref = CreateQovReference(nullptr);
    ref->SetIdAndStr(u'5', u"4711");
    rec->SetReference(ref);
    ref->Delete();
    rec->SetOperation(u'U');
    std::u16string data(1847, u'd');
    IQovData* block = CreateQovData(data.c_str(), 1847);
    rec->SetData(block);
    block->Delete();
    for (int i = 0; i < count; ++i) {
        rec->SetPos(i);
        // ASSERT in a void function returns from this helper only, leaving the caller to go on.
        ASSERT_EQ(s->SendData(rec, 0), 0);
    }
    rec->Delete();
}

// A manager that does not read for a while: the socket takes records only in parts.
TEST_F(ServiceOverLoopback, RecordsTakenInPartsArriveWholeAndOnce)
{
    RawManager manager(options.address);
    IQovServ* s = createService(u"QOVTXOM013", false);
    s->SetAddress(u16(options.address).c_str());
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    int conn = manager.accept();
    ASSERT_GE(conn, 0);

    // 4000 * 4096 = 16,384,000 bytes, queued while the manager does not read, so the socket takes
    // them only in parts.
    constexpr int kRecords = 4000;  // 16 MB: far more than the loopback socket buffers hold
    queueOrderRecords(s, kRecords);
    pumpFor(300);
    ASSERT_GT(s->BytesInBuffer(SEND_BUF), 0u) << "the socket must have refused part of it";

    std::vector<uint8_t> got;
    // Non-blocking receive lets the pumped condition drain what is there and hand back to the
    // engine's loop.
    fcntl(conn, F_SETFL, O_NONBLOCK);
    pumpUntil(
        [&] {
            uint8_t buf[65536];
            for (ssize_t n; (n = recv(conn, buf, sizeof buf, 0)) > 0;)
                got.insert(got.end(), buf, buf + n);
            return got.size() >= size_t(kRecords) * 4096;
        },
        20000);
    ASSERT_EQ(got.size(), size_t(kRecords) * 4096);
    for (int i = 0; i < kRecords; ++i) {
        const uint8_t* r = got.data() + size_t(i) * 4096;
        ASSERT_EQ(r[0], 'S') << "record " << i << " starts where the last one ended";
        // The position's four characters start at byte 224; every other byte is taken, the first
        // of each two-byte character, and must give the record's index.
        char pos[5] = {char(r[224]), char(r[226]), char(r[228]), char(r[230]), 0};
        ASSERT_EQ(std::atoi(pos), i);
    }
    EXPECT_TRUE(pumpUntil([&] { return events.count(QOV_ALL_SENT) >= 1; }));
    close(conn);
}

// The engine of a deleted service that still has records queued, whose manager stops reading,
// sends a few bytes and closes: the engine must neither spin nor outlive its link for good.
TEST_F(ServiceOverLoopback, OrphanedEngineWithQueuedRecordsIdlesAndEndsWhenThePeerCloses)
{
    RawManager manager(options.address);
    IQovServ* s = createService(u"QOVTXOM013", false, u'1', true);  // the debug window lives as long as an engine
    s->SetAddress(u16(options.address).c_str());
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    int conn = manager.accept();
    ASSERT_GE(conn, 0);
    queueOrderRecords(s, 2000);
    pumpFor(200);
    ASSERT_GT(s->BytesInBuffer(SEND_BUF), 0u);
    forget(s);
    s->SetNotification(nullptr, 0);
    s->SetCallBack(nullptr, nullptr);
    s->Delete();

    // The peer sends bytes the engine never reads and shuts its writing side, so the engine sees
    // end of input while records are still queued.
    ASSERT_EQ(send(conn, "unread bytes", 12, 0), 12);
    shutdown(conn, SHUT_WR);
    const double before = threadCpuSeconds();
    pumpFor(1000);
    // Less than 0.3 s of this thread's CPU in one second shows the orphaned engine is not
    // spinning.
    EXPECT_LT(threadCpuSeconds() - before, 0.3) << "CPU seconds in one second of an idle orphaned link";

    manager.stopListening();
    close(conn);
    // After the listener stops and the connection closes, the engine must end within 15 s, which
    // closes the debug window.
    EXPECT_TRUE(pumpUntil([] { return !QovDebugIsOpen(); }, 15000)) << "the engine ends once its link is gone";
}

}  // namespace

namespace {

TEST_F(ServiceOverLoopback, UnansweredDiscoveryRepeatsAfterHalfASecondThenEveryThree)
{
    options.answerDiscovery = false;
    startPeer();
    createService();
    auto start = std::chrono::steady_clock::now();
    // The first request must come within 400 ms and the second by 1500 ms, no sooner than 450 ms
    // after start.
    ASSERT_TRUE(peerSaw("discovery from", 1, 400)) << "at once, on the first write event";
    ASSERT_TRUE(peerSaw("discovery from", 2, 1500));
    auto second = std::chrono::steady_clock::now() - start;
    EXPECT_GE(second, std::chrono::milliseconds(450));
    pumpUntil([&] { return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(3000); });
    // At 3 s only two requests have gone out; the third must follow within 2.5 s more, three in
    // all.
    EXPECT_EQ(peer->countOf("discovery from"), 2u) << "the next cycle is 3 s after the second";
    ASSERT_TRUE(peerSaw("discovery from", 3, 2500));
    EXPECT_EQ(peer->countOf("QOV-REQUEST from libqov3_32w.so"), 3u);
}

TEST_F(ServiceOverLoopback, ProxyInTheAnswerIsConnectedInstead)
{
    // A second manager on another loopback address stands behind the proxy.
    netman::PeerOptions proxyOptions = options;
    std::string base = options.address.substr(0, options.address.rfind('.') + 1);
    int last = std::stoi(options.address.substr(options.address.rfind('.') + 1));
    // The proxy is the neighbouring loopback address: the last number plus one, with 254 wrapping
    // to 1.
    proxyOptions.address = base + std::to_string(last == 254 ? 1 : last + 1);
    netman::NetmanPeer behind(proxyOptions, book);
    std::string error;
    ASSERT_TRUE(behind.start(error)) << error;
    // The second peer runs on its own thread, and it is stopped and joined before behind goes out
    // of scope.
    std::thread t([&] { behind.run(); });
    options.proxy = proxyOptions.address;
    startPeer();
    IQovServ* s = createService();
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) == 1; }));
    EXPECT_EQ(u8(s->GetAddress()), proxyOptions.address);
    EXPECT_TRUE(pumpUntil([&] { return behind.countOf("<- LINK QOVTXOM013") == 1; }));
    // The service connects to the proxy named in the answer and never to the peer that answered.
    EXPECT_EQ(peer->countOf("connected from"), 0u);
    behind.stop();
    t.join();
}

TEST_F(ServiceOverLoopback, StalledRecordTimesOutWithAReady)
{
    startPeer();
    loggedIn();
    netman::Bytes rec = netman::sendRecord(options.self, 'U', '5', "4711", 1, std::u16string(100, u'x'));
    // Only the first 300 of the record's 602 bytes arrive, so the READY after the time-out must
    // come no sooner than 2900 ms.
    peer->command("raw " + hex(rec, 0, 300));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(peerSaw("<- READY", 1, 6000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    // The whole record sent again after the time-out is framed from its start and delivered once.
    peer->command("raw " + hex(rec, 0, rec.size()));
    ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_DATA_WAITING) == 1; }));
}

}  // namespace

namespace {

TEST_F(ServiceOverLoopback, DeletedServiceThatNeverConnectedEndsAtTheBroadcastLimit)
{
    options.answerDiscovery = false;
    startPeer();
    // Discovery goes unanswered, so the login and logout stay queued after Delete and the engine
    // lives on until its broadcast limit.
    IQovServ* s = createService(u"QOVTXOM013", true, u'1', true);
    forget(s);
    s->SetNotification(nullptr, 0);
    s->SetCallBack(nullptr, nullptr);
    ASSERT_TRUE(QovDebugIsOpen());
    s->Delete();  // the queued login and logout keep the engine alive for now
    pumpFor(300);
    EXPECT_TRUE(QovDebugIsOpen());
    ASSERT_TRUE(pumpUntil([] { return !QovDebugIsOpen(); }, 6000))
        << "two broadcast cycles (0.5 s and 3 s) after its creation the engine deletes itself";
    // Requests at once, after 0.5 s and with the cycle that reaches the limit; then no more.
    EXPECT_TRUE(peerSaw("discovery from", 3, 1000));
    pumpFor(500);
    EXPECT_EQ(peer->countOf("discovery from"), 3u);
}

}  // namespace

namespace {

TEST_F(ServiceOverLoopback, ServiceDeletedInsideItsOwnNotificationIsSafe)
{
    startPeer();
    IQovServ* s = createService();
    forget(s);
    // The callback deletes the service inside the connect notification and clears s, so it runs
    // only once.
    events.onCallback = [&](int reason) {
        if (reason == QOV_CONNECT && s) {
            s->SetCallBack(nullptr, nullptr);
            s->SetNotification(nullptr, 0);
            s->Delete();  // from within the engine's connect handler
            s = nullptr;
        }
    };
    s->SetAddress(u16(options.address).c_str());
    ASSERT_TRUE(pumpUntil([&] { return s == nullptr; }));
    ASSERT_TRUE(peerSaw("op=D prio=9")) << "the engine still sends the logout, then goes";
    pumpFor(400);
    // Only one connect is reported, and the engine still sends the logout before it ends.
    EXPECT_EQ(events.count(QOV_CONNECT), 1);
}

}  // namespace
