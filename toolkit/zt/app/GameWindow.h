#pragma once
// The one object a game needs for a paced 3D view: a top-level FLTK window filled by the GL
// widget, and a frame loop step that paces, draws and processes window events.

#include <zt/app/FrameTimer.h>
#include <zt/app/FullScreenSwitcher.h>
#include <zt/app/KeyState.h>
#include <zt/app/MouseCamera.h>
#include <zt/app/Window.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/util/GuideSet.h>

#include <FL/Fl_Window.H>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ztut_SpriteModel;

// Frames per second a new game window paces to.
const int ZTUT_DEFAULT_FRAME_RATE = 60;
// The smallest width and height the player can give a resizable game window, in pixels.
const int ZTUT_RESIZABLE_MIN_SIZE = 64;

class ztut_GameWindow : public ztut_KeySource {
public:
    // Builds the windows hidden and makes the program's folder the current directory. Frames
    // are paced and timed on `clock` and full screen asks `display` (both must outlive the
    // window); tests give scripted ones.
    explicit ztut_GameWindow(zt_platform::Clock& clock = zt_platform::systemClock(),
                             zt_platform::DisplaySystem& display = zt_platform::displaySystem());
    // Leaves full screen first, so that the display mode and the other windows are put back.
    ~ztut_GameWindow() override;
    ztut_GameWindow(const ztut_GameWindow&) = delete;
    ztut_GameWindow& operator=(const ztut_GameWindow&) = delete;

    // Resizes the top-level window at its position and the GL widget to fill it, in pixels.
    void setSize(int width, int height);
    // With on, the player may resize the top-level window (down to ZTUT_RESIZABLE_MIN_SIZE) and
    // the view follows it: the GL widget fills it, the viewport and the projection's aspect
    // take the new size, and the sprites entered with addOverlayModel are fitted again before
    // the next frame, one unit still a pixel. Call it before open(): Windows gives a window its
    // resizing frame when it is shown. Off, the default, keeps the size fixed and every sprite
    // at the pixel scale it was fitted at.
    void setResizable(bool on);
    bool isResizable() const { return resizable; }
    // Whether the view's size changed in the last update() or since the one before it (the
    // player resized the window, or the game called setSize); the place to move sprites that
    // keep to an edge of the view.
    bool sizeChanged() const { return resized; }
    // The view's (the GL widget's) size in pixels.
    int viewWidth() const { return glWindow->recordedWidth(); }
    int viewHeight() const { return glWindow->recordedHeight(); }
    // The title of the top-level window, UTF-8; "ZTUT Window" until set.
    void setTitle(const std::string& title);
    std::string getTitle() const;
    // Background colour of the view, components in 0..1.
    void setBackgroundColor(double red, double green, double blue);
    // The model the view is drawn from; null returns to the default camera.
    void setCamera(zt_Model* model);
    zt_Model* getCamera() const { return camera; }
    // Enters a model into the scene (a light model into its light list); not owned.
    void addModel(zt_Model* model) { scene.addModel(model); }
    // Fits the sprite to the widget's current size and the current camera and projection, then
    // enters it into the overlay list; add it after setCamera and, unless the window is
    // resizable, after the last setSize. Not owned.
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

    // Frames per second that update() paces to, from the next update() on, the schedule
    // starting from now; 0 draws every pass without pacing. False, with a report and the rate
    // unchanged, for a negative rate.
    bool setFrameRate(int framesPerSecond);
    int getFrameRate() const { return fps; }
    // The clock, in seconds on the window's clock (its microseconds), as of the start of the
    // last update()'s frame, taken after its pacing: the time since the window was built, and
    // the time since the frame before started (0 until the second update()).
    double timeSinceStart() const { return double(frameStart) / 1e6; }
    double frameDuration() const { return double(frameStart - previousFrameStart) / 1e6; }
    // The updates whose frames started in the last second, up to and with the last one, and
    // those among them in which the view was drawn; fewer when frames are skipped. In the first
    // second of the window, the frames so far.
    int measuredFrameRate() const { return frameRate.total; }
    int measuredDrawRate() const { return drawRate.total; }
    // Updates since the window was built.
    long frameCount() const { return frames; }

    // With on, Escape and the close box no longer end the game: they set closeRequested() and
    // the game ends with close() when it decides to. Off, the default, they hide the window and
    // the next update() returns false.
    void setCloseControl(bool on);
    bool hasCloseControl() const { return closeControl; }
    // Whether the player asked to close (Escape, the close box) in the last update() or since
    // the one before it; only under setCloseControl(true).
    bool closeRequested() const { return closeRequest; }
    // Ends the game as Escape does by default: hides the window, so that the next update()
    // returns false.
    void close();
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
    // Frames counted over the last second of the window's clock.
    struct RateWindow {
        // (millisecond, frames) of the last second, oldest first: at most 1000 entries however
        // fast the loop runs.
        std::deque<std::pair<uint64_t, int>> recent;
        int total = 0;
        // Counts `count` frames at `millisecond` (never earlier than the last one) and lets
        // those of more than a second before go.
        void add(uint64_t millisecond, int count);
    };

    // Stores the live key states as the previous samples of the statuses.
    void takeKeySnapshot();
    // Reads the clock for a new frame after its pacing.
    void startFrame();
    // The part of update() after the pacing; false once no FLTK window is shown.
    bool runFrame();
    // What the frame drew, whether the view's size changed and whether the player asked to
    // close, for the game to read until the next update().
    void finishFrame();
    // Lets the player resize the top-level window down to ZTUT_RESIZABLE_MIN_SIZE.
    void allowResizing();
    // Called by the top-level window after every change of its size.
    void topWindowResized();
    // Gives the GL widget the top-level window's size when it follows the window.
    void followTopWindow();
    // Drops the sprites that are no longer in the overlay list.
    void forgetRemovedSprites();
    // Fits the sprites entered with addOverlayModel again when the view's size is not the one
    // they were fitted at; run before each frame of a resizable window.
    void refitSprites();
    // The top-level window's callback under close control: Escape and the close box.
    static void askToClose(Fl_Widget* window, void* gameWindow);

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
    int fps = ZTUT_DEFAULT_FRAME_RATE;
    // Whether update() runs the mouse camera steps.
    bool mouseCameraOn = false;
    // The scene's camera; not owned.
    zt_Model* camera = nullptr;
    std::string failure;

    // The clock: its reading at construction or at the last frame start, and the frame starts
    // in microseconds since construction.
    zt_platform::Clock& clock;
    uint64_t lastReading;
    uint64_t frameStart = 0;
    uint64_t previousFrameStart = 0;
    long frames = 0;
    long drawsSeen = 0;
    RateWindow frameRate;
    RateWindow drawRate;

    // Resizing: whether the widget follows the top-level window, whether the game set the
    // window's size range, the view's size at the last frame's end, whether it changed then,
    // the sprites addOverlayModel fitted (not owned; only those still in the overlay list are
    // touched) and the size they were fitted at.
    bool resizable = false;
    bool sizeRangeSet = false;
    int lastWidth;
    int lastHeight;
    bool resized = false;
    std::vector<zt_Model*> sprites;
    int fittedWidth = 0;
    int fittedHeight = 0;

    // Closing: whether the game decides, the top-level window's callback before it did, a
    // request since the last frame's end, and the one shown to the game.
    bool closeControl = false;
    Fl_Callback* formerCallback = nullptr;
    void* formerUserData = nullptr;
    bool closeAsked = false;
    bool closeRequest = false;
};
