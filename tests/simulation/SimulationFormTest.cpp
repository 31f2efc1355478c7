// The controller simulator's form without widgets: the telegrams it builds for an order of
// the network list (each error simulation), what its switches do, the order list loaded
// without waiting in a nested loop, and the pane.
#include "SimulationFakes.h"

#include "platform/Clock.h"
#include "serial/DvxTelegram.h"
#include "serial/FrmSimlation.h"
#include "wlan/UdpData.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixed time: the request ends in 101226 (ddMMyy) and 1504 (hhmm) derived from it.
const QDateTime kNow(QDate(2026, 12, 10), QTime(15, 4, 5));

class Simulation : public ::testing::Test {
protected:
    // One order, 4711, in the fake network list: position 1, quality code QOVTXOM013, then 1,500
    // and 0,400 with decimal commas. The rest test later shows 1500 − 400 = 1100.
    Simulation()
    {
        host.rvl.add(QStringLiteral("4711"),
                     {"1", "QOVTXOM013", "", "O", QStringLiteral("1,500"), QStringLiteral("0,400")});
    }
    // The order list as "aktualisieren" brings it when the network answers at once.
    void loadOrders()
    {
        // The click sends the query. The fake answers at once, and unchecking host.updateing is
        // the end signal after which the form copies the list.
        form.ButtonAktualisierenClick();
        host.updateing.setChecked(false);  // the update end
        ASSERT_EQ(form.ListViewAuftrag.count(), host.rvl.count());
    }
    // Picks the unit and turns the simulator on (item 1) or off (item 0).
    void choose(TFormSimulation::Geraet unit, bool on = true)
    {
        form.RadioGroupGeraet->select(unit);
        form.RadioGroupSimuAnAus->select(on ? 1 : 0);
    }

    // The clock is fixed to kNow while the form builds its telegrams.
    ScopedClock clock{[] { return kNow; }};
    FakeSimulationHost host;
    // Declared after host because the form is built on it, and members are constructed in
    // declaration order.
    TFormSimulation form{host};
};

TEST_F(Simulation, StartsWithItsDefaults)
{
    EXPECT_EQ(form.RadioGroupGeraet->Text(), "JYX IV");
    EXPECT_EQ(form.RadioGroupConnect->Text(), "WLAN");
    EXPECT_EQ(form.RadioGroupSimuAnAus->Text(), "Aus");
    EXPECT_EQ(form.RadioGroupTelegrammnummer->Text(), "3");
    EXPECT_EQ(form.RadioGroupAktivNummer->Text(), "1");
    EXPECT_EQ(form.RadioGroupFehler->Text(), "ohne Fehler");
    EXPECT_EQ(form.LabeledEditGeraeteNummerJYX1->Text(), "34567890");
    EXPECT_EQ(form.EditJYXIP2->Text(), "192.168.2.189");
    EXPECT_EQ(form.EditMenge->Text(), "1000");
    EXPECT_TRUE(form.CheckBoxStelleAuto->Checked());
    EXPECT_FALSE(form.CheckBoxGeraetSelect->Checked());
    EXPECT_FALSE(form.ButtonFreigabeanforderung->Enabled());
    EXPECT_FALSE(form.ButtonAbbrechen->Enabled());
    // The fake starts with WLAN on, and building the form must not call any of the host's
    // switches.
    EXPECT_TRUE(host.wlanOn) << "creating the form switches nothing";
}

