// The service component: creation rules, answers without a service, notifications by the
// hidden window, and a real service against the network-manager peer on loopback.
#include "LoopbackPeer.h"
#include "KeyFingerprint.h"
#include "netclient/QovServiceInfo3.h"
#include "netclient/QovSimpleService3.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace korvel;
using korvel::testing::LoopbackPeer;
using korvel::testing::pumpFor;
using korvel::testing::pumpUntil;

namespace {

// Addresses without a listener are on 127.254.0.0/16: nothing answers there.
void configure(TQovSimpleService3& s, const QString& address = {})
{
    // All four required creation properties are set here; MissingRequiredPropertyCreatesNoService
    // clears them one at a time.
    s.DId = QStringLiteral("PLAX_00000");
    s.DLoc = QStringLiteral("BRAX-00002");
    s.Info = QStringLiteral("test order service");
    s.Key = QStringLiteral("ABCDEFGHIJ0123456789");
    // The default is an empty address; every caller in this file passes one.
    s.setAddress(address);
}

// A deleted service's engine stays until it has sent its logout: give it a manager to
// send it to, so nothing outlives the test.
void finishAgainstPeer(TQovSimpleService3& s)
{
    LoopbackPeer peer;
    // A live service takes the new address at once (AddressIsPassedToALiveServiceAtOnce), so the
    // logout goes to this peer.
    s.setAddress(peer.address());
    s.setActive(false);
    // This waits for the logout to arrive, then pumps further so the engine can finish while the
    // local peer still exists.
    peer.saw("op=D");
    pumpFor(200);
}

// The same lambda is attached to four events and records each reason code, so a test can compare
// the order and the number of notifications.
struct Recorder {
    std::vector<int> reasons;
    void attach(TQovSimpleService3& s)
    {
        const auto record = [this](TQovSimpleService3*, QOV_NOTIFY reason) { reasons.push_back(reason); };
        s.OnConnect = record;
        s.OnConnectionLost = record;
        s.OnDataWaiting = record;
        s.OnAllSent = record;
    }
    int count(int reason) const { return static_cast<int>(std::count(reasons.begin(), reasons.end(), reason)); }
};

}  // namespace

TEST(ServiceComponent, DefaultsAsPublished)
{
    TQovSimpleService3 s;
    // About is read-only: setAbout leaves the returned text unchanged.
    EXPECT_EQ(s.About(), "Version 5.3.0.220");
    s.setAbout(QStringLiteral("other"));
    EXPECT_EQ(s.About(), "Version 5.3.0.220");
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(s.DiQual, u'1');
    EXPECT_EQ(s.DoQual, u'1');
    EXPECT_EQ(s.Prio, 9);
    EXPECT_EQ(s.Resend, u'1');
    EXPECT_EQ(s.ResendSince, 0);
    EXPECT_TRUE(s.LoginOnActive);
    EXPECT_FALSE(s.Debug);
    EXPECT_EQ(s.GetLastError(), 0);

    TQovServInfo3 info;
    // TQovServInfo3 defaults both qualities to '0', while the component defaults them to '1'.
    EXPECT_EQ(info.DiQual, u'0');
    EXPECT_EQ(info.DoQual, u'0');
    EXPECT_EQ(info.Prio, 9);
    EXPECT_EQ(info.SType, TQovServType::stData);
    EXPECT_EQ(info.Service, nullptr);
}

// Each required creation property left empty: Active holds, but no service exists and
// every method answers as without a service.
TEST(ServiceComponent, MissingRequiredPropertyCreatesNoService)
{
    // Member pointers let one loop clear a different property on each pass.
    const std::vector<std::pair<const char*, QString TQovSimpleService3::*>> required{
        {"Info", &TQovSimpleService3::Info},
        {"DId", &TQovSimpleService3::DId},
        {"DLoc", &TQovSimpleService3::DLoc},
        {"Key", &TQovSimpleService3::Key}};
    for (const auto& [name, member] : required) {
        SCOPED_TRACE(name);
        TQovSimpleService3 s;
        configure(s, QStringLiteral("127.254.0.1"));
        // The property is cleared after configure, so it is the only empty one.
        s.*member = QString();
        s.setActive(true);
        EXPECT_TRUE(s.Active());
        EXPECT_EQ(s.Service(), nullptr);
        EXPECT_EQ(s.GetLastError(), -1);
        EXPECT_EQ(s.Login(), -1);
        EXPECT_EQ(s.Logout(), -1);
        EXPECT_EQ(s.Announce(), -1);
        EXPECT_EQ(s.ReadData(true), nullptr);
        EXPECT_EQ(s.SendData(nullptr, false), -1);
        EXPECT_EQ(s.DoSimpleQuery(u'5', QStringLiteral("*"), -2, -5), -1);
        EXPECT_EQ(s.SetReady(u'1', 0, false), -1);
        EXPECT_EQ(s.BytesInBuffer(SEND_BUF), -1);
        EXPECT_FALSE(s.IsReady());
        EXPECT_EQ(s.GetState(), NOT_CONNECTED);
        // Without a service, Address still returns the value stored by setAddress.
        EXPECT_EQ(s.Address(), "127.254.0.1") << "the stored address without a service";
    }
}

