// Order and vehicle records: the field kinds, the two forms, plates, KBA numbers, amounts,
// the order-state logic and the vehicle character setters.
#include "cqovorder.h"
#include "cqovvehicle.h"
#include "nettime.h"
#include "testutil.h"

using namespace qovtest;

namespace {

// kStart is 2024-03-15 10:00 CET in seconds, and kLater is one hour later.
constexpr int64_t kStart = 1710493200, kLater = 1710496800;

class Order : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBerlinTime(); }
    // Each test gets a fresh blank order, deleted in TearDown, so raw writes never carry over into
    // the next test.
    void SetUp() override { o = CreateQovOrder(nullptr); }
    void TearDown() override { o->Delete(); }

    // Calls the getter through a member pointer into a 101-character buffer, expects 0 and returns
    // the text as ASCII.
    template <class Getter>
    std::string text(Getter getter)
    {
        char16_t buf[101];
        EXPECT_EQ((o->*getter)(buf), 0);
        return ascii(buf);
    }
    // Writes a raw field, as a record from the network would carry it.
    void raw(int pos, const std::string& text) { std::copy(text.begin(), text.end(), o->GetDataPtr() + pos); }

    IQovOrder* o = nullptr;
};

}  // namespace

TEST_F(Order, EmptyOrderIsBlankWithFullLength)
{
    EXPECT_EQ(o->GetObjType(), ORDER_OBJ);
    // A new order is 1847 blanks, and Check(1) refuses it with -36.
    EXPECT_EQ(o->GetDataLen(), 1847u);
    EXPECT_EQ(o->Check(1), -36);
    EXPECT_EQ(std::u16string(o->GetDataPtr(), 1847), std::u16string(1847, u' '));
}

TEST_F(Order, TextFieldsPadCutAndStayInsideTheirPositions)
{
    // The zip field at 100 is 9 characters and the city field 30, so the city is cut to 30 with
    // -17, and 139, the start of CustTel, stays blank.
    EXPECT_EQ(o->SetCustZip(u"80331"), 0);
    EXPECT_EQ(o->SetCustCity(u"Muenchen, Landeshauptstadt von Bayern"), -17);
    EXPECT_EQ(text(&IQovOrder::GetCustZip), "80331");
    EXPECT_EQ(text(&IQovOrder::GetCustCity), "Muenchen, Landeshauptstadt von");
    EXPECT_EQ(ascii(std::u16string(o->GetDataPtr() + 100, 39)), "80331    Muenchen, Landeshauptstadt von");
    EXPECT_EQ(o->GetDataPtr()[139], u' ');  // CustTel untouched
    EXPECT_EQ(o->SetCustVoipProvider(u"sip"), 0);
    EXPECT_EQ(o->GetDataPtr()[1389], u's');
    // A null argument gives -1 for a setter and a getter alike.
    EXPECT_EQ(o->SetOrderTxt(nullptr), -1);
    EXPECT_EQ(o->GetCustNr(nullptr), -1);
}

TEST_F(Order, ShortAndLongForms)
{
    // The long form holds all 27 characters, while the short form at 345 keeps the first 10.
    EXPECT_EQ(o->SetOrderPlannedWorker(u"Johann Sebastian Mustermann"), 0);  // 27 characters
    EXPECT_EQ(text(&IQovOrder::GetOrderPlannedWorker), "Johann Sebastian Mustermann");
    EXPECT_EQ(ascii(std::u16string(o->GetDataPtr() + 345, 10)), "Johann Seb");
    // A record that carries only the short form reads it.
    raw(355, "Maier     ");
    EXPECT_EQ(text(&IQovOrder::GetOrderRealWorker), "Maier");
    // The long item number holds 22 characters: 23 are refused with -17, but the first 22 are
    // kept.
    EXPECT_EQ(o->SetItemNumber(u"0123456789012345678901X"), -17);  // 23 > 22
    EXPECT_EQ(text(&IQovOrder::GetItemNumber), "0123456789012345678901");
}

