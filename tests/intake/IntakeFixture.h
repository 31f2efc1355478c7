// The main form wired to fakes, with a services form fake that records what the order
// intake asks of the network and hands out queued records.
#pragma once

#include "OrderFixture.h"
#include "WaitUntil.h"

#include <deque>

namespace intaketest {

using namespace ordertest;

// One recorded OrderServiceDoSimpleQuery call. The defaulted equality lets tests compare whole
// vectors of queries. PrintTo makes gtest show a failing entry as refId/order/time/pos, for
// example 5/4711/-2/-5 for the order query these tests expect.
struct Query {
    QChar refId;
    QString order;
    qint64 time = 0;
    int pos = 0;
    bool operator==(const Query&) const = default;
    friend void PrintTo(const Query& q, std::ostream* os)
    {
        *os << QString(q.refId + QStringLiteral("/") + q.order + QStringLiteral("/") + QString::number(q.time) +
                       QStringLiteral("/") + QString::number(q.pos))
                   .toStdString();
    }
};

// Overrides the order and data service calls of FakeOrderService. The state getters return plain
// ints that a test sets; both default to 3. The status test expects 3 to read as logged in and 2
// as connected without login. Queries and data-service calls are only recorded, and records come
// from the two queues below.
class FakeServicesForm : public FakeOrderService {
public:
    // Returned by OrderServiceGetState. Set it together with dataState when one case must drive
    // either service.
    int orderState = 3;
    int dataState = 3;
    std::deque<IQovSend*> orderRecords;  // handed out by OrderServiceReadData
    // The number of empty records DataServiceReadData still hands out. A fresh record is created
    // on each read, so a value of 1 lets exactly one read succeed.
    int dataRecords = 0;
    std::vector<Query> queries;
    QStringList calls;  // data-service calls in order: "start DID/info", "announce", "off"

    // Deletes only the records still queued, that is, ones a test queued but the form never read.
    // Records already handed out are no longer in the deque.
    ~FakeServicesForm() override
    {
        for (IQovSend* s : orderRecords)
            s->Delete();
    }
    int OrderServiceGetState() override { return orderState; }
    // Hands out records front first, one per call. Returns nullptr once the queue is empty, which
    // is what the "ReadOrder=...=nil" log line checks for.
    IQovSend* OrderServiceReadData() override
    {
        if (orderRecords.empty())
            return nullptr;
        IQovSend* next = orderRecords.front();
        orderRecords.pop_front();
        return next;
    }
    int OrderServiceDoSimpleQuery(QChar refId, const QString& order, qint64 time, int pos) override
    {
        queries.push_back({refId, order, time, pos});
        return 0;
    }
    bool DataServiceStart(const korvel::ServiceLogin& login) override
    {
        calls << QStringLiteral("start ") + login.LDId + QLatin1Char('/') + login.LInfo;
        return true;
    }
    int DataServiceAnnounce() override
    {
        calls << QStringLiteral("announce");
        return 0;
    }
    bool DataServiceActive(bool on) override
    {
        calls << (on ? QStringLiteral("on") : QStringLiteral("off"));
        return on;
    }
    int DataServiceGetState() override { return dataState; }
    // Each read costs one from dataRecords. At zero it returns nullptr, so a form that keeps
    // reading stops there.
    IQovSend* DataServiceReadData() override
    {
        if (dataRecords == 0)
            return nullptr;
        --dataRecords;
        return CreateQovSend(nullptr);
    }
};

using korvel::test::FakeQualities;

using korvel::test::pumpUntil;

// A SEND record of another kind: update end, delete, time sync.
inline IQovSend* MakeRecord(QChar operation, QChar refId, const QString& order, int pos)
{
    // Builds a send that carries only a reference (refId plus order text), an operation and a
    // position, with no header or data. The caller owns the result. If it is queued in
    // orderRecords and never read, the fake's destructor deletes it.
    IQovSend* send = CreateQovSend(nullptr);
    IQovReference* reference = CreateQovReference(nullptr);
    reference->SetIdAndStr(refId.unicode(), q(u16(order)));
    send->SetReference(reference);
    reference->Delete();
    send->SetOperation(operation.unicode());
    send->SetPos(pos);
    return send;
}

class IntakeTest : public FormTest {
protected:
    // Wires every fake in as a port and turns OService on, so that a connect goes on from
    // data-service registration to the order query. One test switches OService off to check the
    // other branch.
    IntakeTest()
    {
        form.SetPorts({&services, &serial, &wlan, &log, &status, &settings, &qualities});
        form.OService = true;
    }
    FakeServicesForm services;
    FakeQualities qualities;
};

}  // namespace intaketest
