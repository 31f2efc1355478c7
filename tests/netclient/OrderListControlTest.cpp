// The order list control against the network-manager peer: its INI file, queries and
// their end, records taken in, order operations with their updates and result files, and
// the state files that resume or abort an order after a stop.
#include "LoopbackPeer.h"
#include "netclient/FrmVelmar.h"
#include "qovhooks.h"
#include "netclient/QovControl3.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

// The peer's order book, one section per order/position. 4712/1 belongs to QOVTXOM099, which the
// INI file does not configure. 4713/1 is already finished with state F and result 1.
const char* const Book = R"(
[4711/1]
OrderDId = QOVTXOM013
CustLastName = Müller
VehLicPlate = M-AB 123
OrderTxt = Ölwechsel
[4711/2]
OrderDId = QOVTXOM017
OrderTxt = Getriebeöl
[4712/1]
OrderDId = QOVTXOM099
OrderTxt = Fremder Auftrag
[4713/1]
OrderDId = QOVTXOM013
OrderTxt = Abschmieren
OrderState = F
ResultCode = 1
OrderRealStart = 20240101100000
OrderRealEnd = 20240101110000
)";

// All book positions, counted when every order is displayed.
constexpr int BookPositions = 4;
// The book minus 4712/1, which belongs to an unconfigured service.
constexpr int OwnPositions = 3;

// DLoc and the order service's DId, plus one result service. That service's own section gives its
// info and a sub-service, which the role test expects to read as a group and a data service.
const char* const Ini = "[QOV]\n"
                        "DLoc=BRAX-00003\n"
                        "Orders=QOVCT00000\n"
                        "Results=QOVTXOM013\n"
                        "[QOVTXOM013]\n"
                        "Info=Motoröl 5W30\n"
                        "SubService=QOVTXOM017\n";

// The events a control raised, in order, with their counts and order numbers.
struct EventLog {
    // Event names with order numbers, in the order they were raised. queryEnds holds the count
    // reported by each query end.
    QStringList events;
    std::vector<int> queryEnds;
    QString lastOrderEvent;

    void attach(TQovControl3& c)
    {
        c.OnQueryEnd = [this](TQovControl3*, int count) { queryEnds.push_back(count); };
        c.OnConnect = [this](TQovControl3*) { events << "Connect"; };
        // Makes a handler that records the event name followed by the order text of the send's
        // reference. Six order events share it.
        auto orderEvent = [this](const char* name) {
            return [this, name](TQovControl3*, IQovSend* send, IQovOrder*, QString&) {
                lastOrderEvent =
                    QString::fromLatin1(name) + QLatin1Char(' ') + QovText(send->GetReference()->GetOrder());
                events << lastOrderEvent;
            };
        };
        c.OnStarted = orderEvent("Started");
        c.OnUpdated = orderEvent("Updated");
        c.OnFinished = orderEvent("Finished");
        c.OnTerminated = orderEvent("Terminated");
        c.OnResume = orderEvent("Resume");
        c.OnCrash = orderEvent("Crash");
        // The selected flag is printed as 0 or 1, as in "BeforeDelete 4711 0".
        c.OnBeforeDelete = [this](TQovControl3*, IQovSend* send, bool selected) {
            events << QStringLiteral("BeforeDelete %1 %2").arg(QovText(send->GetReference()->GetOrder())).arg(selected);
        };
    }
};

class OrderListControl : public ::testing::Test {
protected:
    QTemporaryDir dir;
    EventLog log;
    QStringList diagnostics;

    // The INI file and save directory live in the per-test temporary directory, so every test
    // starts without state files.
    QString iniPath() const { return dir.filePath("Auftrag.ini"); }
    QString saveDir() const { return dir.filePath("save"); }

