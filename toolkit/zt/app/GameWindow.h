#pragma once
// The one object a game needs for a paced 3D view: a top-level FLTK window filled by the GL
// widget, and a frame loop step that paces, draws and processes window events.

#include <zt/app/FrameTimer.h>
#include <zt/app/FullScreenSwitcher.h>
#include <zt/app/GuideSet.h>
#include <zt/app/KeyState.h>
#include <zt/app/MouseCamera.h>
#include <zt/app/Window.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>

#include <FL/Fl_Window.H>

#include <memory>
#include <string>

class ztut_SpriteModel;

class ztut_GameWindow : public ztut_KeySource {
public:
    // Builds the windows hidden and makes the program's folder the current directory. Frames
    // are paced on `clock` and full screen asks `display` (both must outlive the window); tests
    // give scripted ones.
    explicit ztut_GameWindow(ztut_FrameClock& clock = ztut_FrameClock::system(),
                             zt_platform::DisplaySystem& display = zt_platform::displaySystem());
    // Leaves full screen first, so that the display mode and the other windows are put back.
    ~ztut_GameWindow() override;
    ztut_GameWindow(const ztut_GameWindow&) = delete;
    ztut_GameWindow& operator=(const ztut_GameWindow&) = delete;

    // Resizes the top-level window at its position and the GL widget to fill it, in pixels.
    void setSize(int width, int height);
    // Background colour of the view, components in 0..1.
    void setBackgroundColor(double red, double green, double blue);
    // The model the view is drawn from; null returns to the default camera.
    void setCamera(zt_Model* model);
    zt_Model* getCamera() const { return camera; }
    // Enters a model into the scene (a light model into its light list); not owned.
    void addModel(zt_Model* model) { scene.addModel(model); }
    // Fits the sprite to the widget's current size and the current camera and projection, then
    // enters it into the overlay list; add it after setCamera and the last setSize. Not owned.
    void addOverlayModel(ztut_SpriteModel* sprite);
    // Enters the guide models of the set bits (ztut_GuideFlag) into the scene; none removed.
    void showGuides(int flags) { guides.enterGuides(scene, flags); }
    // Shows the top-level window and the GL widget and makes the widget's GL context. False,
    // with nothing left shown and the reason in openFailure(), when the display has no OpenGL
    // for the widget or no GL context could be made.
    bool open();
    // Why the last open() failed, a sentence for the user; empty when it did not.
    const std::string& openFailure() const { return failure; }
    // One frame: paces, draws unless the frame is skipped, processes pending events; false once
    // no FLTK window is shown. A top-level window found closed leaves full screen first.
    bool update();
    // How the key changed between the last two updates (KEY_IDLE .. KEY_HELD); the character
    // key by its lower-case character, the named key by its zt_NamedKey code.
    zt_KeyStatus keyStatus(int key) const override;
    zt_KeyStatus specialKeyStatus(int code) const override;
    // Switches the mouse camera steps of update() on or off; they move the default camera only.
    // Wheel notches turned while they were off are dropped when they go on.
    void setMouseCameraControl(bool on);
    // Alt+Enter switching between window and full screen.
    ztut_FullScreenSwitcher& fullScreenSwitcher() { return fullScreen; }

    // The GL widget and the top-level window that holds it.
    zt_Window& widget() { return *glWindow; }
    Fl_Window& window() { return *topWindow; }
    // The scene the widget draws, with the default light in its light list.
    zt_Scene& getScene() { return scene; }
    // The camera at (0, 0, 100) looking at the origin, used until setCamera.
    zt_Model& getDefaultCamera() { return defaultCamera; }
    // The axes and grids that showGuides enters.
    ztut_GuideSet& getGuides() { return guides; }

private:
    // Stores the live key states as the previous samples of the statuses.
    void takeKeySnapshot();

    // Previous samples, shared by every game window: 1 down, 0 up.
    static unsigned char previousKeys[ZT_CHARACTER_KEY_COUNT];
    static unsigned char previousNamedKeys[ZT_NAMED_KEY_COUNT];

    // Members go in construction order; frameTimer is destroyed last, after the windows, and
    // restores the timer resolution.
    ztut_FrameTimer frameTimer;
    // Scale 5 and 20 divisions: 50-unit axes and grids from -50 to 50.
    ztut_GuideSet guides;
    ztut_FullScreenSwitcher fullScreen;
    zt_Scene scene;
    // A parallel light shining from the origin along (-1, -1, -1), carried by lightModel.
    zt_Light light{LIGHT_PARALLEL};
    zt_Model defaultCamera;
    zt_Model lightModel;
    std::unique_ptr<Fl_Window> topWindow;
    std::unique_ptr<zt_Window> glWindow;
    // Reads glWindow's mouse and moves defaultCamera, whichever camera the scene uses.
    std::unique_ptr<ztut_MouseCamera> mouseCamera;
    // Frames per second; 0 draws every pass without pacing.
    int fps = 60;
    // Whether update() runs the mouse camera steps.
    bool mouseCameraOn = false;
    // The scene's camera; not owned.
    zt_Model* camera = nullptr;
    std::string failure;
};
