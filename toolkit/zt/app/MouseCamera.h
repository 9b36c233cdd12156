#pragma once
// Mouse inspection of a scene through one camera model: a right-button drag orbits the camera
// about a focus point, the wheel and a two-button (or Shift and right-button) drag move it towards
// or away from that point, a middle-button drag slides camera and focus together.

#include <zt/math/Vector.h>

class zt_Model;
class zt_Window;

// Mouse buttons as zt_Window numbers them.
constexpr int MOUSECAMERA_BUTTON_LEFT = 0;
constexpr int MOUSECAMERA_BUTTON_MIDDLE = 1;
constexpr int MOUSECAMERA_BUTTON_RIGHT = 2;
// World units one wheel notch moves the camera, and how close the wheel may bring it to focus.
constexpr double MOUSECAMERA_WHEEL_STEP = 5.0;
constexpr double MOUSECAMERA_WHEEL_MIN_DISTANCE = 5.0;

class ztut_MouseCamera {
public:
    // Reads the mouse of window and moves camera; neither is owned, both must outlive this.
    ztut_MouseCamera(zt_Window* window, zt_Model* camera);

    // One frame of middle-button panning: pointer motion slides camera and focus in the
    // camera's own x-y plane, moveDivisor pixels per world unit.
    void panStep();
    // One frame of zooming along the view axis: the wheel 5 units per notch, a zoom drag
    // moveDivisor pixels per world unit; a move too close to focus or past it is undone.
    void zoomStep();
    // One frame of orbiting about focus: turnDivisor pixels per radian, horizontal motion about
    // the vertical line through focus, vertical motion about the camera's right side.
    void turnStep();

private:
    // Where the pointer was at the previous step of each drag. Each drag keeps its own, so that
    // two drags under way together (a two-button zoom also orbits) both see the motion.
    struct Drag {
        // Whether the drag is under way.
        bool active = false;
        int lastX = 0;
        int lastY = 0;
    };

    // The pointer position from the widget, pixels from its top-left corner, y down.
    void readPointer(int& x, int& y) const;
    bool buttonDown(int button) const;
    // Whether the buttons of a zoom drag are held: both zoom buttons, or the turn button with
    // a Shift key.
    bool zoomButtonsDown() const;
    // Whether the camera, moved from `from`, is now closer than limit to focus or was carried
    // past it, which would leave it looking away from the point it approached.
    bool tooClose(const zt_Vector& from, double limit) const;
    // One step of a drag whose buttons are down or not: true with the pointer's motion since
    // the drag's last step (pixels, y down) while it goes on; false when it starts here, which
    // only records the pointer, and when it is not under way.
    bool follow(Drag& drag, bool down, int& dx, int& dy) const;

    zt_Window* window;
    zt_Model* camera;
    zt_Vector focus{0.0, 0.0, 0.0};
    Drag turning;
    Drag zooming;
    Drag panning;
    int turnButton = MOUSECAMERA_BUTTON_RIGHT;
    int zoomButton = MOUSECAMERA_BUTTON_RIGHT;
    int zoomButton2 = MOUSECAMERA_BUTTON_LEFT;
    int panButton = MOUSECAMERA_BUTTON_MIDDLE;
    // Passed to every mouse query: with true, a pointer outside the widget reads as up.
    bool insideOnly = false;
    // Pixels per world unit for panning and drag zooming.
    double moveDivisor = 10.0;
    // Pixels per radian for orbiting.
    double turnDivisor = 200.0;
    // Closest a drag zoom may bring the camera to focus, world units.
    double minDistance = 1.0;
};