    // Writes the default INI file. It also clears the dialog backend and its record, so INI errors
    // can be read from the headless list.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeIni(Ini);
        Dialogs::setBackend(nullptr);
        Dialogs::headless()->clearShown();
    }
    // Services freed in the test log out before the next test starts.
    void TearDown() override { pumpUntil([] { return QovLiveEngineCount() == 0; }); }

    void writeIni(const QByteArray& content) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Reads Dirty from [QOV] and gives -99 when the key is missing. Tests expect 1 while an order
    // is started and 0 after a normal stop or finish.
    int iniDirty() const
    {
        IniFile ini(iniPath());
        ini.load();
        return ini.readInteger("QOV", "Dirty", -99);
    }

    // Sends the control's log to diagnostics and attaches the given EventLog. A second control
    // after a simulated restart can then record into a log of its own.
    std::unique_ptr<TQovControl3> makeControl(const QString& address, EventLog& events)
    {
        auto control = std::make_unique<TQovControl3>();
        control->setAddress(address);
        control->setIniFile(iniPath());
        control->setSaveDir(saveDir());
        control->SetLog([this](const QString& line) { diagnostics << line; });
        events.attach(*control);
        return control;
    }
    // Activates and waits for the order query's end.
    void activateAndQuery(TQovControl3& control, EventLog& events)
    {
        // Takes the count before activating, so an earlier end cannot satisfy the wait when a
        // control is activated again.
        const size_t ends = events.queryEnds.size();
        control.setActive(true);
        ASSERT_TRUE(control.Active());
        ASSERT_TRUE(pumpUntil([&] { return events.queryEnds.size() > ends; }));
    }
    int indexOf(TQovControl3& control, const QString& order, int pos)
    {
        // SearchOrder takes the position by reference, so a copy is passed.
        int p = pos;
        return control.SearchOrder(0, order, p, false);
    }
    // Selects and starts the order.
    void start(TQovControl3& control, const QString& order, int pos)
    {
        control.SetSelOrder(indexOf(control, order, pos));
        // Checks that the selection took, because SetSelOrder refuses some orders, such as
        // finished ones.
        ASSERT_EQ(control.GetSelOrder(), indexOf(control, order, pos));
        ASSERT_EQ(control.StartOrder(), 0);
    }
};

}  // namespace

TEST_F(OrderListControl, IniErrorsShowTheirMessageAndLeaveTheControlInactive)
{
    struct Case {
        const char* ini;
        const char* message;
    };
    // A missing DLoc, an 11-character DLoc and a missing Orders entry. Each shows one message,
    // "Error in <path>: ", followed by the reason.
    const Case cases[] = {
        {"[QOV]\nOrders=QOVCT00000\n", "DLoc not defined in Section [QOV]!"},
        {"[QOV]\nDLoc=BRAX-000031\nOrders=QOVCT00000\n", "DLoc length is greater 10 characters!"},
        {"[QOV]\nDLoc=BRAX-00003\n", "Orders not defined in Section [QOV]!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        Dialogs::headless()->clearShown();
        // A fresh control per case with no address. The INI check fails before any connection is
        // made.
        TQovControl3 control;
        control.setIniFile(iniPath());
        control.setActive(true);
        EXPECT_FALSE(control.Active());
        EXPECT_FALSE(control.Initialised());
        EXPECT_EQ(control.OrderService(), nullptr);
        ASSERT_EQ(Dialogs::headless()->shown().size(), 1u);
        EXPECT_EQ(Dialogs::headless()->shown()[0].text, QStringLiteral("Error in ") + iniPath() + ": " + c.message);
    }
}

TEST_F(OrderListControl, IniFileGivesTheServicesAndTheirRoles)
{
    // A manager to talk to: without one the freed services' engines would wait for discovery
    // past the end of the test.
    LoopbackPeer peer;
    auto owned = makeControl(peer.address(), log);
    TQovControl3& control = *owned;
    control.setActive(true);
    ASSERT_TRUE(control.Active());
    EXPECT_EQ(control.DLoc(), "BRAX-00003");
    const auto& entries = control.ServInfoList();
    // Three entries from the INI file. The order service comes first, then 013 as a group because
    // it has a sub-service, then the sub-service 017 as a data service.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->Did, "QOVCT00000");
    EXPECT_EQ(entries[0]->SType, TQovServType::stOrder);
    // The order service has no section of its own, so it gets the default info text.
    EXPECT_EQ(entries[0]->Info, "no info present");
    EXPECT_EQ(entries[1]->Did, "QOVTXOM013");
    EXPECT_EQ(entries[1]->SType, TQovServType::stGroup);
    EXPECT_EQ(entries[1]->Info, "Motoröl 5W30");
    EXPECT_EQ(entries[2]->Did, "QOVTXOM017");
    EXPECT_EQ(entries[2]->SType, TQovServType::stData);
    EXPECT_EQ(entries[1]->Service, nullptr) << "announced and freed";
    EXPECT_EQ(control.OrderService()->DId, "QOVCT00000");
    EXPECT_EQ(control.OrderService()->DLoc, "BRAX-00003");
    control.setActive(false);
    // A normal deactivation writes Dirty as 0.
    EXPECT_EQ(iniDirty(), 0);
}

TEST_F(OrderListControl, QueryTakesTheOrdersAndEndsWithTheirCount)
{
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);
    // The vehicle query's end arrives first and must not end the order query.
    EXPECT_EQ(log.queryEnds, std::vector<int>{BookPositions});
    // 4712/1 is left out by default. Display-all counts every book position.
    EXPECT_EQ(control->OrderCount(), OwnPositions) << "only the orders of the own services";
    control->setDisplayAll(true);
    EXPECT_EQ(control->OrderCount(), BookPositions);
    // Each service links under the INI file's DLoc, including both result services.
    EXPECT_TRUE(peer.saw("LINK QOVCT00000/BRAX-00003"));
    EXPECT_TRUE(peer.saw("LINK QOVTXOM013/BRAX-00003")) << "the result services are announced";
    EXPECT_TRUE(peer.saw("LINK QOVTXOM017/BRAX-00003"));
    EXPECT_FALSE(control->QueryIsRunning());
}

