// Following released dispensings in ListViewActiveOrders, the clean-up, interrupt and abort.
#include "IntakeFixture.h"

using namespace intaketest;
namespace Col = korvel::ActiveColumn;

namespace {

// Fixture that fills ListViewActiveOrders directly and reads rows back by cell or as a list of
// caption:status texts.
class DispensingStates : public IntakeTest {
protected:
    // A released row: key point + device, ORDER, release time, STATUS, Gerät.
    void AddActive(const QString& point, const QString& device, const QString& order, const QString& status,
                   const QDateTime& released)
    {
        // The key is the point followed by the device, so point 1 on device 3 is '13'. The other
        // columns hold fixed values in the order the form expects.
        form.ListViewActiveOrders.add(point + device,
                                      {order, korvel::LocalDateTimeText(released, form.Locale), QStringLiteral("0"),
                                       QStringLiteral("013"), QStringLiteral("1"), QStringLiteral("Meier"), status,
                                       device, QStringLiteral("3"), QStringLiteral("485")});
    }
    QString cell(int row, int column) const { return form.ListViewActiveOrders.item(row).subItem(column); }
    QStringList statuses() const
    {
        QStringList out;
        for (const korvel::ListItem& item : form.ListViewActiveOrders)
            out << item.caption() + QLatin1Char(':') + item.subItem(Col::STATUS);
        return out;
    }
};

}  // namespace

TEST_F(DispensingStates, StartChangesOnlyTheLastMatchingReleasedRowAndLossMarksAllRowsOfTheDevice)
{
    AddActive("1", "3", "4711", "A", now);
    AddActive("2", "3", "4711", "A", now);
    AddActive("1", "4", "4711", "A", now);
    // Device 3 starts order 4711. Of its two matching A rows, only the one added later, '23',
    // becomes D, and the list is saved.
    form.DVX_ORDER_ACTIV(QStringLiteral("00000004711"), 3);
    EXPECT_EQ(statuses(), QStringList({"13:A", "14:A", "23:D"}));
    EXPECT_TRUE(QFile::exists(form.OrderListPath())) << "saved";

    form.PROG_START = false;
    // Losing device 3 marks both of its rows R, whether they were A or D, and sets PROG_START.
    form.DVX_LOST_INTERRUPT_ORDER(3);
    EXPECT_EQ(statuses(), QStringList({"13:R", "14:A", "23:R"}));
    EXPECT_TRUE(form.PROG_START);
}

TEST_F(DispensingStates, RunningQuantityInLitresInTheLocalFormat)
{
    AddActive("2", "3", "4711", "D", now);
    // Millilitres are shown as litres with the locale's decimal comma, so 12345 becomes 12,345.
    form.DVX_ORDER_AMOUNT(3, 2, QStringLiteral("12345"));
    EXPECT_EQ(cell(0, Col::ABG_MENGE), "12,345");
    EXPECT_TRUE(log.contains("DVX_ORDER_AMOUNT:Adr=3 Stelle=2 Liter=12345"));
    // Text that is not a number leaves the cell unchanged, and so does an address with no matching
    // row.
    form.DVX_ORDER_AMOUNT(3, 2, QStringLiteral("12a"));
    EXPECT_EQ(cell(0, Col::ABG_MENGE), "12,345") << "a text that is no number changes nothing";
    form.DVX_ORDER_AMOUNT(5, 2, QStringLiteral("100"));
    EXPECT_EQ(cell(0, Col::ABG_MENGE), "12,345");
}

TEST_F(DispensingStates, CleanUpDeletesNeverStartedAndEndsNeverFinishedRowsExaminingEachOnce)
{
    AddActive("1", "1", "4711", "D", now.addSecs(-61));   // -> R
    AddActive("1", "2", "4712", "A", now.addSecs(-31));   // deleted
    AddActive("1", "3", "4713", "A", now.addSecs(-30));   // not older than 30 s: stays
    AddActive("1", "4", "4714", "D", now.addSecs(-60));   // stays D
    AddActive("1", "5", "4715", "R", now.addSecs(-600));  // waits for its report
    // A rows more than 30 s old are deleted and D rows more than 60 s old become R. Rows already R
    // stay as they are.
    form.ListViewActiveOrdersCleanUp();
    EXPECT_EQ(statuses(), QStringList({"11:R", "13:A", "14:D", "15:R"}));

    // Three rows, the middle one deleted: the rows around it are still examined once.
    form.ListViewActiveOrders.clear();
    AddActive("1", "1", "4711", "D", now.addSecs(-61));
    AddActive("1", "2", "4712", "A", now.addSecs(-31));
    AddActive("1", "3", "4713", "D", now.addSecs(-61));
    // Deleting the middle row must not skip or repeat a neighbour, so both D rows become R exactly
    // once.
    form.ListViewActiveOrdersCleanUp();
    EXPECT_EQ(statuses(), QStringList({"11:R", "13:R"}));
}

TEST_F(DispensingStates, InterruptAndAbortChangeTheNetworkOrder)
{
    // Two positions of order 4711 in state A. After all are shown, row 1 of the user list is
    // selected.
    AddPosition(At("4711", 1, "QOVTXOM013").State(u'A'));
    AddPosition(At("4711", 2, "QOVTXOM013").State(u'A'));
    form.ButtonAlleAnzeigenClick();
    form.ListViewUser.setSelectedRow(1);
    form.ButtonXinterruptClick();
    EXPECT_TRUE(services.sent.empty()) << "only while connected";

    form.RVLNETWORKCONNECTION = true;
    form.ButtonXinterruptClick();
    ASSERT_EQ(services.sent.size(), 1u);
    // Selected row 1 is position 2, sent as operation U with state I, and the RVL selection
    // follows to row 1.
    EXPECT_EQ(services.sent[0].pos, 2);
    EXPECT_EQ(services.sent[0].operation, u'U');
    EXPECT_EQ(services.sent[0].state, u'I');
    EXPECT_EQ(form.ListViewRVL.selectedRow(), 1);
    EXPECT_TRUE(log.contains("Xinterrupt-Button:ORDER INTERRUPTED"));

    form.ListViewRVL.setSelectedRow(-1);
    form.ButtonABORTClick();
    EXPECT_EQ(services.sent.size(), 1u) << "nothing without a selected row";
    form.ListViewRVL.setSelectedRow(0);
    // Aborting row 0 sends operation D with state T.
    form.ButtonABORTClick();
    ASSERT_EQ(services.sent.size(), 2u);
    EXPECT_EQ(services.sent[1].operation, u'D');
    EXPECT_EQ(services.sent[1].state, u'T');
    EXPECT_TRUE(log.contains("ABORT-Button:order aborted"));
}
