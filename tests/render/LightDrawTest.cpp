// A light's attenuation and spot cone, set on its shape, as GL lights a surface with them.
#include <zt/render/GraphicsEngine.h>

#include "support/RenderWindow.h"
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WINDOW_SIZE = 128;
constexpr double DEGREE = 3.14159265358979323846 / 180.0;

// Pixel column or row whose centre lies nearest to world coordinate v under the one-unit-one-
// pixel orthographic view.
int pixelAt(double v) {
    return static_cast<int>(v + WINDOW_SIZE / 2.0);
}

struct LightCase {
    const char* name;
    int kind;
    double constant, linear, quadratic;
    double exponent;
    double cutOffDegrees;
    // Angle at the light between its axis (straight at the surface) and the lit spot.
    double angleDegrees;
};

// GL's lighting of a white diffuse surface by a white light of no ambient: the diffuse term
// cos(angle of incidence), dimmed by 1 / (constant + linear d + quadratic d^2) at distance d and,
// for a spot, by cos(angle to the axis)^exponent inside the cone and to nothing outside it.
double glLighting(const LightCase& c, double distanceToSurface) {
    const double angle = c.angleDegrees * DEGREE;
    const double d = distanceToSurface / std::cos(angle);
    double light = std::cos(angle) / (c.constant + c.linear * d + c.quadratic * d * d);
    if (c.kind == LIGHT_SPOT)
        light *= angle <= c.cutOffDegrees * DEGREE ? std::pow(std::cos(angle), c.exponent) : 0.0;
    return light;
}

} // namespace

// A small square facing the camera 50 units behind a light that points straight at it; the
// square moves sideways to be lit at an angle. Smooth shading interpolates GL's per-vertex
// lighting, which at the square's centre differs from the exact value by far less than a step.
TEST(LightDraw, AttenuationAndSpotConeLightASurfaceAsGLsFormulaSays) {
    ZT_NEED_DISPLAY();
    RenderWindow window(WINDOW_SIZE, WINDOW_SIZE);
    zt_Scene scene;
    zt_Ortho ortho(-WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0,
                   1.0, 1000.0);
    scene.setProjection(&ortho);
    window.widget().setScene(&scene);

    zt_IndexFaceSet square;
    ASSERT_TRUE(square.buildMeshFlat(
        1, 4, {0, 1, 2, 3}, 4,
        {zt_Vector(-2, -2, 0), zt_Vector(2, -2, 0), zt_Vector(2, 2, 0), zt_Vector(-2, 2, 0)}, 0));
    zt_Model surface(&square);
    zt_Material white;
    white.setAmbient(0.0, 0.0, 0.0);
    white.setDiffuse(1.0, 1.0, 1.0);
    white.setSpecular(0.0, 0.0, 0.0);
    surface.setMaterial(white);
    surface.setSmoothShading(true);
    scene.addModel(&surface);

    const double distance = 50.0;
    zt_Material lightColours;
    lightColours.setAmbient(0.0, 0.0, 0.0);
    lightColours.setDiffuse(1.0, 1.0, 1.0);
    lightColours.setSpecular(0.0, 0.0, 0.0);

    const LightCase cases[] = {
        {"point, no attenuation", LIGHT_POINT, 1, 0, 0, 0, 0, 0},
        {"point, constant 2", LIGHT_POINT, 2, 0, 0, 0, 0, 0},
        {"point, linear", LIGHT_POINT, 1, 0.02, 0, 0, 0, 0},
        {"point, quadratic", LIGHT_POINT, 1, 0, 0.0004, 0, 0, 0},
        {"point, all three", LIGHT_POINT, 0.5, 0.01, 0.0002, 0, 0, 0},
        {"point, at 30 degrees", LIGHT_POINT, 1, 0, 0, 0, 0, 30},
        {"spot, on its axis", LIGHT_SPOT, 1, 0, 0, 0, 45, 0},
        {"spot, exponent 4 at 30 degrees", LIGHT_SPOT, 1, 0, 0, 4, 45, 30},
        {"spot, exponent 4 and linear at 30 degrees", LIGHT_SPOT, 1, 0.02, 0, 4, 45, 30},
        {"spot, 50 degrees outside a 45 degree cone", LIGHT_SPOT, 1, 0, 0, 0, 45, 50},
        {"spot, 50 degrees inside a 60 degree cone", LIGHT_SPOT, 1, 0, 0, 0, 60, 50},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt_Light light(c.kind);
        ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_CONSTANT, c.constant));
        ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_LINEAR, c.linear));
        ASSERT_TRUE(light.setAttenuation(LIGHT_ATTENUATION_QUADRATIC, c.quadratic));
        if (c.kind == LIGHT_SPOT) {
            ASSERT_TRUE(light.setSpotExponent(c.exponent));
            ASSERT_TRUE(light.setSpotCutOff(c.cutOffDegrees * DEGREE));
        }
        zt_Model lamp(&light);
        lamp.setMaterial(lightColours);
        lamp.glMoveTo(0.0, 0.0, -100.0 + distance);
        lamp.glFocus(0.0, 0.0, -100.0);
        scene.addModel(&lamp);

        const double x = distance * std::tan(c.angleDegrees * DEGREE);
        surface.glMoveTo(x, 0.0, -100.0);
        ASSERT_TRUE(window.drawFrame());
        const int expected = static_cast<int>(std::lround(255 * glLighting(c, distance)));
        const RenderPixel p = window.pixel(pixelAt(x), pixelAt(0.0));
        EXPECT_LE(std::abs(p.r - expected), 2) << "red " << p.r << ", expected " << expected;
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.r, p.b);
        scene.removeModel(&lamp);
    }
}
