/*
 * Pins the defaults of zt_Angle and its two print forms: without a tag code 1 and short numbers,
 * with a tag code 2, six decimals and a line feed.
 */
#include <zt/math/Angle.h>

#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <string>

TEST(Angle, DefaultsToZeroAndSetsAllThree) {
    zt_Angle a;
    EXPECT_EQ(a.h, 0.0);
    EXPECT_EQ(a.p, 0.0);
    EXPECT_EQ(a.b, 0.0);
    a.set(0.5, -0.25, 3.0);
    EXPECT_EQ(a.h, 0.5);
    EXPECT_EQ(a.p, -0.25);
    EXPECT_EQ(a.b, 3.0);
}

class AnglePrint : public QueuedReports {};

TEST_F(AnglePrint, GoesThroughTheErrorFunctionWithCodeOneOrTwo) {
    const zt_Angle a(1.5, -0.25, 3);
    a.Print();
    expectOnlyReport("zt_Angle", "Print", 1, "Angle = (1.5, -0.25, 3)");
    a.Print("camera");
    expectOnlyReport("zt_Angle", "Print", 2, "Angle(camera) = (1.500000, -0.250000, 3.000000)\n");
}

TEST_F(AnglePrint, ALongTagIsCarriedWhole) {
    // The whole message is compared, so a tag cut off anywhere within its 3000 characters fails.
    const std::string tag(3000, 't');
    zt_Angle().Print(tag.c_str());
    expectOnlyReport("zt_Angle", "Print", 2,
                     "Angle(" + tag + ") = (0.000000, 0.000000, 0.000000)\n");
}
