// Calls the shared library the way a client built with another toolchain does: through each
// object's table of operations by slot number, with the object as first argument. A
// reordered or shifted interface (e.g. a two-slot C++ destructor) fails here.
#include <gtest/gtest.h>

#include <string>

#include "qov3.h"

extern "C" int32_t c_client_send_slots(void);
extern "C" int32_t c_client_order_slots(QOVCHAR* out);

namespace {

template <class R, class... A>
R call(void* object, int slot, A... args)
{
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<R (*)(void*, A...)>(table[slot])(object, args...);
}

std::u16string text(const QOVCHAR* s)
{
    return s ? std::u16string(s) : u"<null>";
}

}  // namespace

TEST(Abi, SendRecordSlots)
{
    void* send = CreateQovSend(nullptr);
    EXPECT_EQ(call<int32_t>(send, 6), 402);                       // GetSizeOf
    EXPECT_EQ(call<int32_t>(send, 8, QOVCHAR(u'U')), 0);          // SetOperation
    EXPECT_EQ(call<QOVCHAR>(send, 7), u'U');                      // GetOperation
    EXPECT_EQ(text(call<const QOVCHAR*>(send, 9)), u"O_UPDATE");  // GetOperationStr
    EXPECT_EQ(call<int32_t>(send, 11, int32_t(3)), 3);            // SetPos
    EXPECT_EQ(call<int32_t>(send, 10), 3);                        // GetPos
    EXPECT_EQ(call<int32_t>(send, 13, u"done"), 0);               // SetResult
    EXPECT_EQ(text(call<const QOVCHAR*>(send, 12)), u"done");     // GetResult
    EXPECT_EQ(call<int32_t>(send, 15, QOVCHAR(u'D')), 0);         // SetDataType
    EXPECT_EQ(call<QOVCHAR>(send, 14), u'D');                     // GetDataType

    void* header = call<void*>(send, 2);                     // GetHeader (embedded)
    EXPECT_EQ(call<int32_t>(header, 2), 80);                 // IQovHeader::GetSizeOf
    EXPECT_EQ(call<int32_t>(header, 12, u"PLAX_00000"), 0);  // SetDId
    EXPECT_EQ(text(call<const QOVCHAR*>(header, 6)), u"PLAX_00000");
    EXPECT_EQ(call<int32_t>(header, 13, u"WS1"), 0);  // SetDLoc
    EXPECT_EQ(call<int32_t>(send, 3, header), 0);     // SetHeader

    void* reference = CreateQovReference(nullptr);
    EXPECT_EQ(call<int32_t>(reference, 2), 142);
    EXPECT_EQ(call<int32_t>(reference, 12, QOVCHAR(u'5'), u"4711"), 0);  // SetIdAndStr
    EXPECT_EQ(text(call<const QOVCHAR*>(reference, 10)), u"4711");       // GetOrder
    EXPECT_EQ(call<int32_t>(send, 5, reference), 0);                     // SetReference
    call<void>(reference, 18, uint32_t(1));                              // deleting destructor

    EXPECT_EQ(call<int32_t>(send, 19), ORDER_OBJ);     // GetObjType
    EXPECT_EQ(call<int32_t>(send, 1, int32_t(1)), 0);  // Check

    // The three internal operations after the mid-table destructor slot 22.
    void* copy = CreateQovSend(static_cast<IQovSend*>(send));
    EXPECT_EQ(call<int32_t>(send, 23, copy), 1);        // IsEqual
    EXPECT_EQ(call<int32_t>(send, 25, int32_t(5)), 5);  // SetDataLen
    EXPECT_EQ(call<int32_t>(send, 16), 5);              // GetDataLen
    call<int32_t>(copy, 11, int32_t(1));
    EXPECT_EQ(call<int32_t>(send, 24, copy), 1);  // Precedes: higher Pos first
    EXPECT_EQ(QovCmp(static_cast<IQovSend*>(send), static_cast<IQovSend*>(copy)), -1);

    call<void>(copy, 22, uint32_t(1));  // deleting destructor
    call<void>(send, 0);                // Delete
}