TEST_F(OrderListControl, QueryWithoutAnswerEndsWithMinusOneAfterTheTimeout)
{
    // Nobody listens at this address: the query is sent into the void.
    auto control = makeControl(QStringLiteral("127.0.0.1"), log);
    // A 300 ms query timeout, awaited for up to 5000 ms. With no answer the end reports -1 and the
    // query stops running.
    control->setTimeout(300);
    control->setActive(true);
    ASSERT_TRUE(control->QueryIsRunning());
    ASSERT_TRUE(pumpUntil([&] { return !log.queryEnds.empty(); }, 5000));
    EXPECT_EQ(log.queryEnds, std::vector<int>{-1});
    EXPECT_FALSE(control->QueryIsRunning());
}

TEST_F(OrderListControl, DeleteRecordsRemoveKnownOrdersOnly)
{
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);
    // The delete is built as a record from a manager identity and hex-encoded, two upper-case
    // digits per byte. It is injected raw to the order service, and each receipt raises
    // OnDataReceived.
    const netman::Identity manager{"RVLNM00000", "NETMAN"};
    auto sendDelete = [&](const std::string& order, int pos) {
        const netman::Bytes record = netman::sendRecord(manager, 'D', '5', order, pos, {});
        std::string hex;
        for (uint8_t b : record) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            hex += two;
        }
        peer.command("to QOVCT00000 raw " + hex);
    };
    int received = 0;
    control->OnDataReceived = [&](TQovControl3*) { ++received; };

    // An unknown order is received but changes nothing and raises no BeforeDelete.
    sendDelete("9999", 1);
    ASSERT_TRUE(pumpUntil([&] { return received == 1; }));
    EXPECT_EQ(control->OrderCount(), OwnPositions);
    EXPECT_FALSE(log.events.join(',').contains("BeforeDelete"));

    // A known position is removed after BeforeDelete with selected false, and SearchOrder no
    // longer finds it.
    sendDelete("4711", 1);
    ASSERT_TRUE(pumpUntil([&] { return received == 2; }));
    EXPECT_EQ(control->OrderCount(), OwnPositions - 1);
    EXPECT_TRUE(log.events.contains("BeforeDelete 4711 0"));
    EXPECT_EQ(indexOf(*control, "4711", 1), -1);
}

