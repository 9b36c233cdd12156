// A spot light shining down on a large sphere, and a point light beside a small one that dims
// with distance. Up and Down widen and narrow the spot's cone, Left and Right soften and sharpen
// its edge; Z and X move the point light away and back. Escape or the close box ends it.
#include <zt/app/GameWindow.h>
#include <zt/base/ErrorService.h>
#include <zt/material/Material.h>
#include <zt/scene/Light.h>
#include <zt/util/CubicModel.h>

#include <algorithm>

namespace {

// Pressed this frame or held since an earlier one.
bool isDown(zt_KeyStatus status) {
    return status == KEY_PRESSED || status == KEY_HELD;
}

// A light's colours are its model's material: white light, no ambient of its own.
zt_Material whiteLight() {
    zt_Material colours;
    colours.setAmbient(0.0, 0.0, 0.0);
    colours.setDiffuse(1.0, 1.0, 1.0);
    colours.setSpecular(1.0, 1.0, 1.0);
    return colours;
}

} // namespace

int main() {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    ztut_GameWindow window;
    window.setSize(640, 480);
    window.setBackgroundColor(0.05, 0.05, 0.1);
    window.open();
    // The window's own parallel light would drown the two lights here.
    zt_Scene& scene = window.getScene();
    scene.removeModel(scene.getLightList().front());

    zt_Model camera;
    camera.glMoveTo(0.0, 40.0, 110.0);
    camera.glFocus(0.0, 0.0, 0.0);
    window.setCamera(&camera);

    // GL lights each vertex, so a cone shows only on a finely divided mesh.
    ztut_SphereModel globe;
    globe.setSphere(48, 25.0);
    globe.setMaterial(MatIvoryTone);
    globe.setSmoothShading(true);
    globe.glMoveTo(-15.0, 0.0, 0.0);
    window.addModel(&globe);

    ztut_SphereModel ball;
    ball.setSphere(16, 6.0);
    ball.setMaterial(MatIvoryTone);
    ball.setSmoothShading(true);
    ball.glMoveTo(30.0, 0.0, 0.0);
    window.addModel(&ball);

    // The cone points along its model's direction: straight down onto the globe.
    zt_Light spot(LIGHT_SPOT);
    double cutOff = 0.3;
    double exponent = 8.0;
    spot.setSpotCutOff(cutOff);
    spot.setSpotExponent(exponent);
    zt_Model spotModel(&spot);
    spotModel.setMaterial(whiteLight());
    spotModel.glMoveTo(-15.0, 80.0, 0.0);
    spotModel.glFocus(-15.0, 0.0, 0.0);
    window.addModel(&spotModel);

    // Dimmed by 1 / (1 + 0.05 d) at distance d.
    zt_Light lamp(LIGHT_POINT);
    lamp.setAttenuation(LIGHT_ATTENUATION_CONSTANT, 1.0);
    lamp.setAttenuation(LIGHT_ATTENUATION_LINEAR, 0.05);
    zt_Model lampModel(&lamp);
    lampModel.setMaterial(whiteLight());
    double lampDistance = 10.0;
    lampModel.glMoveTo(30.0 + lampDistance, 5.0, 10.0);
    window.addModel(&lampModel);

    while (window.update()) {
        // Held keys change the lights a little every frame; the engine reads them as it draws.
        if (isDown(window.specialKeyStatus(NAMED_KEY_UP))) cutOff += 0.01;
        if (isDown(window.specialKeyStatus(NAMED_KEY_DOWN))) cutOff -= 0.01;
        cutOff = std::clamp(cutOff, 0.05, 1.5);
        spot.setSpotCutOff(cutOff);
        if (isDown(window.specialKeyStatus(NAMED_KEY_RIGHT))) exponent += 0.5;
        if (isDown(window.specialKeyStatus(NAMED_KEY_LEFT))) exponent -= 0.5;
        exponent = std::clamp(exponent, 0.0, zt_Light::LIGHT_MAX_SPOT_EXPONENT);
        spot.setSpotExponent(exponent);
        if (isDown(window.keyStatus('z'))) lampDistance = std::min(lampDistance + 0.5, 80.0);
        if (isDown(window.keyStatus('x'))) lampDistance = std::max(lampDistance - 0.5, 8.0);
        lampModel.glMoveTo(30.0 + lampDistance, 5.0, 10.0);
    }
    return 0;
}
