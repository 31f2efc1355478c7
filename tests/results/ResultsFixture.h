// The main form wired to fakes that record what result reporting sends: the two data-service
// sends with the document they carry, and the order updates with their amounts.
#pragma once

#include "OrderFixture.h"
#include "WaitUntil.h"

#include <QFile>

#include <functional>
#include <vector>

namespace resultstest {

using namespace ordertest;
using korvel::test::FakeQualities;
using korvel::test::pumpUntil;

// One record per DataServiceSendData call, built from the send and from the did of the latest
// DataServiceStart.
struct DataSend {
    QString did;     // the data service started for it
    QString result;  // "RESULT FOR VEHICLE ..." / "RESULT FOR ORDER ..."
    QChar operation;
    int pos = 0;
    QChar refId;
    QByteArray document;  // the file's content when it went out
};

// One record per order update that carries a result; the text fields are read from the order
// object and trimmed.
struct OrderUpdate {
    QString order;
    int pos = 0;
    QString result;
    QChar state;
    QChar resultCode;
    double actual = 0;
    QString worker;
    QString qualityName;
    QString item;
    QString did;
};

// Records data sends and result updates. Every other order-service send falls through to
// FakeOrderService.
class FakeResultServices : public FakeOrderService {
public:
    std::vector<DataSend> dataSends;
    std::vector<OrderUpdate> updates;
    // Set by each DataServiceStart; every data send after it is stamped with this did until the
    // next start.
    QString startedDid;
    // When set, a result update is neither recorded nor followed by onOrderUpdate, and the send
    // returns -2.
    bool orderSendFails = false;
    std::function<void()> onOrderUpdate;  // runs once the update is recorded

    bool DataServiceStart(const korvel::ServiceLogin& login) override
    {
        startedDid = login.LDId;
        return true;
    }
    // The document is read when the send happens, so it holds the file as it was then. If the file
    // can't be opened, it stays empty. Always returns 0.
    int DataServiceSendData(IQovSend* send, bool) override
    {
        DataSend d{startedDid,
                   Text(send->GetResult()),
                   QChar(send->GetOperation()),
                   send->GetPos(),
                   QChar(send->GetReference()->GetId()),
                   {}};
        IQovData* data = send->CreateData();
        if (data && data->GetObjType() == FILE_OBJ) {
            QOVCHAR path[300] = {};
            static_cast<IQovFile*>(data)->GetFileName(path);
            QFile file(Text(path));
            if (file.open(QIODevice::ReadOnly))
                d.document = file.readAll();
        }
        // The data object is deleted whether or not it was a file.
        if (data)
            data->Delete();
        dataSends.push_back(d);
        return 0;
    }
    int OrderServiceSendData(IQovSend* send, bool useHeader) override
    {
        IQovData* data = send->CreateData();
        // Only an order object with operation 'U' and a non-empty result counts as a result
        // update; anything else is passed on.
        if (!data || data->GetObjType() != ORDER_OBJ || send->GetOperation() != u'U' ||
            Text(send->GetResult()).isEmpty()) {
            if (data)
                data->Delete();
            return FakeOrderService::OrderServiceSendData(send, useHeader);  // a release ('A')
        }
        auto* order = static_cast<IQovOrder*>(data);
        // The buffers are zero-filled so each text is terminated even if a getter writes fewer
        // characters.
        QOVCHAR worker[40] = {}, txt[90] = {}, item[40] = {}, did[20] = {};
        order->GetOrderRealWorker(worker);
        order->GetOrderTxt(txt);
        order->GetItemNumber(item);
        order->GetOrderDId(did);
        if (!orderSendFails) {
            updates.push_back({Text(send->GetReference()->GetOrder()), send->GetPos(), Text(send->GetResult()),
                               QChar(order->GetOrderState()), QChar(order->GetResultCode()), order->GetActualAmount(),
                               Text(worker).trimmed(), Text(txt).trimmed(), Text(item).trimmed(), Text(did).trimmed()});
        }
        // Deleted on both the failing and the succeeding path.
        order->Delete();
        if (orderSendFails)
            return -2;
        if (onOrderUpdate)
            std::exchange(onOrderUpdate, {})();
        return 0;
    }
    // The network's actual amount of a position after every update sent so far.
    double actualOf(const QString& order, int pos, double start) const
    {
        // The last recorded update for the order and position wins. With start 0 and updates of
        // 4.0 and then 5.0 for 4711/1, the result is 5.0; with no update, start is returned.
        double actual = start;
        for (const OrderUpdate& u : updates)
            if (u.order == order && u.pos == pos)
                actual = u.actual;
        return actual;
    }
};

// The main form wired to FakeResultServices, with both network connections marked up.
class ResultsTest : public FormTest {
protected:
    ResultsTest()
    {
        form.SetPorts({&services, &serial, &wlan, &log, &status, &settings, &qualities});
        form.RVLNETWORKCONNECTION = true;
        form.NETWORKCONNECTION = true;
    }

    // A released dispensing of a DVX controller as the release check leaves it.
    void Released(const QString& point, const QString& device, const QString& order, const QString& pos,
                  const QString& state = QStringLiteral("A"), const QString& amount = QStringLiteral("0"))
    {
        // The row key is point followed by device. The state defaults to "A" and the amount to
        // "0".
        form.ListViewActiveOrders.add(point + device, {order, korvel::LocalDateTimeText(now, form.Locale), amount,
                                                       QStringLiteral("013"), pos, QStringLiteral("Meier"), state,
                                                       device, QStringLiteral("3"), QStringLiteral("485")});
    }

    // The end report of the DVX line; whenStored counted.
    QString End(const QString& adr, const QString& point, double litres, const QString& order,
                const QString& status = QStringLiteral("3"), const QString& time = QStringLiteral("1000"))
    {
        korvel::TOrderClass record;
        record.KOMM = QStringLiteral("485");
        // The returned position is what the test checks. Each clear the form triggers raises
        // cleared.
        const QString position = form.RVL_ORDER_MESSAGE(adr, point, status, litres, order, QStringLiteral("7"),
                                                         QStringLiteral("121226"), time, record, [this] { ++cleared; });
        EXPECT_TRUE(Delivered());
        return position;
    }

    bool Cleared(int count)
    {
        // Waits up to 10 s for at least count clears; false if they don't come.
        return pumpUntil([&] { return cleared >= count; }, 10000);
    }

    int ActiveRows(const QString& state) const
    {
        int n = 0;
        // Each row whose STATUS equals state adds one, since the bool comparison converts to 0 or
        // 1.
        for (const korvel::ListItem& item : form.ListViewActiveOrders)
            n += item.subItem(korvel::ActiveColumn::STATUS) == state;
        return n;
    }

    FakeResultServices services;
    FakeQualities qualities;
    int cleared = 0;
};

}  // namespace resultstest
