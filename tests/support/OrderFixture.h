// Helpers for the order heart tests: real order records made with the protocol library,
// and a main form wired to the recording fakes of MainFormFakes.h.
#pragma once

#include "MainFormFakes.h"
#include "WaitUntil.h"
#include "order/FrmMain.h"
#include "order/LocalFormat.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <qov3.h>

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ordertest {

inline const QOVCHAR* q(const std::u16string& text)
{
    return text.c_str();
}

inline std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

// One order position as the network sends it.
struct Position {
    QString order = QStringLiteral("4711");
    int pos = 1;
    QString deviceId = QStringLiteral("QOVTXOM010");
    // Order state as GetOrderState reports it: 'F', 'I', 'T', '!' are closed after a start;
    // 'U' is a closed state without a start.
    char16_t state = u' ';
    QString realLocation;  // OrderRealDLoc, for state 'A'
    double soll = 4.0;
    double ist = 0.0;
    char16_t resultCode = u'0';
};

// A SEND record of the order service ("PLAX_00000") carrying the position's order data.
inline IQovSend* MakeOrderSend(const Position& p)
{
    IQovSend* send = CreateQovSend(nullptr);
    IQovHeader* header = CreateQovHeader(nullptr);
    header->SetDId(u"PLAX_00000");
    send->SetHeader(header);
    header->Delete();
    IQovReference* reference = CreateQovReference(nullptr);
    reference->SetIdAndStr(u'5', q(u16(p.order)));
    send->SetReference(reference);
    reference->Delete();
    send->SetPos(p.pos);

    IQovOrder* order = CreateQovOrder(nullptr);
    order->SetOrderDId(q(u16(p.deviceId)));
    if (p.state == u'U') {
        order->SetOrderState(u'F');
    } else if (p.state != u' ') {
        order->SetOrderState(u'A');
        if (p.state != u'A')
            order->SetOrderState(p.state);
    }
    if (!p.realLocation.isEmpty())
        order->SetOrderRealDLoc(q(u16(p.realLocation)));
    order->SetNominalAmount(p.soll);
    order->SetActualAmount(p.ist);
    order->SetResultCode(p.resultCode);
    send->SetData(order);
    order->Delete();
    return send;
}

// The same, released at the end of the caller's scope.
inline std::unique_ptr<IQovSend, void (*)(IQovSend*)> MakeOrderSendOwned(const Position& p)
{
    return {MakeOrderSend(p), [](IQovSend* send) { send->Delete(); }};
}

inline IQovOrder* OrderOf(IQovSend* send)
{
    IQovData* data = send->CreateData();
    EXPECT_EQ(data->GetObjType(), ORDER_OBJ);
    return static_cast<IQovOrder*>(data);
}

inline QString Text(const QOVCHAR* text)
{
    return QString::fromUtf16(text);
}

using korvel::test::FakeDebugLog;
using korvel::test::FakeOrderService;
using korvel::test::FakeSerialLink;
using korvel::test::FakeSettings;
using korvel::test::FakeStatusOutput;
using korvel::test::FakeWlanLink;
using korvel::test::SentOrder;
using korvel::test::SerialRelease;

// An order position: At("4711", 1, "QOVTXOM013").Soll(5.5).Ist(2).State(u'A').Result(u'1').
struct At : Position {
    At(const QString& o, int p = 1, const QString& did = QStringLiteral("QOVTXOM013"))
    {
        order = o;
        pos = p;
        deviceId = did;
    }
    At& Soll(double v)
    {
        soll = v;
        return *this;
    }
    At& Ist(double v)
    {
        ist = v;
        return *this;
    }
    At& State(char16_t v)
    {
        state = v;
        return *this;
    }
    At& Result(char16_t v)
    {
        resultCode = v;
        return *this;
    }
};

// A main form wired to fakes, with a German locale, a fixed clock and its own folder.
class FormTest : public ::testing::Test {
protected:
    FormTest()
        : clock_([this] { return now; })
    {
        form.Locale = QLocale(QLocale::German, QLocale::Germany);
        form.DirUserData = dir.path() + QLatin1Char('/');
        form.SetPorts({&orderService, &serial, &wlan, &log, &status, &settings});
    }

    // Enters a position into ListViewRVL as the order intake does; returns the row.
    int AddPosition(const Position& p)
    {
        IQovSend* send = MakeOrderSend(p);
        IQovOrder* order = OrderOf(send);
        const int row = form.RvlRowFill(-1, send, order);
        order->Delete();
        return row;
    }

    // A waiting request as the intake enters it.
    void AddRequest(const QString& order, const QString& quantity, const QString& device, const QString& point,
                    const QString& quality, const QString& position = {}, const QString& komm = QStringLiteral("485"),
                    const QString& user = QStringLiteral("Meier"))
    {
        form.ListViewOrderRequest.add(order, {korvel::LocalDateTimeText(now, form.Locale), quantity, device, point,
                                              quality, user, position, komm});
    }

    // Owed results go out once their plans are on disk: waits for that round and any after it.
    bool Delivered()
    {
        return korvel::test::pumpUntil([this] { return !form.DeliveryInFlight(); }, 10000);
    }
    void SendPass()
    {
        form.OrderRVLnetworkSenden();
        EXPECT_TRUE(Delivered());
    }

    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    korvel::ScopedClock clock_;
    FakeOrderService orderService;
    FakeSerialLink serial;
    FakeWlanLink wlan;
    FakeDebugLog log;
    FakeStatusOutput status;
    FakeSettings settings;
    korvel::TFormMain form;
};

}  // namespace ordertest
