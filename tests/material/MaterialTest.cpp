/*
 * Checks the value rules of zt_Color and zt_Material and the table of preset materials. A colour
 * takes components from 0 to 1 with a small tolerance; a refused value leaves it unchanged and
 * files a report under zt_Color init, even when the call came through a material. A material has
 * one alpha that it hands to its four colours, so changing it shows in each of them. The presets
 * are global objects filled by initPresetMaterials, so their state before that call can only be
 * seen in a process where no other test has run it.
 */
#include "support/Expect.h"
#include "support/FreshProcess.h"
#include "support/QueuedReports.h"
#include <zt/base/ErrorService.h>
#include <zt/material/Color.h>
#include <zt/material/Material.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using zt_test::expectColor;

// GoogleTest allows one fixture class per suite name, so the tests that read the report queue need
// a suite apart from the plain Color and Material ones.
class MaterialReports : public QueuedReports {};

} // namespace

TEST(PresetMaterials, HoldTheDefaultUntilInitialised) {
    // The presets as the process starts, before any code initialised them.
    ZT_RUN_IN_FRESH_PROCESS();
    // Before initialisation a preset is an ordinary default material. Even MatNull is, although
    // its final values are all zero and differ from the default.
    EXPECT_TRUE(MatAmber == zt_Material());
    EXPECT_TRUE(MatNull == zt_Material());
    initPresetMaterials();
    // The diffuse colour alone is enough to tell them apart: the default is black, amber is (0.8,
    // 0.6, 0).
    EXPECT_FALSE(MatAmber == zt_Material());
    expectColor(*MatAmber.getDiffuse(), 0.8f, 0.6f, 0.0f, 1.0f);
    expectColor(*MatAmber.getAmbient(), 0.3f, 0.3f, 0.3f, 1.0f);
    expectColor(*MatAmber.getSpecular(), 0.2f, 0.2f, 0.2f, 1.0f);
}