TEST_F(Order, PlateAndKbaGetters)
{
    o->SetVehLicPlate(u"M AB 123");
    char16_t plate[16];
    // With flag 1, "M AB 123" comes back as "M-AB 123"; with 0 it comes back as stored.
    EXPECT_EQ(o->GetVehLicPlate(plate, 1), 0);
    EXPECT_EQ(ascii(plate), "M-AB 123");
    EXPECT_EQ(o->GetVehLicPlate(plate, 0), 0);
    EXPECT_EQ(ascii(plate), "M AB 123");

    // Without a blank in the first four characters, the getter puts one after them when the result
    // still fits width 10 plus NUL: "0603ABC12" becomes "0603 ABC12", while "0603ABC123" stays as
    // stored.
    const struct {
        std::string stored, read;
    } cases[] = {
        {"0603123", "0603 123"},      {"0603 123", "0603 123"}, {"0603", "0603"}, {"", ""},
        {"06 3123", "06 3123"},        // blank among the first four: left as stored
        {"0603ABC123", "0603ABC123"},  // full field: a blank would not fit the caller's buffer
        {"0603ABC12", "0603 ABC12"},
    };
    for (const auto& c : cases) {
        o->SetVehKbaNr(u16(c.stored).c_str());
        char16_t out[12];
        // '#' everywhere shows at out[11] whether the getter wrote more than 11 characters.
        std::fill(out, out + 12, u'#');
        EXPECT_EQ(o->GetVehKbaNr(out), 0);
        EXPECT_EQ(ascii(out), c.read) << c.stored;
        EXPECT_EQ(out[11], u'#') << "wrote past width + 1: " << c.stored;
    }
}

TEST_F(Order, AmountsUseSixDecimalsCutToEightCharacters)
{
    EXPECT_EQ(o->SetNominalAmount(12.5), 0);
    // 12.5 with six decimals is "12.500000", which is cut to 8 characters.
    EXPECT_EQ(ascii(std::u16string(o->GetDataPtr() + 615, 8)), "12.50000");
    EXPECT_DOUBLE_EQ(o->GetNominalAmount(), 12.5);
    EXPECT_EQ(o->SetActualAmount(1e15), 0);  // far too wide: cut, never overflows
    // 1e15 keeps only its first 8 digits, and position 631, after the field, stays blank.
    EXPECT_EQ(ascii(std::u16string(o->GetDataPtr() + 623, 8)), "10000000");
    EXPECT_EQ(o->GetDataPtr()[631], u' ');
    raw(615, "abc     ");
    // Unreadable text reads as 0.0, and a leading blank is accepted.
    EXPECT_DOUBLE_EQ(o->GetNominalAmount(), 0.0);
    raw(615, " 3.25   ");
    EXPECT_DOUBLE_EQ(o->GetNominalAmount(), 3.25);
}

TEST_F(Order, ResultCodePermissionAndTimes)
{
    // A blank result code reads as '0', and the getter writes that '0' back into the field.
    EXPECT_EQ(o->GetResultCode(), u'0');
    EXPECT_EQ(o->GetDataPtr()[599], u'0');  // the getter repairs the field
    // '8' is refused and '7' accepted.
    EXPECT_EQ(o->SetResultCode(u'8'), -1);
    EXPECT_EQ(o->SetResultCode(u'7'), 0);
    EXPECT_EQ(o->GetResultCode(), u'7');
    EXPECT_FALSE(o->GetPermission());
    o->SetPermission(1);
    EXPECT_TRUE(o->GetPermission());
    EXPECT_EQ(o->GetDataPtr()[600], u'T');
    EXPECT_EQ(o->SetNextInspection(kStart), 0);
    EXPECT_EQ(o->GetNextInspection(), kStart);
    // The AsStr getter shows the stored time as dd.mm.yyyy hh:mm:ss.
    EXPECT_EQ(text(&IQovOrder::GetNextInspectionAsStr), "15.03.2024 10:00:00");
    EXPECT_EQ(o->GetNextInspectionAsStr(nullptr), -1);
    // A blank time field reads as -1.
    EXPECT_EQ(o->GetOrderPlannedEnd(), -1);  // blank field
}

TEST_F(Order, OrderStateFollowsTheRealTimes)
{
    const std::string noTime = "11111111111111", blank(14, ' ');
    const std::string start = "20240315100000", later = "20240315110000", earlier = "20240315090000";
    const struct {
        char stored;
        std::string realStart, realEnd;
        char16_t state;
    } cases[] = {
        {'!', noTime, noTime, u'!'}, {'A', start, noTime, u'A'}, {'A', start, blank, u'U'},
        {'A', noTime, noTime, u'U'}, {'F', start, later, u'F'},  {'I', start, later, u'I'},
        {'T', start, earlier, u'U'}, {'F', noTime, later, u'U'}, {' ', noTime, noTime, u' '},
        {' ', start, noTime, u'A'},  {'x', start, later, u'F'},  {' ', start, blank, u'A'},
    };
    for (const auto& c : cases) {
        // State at 444, real start at 303, real end at 331.
        raw(444, std::string(1, c.stored));
        raw(303, c.realStart);
        raw(331, c.realEnd);
        EXPECT_EQ(o->GetOrderState(), c.state) << c.stored << " " << c.realStart << "/" << c.realEnd;
    }
}

