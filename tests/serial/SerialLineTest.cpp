// The serial link form against the DVX peer on a pseudo-terminal, through the real
// QSerialPort. Expected telegrams are written out as they stand on the line.
#include "SerialLinkFakes.h"

#include "ControllerLine.h"
#include "DvxPeer.h"
#include "LinePort.h"

#include "platform/IniFile.h"
#include "serial/F_FormVerbindung.h"

#include <QFile>
#include <QTemporaryDir>
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;
using korvel::dvxpeer::ControllerLine;
using korvel::dvxpeer::DvxPeer;
using korvel::dvxpeer::LinePort;
using korvel::dvxpeer::StatusForm;

namespace {

// The controllers' end: every telegram the gateway put on the line, CR LF included.
struct LineRecorder {
    // Bytes after the last LF, kept until the rest of their telegram arrives.
    QByteArray pending;
    QList<QByteArray> telegrams;

    void attach(LinePort& port)
    {
        QObject::connect(&port, &LinePort::received, [this](const QByteArray& bytes) {
            pending += bytes;
            // Cuts every LF-terminated telegram off the front, so one read holding several
            // telegrams yields them all.
            for (qsizetype lf; (lf = pending.indexOf('\n')) >= 0;) {
                telegrams << pending.left(lf + 1);
                pending.remove(0, lf + 1);
            }
        });
    }
    // Address characters of the telegrams of this type, in order.
    QString addresses(char type) const
    {
        // Byte 0 is '>', byte 1 the address character and byte 2 the type; telegrams of two bytes
        // or fewer are skipped.
        QString out;
        for (const QByteArray& t : telegrams)
            if (t.size() > 2 && t[2] == type)
                out += QLatin1Char(t[1]);
        return out;
    }
    int count(char type) const { return static_cast<int>(addresses(type).size()); }
};

class SerialLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The test holds this end of the pseudo-terminal; the link opens the other end through
        // devicePath().
        ASSERT_TRUE(peerEnd.openPseudoTerminal(&error)) << error.toStdString();
        recorder.attach(peerEnd);
    }
    // "ONLINE" states before the link is created: address -> state.
    void Online(const std::map<int, int>& states)
    {
        // Must run before Link() creates the link, since the link reads the "ONLINE" section when
        // it is created.
        IniFile ini(settings());
        for (const auto& [a, s] : states)
            ini.writeString("ONLINE", QString::number(a), QString::number(s));
        ASSERT_TRUE(ini.save());
    }
    TFormVerbindung& Link()
    {
        // Created lazily so Online() can write the settings first; the order heart is attached
        // before the port is connected.
        if (!link) {
            link = std::make_unique<TFormVerbindung>(host, settings());
            link->SetOrderHeart(&heart);
        }
        return *link;
    }
    QString settings() const { return dir.filePath("Korvel.ini"); }
    bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        // Waits through korvel::test::pumpUntil, 30 seconds unless told otherwise.
        return korvel::test::pumpUntil(condition, ms);
    }

    QTemporaryDir dir;
    FakeSerialHost host;
    FakeOrderHeart heart;
    LinePort peerEnd;
    LineRecorder recorder;
    // Declared last, so it is destroyed first, before the host, heart and peer end it was given.
    std::unique_ptr<TFormVerbindung> link;
};

}  // namespace

TEST_F(SerialLineTest, ActiveAddressesArePolledInTurnWithOneProbePerPass)
{
    // Addresses 3 and 7 are active; every other address, missing from the section, starts
    // inactive.
    Online({{3, 0}, {7, 0}});
    ControllerLine line;
    line.add(3, StatusForm::FourPoint);
    line.add(7, StatusForm::List);
    DvxPeer peer(line, peerEnd);
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));
    EXPECT_FALSE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));  // already open
    ASSERT_TRUE(WaitFor([&] { return recorder.count('T') >= 7; }));
    // The order is probe 1 ('0'), active 3 ('2') and 7 ('6'), then probe 2 ('1'), 3, 7, and probe
    // 4 ('3') with active 3 skipped.
    EXPECT_EQ(recorder.addresses('T').left(7), "0261263");
    EXPECT_EQ(recorder.telegrams[0], ">0T<FE\r\n");
    EXPECT_EQ(recorder.telegrams[3], ">1T<FF\r\n");
    EXPECT_EQ(peer.violations(), 0);
    // Panel 3 of the fake host shows the line state.
    EXPECT_EQ(host.panels[3], "DVX CONNECTED");
}