TEST(Abi, OrderSlots)
{
    void* order = CreateQovOrder(nullptr);
    EXPECT_EQ(call<int32_t>(order, 2), ORDER_OBJ);         // GetObjType
    EXPECT_EQ(call<uint32_t>(order, 3), 1847u);            // GetDataLen
    EXPECT_EQ(call<int32_t>(order, 8, u"PLAX_00000"), 0);  // SetOrderDId
    EXPECT_EQ(call<int32_t>(order, 32, u"K100"), 0);       // SetCustNr
    QOVCHAR buf[41];
    EXPECT_EQ(call<int32_t>(order, 31, buf), 0);  // GetCustNr
    EXPECT_EQ(text(buf), u"K100");
    EXPECT_EQ(call<int32_t>(order, 7, buf), 0);  // GetOrderDId
    EXPECT_EQ(text(buf), u"PLAX_00000");
    EXPECT_EQ(call<int32_t>(order, 71, QOVCHAR(u'A')), 0);  // SetOrderState
    EXPECT_EQ(call<QOVCHAR>(order, 70), u'A');              // GetOrderState
    EXPECT_EQ(call<int32_t>(order, 73, QOVCHAR(u'3')), 0);  // SetResultCode
    EXPECT_EQ(call<QOVCHAR>(order, 72), u'3');              // GetResultCode
    EXPECT_EQ(call<int32_t>(order, 80, 12.5), 0);           // SetNominalAmount
    EXPECT_EQ(call<double>(order, 79), 12.5);               // GetNominalAmount
    EXPECT_EQ(call<int32_t>(order, 138, u"sip"), 0);        // SetCustVoipProvider
    EXPECT_EQ(call<int32_t>(order, 137, buf), 0);           // GetCustVoipProvider
    EXPECT_EQ(text(buf), u"sip");
    EXPECT_EQ(call<int32_t>(order, 26, u"Hans"), 0);  // SetOrderPlannedWorker
    EXPECT_EQ(call<int32_t>(order, 76, buf), 0);      // GetNextInspectionAsStr
    call<void>(order, 139, uint32_t(1));              // deleting destructor
}

TEST(Abi, VehicleFileAndDataSlots)
{
    void* vehicle = CreateQovVehicle(nullptr);
    EXPECT_EQ(call<int32_t>(vehicle, 25, int32_t(110)), 110);  // SetVehPower
    EXPECT_EQ(call<int32_t>(vehicle, 24), 110);                // GetVehPower
    EXPECT_EQ(call<int32_t>(vehicle, 21, QOVTIME(0)), 0);      // SetVehTime
    EXPECT_EQ(call<QOVTIME>(vehicle, 19), 0);                  // GetVehTime
    EXPECT_EQ(call<int32_t>(vehicle, 134, int32_t(1)), 0);     // SetVehHasEmissionCode
    EXPECT_EQ(call<int32_t>(vehicle, 133), 1);                 // GetVehHasEmissionCode
    call<void>(vehicle, 135, uint32_t(1));

    void* file = CreateQovFile(u"/tmp/x.xml");
    QOVCHAR name[32];
    EXPECT_EQ(call<int32_t>(file, 7, name), 0);  // GetFileName
    EXPECT_EQ(text(name), u"/tmp/x.xml");
    call<void>(file, 9, uint32_t(1));

    void* data = CreateQovData(u"abc", 3);
    EXPECT_EQ(call<uint32_t>(data, 3), 3u);
    call<void>(data, 7, uint32_t(1));

    void* header = CreateQovHeader(nullptr);
    EXPECT_EQ(call<QOVCHAR>(header, 3), u'S');
    call<void>(header, 15, uint32_t(1));
}

TEST(Abi, PlainCClient)
{
    EXPECT_EQ(c_client_send_slots(), 7);
    QOVCHAR custNr[11] = {};
    EXPECT_EQ(c_client_order_slots(custNr), 0);
    EXPECT_EQ(text(custNr), u"K100");
}