TEST_F(Simulation, DvxRequestFieldCharacterByCharacter)
{
    choose(TFormSimulation::DVX);
    form.LabeledEditUser1->setText(QStringLiteral("7"));
    // Quality 013 sits at point 2, so with automatic point selection the point field becomes "2".
    host.qualityPoint = QStringLiteral("2");  // "auto": the point of quality 013
    loadOrders();
    form.ListViewAuftragSelect(0);

    // Characters 0–4 are the header: the first is the unit address, the fourth is point 2 from
    // LabeledEditStelle1, and the fifth is the kind (1 request). Then come the order number
    // right-aligned in 11 (5–15), position 0001 (16–19), quantity 1,500 as 001500 (20–25), user
    // 0007, date and time.
    const QString expected =
        QStringLiteral("1") + "i" + "1" + "2" + "1" + "       4711" + "0001" + "001500" + "0007" + "101226" + "1504";
    EXPECT_EQ(form.EditFreigabeanforderung->Text(), expected);
    EXPECT_EQ(form.LabeledEditStelle1->Text(), "2");
    // "Abgabe aktiv" carries half the ordered quantity; the ends carry all of it.
    EXPECT_EQ(form.EditAbgabeAktiv->Text(), QString(expected).replace(4, 1, "2").replace(20, 6, "000750"));
    EXPECT_EQ(form.EditAbgabeOhneFehler->Text(), QString(expected).replace(4, 1, "3"));
    EXPECT_EQ(form.EditAbgabeMitFehler->Text(), QString(expected).replace(4, 1, "4"));
}

TEST_F(Simulation, SendingInjectsTheFramedTelegramWithoutLineEndAndMarksItsLogLines)
{
    choose(TFormSimulation::DVX);
    loadOrders();
    form.ListViewAuftragSelect(0);
    form.ButtonFreigabeanforderung->click();

    ASSERT_EQ(host.packets.size(), 1);
    const QByteArray packet = host.packets[0];
    // The sent packet is the field text framed by dvx::FrameTelegram.
    EXPECT_EQ(packet,
              QByteArray::fromStdString(dvx::FrameTelegram(form.EditFreigabeanforderung->Text().toStdString())));
    EXPECT_FALSE(packet.endsWith("\r\n")) << "never equal to the gateway's own transmission";
    EXPECT_TRUE(dvx::TelegramChecksumOk(packet.toStdString()));
    // A request logs three lines, each with the "SIM:" prefix: an empty line, a rule of 69 "=",
    // and the telegram followed by 31 "_".
    ASSERT_EQ(host.log.size(), 3);
    EXPECT_EQ(host.log[0], "SIM:");
    EXPECT_EQ(host.log[1], "SIM:Simulation" + QString(69, '='));
    EXPECT_EQ(host.log[2], "SIM:Freigabeanforderung:" + form.EditFreigabeanforderung->Text() + QString(31, '_'));

    host.log.clear();
    form.ButtonAbgabeOhneFehler->click();
    EXPECT_EQ(host.packets.size(), 2);
    // An end telegram logs only its two lines.
    EXPECT_EQ(host.log.size(), 2) << "no empty line before an end";

    form.EditAbgabeMitFehler->setText({});
    form.ButtonAbgabeMitFehler->click();
    // An empty field is not framed or sent.
    EXPECT_EQ(host.packets.size(), 2) << "an empty field sends nothing";
}

// One error simulation with the order, position and quantity fields it must put into the request.
struct ErrorCase {
    TFormSimulation::Fehler fehler;
    const char* order;     // 11 characters as sent
    const char* position;  // 4
    const char* quantity;  // 6
};

class ErrorSimulation : public Simulation, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorSimulation, ChangesTheRequestAsNamed)
{
    const ErrorCase& c = GetParam();
    host.rvl.clear();
    // Position 12, 2,000 ordered, 0,250 as the second value; rest 2000 − 250 = 1750.
    host.rvl.add(QStringLiteral("4711"),
                 {"12", "QOVTXOM013", "", "O", QStringLiteral("2,000"), QStringLiteral("0,250")});
    choose(TFormSimulation::DVX);
    // The preset quantity that VorgabeMenge sends.
    form.EditMenge->setText(QStringLiteral("1234"));
    form.RadioGroupFehler->select(c.fehler);
    loadOrders();
    form.ListViewAuftragSelect(0);
    const QString body = form.EditFreigabeanforderung->Text();
    // Fields are checked by index: order 5–15, position 16–19, quantity 20–25.
    EXPECT_EQ(body.mid(5, 11), c.order);
    EXPECT_EQ(body.mid(16, 4), c.position);
    EXPECT_EQ(body.mid(20, 6), c.quantity);
}