TEST_F(OrderListControl, StartUpdateFinishSendTheOrderAndTheResultFile)
{
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);

    // Starting sends state A through the control's order service. It marks the INI file dirty and
    // writes state.dat, the files a later start reads to resume or abort.
    start(*control, "4711", 1);
    EXPECT_TRUE(peer.saw("order 4711/1 updated, state A"));
    EXPECT_TRUE(peer.saw("SEND QOVCT00000/BRAX-00003")) << "sent by the control's own order service";
    EXPECT_EQ(iniDirty(), 1);
    EXPECT_TRUE(QFile::exists(saveDir() + "/state.dat"));

    // While an order is started, ClearList throws. The catch block checks that the message equals
    // Str(35).
    EXPECT_THROW(control->ClearList(), EDeleteDisabled);
    try {
        control->ClearList();
    } catch (const EDeleteDisabled& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), TQovControl3::Str(35));
    }
    EXPECT_EQ(control->OrderCount(), OwnPositions) << "the list stays";

    // An update sends state A again, so the peer has now seen it twice.
    EXPECT_EQ(control->UpdateOrder(), 0);
    EXPECT_TRUE(peer.saw("order 4711/1 updated, state A", 2));

    // A result file in the temporary directory. FinishOrder sends it with result code '1'.
    const QString resultFile = dir.filePath("result-4711.xml");
    {
        QFile file(resultFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<RESULTS/>\n");
    }
    EXPECT_EQ(control->FinishOrder(u'1', QStringLiteral("Öl gewechselt"), resultFile), 0);
    // Finishing sends state F with result 1. The file goes through the order's result service, and
    // the order is sent again by licence plate. Dirty returns to 0, the selection is cleared and
    // ClearList is allowed again.
    EXPECT_TRUE(peer.saw("order 4711/1 updated, state F, result 1"));
    EXPECT_TRUE(peer.saw("SEND QOVTXOM013/BRAX-00003")) << "the result file goes through the order's service";
    EXPECT_TRUE(peer.saw("file complete"));
    EXPECT_TRUE(peer.saw("plate=\"M-AB 123\"")) << "sent again by the licence plate";
    EXPECT_EQ(iniDirty(), 0);
    EXPECT_EQ(control->GetSelOrder(), -1);
    EXPECT_NO_THROW(control->ClearList());
    EXPECT_EQ(log.events.filter("Started").size(), 1);
    EXPECT_EQ(log.events.filter("Finished").size(), 1);
}

TEST_F(OrderListControl, StartOfAFinishedOrderNeedsUseFinished)
{
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);
    const int finished = indexOf(*control, "4713", 1);
    ASSERT_GE(finished, 0);

    // A finished order is refused by SetSelOrder, so StartOrder has nothing to start and returns
    // -1. UseFinished lifts that refusal.
    control->SetSelOrder(finished);
    EXPECT_EQ(control->GetSelOrder(), -1) << "a finished order cannot be selected";
    EXPECT_EQ(control->StartOrder(), -1);

    control->UseFinished = true;
    control->SetSelOrder(finished);
    ASSERT_EQ(control->GetSelOrder(), finished);
    EXPECT_EQ(control->StartOrder(), 0);
    EXPECT_TRUE(peer.saw("order 4713/1 updated, state A"));
}

TEST_F(OrderListControl, AnOrderActiveAtANormalStopIsResumed)
{
    LoopbackPeer peer(Book);
    {
        // Started and then deactivated normally before the control is destroyed, so Dirty is
        // written as 0.
        auto control = makeControl(peer.address(), log);
        activateAndQuery(*control, log);
        start(*control, "4711", 1);
        control->setActive(false);
    }
    EXPECT_EQ(iniDirty(), 0);
    EventLog next;
    auto control = makeControl(peer.address(), next);
    activateAndQuery(*control, next);
    // The next control resumes rather than aborts. It selects the order again, sets Dirty back to
    // 1 and sends no abort state T.
    EXPECT_EQ(next.events.first(), "Resume 4711");
    EXPECT_FALSE(next.events.join(',').contains("Crash"));
    EXPECT_EQ(control->GetSelOrder(), indexOf(*control, "4711", 1));
    EXPECT_EQ(control->Dirty(), 1);
    EXPECT_EQ(iniDirty(), 1);
    EXPECT_EQ(peer.countOf("state T"), 0u);
    EXPECT_EQ(control->FinishOrder(u'1', "ok", QString()), 0) << "the resumed order ends normally";
    EXPECT_TRUE(peer.saw("order 4711/1 updated, state F, result 1"));
}

TEST_F(OrderListControl, AnOrderActiveAtACrashIsAbortedWithResultFive)
{
    LoopbackPeer peer(Book);
    {
        // Destroyed without deactivation, as a killed process leaves its files.
        auto control = makeControl(peer.address(), log);
        activateAndQuery(*control, log);
        start(*control, "4711", 1);
    }
    // Destroyed without deactivation, Dirty stays 1, which the next start reads as a crash.
    EXPECT_EQ(iniDirty(), 1);
    EventLog next;
    auto control = makeControl(peer.address(), next);
    activateAndQuery(*control, next);
    // Crash is raised and then Terminated. The peer gets the order deleted with state T, result 5
    // and the crash result text, after which Dirty is 0.
    EXPECT_EQ(next.events.mid(0, 2), (QStringList{"Crash 4711", "Terminated 4711"}));
    EXPECT_TRUE(peer.saw("order 4711/1 deleted, state T, result 5"));
    EXPECT_TRUE(peer.saw("result=\"aborted due to crashed application\""));
    EXPECT_EQ(iniDirty(), 0);
    // Frees the second control before a third one starts on the same files.
    control.reset();

    // Stopped again at once: the aborted order neither resumes nor aborts a second time.
    EventLog third;
    control = makeControl(peer.address(), third);
    activateAndQuery(*control, third);
    EXPECT_FALSE(third.events.join(',').contains("Resume"));
    EXPECT_FALSE(third.events.join(',').contains("Crash"));
    // One abort in all: the recovery left no state that would abort again.
    EXPECT_EQ(peer.countOf("state T, result 5"), 1u);
}