TEST_F(SerialLineTest, QueuedReleaseGoesFirstAndThreeTimesWithoutAcknowledgement)
{
    Online({{1, 9}});  // nobody answers
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 9600));
    Link().AUFTRAGSFREIGABE("1", "12345", "1", "1");
    // Three copies of the release go out, then a poll: the queued release goes before polling and
    // is given up after its third unanswered send.
    ASSERT_TRUE(WaitFor([&] { return recorder.telegrams.size() >= 4; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recorder.telegrams[i], ">0F      1234510001<A1\r\n");
    EXPECT_EQ(recorder.telegrams[3].mid(2, 1), "T");
    EXPECT_TRUE(Link().SENDELISTE().isEmpty());
}

// Telegrams for a controller that does not answer: their time-outs are its own, never
// those of the controller that answered before them (here one asking for a release).
TEST_F(SerialLineTest, TimeOutsOfQueuedTelegramsCountForTheirAddressee)
{
    Online({{3, 0}});
    ControllerLine line;
    line.add(3, StatusForm::FourPoint);
    // Point 2 of controller 3 asks for a release, which brings the ABFRAGE call below.
    line.find(3)->requestRelease(2, "12345", 50000, "7");
    DvxPeer peer(line, peerEnd);
    heart.onCall = [&](const HeartCall& call) {
        if (call.what != "ABFRAGE")
            return;
        // Controller 5 is not on the line, so both releases go out three times unanswered, six 'F'
        // telegrams in all.
        Link().AUFTRAGSFREIGABE("5", "4711", "0", "1");
        Link().AUFTRAGSFREIGABE("5", "4712", "0", "1");
    };
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));
    ASSERT_TRUE(WaitFor([&] { return recorder.count('F') == 6 && Link().SENDELISTE().isEmpty(); }));
    const int polls = recorder.count('T');
    // Waiting for further polls gives any time-out wrongly charged to address 3 time to show as a
    // loss.
    ASSERT_TRUE(WaitFor([&] { return recorder.count('T') > polls + 2; }));
    EXPECT_EQ(heart.count("LOST"), 0);
    EXPECT_FALSE(host.monitor.join('\n').contains("DVX LOST"));
    // Address 3 stays active: the unanswered releases did not count against it.
    EXPECT_EQ(Link().OnlineState(3), 0);
}

// Request, release, acknowledgement, running quantity, end, clear: the controller side
// of one order on the line.
TEST_F(SerialLineTest, OneOrderOnTheLine)
{
    Online({{1, 0}});
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    line.find(1)->requestRelease(2, "12345", 5000, "7");
    DvxPeer peer(line, peerEnd);
    heart.onCall = [&](const HeartCall& call) {
        if (call.what == "ABFRAGE")
            Link().AUFTRAGSFREIGABE(call.args[1], call.args[0].trimmed(), "1", "");
    };
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));
    // The order is done when the clear 'L' has gone out, point 2 is idle again and the send list
    // is empty.
    ASSERT_TRUE(WaitFor([&] {
        return recorder.count('L') == 1 && line.find(1)->point(2).status == 0 && Link().SENDELISTE().isEmpty();
    }));
    EXPECT_EQ(recorder.count('F'), 1);  // "f" removed the copy
    EXPECT_EQ(heart.count("ABFRAGE"), 1);
    ASSERT_EQ(heart.count("ACTIV"), 1);
    EXPECT_GE(heart.count("AMOUNT"), 1);
    ASSERT_EQ(heart.count("MESSAGE"), 1);
    for (const HeartCall& c : heart.calls) {
        if (c.what == "ACTIV") {
            // The ACTIV call carries the order zero-filled to 11 characters and "1".
            EXPECT_EQ(c.args, (QStringList{"00000012345", "1"}));
        }
    }
    EXPECT_EQ(peer.violations(), 0);
}