// The wrong order number drops the last digit (471 right-aligned). The wrong position sends 0001
// instead of 0012. The small quantity sends 1400 instead of 2000. The preset quantity sends 1234.
// The rest sends 2000 − 250.
INSTANTIATE_TEST_SUITE_P(AllSix, ErrorSimulation,
                         ::testing::Values(ErrorCase{TFormSimulation::OhneFehler, "       4711", "0012", "002000"},
                                           ErrorCase{TFormSimulation::FalscheAuftragNummer, "        471", "0012",
                                                     "002000"},
                                           ErrorCase{TFormSimulation::FalschePosition, "       4711", "0001", "002000"},
                                           ErrorCase{TFormSimulation::KleineMenge, "       4711", "0012", "001400"},
                                           ErrorCase{TFormSimulation::VorgabeMenge, "       4711", "0012", "001234"},
                                           ErrorCase{TFormSimulation::RestMenge, "       4711", "0012", "001750"}));

TEST_F(Simulation, RestQuantityIsShownBesideTheField)
{
    choose(TFormSimulation::DVX);
    form.RadioGroupFehler->select(TFormSimulation::RestMenge);
    loadOrders();
    form.ListViewAuftragSelect(0);
    // With the fixture order: 1500 − 400 = 1100.
    EXPECT_EQ(form.LabelRestMenge->Caption(), "1100");
}

// What the WLAN link's own decoder makes of the simulator's messages.
TEST_F(Simulation, WlanUnitMessagesDecodeToTheOrder)
{
    struct Case {
        TFormSimulation::Geraet unit;
        int message;
        int type;
    };
    // Kordal with message 3 decodes as unit type 3, and JYX IV with message 2 as type 4. Only
    // message 3 carries quality and point.
    for (const Case& c : {Case{TFormSimulation::Kordal, 3, 3}, Case{TFormSimulation::JYX_IV, 2, 4}}) {
        SCOPED_TRACE(c.message);
        choose(c.unit);
        // Item 0 selects message 2 and item 1 selects message 3.
        form.RadioGroupTelegrammnummer->select(c.message == 2 ? 0 : 1);
        form.LabeledEditUser1->setText(QStringLiteral("7"));
        loadOrders();
        form.ListViewAuftragSelect(0);
        // WLAN units have no "Abgabe aktiv" telegram: the field is empty and the button hidden.
        EXPECT_TRUE(form.EditAbgabeAktiv->Text().isEmpty());
        EXPECT_FALSE(form.ButtonAbgabeAktiv->Visible());

        // The request must decode with status "0" and the end without error with status "1".
        for (auto [field, status] : {std::pair{form.EditFreigabeanforderung, "0"}, {form.EditAbgabeOhneFehler, "1"}}) {
            TOrderClass in;
            in.Daten = field->Text();
            // The WLAN link's own decoder, with kNow as the receive time.
            const UdpDataResult out = DecodeUdpData(in, kNow);
            ASSERT_EQ(out.kind, UdpDataResult::Kind::RequestOrData) << field->Text().toStdString();
            EXPECT_EQ(out.record.DispenserTyp, c.type);
            EXPECT_EQ(out.record.DispenserNummer, "34567890");
            EXPECT_EQ(out.record.Status, status);
            EXPECT_EQ(out.record.Auftragsnummer, "4711");
            EXPECT_EQ(out.record.DispenserPosition, "1");
            // The list's 1,500 comes back as 1.5.
            EXPECT_DOUBLE_EQ(out.record.AbgabeMenge, 1.5);
            EXPECT_EQ(out.record.BedienerNummer, "7");
            if (c.message == 3) {
                EXPECT_EQ(out.record.Quality, "013");
                EXPECT_EQ(out.record.DispenserPoint, "2");
            }
        }
    }
}