// The position of a row is the preset's index, so moving a row or inserting one in the middle
// breaks the lookup checks for every row after it.
TEST(PresetMaterials, FortyInOrderWithTheirExactValues) {
    // The values are float so that they can be compared for equality with what the getters return;
    // a double 0.1 would not equal the stored float.
    struct Row {
        zt_Material* material;
        const char* name;
        float amb[3], diff[3], specular[3], shininess;
    };
    // clang-format off
    const Row rows[] = {
        {&MatGlossyTeal, "MatGlossyTeal", {0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60},
        {&MatMatteGrey, "MatMatteGrey", {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.01f, 0.01f, 0.01f}, 10},
        {&MatCopperTone, "MatCopperTone", {0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16},
        {&MatJadeTone, "MatJadeTone", {0.04f, 0.11f, 0.07f}, {0.09f, 0.39f, 0.18f}, {0.08f, 0.67f, 0.1f}, 14},
        {&MatDeepBlueTone, "MatDeepBlueTone", {0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11},
        {&MatGoldTone, "MatGoldTone", {0.36f, 0.28f, 0.18f}, {0.56f, 0.52f, 0.29f}, {0.72f, 0.45f, 0.4f}, 33},
        {&MatLeafTone, "MatLeafTone", {0.15f, 0.28f, 0.23f}, {0.23f, 0.47f, 0.19f}, {0.37f, 0.68f, 0.28f}, 20},
        {&MatIvoryTone, "MatIvoryTone", {0.32f, 0.29f, 0.18f}, {0.64f, 0.61f, 0.5f}, {0.4f, 0.29f, 0.17f}, 15},
        {&MatMauveTone, "MatMauveTone", {0.21f, 0.09f, 0.23f}, {0.64f, 0.54f, 0.6f}, {0.4f, 0.26f, 0.37f}, 15},
        {&MatSkyTone, "MatSkyTone", {0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, 17},
        {&MatLemonTone, "MatLemonTone", {0.18f, 0.14f, 0.0f}, {0.84f, 0.86f, 0.07f}, {0.92f, 0.82f, 0.49f}, 17},
        {&MatRubyTone, "MatRubyTone", {0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18},
        {&MatEmeraldTone, "MatEmeraldTone", {0.0f, 0.1f, 0.0f}, {0.0f, 0.7f, 0.0f}, {0.47f, 0.98f, 0.49f}, 17},
        {&MatRed, "MatRed", {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatPink, "MatPink", {0.6f, 0.2f, 0.3f}, {0.9f, 0.55f, 0.55f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatDarkRed, "MatDarkRed", {0.2f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatOrange, "MatOrange", {0.3f, 0.3f, 0.3f}, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatTan, "MatTan", {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.4f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatBrown, "MatBrown", {0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatAmber, "MatAmber", {0.3f, 0.3f, 0.3f}, {0.8f, 0.6f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatCream, "MatCream", {0.3f, 0.3f, 0.3f}, {0.8f, 0.7f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatOlive, "MatOlive", {0.3f, 0.3f, 0.3f}, {0.4f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatGreen, "MatGreen", {0.3f, 0.3f, 0.3f}, {0.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatLime, "MatLime", {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatCyan, "MatCyan", {0.3f, 0.3f, 0.3f}, {0.0f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatPaleCyan, "MatPaleCyan", {0.3f, 0.3f, 0.3f}, {0.5f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatBlue, "MatBlue", {0.3f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatPeriwinkle, "MatPeriwinkle", {0.3f, 0.3f, 0.3f}, {0.4f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatDarkGreen, "MatDarkGreen", {0.1f, 0.4f, 0.1f}, {0.0f, 0.2f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatNavy, "MatNavy", {0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatDarkPurple, "MatDarkPurple", {0.3f, 0.1f, 0.3f}, {0.3f, 0.0f, 0.3f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatViolet, "MatViolet", {0.3f, 0.3f, 0.3f}, {0.4f, 0.0f, 0.8f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatMagenta, "MatMagenta", {0.3f, 0.3f, 0.3f}, {0.7f, 0.0f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatLavender, "MatLavender", {0.3f, 0.3f, 0.3f}, {0.5f, 0.4f, 0.9f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatRose, "MatRose", {0.5f, 0.3f, 0.4f}, {0.9f, 0.5f, 0.7f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatWhite, "MatWhite", {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 17},
        {&MatGrey, "MatGrey", {0.3f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.6f}, {0.1f, 0.1f, 0.1f}, 17},
        {&MatDarkGrey, "MatDarkGrey", {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f}, 17},
        {&MatBlack, "MatBlack", {0.3f, 0.3f, 0.3f}, {0.04f, 0.04f, 0.04f}, {0.2f, 0.2f, 0.2f}, 17},
        {&MatNull, "MatNull", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 17},
    };
    // clang-format on
    ASSERT_EQ(ZT_PRESET_MATERIAL_COUNT, 40);
    // The loop below indexes rows up to 39, so a table of the wrong size has to stop the test
    // here.
    ASSERT_EQ(std::size(rows), 40u);
    // Valid indices run from 0 to 39; the first index outside on either side gives null.
    EXPECT_EQ(presetMaterial(-1), nullptr);
    EXPECT_EQ(presetMaterial(40), nullptr);

    // A stale value must not survive a second initialisation.
    MatGreen.setDiffuse(1, 1, 1);
    // Alpha spreads to the colours, so a reset that restored only r, g and b would still fail the
    // alpha checks for MatGreen at index 22.
    MatGreen.setAlpha(0.25);
    initPresetMaterials();
    for (int i = 0; i < 40; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // Compares addresses: the lookup must hand out the global object itself, so that a change
        // made through either is seen by both.
        EXPECT_EQ(presetMaterial(i), row.material);
        EXPECT_STREQ(presetMaterialName(i), row.name);
        const zt_Material& m = *row.material;
        // Exactly the float nearest to each decimal, not merely close to it.
        for (int k = 0; k < 3; ++k) {
            const float amb[] = {m.getAmbient()->getR(), m.getAmbient()->getG(),
                                 m.getAmbient()->getB()};
            const float diff[] = {m.getDiffuse()->getR(), m.getDiffuse()->getG(),
                                  m.getDiffuse()->getB()};
            const float specular[] = {m.getSpecular()->getR(), m.getSpecular()->getG(),
                                      m.getSpecular()->getB()};
            // EXPECT_EQ allows no rounding slack here. A preset computed in steps could be one
            // float away from the literal and would fail.
            EXPECT_EQ(amb[k], row.amb[k]);
            EXPECT_EQ(diff[k], row.diff[k]);
            EXPECT_EQ(specular[k], row.specular[k]);
        }
        EXPECT_EQ(m.getShininess(), row.shininess);
        EXPECT_EQ(m.getAlpha(), 1.0f);
        expectColor(*m.getEmission(), 0, 0, 0, 1);
        EXPECT_EQ(m.getAmbient()->getA(), 1.0f);
        EXPECT_EQ(m.getDiffuse()->getA(), 1.0f);
    }
    // MatDefault is not in the table above, so it needs its own check that initialisation leaves
    // it with the default values.
    EXPECT_TRUE(MatDefault == zt_Material());
}

TEST(Color, ConstructorsAndInit) {
    // The default colour is a dark grey, not black, and the three-argument form sets alpha to 1.
    expectColor(zt_Color(), 0.2f, 0.2f, 0.2f, 1);
    expectColor(zt_Color(0.1, 0.5, 0.9), 0.1f, 0.5f, 0.9f, 1);
    expectColor(zt_Color(1, 0, 1), 1, 0, 1, 1);
    zt_Color c(0.1, 0.2, 0.3);
    // Without arguments init gives opaque black, which is not what the default constructor gives:
    // 0.2 becomes 0 in r, g and b.
    c.init();
    expectColor(c, 0, 0, 0, 1);
    const zt_Color copy = zt_Color(0.4, 0.5, 0.6);
    expectColor(copy, 0.4f, 0.5f, 0.6f, 1);
    EXPECT_EQ(zt_Color().getObjectType(), TYPE_COLOR);
}

// Puts each value into r, g, b and a in turn while the other three stay valid, so a component left
// out of the range check would be noticed.
TEST_F(MaterialReports, ColorRangeToleranceAndReport) {
    struct Case {
        double value;
        bool accepted;
    };
    // The tolerance lies between 5e-5 and 0.001 at both ends of the range. NAN is listed because
    // it compares false with every number, so a check written as "below the minimum or above the
    // maximum" would let it in.
    const Case cases[] = {
        {1.0 + 5e-5, true}, {1.001, false}, {-5e-5, true}, {-0.001, false}, {0.0, true},
        {1.0, true},        {2.0, false},   {NAN, false},  {1e300, false},  {-INFINITY, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        for (int component = 0; component < 4; ++component) {
            zt_Color c(0.25, 0.5, 0.75);
            double v[4] = {0.25, 0.5, 0.75, 1.0};
            v[component] = k.value;
            EXPECT_EQ(c.init(v[0], v[1], v[2], v[3]), k.accepted);
            if (k.accepted) {
                EXPECT_TRUE(pendingReports().empty());
                const float got[] = {c.getR(), c.getG(), c.getB(), c.getA()};
                // An accepted value is kept as given and not clamped: -5e-5 reads back as -5e-5,
                // not as 0.
                EXPECT_EQ(got[component], static_cast<float>(k.value));
            } else {
                // The queue has to be empty again after each refusal, because the next accepted
                // value checks for that.
                expectOnlyReport("zt_Color", "init", 1, "Color Value Error,");
                expectColor(c, 0.25f, 0.5f, 0.75f, 1);
            }
        }
    }
}

// The single setters have no range check that reports under their own name: a refusal comes from
// init, and the setter passes its false on to the caller.
TEST_F(MaterialReports, ComponentSettersGoThroughInit) {
    zt_Color c(0.1, 0.2, 0.3);
    EXPECT_TRUE(c.setR(0.9));
    EXPECT_TRUE(c.setA(0.5));
    expectColor(c, 0.9f, 0.2f, 0.3f, 0.5f);
    // Both refused calls must leave the two earlier changes, r = 0.9 and a = 0.5, in place.
    EXPECT_FALSE(c.setG(1.5));
    expectOnlyReport("zt_Color", "init", 1, "Color Value Error,");
    EXPECT_FALSE(c.setB(-1));
    expectOnlyReport("zt_Color", "init", 1, "Color Value Error,");
    expectColor(c, 0.9f, 0.2f, 0.3f, 0.5f);

    // The constructor reports too and keeps its defaults.
    const zt_Color bad(2, 0, 0);
    // A constructor can't return false, so the report is the only direct sign that the values were
    // refused.
    expectOnlyReport("zt_Color", "init", 1, "Color Value Error,");
    expectColor(bad, 0.2f, 0.2f, 0.2f, 1);
}

// Equality forgives 5e-5 but not 2e-4, in either direction, so it does not replace a comparison of
// exact values.
TEST(Color, EqualityWithinTolerance) {
    const zt_Color base(0.5, 0.5, 0.5);
    EXPECT_TRUE(base == zt_Color(0.5 + 5e-5, 0.5, 0.5));
    EXPECT_FALSE(base == zt_Color(0.5 + 2e-4, 0.5, 0.5));
    EXPECT_FALSE(base == zt_Color(0.5, 0.5, 0.5 - 2e-4));
    zt_Color alpha(0.5, 0.5, 0.5);
    alpha.setA(0.9);
    // Alpha takes part in the comparison: r, g and b are identical here and only 0.9 against 1
    // makes the difference.
    EXPECT_TRUE(base != alpha);
}

TEST(Material, DefaultAndInit) {
    zt_Material m;
    EXPECT_EQ(m.getObjectType(), TYPE_MATERIAL);
    EXPECT_FLOAT_EQ(m.getAlpha(), 1);
    expectColor(*m.getAmbient(), 0.3f, 0.3f, 0.3f, 1);
    expectColor(*m.getDiffuse(), 0, 0, 0, 1);
    expectColor(*m.getEmission(), 0, 0, 0, 1);
    expectColor(*m.getSpecular(), 0.2f, 0.2f, 0.2f, 1);
    EXPECT_FLOAT_EQ(m.getShininess(), 17);

    // Unlike the argument-free init of a colour, that of a material returns to exactly the state
    // of a new object. The alpha of 0.3 had also reached the colours, so they must be reset as
    // well.
    m.setAlpha(0.3);
    m.setEmission(1, 1, 0);
    m.setShininess(90);
    m.init();
    EXPECT_TRUE(m == zt_Material());
}

// The alpha belongs to the material. Each colour setter writes r, g and b and puts the material's
// alpha beside them, so the four colours can't drift apart through these calls.
TEST_F(MaterialReports, AlphaReachesEveryColour) {
    zt_Material m;
    EXPECT_TRUE(m.setAlpha(0.5));
    EXPECT_FLOAT_EQ(m.getAmbient()->getA(), 0.5f);
    EXPECT_FLOAT_EQ(m.getDiffuse()->getA(), 0.5f);
    EXPECT_FLOAT_EQ(m.getEmission()->getA(), 0.5f);
    EXPECT_FLOAT_EQ(m.getSpecular()->getA(), 0.5f);
    EXPECT_TRUE(m.setDiffuse(1, 0, 0));
    expectColor(*m.getDiffuse(), 1, 0, 0, 0.5f);
    // The colour form takes r, g, b only; the material's alpha stays.
    zt_Color opaque(0, 1, 0);
    // The colour passed in has alpha 1, yet 0.5 is what must be read back.
    EXPECT_TRUE(m.setSpecular(opaque));
    expectColor(*m.getSpecular(), 0, 1, 0, 0.5f);
    EXPECT_TRUE(m.setAmbientDiffuse(zt_Color(0.1, 0.2, 0.3)));
    expectColor(*m.getAmbient(), 0.1f, 0.2f, 0.3f, 0.5f);
    expectColor(*m.getDiffuse(), 0.1f, 0.2f, 0.3f, 0.5f);
    EXPECT_TRUE(pendingReports().empty());

    const zt_Material before = m;
    // The range is checked before anything is written; otherwise some colours could end up with
    // the new alpha and others with the old one.
    EXPECT_FALSE(m.setAlpha(1.5));
    expectOnlyReport("zt_Material", "setAlpha", 1, "Alpha Value Error.");
    EXPECT_TRUE(m == before);
    EXPECT_FLOAT_EQ(m.getAmbient()->getA(), 0.5f);
}

TEST_F(MaterialReports, ShininessRange) {
    struct Case {
        double value;
        bool accepted;
    };
    // The range is 0 to 128 with a tolerance that covers 5e-5 but not 0.01.
    const Case cases[] = {{128, true},  {128.00005, true}, {0, true},   {-5e-5, true},
                          {129, false}, {128.01, false},   {-1, false}, {NAN, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        zt_Material m;
        EXPECT_EQ(m.setShininess(k.value), k.accepted);
        if (k.accepted) {
            // As with colours there is no clamping: -5e-5 is stored as it is.
            EXPECT_FLOAT_EQ(m.getShininess(), static_cast<float>(k.value));
            EXPECT_TRUE(pendingReports().empty());
        } else {
            // A refused value leaves the 17 of the new material.
            EXPECT_FLOAT_EQ(m.getShininess(), 17);
            expectOnlyReport("zt_Material", "setShininess", 1, "Shininess Value Error.");
        }
    }
}

TEST_F(MaterialReports, BadColourThroughMaterialIsReportedByColorInit) {
    zt_Material m;
    m.setDiffuse(0.5, 0.5, 0.5);
    // Only the green value 1.2 is out of range, but red and blue are not taken over either. The
    // material adds no second report of its own.
    EXPECT_FALSE(m.setDiffuse(0.5, 1.2, 0.5));
    expectOnlyReport("zt_Color", "init", 1, "Color Value Error,");
    expectColor(*m.getDiffuse(), 0.5f, 0.5f, 0.5f, 1);
    // Both colours are tested, each refusing on its own.
    EXPECT_TRUE(m.setAmbientDiffuse(0.4, 0.4, 0.4));
    // Two reports are expected because a refusal by the ambient colour must not skip the diffuse
    // one, as a short-circuiting && between the two calls would.
    EXPECT_FALSE(m.setAmbientDiffuse(3, 0, 0));
    ASSERT_EQ(pendingReports().size(), 2u);
    for (const zt_Report& r : pendingReports()) {
        EXPECT_EQ(r.className, "zt_Color");
        EXPECT_EQ(r.methodName, "init");
    }
    clearReports();
    expectColor(*m.getAmbient(), 0.4f, 0.4f, 0.4f, 1);
    expectColor(*m.getDiffuse(), 0.4f, 0.4f, 0.4f, 1);
}

// Each property gets a value of its own away from the default, so a copy or comparison that
// forgets one of them is caught.
TEST(Material, CopyAndEquality) {
    zt_Material a;
    a.setAlpha(0.7);
    a.setAmbient(0.1, 0.2, 0.3);
    a.setDiffuse(0.4, 0.5, 0.6);
    a.setEmission(0.7, 0.8, 0.9);
    a.setSpecular(1, 0, 0.5);
    a.setShininess(42);
    const zt_Material b(a);
    EXPECT_TRUE(a == b);
    expectColor(*b.getEmission(), 0.7f, 0.8f, 0.9f, 0.7f);
    zt_Material c;
    c = a;
    EXPECT_TRUE(c == a);
    // The shininess differs by 0.0002, just beyond the tolerance, while everything else is equal.
    c.setShininess(42.0002);
    EXPECT_FALSE(c == a);
    c = a;
    // Green was 0 in this colour, so again 0.0002 is the whole difference. The setter works
    // through the pointer on the material's own colour.
    c.getSpecular()->setG(0.0002);
    EXPECT_FALSE(c == a);
    // Pointers reach into the material itself.
    EXPECT_EQ(c.getSpecular()->getG(), 0.0002f);
}

TEST_F(MaterialReports, PrintLines) {
    zt_Material m;
    // The depth is a number of tabs: 1 puts one tab before the outer lines and two before the
    // inner ones. An empty tag leaves out the brackets.
    m.Print(1, "");
    const std::vector<std::string> expected = {
        "\tMat = {",
        "\t\talpha = 1;",
        "\t\tamb = (0.3, 0.3, 0.3, 1);",
        "\t\tdiff = (0, 0, 0, 1);",
        "\t\tspec = (0.2, 0.2, 0.2, 1);",
        "\t\temis = (0, 0, 0, 1);",
        "\t\tshini = 17;",
        "\t}",
    };
    // Each line is a message of its own. They have to be taken off the queue here, since the next
    // comparison covers the second print alone.
    EXPECT_EQ(takeMessages(), expected);

    m.setAlpha(0.5);
    // Emission is printed with the alpha set just before, as (1, 0.25, 0, 0.5).
    m.setEmission(1, 0.25, 0);
    m.Print(0, "sphere");
    const std::vector<std::string> tagged = {
        "Mat[sphere] = {",
        "\talpha = 0.5;",
        "\tamb = (0.3, 0.3, 0.3, 0.5);",
        "\tdiff = (0, 0, 0, 0.5);",
        "\tspec = (0.2, 0.2, 0.2, 0.5);",
        "\temis = (1, 0.25, 0, 0.5);",
        "\tshini = 17;",
        "}",
    };
    EXPECT_EQ(takeMessages(), tagged);

    // A negative depth counts as 0 and a null tag as an empty one. The eight messages are the
    // opening line, six properties and the closing brace.
    m.Print(-3, nullptr);
    ASSERT_EQ(pendingReports().size(), 8u);
    EXPECT_EQ(pendingReports().front().message, "Mat = {");
}
