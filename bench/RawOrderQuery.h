#pragma once
// The baseline of the order benchmarks: a bare protocol-library client that asks for orders
// and reads and drops every record (one per READY) until the update end.
#include <qov3.h>
#include <qovmsg.h>

#include <chrono>
#include <string>

struct RawOrderQuery {
    const char16_t* did;
    const char16_t* key;
    const char16_t* orderKey;  // what the query asks for: "*" or empty for every order

    // Milliseconds from the query until the update end was read, over the given manager.
    double run(const std::u16string& address) const
    {
        bool connected = false;
        IQovServ* s = CreateQovService(nullptr, did, u"BENCH", u'1', u'1', 9, key, u"bench", u'1', 0, -1, 0);
        s->SetCallBack(&connected, &RawOrderQuery::onEvent);
        s->SetAddress(address.c_str());
        while (!connected)
            QovProcessEvents(20);
        const auto start = std::chrono::steady_clock::now();
        s->DoSimpleQuery(u'5', orderKey, -2, -5);
        for (bool ended = false; !ended;) {
            QovProcessEvents(20);
            while (IQovSend* r = s->ReadData(1)) {
                ended = r->GetOperation() == u'E';
                r->Delete();
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        s->SetCallBack(nullptr, nullptr);
        s->Delete();
        for (int i = 0; i < 20; ++i)
            QovProcessEvents(10);
        return ms;
    }

private:
    static void QOVCALL onEvent(void* user, IQovServ*, QOV_NOTIFY reason)
    {
        if (reason == QOV_CONNECT)
            *static_cast<bool*>(user) = true;
    }
};