// On a two-wire line the gateway hears its own telegram first.
TEST_F(SerialLineTest, EchoOfTheOwnTelegramIsIgnored)
{
    Online({{1, 0}});
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    // Every byte is echoed back as a two-wire line would, then complete telegrams are answered
    // through ControllerLine.
    QObject::connect(&peerEnd, &LinePort::received, [&](const QByteArray& bytes) {
        peerEnd.write(bytes);
        if (bytes.endsWith('\n')) {
            const auto exchange = line.handle(bytes.toStdString(), "131226", "1430");
            if (exchange.answer)
                peerEnd.write(QByteArray::fromStdString(*exchange.answer));
        }
    });
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));
    ASSERT_TRUE(WaitFor([&] { return recorder.count('T') >= 6; }));
    // No received telegram was logged, so the echoed polls were dropped, not taken as answers.
    EXPECT_FALSE(host.log.join('\n').contains("Ser-RX:")) << host.log.filter("Ser-RX:").join('\n').toStdString();
    EXPECT_EQ(Link().OnlineState(1), 0);
    EXPECT_EQ(Link().OnlineState(2), 9);  // probed: its echo is no answer
}

TEST_F(SerialLineTest, FourTimeOutsLoseTheControllerOnceAndAnAnswerBringsItBack)
{
    std::map<int, int> all;
    ControllerLine line;
    // All 36 addresses are active and each answers with the four-point form.
    for (int a = 1; a <= 36; ++a) {
        all[a] = 0;
        line.add(a, StatusForm::FourPoint);
    }
    Online(all);
    line.find(2)->requestRelease(2, "12345", 50000, "7");
    DvxPeer peer(line, peerEnd);
    heart.onCall = [&](const HeartCall& call) {
        if (call.what == "ABFRAGE")
            Link().AUFTRAGSFREIGABE(call.args[1], call.args[0].trimmed(), "1", "");
        if (call.what == "AMOUNT")
            line.find(2)->setSilent(true);  // the controller dies while dispensing
    };
    ASSERT_TRUE(Link().PORT_CONNECT(peerEnd.devicePath(), 38400));
    ASSERT_TRUE(WaitFor([&] { return heart.count("LOST") == 1; }))
        << host.log.filter("Ser").mid(0, 30).join('\n').toStdString();
    // After the loss the address is inactive, state 9.
    EXPECT_EQ(Link().OnlineState(2), 9);
    const int polls = recorder.count('T');
    // 80 more polls cover more than two passes over the addresses; a second LOST in that time
    // would mean the loss was reported again.
    ASSERT_TRUE(WaitFor([&] { return recorder.count('T') > polls + 80; }));  // two more passes
    EXPECT_EQ(heart.count("LOST"), 1);
    for (const HeartCall& c : heart.calls) {
        if (c.what == "LOST") {
            EXPECT_EQ(c.args, QStringList{"2"});
        }
    }
    // Once the controller answers again, a probe makes address 2 active.
    line.find(2)->setSilent(false);
    ASSERT_TRUE(WaitFor([&] { return Link().OnlineState(2) == 0; }));
}

// An adapter pulled out and plugged in again under its stable name.
TEST_F(SerialLineTest, PortTakenAwayIsClosedAndOpenedAgainWhenBack)
{
    Online({{1, 0}});
    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    auto peer = std::make_unique<DvxPeer>(line, peerEnd);
    // A symbolic link serves as the adapter's stable name; the link opens that path, not the
    // pseudo-terminal's own.
    const QString stable = dir.filePath("dvx-line");
    ASSERT_TRUE(QFile::link(peerEnd.devicePath(), stable));
    ASSERT_TRUE(Link().PORT_CONNECT(stable, 38400));
    ASSERT_TRUE(WaitFor([&] { return recorder.count('T') >= 2; }));

    // Destroying the peer, closing the end and deleting the name take the port away under the open
    // link.
    peer.reset();
    peerEnd.close();
    QFile::remove(stable);
    ASSERT_TRUE(WaitFor([&] { return Link().PortLost(); }));
    EXPECT_FALSE(Link().PortOpen());
    EXPECT_EQ(host.panels[3], "DVX NOT CONNECTED");
    EXPECT_TRUE(host.log.join('\n').contains("PORT_LOST=" + stable));

    LinePort again;
    QString error;
    ASSERT_TRUE(again.openPseudoTerminal(&error)) << error.toStdString();
    LineRecorder recorderAgain;
    recorderAgain.attach(again);
    DvxPeer peerAgain(line, again);
    // Pointing the stable name at a new pseudo-terminal brings the port back; the link reopens it
    // without another PORT_CONNECT call.
    ASSERT_TRUE(QFile::link(again.devicePath(), stable));
    ASSERT_TRUE(WaitFor([&] { return recorderAgain.count('T') >= 2; }));
    EXPECT_TRUE(Link().PortOpen());
    EXPECT_TRUE(host.log.join('\n').contains("PORT_CONNECT=" + stable + ":ok (wieder da)"));
}
