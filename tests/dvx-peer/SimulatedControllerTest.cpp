/*
 * Drives simulated controllers through ControllerLine::handle with telegrams that the gateway's
 * own dvx functions build and decode, so both sides must agree on the format. GatewaySide frames a
 * body, appends CR LF, hands it to the line and decodes the answer; poll picks one point out of a
 * poll answer. The tests cover a full dispensing in both status forms, refusals, unknown orders,
 * interruption, stored reports, the limits of each form, and which telegrams the line answers at
 * all.
 */
#include "ControllerLine.h"
#include "SimulatedController.h"

#include "serial/DvxReceivedTelegram.h"
#include "serial/DvxTelegram.h"

#include <gtest/gtest.h>

using namespace korvel::dvxpeer;
namespace dvx = korvel::dvx;

namespace {

// The gateway's side of an exchange, built and read with the gateway's telegram functions.
class GatewaySide {
public:
    explicit GatewaySide(ControllerLine& line)
        : line_(line)
    {
    }

    dvx::DecodeResult send(const std::string& body)
    {
        // Every exchange must be free of format violations. The two fixed strings are handed to
        // handle and come back inside the answers.
        const LineExchange ex = line_.handle(dvx::FrameTelegram(body) + "\r\n", "121226", "1430");
        EXPECT_TRUE(ex.check.violations.empty());
        // With no answer, a default DecodeResult is returned.
        if (!ex.answer)
            return {};
        answer_ = *ex.answer;  // the decoded fields point into it
        return dvx::DecodeReceivedTelegram(answer_);
    }
    // Status of the point in a poll answer; 0 when a list answer does not list it.
    dvx::PointReport poll(int address, int point)
    {
        const dvx::DecodeResult r = send(dvx::BuildPollBody(address));
        EXPECT_TRUE(r.ok()) << r.errorText();
        for (const dvx::PointReport& p : r.telegram.points())
            if (p.point == point)
                return p;
        return {.point = point, .status = 0};
    }

private:
    ControllerLine& line_;
    std::string answer_;
};

}  // namespace

TEST(SimulatedController, FullDispensingInBothStatusForms)
{
    // The same flow runs once per status form; SCOPED_TRACE names the form in any failure.
    for (StatusForm form : {StatusForm::FourPoint, StatusForm::List}) {
        SCOPED_TRACE(form == StatusForm::FourPoint ? "four-point" : "list");
        ControllerLine line;
        line.add(3, form);
        GatewaySide gateway(line);
        // Release request at point 2: order 12345, 5000 ml, operator 7, position 1.
        ASSERT_TRUE(line.find(3)->requestRelease(2, "12345", 5000, "7", "1"));

        const dvx::PointReport request = gateway.poll(3, 2);
        EXPECT_EQ(request.status, dvx::kReleaseRequest);
        // The order comes back padded with zeros to eleven digits.
        EXPECT_EQ(request.order(), "00000012345");
        EXPECT_EQ(request.quantityMl(), 5000);
        EXPECT_EQ(request.operatorNumber(), 7);
        // Only the list form reports the position, as four digits.
        EXPECT_EQ(request.position(), form == StatusForm::List ? "0001" : "");

        // Answer 'f' acknowledges the release and echoes the order as it was sent.
        const dvx::DecodeResult ack = gateway.send(dvx::BuildReleaseBody("3", "12345", "1", "1"));
        EXPECT_EQ(ack.telegram.type, 'f');
        EXPECT_EQ(ack.telegram.releasedOrder, "12345");

        std::vector<int64_t> running;
        dvx::PointReport p;
        // Each poll advances the dispensing by a quarter of 5000 ml, so the running values are 0,
        // 1250, 2500, 3750 and 5000 before the status turns to finished. The size bound stops the
        // loop if the controller never finishes.
        while ((p = gateway.poll(3, 2)).status == dvx::kDispensing && running.size() < 10)
            running.push_back(p.quantityMl().value_or(-1));
        EXPECT_EQ(running, (std::vector<int64_t>{0, 1250, 2500, 3750, 5000}));
        EXPECT_EQ(p.status, dvx::kFinished);
        EXPECT_EQ(p.quantityMl(), 5000);

        // Clearing with the reported order gets answer 'l' and returns the point to idle.
        EXPECT_EQ(gateway.send(dvx::BuildClearBody(3, p.order(), "0")).telegram.type, 'l');
        EXPECT_EQ(gateway.poll(3, 2).status, dvx::kIdle);
    }
}