TEST_F(OrderListControl, AfterACrashRecoveryALaterOrderResumesWhenTheWindowComesBack)
{
    LoopbackPeer peer(Book);
    {
        auto control = makeControl(peer.address(), log);
        activateAndQuery(*control, log);
        start(*control, "4711", 1);
    }
    EventLog next;
    auto control = makeControl(peer.address(), next);
    activateAndQuery(*control, next);
    ASSERT_TRUE(next.events.contains("Crash 4711"));
    // After the recovery, position 2 is started and the same control is deactivated and activated
    // again. That must resume once, without a second crash and without deleting 4711/2.
    start(*control, "4711", 2);
    control->setActive(false);  // the window left, then entered again
    activateAndQuery(*control, next);
    EXPECT_EQ(next.events.filter("Crash").size(), 1) << next.events.join(',').toStdString();
    EXPECT_TRUE(next.events.contains("Resume 4711"));
    EXPECT_EQ(peer.countOf("order 4711/2 deleted"), 0u);
}

TEST_F(OrderListControl, UnreadableStateFileIsKeptAsideAndTheControlStarts)
{
    QDir().mkpath(saveDir());
    // Both state files are filled with text that is no record image.
    for (const char* name : {"/state.dat", "/vehicle.dat"}) {
        QFile file(saveDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("S02.00 this is no record image at all");
    }
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);
    // The query still ends with every position and nothing resumes. Both files are renamed with an
    // ".unreadable-" suffix, and a diagnostic names state.dat.
    EXPECT_EQ(log.queryEnds, std::vector<int>{BookPositions});
    EXPECT_FALSE(log.events.join(',').contains("Resume"));
    const QStringList aside = QDir(saveDir()).entryList({"*.unreadable-*"});
    EXPECT_EQ(aside.size(), 2) << aside.join(',').toStdString();
    EXPECT_TRUE(diagnostics.filter("state.dat").size() >= 1);
    // Deactivation writes a new state.dat.
    control->setActive(false);
    EXPECT_TRUE(QFile::exists(saveDir() + "/state.dat")) << "written anew";
}

TEST_F(OrderListControl, CutStateFileIsKeptAside)
{
    LoopbackPeer peer(Book);
    {
        auto control = makeControl(peer.address(), log);
        activateAndQuery(*control, log);
        start(*control, "4711", 1);
    }
    // A crash-like stop leaves state.dat. Its last 100 bytes are cut, and the cut file must be set
    // aside without a Crash event.
    QFile file(saveDir() + "/state.dat");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 100));
    file.close();
    EventLog next;
    auto control = makeControl(peer.address(), next);
    activateAndQuery(*control, next);
    EXPECT_FALSE(next.events.join(',').contains("Crash"));
    EXPECT_EQ(QDir(saveDir()).entryList({"state.dat.unreadable-*"}).size(), 1);
}