TEST_F(Order, SetOrderStateWritesTheRealTimes)
{
    o->SetOrderRealDLoc(u"WS1");
    // 'A' stamps a real start and sets the end to 0, the "no time" value.
    EXPECT_EQ(o->SetOrderState(u'A'), 0);
    EXPECT_GT(o->GetOrderRealStart(), 0);
    EXPECT_EQ(o->GetOrderRealEnd(), 0);
    EXPECT_EQ(o->GetOrderState(), u'A');
    EXPECT_TRUE(o->OrderIsStarted());
    EXPECT_FALSE(o->OrderIsFinished());

    // 'F' stamps a real end no earlier than the start.
    EXPECT_EQ(o->SetOrderState(u'F'), 0);
    EXPECT_GE(o->GetOrderRealEnd(), o->GetOrderRealStart());
    EXPECT_EQ(o->GetOrderState(), u'F');
    EXPECT_FALSE(o->OrderIsStarted());
    EXPECT_TRUE(o->OrderIsFinished());

    // An unknown state returns -1 and the stored 'F' remains.
    EXPECT_EQ(o->SetOrderState(u'Q'), -1);
    EXPECT_EQ(o->GetDataPtr()[444], u'F');

    o->SetOrderRealWorker(u"Maier");
    // A blank state clears both times, the real location and the real worker.
    EXPECT_EQ(o->SetOrderState(u' '), 0);
    EXPECT_EQ(o->GetOrderRealStart(), 0);
    EXPECT_EQ(o->GetOrderRealEnd(), 0);
    EXPECT_EQ(text(&IQovOrder::GetOrderRealDLoc), "");
    EXPECT_EQ(text(&IQovOrder::GetOrderRealWorker), "");
    EXPECT_FALSE(o->OrderIsStarted());

    // Finished without a start: stored, but reported as unfitting.
    IQovOrder* fresh = CreateQovOrder(nullptr);
    // Start 0 is stored as fourteen '1's, so the order gets an end without a start.
    fresh->SetOrderRealStart(0);
    EXPECT_EQ(fresh->SetOrderState(u'F'), 0);
    EXPECT_EQ(fresh->GetOrderState(), u'U');
    fresh->Delete();
}

TEST(Vehicle, FieldKindsAndCharacterSetters)
{
    qovtest::useBerlinTime();
    IQovVehicle* v = CreateQovVehicle(nullptr);
    EXPECT_EQ(v->GetObjType(), VEHICLE_OBJ);
    EXPECT_EQ(v->SetVehFuel(u'Z'), -1);
    EXPECT_EQ(v->GetVehFuel(), u'Z');  // stored before it was refused
    EXPECT_EQ(v->SetVehFuel(u'D'), 0);
    EXPECT_EQ(v->SetVehUse(u' '), 0);
    EXPECT_EQ(v->SetVehParkingBrakeAxle(u'H'), -1);
    // SetVehPower returns the value itself and stores it at 140 as four digits with a leading
    // zero.
    EXPECT_EQ(v->SetVehPower(110), 110);
    EXPECT_EQ(ascii(std::u16string(v->GetDataPtr() + 140, 4)), "0110");
    // 10000 is refused, and the field then reads as -4.
    EXPECT_EQ(v->SetVehNoise(10000), -1);
    EXPECT_EQ(v->GetVehNoise(), -4);
    v->SetVehTurbo(1);
    EXPECT_TRUE(v->GetVehTurbo());
    EXPECT_FALSE(v->GetVeh4x4());
    EXPECT_EQ(v->SetVehRegistrtn(0), 0);
    char16_t shown[20];
    // Time 0 shows as "11.11.1111 11:11:11", the display of the all-'1' field.
    EXPECT_EQ(v->GetVehRegistrtnAsStr(shown), 0);
    EXPECT_EQ(ascii(shown), "11.11.1111 11:11:11");
    EXPECT_EQ(v->SetSymptom(u"rattles"), 0);
    EXPECT_EQ(v->GetDataPtr()[336], u'r');
    EXPECT_EQ(v->SetVehHasEmissionCode(1), 0);
    EXPECT_EQ(v->GetDataPtr()[1003], u'T');
    // Creating from v copies its fields, as the power read back from the copy shows.
    IQovVehicle* copy = CreateQovVehicle(v);
    EXPECT_EQ(copy->GetVehPower(), 110);
    copy->Delete();
    v->Delete();
}