TEST(SimulatedController, RefusalUnknownOrdersInterruptionAndMemory)
{
    ControllerLine line;
    line.add(1, StatusForm::List);
    GatewaySide gateway(line);
    SimulatedController& c = *line.find(1);

    ASSERT_TRUE(c.requestRelease(10, "4711", 2000, "12"));
    // A release for an order that was never requested gets 'v', and the open request stays.
    EXPECT_EQ(gateway.send(dvx::BuildReleaseBody("1", "999", "1", "0")).telegram.type, 'v');  // not asked for
    EXPECT_EQ(gateway.poll(1, 10).status, dvx::kReleaseRequest);
    // Decision 0 with the padded order refuses the release: the answer is 'l' and the point goes
    // idle.
    EXPECT_EQ(gateway.send(dvx::BuildReleaseBody("1", "00000004711", "0", "0000")).telegram.type, 'l');
    EXPECT_EQ(gateway.poll(1, 10).status, dvx::kIdle);

    // The last argument sets the final status, so this dispensing ends as interrupted.
    ASSERT_TRUE(c.requestRelease(1, "42", 4000, "1", "0", dvx::kInterrupted));
    gateway.send(dvx::BuildReleaseBody("1", "42", "1", "0"));
    dvx::PointReport p;
    // The loop polls until the status is no longer dispensing, at most ten times.
    for (int i = 0; i < 10 && (p = gateway.poll(1, 1)).status == dvx::kDispensing; ++i) {
    }
    EXPECT_EQ(p.status, dvx::kInterrupted);
    // Half of the 4000 ml requested had run when the interruption came.
    EXPECT_EQ(p.quantityMl(), 2000);

    // A stored report occupies point 3, so a new request there is refused.
    ASSERT_TRUE(c.reportFromMemory(3, "815", 1500, "3", "2"));
    EXPECT_EQ(gateway.poll(1, 3).status, dvx::kFromMemory);
    EXPECT_FALSE(c.requestRelease(3, "1", 1, "1"));  // busy
}

TEST(SimulatedController, RefusesWhatItsTelegramsCannotCarry)
{
    SimulatedController fourPoint(1, StatusForm::FourPoint);
    EXPECT_FALSE(fourPoint.requestRelease(5, "1", 1, "1"));       // only 4 points
    EXPECT_FALSE(fourPoint.requestRelease(1, "1", 100000, "1"));  // 5 digits of millilitres
    EXPECT_FALSE(fourPoint.requestRelease(1, "1", 1, "1234"));    // 3 operator digits
    EXPECT_FALSE(fourPoint.reportFromMemory(1, "1", 1, "1"));     // list form only
    // Twelve order digits are more than this form carries.
    EXPECT_FALSE(fourPoint.requestRelease(1, "123456789012", 1, "1"));
    EXPECT_FALSE(fourPoint.requestRelease(1, "1", 1, "1", "0", 6));
    SimulatedController list(1, StatusForm::List);
    // The list form takes point 10, six digits of millilitres and four operator digits; point 11
    // is already beyond it.
    EXPECT_TRUE(list.requestRelease(10, "1", 999999, "1234", "9999"));
    EXPECT_FALSE(list.requestRelease(11, "1", 1, "1"));
}

TEST(ControllerLine, OnlyThePresentAwakeAddressedControllerAnswersUsableTelegrams)
{
    ControllerLine line;
    ASSERT_TRUE(line.add(2, StatusForm::List));
    // Address 37 is refused, as it is in the controller list test below.
    EXPECT_FALSE(line.add(37, StatusForm::List));
    const std::string poll2 = dvx::FrameTelegram(dvx::BuildPollBody(2)) + "\r\n";
    EXPECT_TRUE(line.handle(poll2, "121226", "1430").answer);
    EXPECT_FALSE(line.handle(dvx::FrameTelegram(dvx::BuildPollBody(3)) + "\r\n", "121226", "1430").answer);
    EXPECT_FALSE(line.handle(">1T<00\r\n", "121226", "1430").answer);  // checksum wrong
    // A silent controller gives no answer until it is woken again.
    line.find(2)->setSilent(true);
    EXPECT_FALSE(line.handle(poll2, "121226", "1430").answer);
    line.find(2)->setSilent(false);
    const auto answer = line.handle(poll2, "121226", "1430").answer;
    ASSERT_TRUE(answer);
    // An idle list controller answers with its address, type 'i', a 0 and the two strings passed
    // to handle, framed and ended by CR LF.
    EXPECT_EQ(*answer, dvx::FrameTelegram("1i0"
                                          "121226"
                                          "1430") +
                           "\r\n");
}

TEST(ControllerLine, ControllerListAndLineTime)
{
    ControllerLine line;
    std::string error;
    // Entries are separated by commas. 'i' gives the list form, and an address with no form gives
    // the four-point form.
    ASSERT_TRUE(AddControllers(line, "1:t,2:i,36", &error)) << error;
    EXPECT_EQ(line.find(2)->form(), StatusForm::List);
    EXPECT_EQ(line.find(36)->form(), StatusForm::FourPoint);
    // Refused inputs: address 0 or 37, an unknown form, a non-numeric address, an empty entry and
    // a space before the colon.
    for (const char* bad : {"0:t", "37:i", "1:x", "a:t", "1:t,,2:t", "1 :t"}) {
        ControllerLine other;
        EXPECT_FALSE(AddControllers(other, bad, &error)) << bad;
    }
    // Ten bits per byte: 96 bytes are 960 bits, which take 100 ms at 9600 baud. 262 bytes at 38400
    // baud take 68229.17 µs, cut to 68229. Baud 0 gives 0.
    EXPECT_EQ(LineTimeMicros(96, 9600), 100'000);  // 960 bits
    EXPECT_EQ(LineTimeMicros(262, 38400), 68'229);
    EXPECT_EQ(LineTimeMicros(10, 0), 0);
}