TEST_F(Simulation, SimServerHandsTheMessageToTheDecoderAsSimulated)
{
    choose(TFormSimulation::Kordal);
    form.EditJYXIP1->setText(QStringLiteral("127.0.0.7"));
    loadOrders();
    form.ListViewAuftragSelect(0);
    form.ButtonFreigabeanforderung->click();
    // A Kordal unit goes through the host's UDP injection, so the record is added there instead of
    // to the packets.
    ASSERT_EQ(host.udpRecords.size(), 1u);
    const TOrderClass& r = host.udpRecords[0];
    EXPECT_EQ(r.Job, "SimServer");
    EXPECT_TRUE(r.Simulation);
    EXPECT_EQ(r.Daten, form.EditFreigabeanforderung->Text());
    EXPECT_EQ(r.ClientIP, "127.0.0.7");
    // The port and the server address are fixed by the form; only the client address comes from
    // the field.
    EXPECT_EQ(r.ClientPort, "64936");
    EXPECT_EQ(r.ServerIP, "127.0.0.1");
    EXPECT_EQ(r.KOMM, "UDP");
    EXPECT_TRUE(host.log.contains("SIM:Sim-Rx: ClientIP:127.0.0.7 ServerIP:127.0.0.1/64936 Daten=" + r.Daten));

    // A typing error in the address: nothing is injected, and the log says why.
    form.EditJYXIP1->setText(QStringLiteral("192.168.2.x"));
    // The address cannot be parsed: no record is added, and a "Sim-EXCEPTION" line gives the
    // reason.
    form.ButtonFreigabeanforderung->click();
    EXPECT_EQ(host.udpRecords.size(), 1u);
    EXPECT_TRUE(host.log.last().startsWith("SIM:Sim-EXCEPTION: ")) << host.log.last().toStdString();

    // The fake's full queue is reported as an exception line as well.
    host.udpQueueFull = true;
    form.EditJYXIP1->setText(QStringLiteral("127.0.0.7"));
    form.ButtonFreigabeanforderung->click();
    EXPECT_EQ(host.log.last(), "SIM:Sim-EXCEPTION: Warteschlange voll");
}

TEST_F(Simulation, UnitChoosesTheLinkAndTheLinkSwitchesWlanAndPolling)
{
    choose(TFormSimulation::DVX);
    // DVX moves the link to serial, switching WLAN off and polling on.
    EXPECT_EQ(form.RadioGroupConnect->ItemIndex(), TFormSimulation::Seriell);
    EXPECT_FALSE(host.wlanOn);
    EXPECT_TRUE(host.pollingOn);
    EXPECT_TRUE(form.ButtonAbgabeAktiv->Enabled());
    // The "Abgabedaten gesichert" button is shown only for a WLAN unit.
    EXPECT_FALSE(form.ButtonAbgabedatenGesichert->Visible());

    choose(TFormSimulation::Kordal);
    EXPECT_EQ(form.RadioGroupConnect->ItemIndex(), TFormSimulation::WLAN);
    EXPECT_TRUE(host.wlanOn);
    EXPECT_FALSE(host.pollingOn);
    EXPECT_TRUE(form.ButtonAbgabedatenGesichert->Visible());

    // A DVX unit while the WLAN link stays on: "Abgabe aktiv" has no way to go.
    form.RadioGroupGeraet->select(TFormSimulation::DVX);
    form.RadioGroupConnect->select(TFormSimulation::WLAN);
    EXPECT_FALSE(form.ButtonAbgabeAktiv->Enabled());
}