TEST_F(OrderListControl, SortingByColumnHeaders)
{
    LoopbackPeer peer(Book);
    TDrawGrid grid;
    auto control = makeControl(peer.address(), log);
    control->setDisplay(&grid);
    control->setDisplayAll(true);
    control->setSortMode(TSortMode::sOrderText);
    activateAndQuery(*control, log);
    // Collects a column's texts from row 1 on, since row 0 is the header.
    auto column = [&](int col) {
        QStringList texts;
        for (int row = 1; row < grid.RowCount(); ++row)
            texts << control->Cell(col, row).Text;
        return texts;
    };
    // Four positions plus the header row.
    ASSERT_EQ(grid.RowCount(), BookPositions + 1);
    EXPECT_EQ(column(4), (QStringList{"Abschmieren", "Fremder Auftrag", "Getriebeöl", "Ölwechsel"}));
    // Clicking the current sort column reverses it. Clicking another column switches to that
    // column's mode in ascending order, and orders sharing a number stay in position order 1, 2.
    control->GridMouseUp(4, 0);
    EXPECT_EQ(column(4), (QStringList{"Ölwechsel", "Getriebeöl", "Fremder Auftrag", "Abschmieren"}))
        << "the current column reverses";
    control->GridMouseUp(0, 0);
    EXPECT_EQ(control->SortMode(), TSortMode::sOrder);
    EXPECT_EQ(column(0), (QStringList{"4711", "4711", "4712", "4713"})) << "another column sorts upwards";
    EXPECT_EQ(column(1), (QStringList{"1", "2", "1", "1"}));
    control->GridMouseUp(0, 0);
    EXPECT_EQ(column(0), (QStringList{"4713", "4712", "4711", "4711"}));
}

TEST_F(OrderListControl, TwoEntriesAreNotSorted)
{
    // Two orders whose texts are out of order, B before A.
    const char* twoOrders = "[1/1]\nOrderDId = QOVTXOM013\nOrderTxt = B\n[2/1]\nOrderDId = QOVTXOM013\nOrderTxt = A\n";
    LoopbackPeer peer(twoOrders);
    TDrawGrid grid;
    auto control = makeControl(peer.address(), log);
    control->setDisplay(&grid);
    control->setSortMode(TSortMode::sOrderText);
    activateAndQuery(*control, log);
    EXPECT_EQ(control->Cell(4, 1).Text, "B");
    // Even on request, a list of two entries keeps its insertion order.
    control->SortList(true);
    EXPECT_EQ(control->Cell(4, 1).Text, "B") << "in the order they were inserted";
}

TEST_F(OrderListControl, RowsShowStateImagesAndColours)
{
    LoopbackPeer peer(Book);
    TDrawGrid grid;
    auto control = makeControl(peer.address(), log);
    control->setDisplay(&grid);
    control->setDisplayAll(true);
    activateAndQuery(*control, log);
    // Grid rows are list indices plus one, because of the header row.
    const int other = indexOf(*control, "4712", 1) + 1;
    const int finished = indexOf(*control, "4713", 1) + 1;
    const int own = indexOf(*control, "4711", 1) + 1;
    // Only orders of the control's own services are bold.
    EXPECT_FALSE(control->Cell(0, other).Bold);
    EXPECT_TRUE(control->Cell(0, own).Bold);
    // The finished order shows the check image with "fertig". The new one shows imgNew.
    EXPECT_EQ(control->Cell(2, finished).Image, imgCheckG);
    EXPECT_EQ(control->Cell(2, finished).Text, "fertig");
    EXPECT_EQ(control->Cell(2, own).Image, imgNew);

    // The focused row of another service's order gets the OtherOrder background.
    grid.setRow(other);
    EXPECT_EQ(control->Cell(0, other).Background, TCellBackground::OtherOrder);
    control->SetSelOrder(own - 1);
    ASSERT_EQ(control->StartOrder(), 0);
    // The started order gets the SelOrder background, the working image and "in Arbeit". Focusing
    // it gives Highlight.
    EXPECT_EQ(control->Cell(0, own).Background, TCellBackground::SelOrder);
    EXPECT_EQ(control->Cell(2, own).Image, imgWorking);
    EXPECT_EQ(control->Cell(2, own).Text, "in Arbeit");
    grid.setRow(own);
    EXPECT_EQ(control->Cell(0, own).Background, TCellBackground::Highlight);
    // Aborting with code '7' shows the timeout text.
    control->AbortOrder(u'7', "timeout", QString());
    EXPECT_EQ(control->Cell(2, own).Text, "Abgebrochen, Zeitüberschreitung");
}

