/*
 * Tests the peer's script language. ParseScript turns text into steps, or into an error naming the
 * first bad line. ApplyStep carries out one step on a ControllerLine, reports success through its
 * bool out-parameter and returns a message text.
 */
#include "PeerScript.h"

#include <gtest/gtest.h>

using namespace korvel::dvxpeer;

TEST(PeerScript, ParsesStepsAndAppliesThemToTheLine)
{
    std::string error;
    // Comments, trailing comments and empty lines yield no step, so the seven step lines give
    // exactly seven steps.
    const auto steps = ParseScript("# demo\n"
                                   "wait 250\n"
                                   "request 1 2 12345 5000 7 pos=3 end=4   # with options\n"
                                   "\n"
                                   "memory 2 3 815 1500 3\n"
                                   "silent 2\nwake 2\nsay hello  there\nquit\n",
                                   &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].waitMs, 250);
    // line is the script's line number, not a step field: the request is the third text line.
    EXPECT_EQ(steps[1].line, 3);
    EXPECT_EQ(steps[1].position, "3");
    EXPECT_EQ(steps[1].finalStatus, 4);
    // The inner double space survives, so say takes the rest of the line as it is rather than
    // splitting it into words.
    EXPECT_EQ(steps[5].text, "hello  there");

    ControllerLine line;
    line.add(1, StatusForm::FourPoint);
    line.add(2, StatusForm::List);
    bool ok = false;
    // steps[1] requests a release at point 2 of controller 1 and carries the pos and end options.
    ApplyStep(line, steps[1], &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(line.find(1)->point(2).status, 1);
    EXPECT_EQ(line.find(1)->point(2).finalStatus, 4);
    ApplyStep(line, steps[2], &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(line.find(2)->point(3).status, 6);
    ApplyStep(line, steps[3], &ok);
    EXPECT_TRUE(line.find(2)->silent());
    ApplyStep(line, steps[1], &ok);  // the point is busy now
    EXPECT_FALSE(ok);
    ScriptStep absent = steps[3];
    absent.address = 9;
    // When the address is missing, ok is false and the returned text names that address.
    EXPECT_NE(ApplyStep(line, absent, &ok).find("no controller 9"), std::string::npos);
    EXPECT_FALSE(ok);
}

TEST(PeerScript, ReportsTheFirstBadLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait\n", "line 1: expected wait MS"},
        {"wait -5", "line 1: expected wait MS"},
        {"\n\nrequest 1 2 3", "line 3: expected ADDR POINT ORDER ML OPERATOR"},
        {"request x 2 3 4 5", "line 1: address, point and quantity must be numbers"},
        {"request 1 2 3 4 5 color=red", "line 1: unknown option 'color=red'"},
        {"memory 1 2 3 4 5 end=3", "line 1: unknown option 'end=3'"},
        {"silent", "line 1: expected silent ADDR"},
        {"dance 1", "line 1: unknown step 'dance'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // A failed parse returns no steps at all, not the steps before the bad line.
        EXPECT_TRUE(ParseScript(c.text, &error).empty()) << c.text;
        EXPECT_EQ(error, c.error);
    }
}
