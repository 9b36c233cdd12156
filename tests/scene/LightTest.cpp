/*
 * Checks a light's values without a window or GL: what a new light holds, what its attenuation
 * reads for each index, and which values its setters take. The first three tests build a light and
 * only read from it. The last runs on a fixture for queued reports: it sets good values first,
 * then makes a table of refused calls on that same light, and after each one checks the report and
 * that all the earlier values still stand.
 */
#include <zt/scene/Light.h>

#include "support/QueuedReports.h"
#include <zt/scene/Model.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

TEST(Light, KindAndDefaultParameters) {
    for (int kind : {LIGHT_PARALLEL, LIGHT_POINT, LIGHT_SPOT}) {
        zt_Light light(kind);
        EXPECT_EQ(light.getObjectType(), TYPE_LIGHT);
        EXPECT_EQ(light.getLightType(), kind);
        EXPECT_DOUBLE_EQ(light.getSpotExponent(), 0.0);
        // acos(-1) is pi, so the default cut-off is pi / 4, or 45 degrees: the light holds the
        // angle in radians.
        EXPECT_DOUBLE_EQ(light.getSpotCutOff(), std::acos(-1.0) / 4);
    }
}

TEST(Light, AttenuationIsConstantOneAndZeroOutsideTheThreeCoefficients) {
    zt_Light light(LIGHT_POINT);
    struct Case {
        int index;
        double value;
    };
    // Reading past either end of the three coefficients, as with -1, 3 or 1000, gives 0.0 rather
    // than a neighbour's value; the setter refuses such an index instead.
    for (const Case& c :
         {Case{LIGHT_ATTENUATION_LINEAR, 0.0}, Case{LIGHT_ATTENUATION_QUADRATIC, 0.0},
          Case{LIGHT_ATTENUATION_CONSTANT, 1.0}, Case{3, 0.0}, Case{-1, 0.0}, Case{1000, 0.0}})
        EXPECT_DOUBLE_EQ(light.getAttenuation(c.index), c.value) << c.index;
}

TEST(Light, CarriesItsOwnEmptyPaletteAndDrawsNothingAsAModel) {
    zt_Light light(LIGHT_PARALLEL);
    ASSERT_NE(light.getPalette(), nullptr);
    EXPECT_EQ(light.getPaletteSize(), 0);
    EXPECT_EQ(light.getMaterialID(), -1);
    EXPECT_EQ(light.getMaterialMode(), 0);
    zt_Model lamp(&light);
    EXPECT_EQ(lamp.getDrawMode(), 0);
}

class LightSetters : public QueuedReports {};

TEST_F(LightSetters, TakeWhatGLTakesAndReportTheRestKeepingTheLight) {
    zt_Light light(LIGHT_SPOT);
    const double halfPi = std::acos(0.0);
    ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_CONSTANT, 0.5));
    ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_LINEAR, 0.02));
    ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_QUADRATIC, 0.0));
    ASSERT_TRUE(light.setSpotExponent(128.0));
    ASSERT_TRUE(light.setSpotCutOff(halfPi));
    // Both ends of the range, pi / 2 and 0, are taken. The 0 set last is the value that the loop
    // at the end expects to find kept.
    ASSERT_TRUE(light.setSpotCutOff(0.0));
    EXPECT_TRUE(pendingReports().empty());

    // NaN compares false with every number, so a range check that only asks whether a value is
    // below 0 or above the limit would let it through. Each setter is therefore tried with it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The calls are held as functions that capture the light by reference, so each one runs inside
    // the loop and not while the table is being built.
    struct Case {
        const char* what;
        std::function<bool()> set;
        const char* method;
        int code;
        const char* message;
    };
    const Case refused[] = {
        {"index 3", [&] { return light.setAttenuation(3, 1.0); }, "setAttenuation", 1,
         "Index Range Error"},
        {"index -1", [&] { return light.setAttenuation(-1, 1.0); }, "setAttenuation", 1,
         "Index Range Error"},
        {"negative", [&] { return light.setAttenuation(LIGHT_ATTENUATION_LINEAR, -0.1); },
         "setAttenuation", 2, "Attenuation Range Error"},
        {"NaN", [&] { return light.setAttenuation(LIGHT_ATTENUATION_CONSTANT, nan); },
         "setAttenuation", 2, "Attenuation Range Error"},
        {"infinite", [&] { return light.setAttenuation(LIGHT_ATTENUATION_QUADRATIC, inf); },
         "setAttenuation", 2, "Attenuation Range Error"},
        {"exponent -1", [&] { return light.setSpotExponent(-1.0); }, "setSpotExponent", 1,
         "Exponent Range Error"},
        {"exponent 128.5", [&] { return light.setSpotExponent(128.5); }, "setSpotExponent", 1,
         "Exponent Range Error"},
        {"exponent NaN", [&] { return light.setSpotExponent(nan); }, "setSpotExponent", 1,
         "Exponent Range Error"},
        {"cut-off past pi/2", [&] { return light.setSpotCutOff(halfPi + 1e-9); }, "setSpotCutOff",
         1, "Cut Off Range Error"},
        {"cut-off pi", [&] { return light.setSpotCutOff(2 * halfPi); }, "setSpotCutOff", 1,
         "Cut Off Range Error"},
        {"cut-off negative", [&] { return light.setSpotCutOff(-0.1); }, "setSpotCutOff", 1,
         "Cut Off Range Error"},
        {"cut-off NaN", [&] { return light.setSpotCutOff(nan); }, "setSpotCutOff", 1,
         "Cut Off Range Error"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.set());
        expectOnlyReport("zt_Light", c.method, c.code, c.message);
        EXPECT_DOUBLE_EQ(light.getAttenuation(LIGHT_ATTENUATION_CONSTANT), 0.5);
        EXPECT_DOUBLE_EQ(light.getAttenuation(LIGHT_ATTENUATION_LINEAR), 0.02);
        EXPECT_DOUBLE_EQ(light.getAttenuation(LIGHT_ATTENUATION_QUADRATIC), 0.0);
        EXPECT_DOUBLE_EQ(light.getSpotExponent(), 128.0);
        EXPECT_DOUBLE_EQ(light.getSpotCutOff(), 0.0);
    }
}
