// The services form's window half headless: the order list runs only while the window is
// active, "aktualisieren" starts it again, "schließen" hides the window.
#include "LoopbackPeer.h"
#include "netclient/FrmVelmar.h"
#include "qovhooks.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

// The peer serves this order book; its single record is why the first test expects exactly one
// order in the list.
const char* const Book = "[4711/1]\nOrderDId = QOVTXOM013\nOrderTxt = Ölwechsel\n";
// The login line the peer sees is built from Orders and DLoc ("LINK QOVCT00000/BRAX-00003"), and
// DLoc also appears in the form's log; the faulty-file tests drop DLoc.
const char* const Ini = "[QOV]\nDLoc=BRAX-00003\nOrders=QOVCT00000\nResults=QOVTXOM013\n";

class OrderListWindowHalf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TFormVelmar form;
    QStringList log;
    std::unique_ptr<LoopbackPeer> peer;  // outlives the form's services, which log out to it

    // Only the tests that need a peer create one, and the address has to be set before
    // FormActivate so that the first login reaches it.
    LoopbackPeer& startPeer()
    {
        peer = std::make_unique<LoopbackPeer>(Book);
        form.QovControl31->setAddress(peer->address());
        return *peer;
    }

    void SetUp() override
    {
        writeIni(Ini);
        // The trailing slash is needed because the expected log paths append "Auftrag.ini" and
        // "save/" to this directory directly.
        form.SetUserDataDir(dir.path() + "/");
        form.SetLog([this](const QString& line) { log << line; });
        Dialogs::setBackend(nullptr);
        // Dialogs are counted through the headless list, so it is emptied for each test.
        Dialogs::headless()->clearShown();
    }
    void TearDown() override
    {
        form.FormDestroy();
        pumpUntil([] { return QovLiveEngineCount() == 0; });  // the logouts reach the peer
        // The peer is released only once no engine is left, so every logout still has a receiver.
        peer.reset();
    }
    void writeIni(const char* content)
    {
        QFile file(dir.filePath("Auftrag.ini"));
        // ASSERT_TRUE returns from this helper only, so a failed open does not stop the test
        // itself.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

}  // namespace

TEST_F(OrderListWindowHalf, ActiveOnlyWhileTheWindowIsActive)
{
    LoopbackPeer& peer = startPeer();
    form.FormActivate();
    ASSERT_TRUE(form.QovControl31->Active());
    // Creation is logged before activation, so the order of the first two lines is checked.
    EXPECT_EQ(log.mid(0, 2), (QStringList{"QovControl.Create...", "QovControl.Active"}));
    EXPECT_TRUE(log.contains("QovControl.DLoc: BRAX-00003"));
    EXPECT_TRUE(log.contains("QovControl.IniFile: " + dir.path() + "/Auftrag.ini"));
    EXPECT_TRUE(log.contains("QovControl.SaveDir: " + dir.path() + "/save/"));
    EXPECT_EQ(form.QovControl31->SortMode(), TSortMode::sOrderText);
    EXPECT_TRUE(form.QovControl31->ShowVehicle);
    // The query answers asynchronously, so the order count is only read after QueryEnd has been
    // logged.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("QovControl.QueryEnd"); }));
    EXPECT_TRUE(log.contains("QovControl.Connect"));
    EXPECT_EQ(form.QovControl31->OrderCount(), 1);

    form.FormDeactivate();
    EXPECT_FALSE(form.QovControl31->Active());
    EXPECT_EQ(form.Panel3->Color(), TLedColor::Gray);
    EXPECT_TRUE(peer.saw("LINK QOVCT00000/BRAX-00003", 2)) << "logged in, then out";
    form.FormActivate();
    EXPECT_TRUE(form.QovControl31->Active());
    // Two query lines mean one from the first activation and one after coming back.
    EXPECT_TRUE(peer.saw("query ref=5", 2)) << "coming back queries anew";
}

TEST_F(OrderListWindowHalf, RefreshLogsInAgainWithoutReadingTheIniFileAgain)
{
    LoopbackPeer& peer = startPeer();
    form.FormActivate();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("QovControl.QueryEnd"); }));
    // Without DLoc, activation fails with a dialog (see the next test); here the control has
    // already been initialised and keeps its settings.
    writeIni("[QOV]\nOrders=QOVCT00000\n");  // no DLoc any more
    form.Buttonaktualisieren->click();
    EXPECT_TRUE(form.QovControl31->Active()) << "initialised: the file is not read again";
    // No dialog is shown, which confirms that refreshing did not read the changed file.
    EXPECT_TRUE(Dialogs::headless()->shown().empty());
    EXPECT_TRUE(peer.saw("query ref=5", 2));
}

TEST_F(OrderListWindowHalf, AFaultyIniFileIsShownOnceUntilItChangesOrRefresh)
{
    writeIni("[QOV]\nOrders=QOVCT00000\n");
    form.FormActivate();
    EXPECT_FALSE(form.QovControl31->Active());
    // A missing DLoc leaves the control inactive and shows exactly one dialog.
    ASSERT_EQ(Dialogs::headless()->shown().size(), 1u);
    // The dialog took the activation away and gives it back: no second dialog.
    form.FormDeactivate();
    form.FormActivate();
    EXPECT_EQ(Dialogs::headless()->shown().size(), 1u);
    form.Buttonaktualisieren->click();
    EXPECT_EQ(Dialogs::headless()->shown().size(), 2u) << "asked for: tried again";
}

TEST_F(OrderListWindowHalf, CloseHidesTheWindow)
{
    // The window is shown first, so the check sees the hide done by the close button.
    form.setVisible(true);
    form.ButtonClose->click();
    EXPECT_FALSE(form.Visible());
}
