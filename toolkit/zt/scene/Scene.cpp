/*
 * Stores a scene's fog and background settings; nothing here draws. The fog setters raise one
 * shared flag, which fogChanged() hands over and lowers, while background changes raise no flag.
 */
#include <zt/scene/Scene.h>

zt_Fog::zt_Fog() {
    color.init(0.5, 0.5, 0.5, 1.0);
}

zt_Fog::~zt_Fog() = default;

void zt_Fog::setFogMode(int newMode) {
    mode = newMode;
    changed = true;
}

void zt_Fog::setFogHint(int newHint) {
    hint = newHint;
    changed = true;
}

void zt_Fog::setFogRange(double newStart, double newEnd) {
    start = newStart;
    end = newEnd;
    changed = true;
}

void zt_Fog::setFogDensity(double newDensity) {
    density = newDensity;
    changed = true;
}

bool zt_Fog::setFogColor(const zt_Color& newColor) {
    changed = true;
    return color.init(newColor.getR(), newColor.getG(), newColor.getB(), newColor.getA());
}

bool zt_Fog::fogChanged() {
    // Copied before the reset, so each change is reported to one reader: a second call with no
    // setter in between returns false.
    const bool was = changed;
    changed = false;
    return was;
}

zt_Scene::zt_Scene() : zt_DisplayLink(TYPE_SCENE) {
    background.init();
}

zt_Scene::~zt_Scene() = default;

bool zt_Scene::setBackgroundColor(double r, double g, double b) {
    return background.init(r, g, b, 1.0);
}

bool zt_Scene::setBackgroundColor(const zt_Color& color) {
    return background.init(color.getR(), color.getG(), color.getB(), color.getA());
}