TEST(ServiceComponent, NotificationsBecomeEventsOnlyForItsOwnService)
{
    TQovSimpleService3 s;
    configure(s, QStringLiteral("127.254.0.1"));
    s.setActive(true);
    ASSERT_NE(s.Service(), nullptr);
    EXPECT_EQ(s.GetLastError(), 0);
    Recorder events;
    events.attach(s);
    // The service pointer, as an integer, is the lParam that marks a notification as this
    // component's own.
    const auto own = reinterpret_cast<intptr_t>(s.Service());
    int other = 0;
    // This message carries a foreign lParam and is ignored.
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, QOV_DATA_WAITING, reinterpret_cast<intptr_t>(&other));
    // Wrong message number, so it is ignored.
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage + 1, QOV_DATA_WAITING, own);
    // Error and message-waiting reasons have no handler attached by the Recorder, so neither is
    // recorded.
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, QOV_ERROR, own);
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, QOV_MESSAGE_WAITING, own);
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, 0x100 | QOV_ALL_SENT, own);
    ASSERT_TRUE(pumpUntil([&] { return !events.reasons.empty(); }));
    // After the first event, a short pump lets any later posted message arrive before the list is
    // compared.
    pumpFor(50);
    EXPECT_EQ(events.reasons, std::vector<int>{QOV_ALL_SENT}) << "only the low byte of wParam selects the event";
    s.OnConnect = nullptr;
    finishAgainstPeer(s);
}

TEST(ServiceComponent, ExceptionInAnEventHandlerStaysInTheWindowProcedure)
{
    QStringList reported;
    // The handler is static, so it is reset at the end to keep other tests unaffected.
    TQovSimpleService3::SetExceptionHandler([&](const QString&, const QString& message) { reported << message; });
    TQovSimpleService3 s;
    configure(s, QStringLiteral("127.254.0.1"));
    s.setActive(true);
    int calls = 0;
    s.OnConnect = [&](TQovSimpleService3*, QOV_NOTIFY) {
        ++calls;
        // The handler throws on every call; two posted connects show that the window procedure
        // keeps working after the first exception.
        throw std::runtime_error("handler failed");
    };
    const auto own = reinterpret_cast<intptr_t>(s.Service());
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, QOV_CONNECT, own);
    QovPostMessage(s.Window(), TQovSimpleService3::NotifyMessage, QOV_CONNECT, own);
    EXPECT_TRUE(pumpUntil([&] { return calls == 2; }));
    EXPECT_EQ(reported, QStringList({"handler failed", "handler failed"}));
    // The handler captures locals by reference and would throw on the peer's connect, so it is
    // cleared before finishing.
    s.OnConnect = nullptr;
    finishAgainstPeer(s);
    TQovSimpleService3::SetExceptionHandler({});
}

TEST(ServiceComponent, LogsInAtThePeerAndDeletesTheServiceOnce)
{
    LoopbackPeer peer;
    {
        TQovSimpleService3 s;
        configure(s, peer.address());
        Recorder events;
        events.attach(s);
        s.setActive(true);
        ASSERT_TRUE(pumpUntil([&] { return events.count(QOV_CONNECT) >= 1; }));
        ASSERT_TRUE(peer.saw("LINK PLAX_00000/BRAX-00002"));
        // Exactly one create operation carries every property, with the key sent as its
        // fingerprint and never in plain text.
        EXPECT_EQ(peer.countOf(std::string("op=C prio=9 doq=1 diq=1 ") +
                               korvel::testing::keyFingerprint("ABCDEFGHIJ0123456789") +
                               " resend=1 info=\"test order service\""),
                  1u);
        EXPECT_EQ(s.GetState(), LOGGED_IN);
        EXPECT_EQ(s.Address(), peer.address());

        s.setActive(false);
        // A second deactivation must not delete again; the logout count below checks this.
        s.setActive(false);
        EXPECT_EQ(s.Service(), nullptr);
        EXPECT_EQ(s.Login(), -1);
        ASSERT_TRUE(peer.saw("op=D"));
        pumpFor(300);
        EXPECT_EQ(peer.countOf("op=D"), 1u) << "one logout: the service was deleted once";

        // Created again with changed properties: they apply now.
        s.Info = QStringLiteral("second life");
        s.setActive(true);
        ASSERT_TRUE(peer.saw("info=\"second life\""));
    }
    // Leaving the block destroys the component; pumping lets its logout reach the peer, which is
    // declared outside and is still alive.
    pumpFor(300);
}

TEST(ServiceComponent, AddressIsPassedToALiveServiceAtOnce)
{
    LoopbackPeer peer;
    TQovSimpleService3 s;
    configure(s, QStringLiteral("127.254.0.1"));
    // With LoginOnActive off, the service is created without logging in at the address where
    // nothing answers.
    s.LoginOnActive = false;
    s.setActive(true);
    s.setAddress(peer.address());
    EXPECT_EQ(s.Address(), peer.address());
    EXPECT_TRUE(peer.saw("connected from"));
    // Deactivating still sends a logout even though no login was requested.
    s.setActive(false);
    EXPECT_TRUE(peer.saw("op=D"));
    pumpFor(200);
}