TEST_F(Simulation, SwitchedOffItSendsNothingAndMirrorsOnlyTheWlanLinksOwnLines)
{
    // The simulator is switched off.
    choose(TFormSimulation::DVX, false);
    loadOrders();
    form.ListViewAuftragSelect(0);
    for (TButton* button : {form.ButtonFreigabeanforderung, form.ButtonAbgabeAktiv, form.ButtonAbgabeOhneFehler,
                            form.ButtonAbgabeMitFehler}) {
        EXPECT_FALSE(button->Enabled()) << button->objectName().toStdString();
        button->click();
    }
    // The direct handler call sends nothing either, so the off state is checked in the handler,
    // not only by the disabled buttons.
    form.ButtonAbgabeOhneFehlerClick();  // even called directly
    EXPECT_TRUE(host.packets.isEmpty());

    // While the simulator is off, the PC's DVX and JYX telegrams are not mirrored; only the WLAN
    // link's own line reaches the pane.
    form.DVX_DatenVonPCEmpfangen(QStringLiteral(">0T<FE\r\n"));
    form.JYX_DatenVonPCEmpfangen(QStringLiteral("9 127.0.0.1 34567890 2 4711 1 ABCD"));
    form.RichEditAddRxStringCR(QStringLiteral("DispenserNummer=34567890 Freigabe=2/freigegeben"));
    EXPECT_EQ(form.RichEditRx->Lines(), QStringList{"DispenserNummer=34567890 Freigabe=2/freigegeben"});

    form.RadioGroupSimuAnAus->select(1);
    form.DVX_DatenVonPCEmpfangen(QStringLiteral(">0T<FE\r\n"));
    form.JYX_DatenVonPCEmpfangen(QStringLiteral("not shown: the link is serial"));
    // Once switched on, the DVX line is mirrored without its CR LF. The JYX line is left out
    // because the link is serial.
    EXPECT_EQ(form.RichEditRx->Lines().last(), ">0T<FE");
    EXPECT_EQ(form.RichEditRx->Lines().size(), 2);

    // "GeräteNummer": only telegrams to the active unit's address character.
    form.CheckBoxGeraetSelect->setChecked(true);
    form.DVX_DatenVonPCEmpfangen(QStringLiteral(">0T<FE\r\n"));
    form.DVX_DatenVonPCEmpfangen(QStringLiteral(">1F       47111<B2\r\n"));
    EXPECT_EQ(form.RichEditRx->Lines().last(), ">1F       47111<B2");
    EXPECT_EQ(form.RichEditRx->Lines().size(), 3);

    form.ButtonCopy->click();
    EXPECT_EQ(form.ClipboardText, form.RichEditRx->Text());
    form.ButtonClr->click();
    EXPECT_TRUE(form.RichEditRx->Lines().isEmpty());
}

TEST_F(Simulation, OrderListIsCopiedWhenTheUpdateEndsOrIsCancelledWithoutWaiting)
{
    // The click returns at once after sending one query; the list stays empty until the update
    // ends.
    form.ButtonAktualisierenClick();
    EXPECT_EQ(host.queries, 1);
    EXPECT_TRUE(form.Loading()) << "the click returns at once";
    EXPECT_FALSE(form.ButtonAktualisieren->Enabled());
    EXPECT_TRUE(form.ButtonAbbrechen->Enabled());
    EXPECT_EQ(form.ListViewAuftrag.count(), 0);
    // Added while loading, so the list copied at the update end holds both orders.
    host.rvl.add(QStringLiteral("4712"), {"1", "QOVTXOM011", "", "O", "3,000", "0,000"});
    host.updateing.setChecked(false);  // update end
    EXPECT_FALSE(form.Loading());
    EXPECT_EQ(form.ListViewAuftrag.count(), 2);
    EXPECT_EQ(form.ListViewAuftrag.item(1).caption(), "4712");
    EXPECT_TRUE(form.ButtonAktualisieren->Enabled());
    EXPECT_FALSE(form.ButtonAbbrechen->Enabled());

    // "abbrechen": the box is cleared and the list as it stands is taken.
    form.ButtonAktualisierenClick();
    // Removed while loading. Cancelling takes the list as it stands, so one order remains.
    host.rvl.remove(1);
    form.ButtonAbbrechen->click();
    EXPECT_FALSE(host.updateing.Checked());
    EXPECT_FALSE(form.Loading());
    EXPECT_EQ(form.ListViewAuftrag.count(), 1);

    // Network away: no query went out, nothing to wait for.
    host.network = false;
    form.ButtonAktualisierenClick();
    EXPECT_FALSE(form.Loading());
    EXPECT_TRUE(form.ButtonAktualisieren->Enabled());

    // A later update end of someone else's query does not touch the list.
    host.rvl.add(QStringLiteral("4799"));
    host.updateing.setChecked(true);
    host.updateing.setChecked(false);
    EXPECT_EQ(form.ListViewAuftrag.count(), 1);
}

}  // namespace
