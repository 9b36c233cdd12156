/*
 * Checks what a zt_Light holds right after construction for the three kinds it is built with, and
 * that a zt_Model made on a light gets no draw mode. No setter is called, so the expected numbers
 * are the constructor's defaults.
 */
#include <zt/scene/Light.h>

#include <zt/scene/Model.h>

#include <gtest/gtest.h>

#include <cmath>

TEST(Light, KindAndDefaultParameters) {
    for (int kind : {LIGHT_PARALLEL, LIGHT_POINT, LIGHT_SPOT}) {
        zt_Light light(kind);
        EXPECT_EQ(light.getObjectType(), TYPE_LIGHT);
        EXPECT_EQ(light.getLightType(), kind);
        EXPECT_DOUBLE_EQ(light.getSpotExponent(), 0.0);
        // acos(-1.0) is pi, so the default cut-off is pi / 4, about 0.785: 45 degrees given in
        // radians.
        EXPECT_DOUBLE_EQ(light.getSpotCutOff(), std::acos(-1.0) / 4);
    }
}

TEST(Light, AttenuationIsConstantOneAndZeroOutsideTheThreeCoefficients) {
    zt_Light light(LIGHT_POINT);
    struct Case {
        int index;
        double value;
    };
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