TEST_F(OrderListControl, StatusLineAndLedFollowTheServiceAndTheFocusedRow)
{
    LoopbackPeer peer(Book);
    TDrawGrid grid;
    TLabel status("Panel2", 0, nullptr);
    TLedPanel led;
    auto control = makeControl(peer.address(), log);
    control->setDisplay(&grid);
    control->setStatus(&status);
    control->setLed(&led);
    activateAndQuery(*control, log);
    // The LED turns green only through the event loop, so it is pumped for.
    ASSERT_TRUE(pumpUntil([&] { return led.Color() == TLedColor::Green; }));
    grid.setRow(indexOf(*control, "4711", 1) + 1);
    // Focusing a row and releasing a key write the order state and customer into the status line.
    control->GridKeyUp();
    EXPECT_TRUE(status.Caption().endsWith("Auftrag neu, Kunde:  Müller, , ")) << status.Caption().toStdString();
    // Deactivation empties the status line and turns the LED gray.
    control->setActive(false);
    EXPECT_EQ(status.Caption(), "");
    EXPECT_EQ(led.Color(), TLedColor::Gray);
}

TEST_F(OrderListControl, HistoryQueriesEveryResultServiceAndFreesThem)
{
    LoopbackPeer peer(Book);
    auto control = makeControl(peer.address(), log);
    // History mode by order reference sends one query per result service, two for this INI file.
    // It reports a single end after both answer, with the count equal to ResultCount.
    control->setMode(TMode::mHistory);
    control->ResultRef = TResultRef::rrOrder;
    control->setActive(true);
    ASSERT_TRUE(pumpUntil([&] { return !log.queryEnds.empty(); }));
    ASSERT_EQ(log.queryEnds.size(), 1u) << "one end after both services answered";
    EXPECT_GT(log.queryEnds[0], 0);
    EXPECT_EQ(control->ResultCount(), log.queryEnds[0]);
    EXPECT_EQ(peer.countOf("query ref=5"), 2u);
    // Every service other than the order service is freed after the history query.
    for (const auto& entry : control->ServInfoList())
        if (entry->SType != TQovServType::stOrder) {
            EXPECT_EQ(entry->Service, nullptr);
        }
}

TEST_F(OrderListControl, RunsBesideTheGatewaysOwnServicesOnOneManager)
{
    LoopbackPeer peer(Book);
    TFormVelmar form;
    std::vector<std::pair<int, int>> forwarded;
    // Records each forwarded gateway event as an (event, service) pair, with service 0 for order
    // and 1 for data.
    form.SetWmQov([&](const TQovEventMessage& m) { forwarded.emplace_back(m.Event, m.Service); });
    form.QovSimpleService3Order->setAddress(peer.address());
    form.QovSimpleService3Data->setAddress(peer.address());
    form.OrderServiceStart("PLAX_00000", "BRAX-00002", u'1', u'1', 9, "ORDERKEY0123456789AB", "Oelmanagement", u'1', 0,
                           true, false);
    form.DataServiceStart("QOVTXOM013", "BRAX-00002", u'1', u'1', 9, "DATAKEY0123456789ABC", "Motoröl", u'1', 0, true,
                          false);
    // Counts the connects for one service. Exactly one each means nothing reconnected.
    auto connected = [&](int service) {
        return std::count(forwarded.begin(), forwarded.end(), std::pair{int(QOV_CONNECT), service});
    };
    ASSERT_TRUE(pumpUntil([&] { return connected(0) == 1 && connected(1) == 1; }));

    auto control = makeControl(peer.address(), log);
    activateAndQuery(*control, log);
    start(*control, "4711", 1);
    ASSERT_TRUE(peer.saw("order 4711/1 updated, state A"));

    // The gateway's order service still asks and gets its answers.
    EXPECT_EQ(form.OrderServiceDoSimpleQuery(u'5', "4711", -2, -5), 0);
    // The book holds two positions of 4711, and the gateway's query gets both.
    EXPECT_TRUE(peer.saw("key=\"4711\" pos=-5: 2 positions"));
    // Waits 300 ms so that a connection lost because of the control would show up.
    pumpFor(300);
    EXPECT_EQ(std::count_if(forwarded.begin(), forwarded.end(), [](auto e) { return e.first == QOV_CONNECTION_LOST; }),
              0);
    EXPECT_EQ(connected(0), 1);
    EXPECT_EQ(connected(1), 1);
    EXPECT_EQ(form.OrderServiceGetState() >= LOGGED_IN, true);
    // The peer lists all three DIds logged in at once.
    peer.command("sessions");
    EXPECT_TRUE(peer.saw("did=PLAX_00000 logged in"));
    EXPECT_TRUE(peer.saw("did=QOVTXOM013 logged in"));
    EXPECT_TRUE(peer.saw("did=QOVCT00000 logged in"));
    control->setActive(false);
    // The control is deactivated before the gateway form is torn down.
    form.FormDestroy();
}
