#include <zt/app/MouseCamera.h>

#include <zt/app/KeyState.h>
#include <zt/app/Window.h>
#include <zt/math/Angle.h>
#include <zt/scene/Model.h>

ztut_MouseCamera::ztut_MouseCamera(zt_Window* window, zt_Model* camera)
    : window(window), camera(camera) {}

void ztut_MouseCamera::readPointer(int& x, int& y) const {
    window->mousePosition(x, y, insideOnly);
}

bool ztut_MouseCamera::buttonDown(int button) const {
    return window->mouseButtonDown(button, insideOnly);
}

bool ztut_MouseCamera::zoomButtonsDown() const {
    const bool shift = window->namedKeyDown(NAMED_KEY_SHIFT_L, insideOnly) ||
                       window->namedKeyDown(NAMED_KEY_SHIFT_R, insideOnly);
    return (buttonDown(zoomButton) && buttonDown(zoomButton2)) || (buttonDown(turnButton) && shift);
}

bool ztut_MouseCamera::tooClose(const zt_Vector& from, double limit) const {
    const zt_Vector now = camera->getPosition() - focus;
    // A single large step can jump over the focus and land far enough behind it.
    return now.length() < limit || dot(now, from - focus) < 0.0;
}

bool ztut_MouseCamera::follow(Drag& drag, bool down, int& dx, int& dy) const {
    if (!down) {
        drag.active = false;
        return false;
    }
    int curX = 0, curY = 0;
    readPointer(curX, curY);
    const bool started = !drag.active;
    dx = curX - drag.lastX;
    dy = curY - drag.lastY;
    drag.active = true;
    drag.lastX = curX;
    drag.lastY = curY;
    // The first step of a drag only records where it starts, so a click moves nothing.
    return !started;
}

void ztut_MouseCamera::panStep() {
    if (!window || !camera) return;
    int dx = 0, dy = 0;
    if (!follow(panning, buttonDown(panButton), dx, dy)) return;
    const zt_Vector old = camera->getPosition();
    // The scene follows the pointer: right moves the camera left, down moves it up.
    camera->loTranslate(-dx / moveDivisor, dy / moveDivisor, 0.0);
    focus += camera->getPosition() - old;
}

void ztut_MouseCamera::zoomStep() {
    if (!window || !camera) return;
    const zt_Vector saved = camera->getPosition();

    // The camera looks along its local -z, so a notch towards the user (positive) backs off.
    const int notches = window->takeWheelDelta();
    if (notches != 0) {
        camera->loTranslate(0.0, 0.0, notches * MOUSECAMERA_WHEEL_STEP);
        if (tooClose(saved, MOUSECAMERA_WHEEL_MIN_DISTANCE)) camera->glMoveTo(saved);
    }

    int dx = 0, dy = 0;
    if (!follow(zooming, zoomButtonsDown(), dx, dy)) return;
    // Pointer down or left backs the camera off, up or right brings it closer.
    camera->loTranslate(0.0, 0.0, (dy - dx) / moveDivisor);
    // Undoes this whole step, the wheel's share included.
    if (tooClose(saved, minDistance)) camera->glMoveTo(saved);
}

void ztut_MouseCamera::turnStep() {
    if (!window || !camera) return;
    int dx = 0, dy = 0;
    if (!follow(turning, buttonDown(turnButton), dx, dy)) return;
    // Turning position and vectors together keeps the camera's view of focus as it was.
    camera->glRotateWithVec(focus, AXIS_Y, -dx / turnDivisor);
    const zt_Vector right = cross(camera->getVec(), camera->getUpvec());
    camera->glRotateWithVec(focus, focus + right, -dy / turnDivisor);
}
