#include <zt/app/GameWindow.h>

#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <FL/Fl.H>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const int ZTUT_INITIAL_SIZE = 512;
// The frame rates measured are those of the last second of the clock.
const uint64_t ZTUT_RATE_WINDOW_MILLISECONDS = 1000;

const char* const ZTUT_NO_GL =
    "This display has no OpenGL support for the game window (an X server needs GLX for it).";
const char* const ZTUT_NO_GL_CONTEXT =
    "OpenGL is offered, but no GL context could be made for the game window.";

// The top-level window, which tells the game window of every change of its size: the window
// system's (the player's, full screen's) as well as the game's own.
class TopWindow : public Fl_Window {
public:
    TopWindow(int width, int height, const char* title, std::function<void()> resized)
        : Fl_Window(width, height, title), onResize(std::move(resized)) {}
    void resize(int x, int y, int width, int height) override {
        Fl_Window::resize(x, y, width, height);
        onResize();
    }

private:
    std::function<void()> onResize;
};

// The GL widget, which lets the game window fit its sprites to the size a frame is drawn at.
class GameWidget : public zt_Window {
public:
    GameWidget(int width, int height, const char* label, std::function<void()> frameComing)
        : zt_Window(0, 0, width, height, label), beforeDraw(std::move(frameComing)) {}

protected:
    void beforeFrame() override { beforeDraw(); }

private:
    std::function<void()> beforeDraw;
};

} // namespace

unsigned char ztut_GameWindow::previousKeys[ZT_CHARACTER_KEY_COUNT] = {};
unsigned char ztut_GameWindow::previousNamedKeys[ZT_NAMED_KEY_COUNT] = {};

ztut_GameWindow::ztut_GameWindow(zt_platform::Clock& frameClock,
                                 zt_platform::DisplaySystem& display)
    : frameTimer(ZTUT_DEFAULT_FRAME_RATE, true, frameClock), fullScreen(display), clock(frameClock),
      lastReading(frameClock.microseconds()), lastWidth(ZTUT_INITIAL_SIZE),
      lastHeight(ZTUT_INITIAL_SIZE) {
    // Assets are named relative to the program's folder; a failure leaves the directory as is.
    zt_platform::setCurrentFolder(zt_platform::programFolder());

    topWindow = std::make_unique<TopWindow>(ZTUT_INITIAL_SIZE, ZTUT_INITIAL_SIZE, "ZTUT Window",
                                            [this] { topWindowResized(); });
    // Created while topWindow collects children, so the widget becomes its child.
    glWindow = std::make_unique<GameWidget>(ZTUT_INITIAL_SIZE, ZTUT_INITIAL_SIZE, "ZT Window",
                                            [this] { refitSprites(); });
    topWindow->end();

    initPresetMaterials();
    lightModel.setShape(&light);
    lightModel.setMaterial(MatWhite);
    lightModel.getMaterial()->setAmbientDiffuse(1.0, 1.0, 1.0);
    lightModel.glMoveTo(0.0, 0.0, 0.0);
    lightModel.glFocus(-1.0, -1.0, -1.0);

    scene.setBlending(true);
    scene.setCamera(&defaultCamera);
    scene.addModel(&lightModel);
    glWindow->setScene(&scene);

    defaultCamera.glMoveTo(0.0, 0.0, 100.0);
    defaultCamera.glFocus(0.0, 0.0, 0.0);
    defaultCamera.glUpvec(0.0, 1.0, 0.0);

    mouseCamera = std::make_unique<ztut_MouseCamera>(glWindow.get(), &defaultCamera);
    camera = &defaultCamera;

    // Statuses before the first update compare against the keys as they are now.
    takeKeySnapshot();
}

ztut_GameWindow::~ztut_GameWindow() {
    fullScreen.toWindow();
    glWindow->hide();
    topWindow->hide();
    mouseCamera.reset();
    // The widget leaves its parent when deleted, so the window does not delete it a second time.
    glWindow.reset();
    topWindow.reset();
}

void ztut_GameWindow::setSize(int width, int height) {
    topWindow->resize(topWindow->x(), topWindow->y(), width, height);
    glWindow->resizeWindow(0, 0, width, height);
    // A window fixed again by setResizable(false) is held at the size the game gives it; FLTK
    // does that itself only for a shown window, and not on every system.
    if (sizeRangeSet && !resizable) topWindow->size_range(width, height, width, height);
}

void ztut_GameWindow::setResizable(bool on) {
    resizable = on;
    sizeRangeSet = true;
    if (on) {
        allowResizing();
        followTopWindow();
        // Sprites fitted while the window was fixed may belong to an older size.
        fittedWidth = 0;
        fittedHeight = 0;
    } else {
        topWindow->size_range(topWindow->w(), topWindow->h(), topWindow->w(), topWindow->h());
    }
}

void ztut_GameWindow::setTitle(const std::string& title) {
    topWindow->copy_label(title.c_str());
}

std::string ztut_GameWindow::getTitle() const {
    const char* title = topWindow->label();
    return title ? title : "";
}

void ztut_GameWindow::setBackgroundColor(double red, double green, double blue) {
    scene.setBackgroundColor(red, green, blue);
}

void ztut_GameWindow::setCamera(zt_Model* model) {
    // The scene's own fallback camera sits at the origin; the game window's is the one to keep.
    camera = model ? model : &defaultCamera;
    scene.setCamera(camera);
}

void ztut_GameWindow::setMouseCameraControl(bool on) {
    // The wheel record adds up every notch until it is taken; notches from before would move
    // the camera all at once.
    if (on && !mouseCameraOn) glWindow->takeWheelDelta();
    mouseCameraOn = on;
}

void ztut_GameWindow::addOverlayModel(ztut_SpriteModel* sprite) {
    if (!sprite) return;
    sprite->fitToView(glWindow.get(), &scene);
    scene.addOverlayModel(sprite);
    forgetRemovedSprites();
    zt_Model* model = sprite;
    if (std::find(sprites.begin(), sprites.end(), model) == sprites.end()) sprites.push_back(model);
}

void ztut_GameWindow::forgetRemovedSprites() {
    // Only the models still in the overlay list are known to exist, and the address of one that
    // went may by now hold another model.
    const std::vector<zt_Model*>& overlays = scene.getOverlayList();
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(),
                                 [&](zt_Model* model) {
                                     return std::find(overlays.begin(), overlays.end(), model) ==
                                            overlays.end();
                                 }),
                  sprites.end());
}

bool ztut_GameWindow::open() {
    failure.clear();
    // Shown anyway, the widget would stay grey, and nothing but FLTK's console line would say why.
    if (!glWindow->can_do()) {
        failure = ZTUT_NO_GL;
        return false;
    }
    topWindow->show();
    glWindow->show();
    if (!glWindow->makeContext()) {
        glWindow->hide();
        topWindow->hide();
        failure = ZTUT_NO_GL_CONTEXT;
        return false;
    }
    fullScreen.attach(topWindow.get(), glWindow.get());
    return true;
}

bool ztut_GameWindow::update() {
    takeKeySnapshot();
    if (fps != 0) frameTimer.wait();
    startFrame();
    const bool shown = runFrame();
    finishFrame();
    return shown;
}

bool ztut_GameWindow::runFrame() {
    if (!topWindow->visible()) {
        // A program may go on after closing its window; the desktop is its player's again.
        fullScreen.toWindow();
        // Hidden or closed: wait for whatever another window needs, and draw nothing.
        Fl::wait();
        return Fl::first_window() != nullptr;
    }
    if (fps == 0 || frameTimer.shouldDraw()) glWindow->requestDraw(true);
    Fl::check();
    if (!Fl::first_window()) return false;
    fullScreen.followKeys(*this);
    if (mouseCameraOn) {
        mouseCamera->panStep();
        mouseCamera->zoomStep();
        mouseCamera->turnStep();
    }
    return true;
}

bool ztut_GameWindow::setFrameRate(int framesPerSecond) {
    if (framesPerSecond < 0)
        return reportError("ztut_GameWindow", "setFrameRate", 1, "Negative Frame Rate Error.");
    if (framesPerSecond != 0) {
        frameTimer.setFrameRate(unsigned(framesPerSecond));
        // Frames that ran unpaced leave behind a schedule that says nothing about the next one.
        if (fps == 0) frameTimer.restartSchedule();
    }
    fps = framesPerSecond;
    return true;
}

void ztut_GameWindow::RateWindow::add(uint64_t millisecond, int count) {
    while (!recent.empty() && recent.front().first + ZTUT_RATE_WINDOW_MILLISECONDS <= millisecond) {
        total -= recent.front().second;
        recent.pop_front();
    }
    if (count == 0) return;
    if (!recent.empty() && recent.back().first == millisecond)
        recent.back().second += count;
    else
        recent.emplace_back(millisecond, count);
    total += count;
}

void ztut_GameWindow::startFrame() {
    const uint64_t now = clock.microseconds();
    previousFrameStart = frameStart;
    // A clock that went back (a scripted one past its wrap) adds no time rather than ages.
    if (now > lastReading) frameStart += now - lastReading;
    lastReading = now;
    if (frames == 0) previousFrameStart = frameStart;
    ++frames;
    frameRate.add(frameStart / 1000u, 1);
}

void ztut_GameWindow::finishFrame() {
    const long drawn = glWindow->drawCount();
    drawRate.add(frameStart / 1000u, int(drawn - drawsSeen));
    drawsSeen = drawn;

    resized = viewWidth() != lastWidth || viewHeight() != lastHeight;
    lastWidth = viewWidth();
    lastHeight = viewHeight();

    closeRequest = closeAsked;
    closeAsked = false;
}

void ztut_GameWindow::allowResizing() {
    // No largest size: the player may maximise the window.
    topWindow->size_range(ZTUT_RESIZABLE_MIN_SIZE, ZTUT_RESIZABLE_MIN_SIZE, 0, 0);
}

void ztut_GameWindow::topWindowResized() {
    // FLTK fixes the size of a window that the program resizes unless one of its widgets is
    // its resizable() one, which FLTK would stretch on its own, full screen too.
    if (resizable) allowResizing();
    followTopWindow();
}

void ztut_GameWindow::followTopWindow() {
    // Full screen keeps the widget at its window size, centred on the black screen.
    if (!resizable || !glWindow || fullScreen.isFullScreen()) return;
    const int width = topWindow->w();
    const int height = topWindow->h();
    if (glWindow->recordedX() == 0 && glWindow->recordedY() == 0 &&
        glWindow->recordedWidth() == width && glWindow->recordedHeight() == height)
        return;
    glWindow->resizeWindow(0, 0, width, height);
}

void ztut_GameWindow::refitSprites() {
    if (!resizable) return;
    const int width = viewWidth();
    const int height = viewHeight();
    if (width == fittedWidth && height == fittedHeight) return;
    fittedWidth = width;
    fittedHeight = height;
    forgetRemovedSprites();
    for (zt_Model* model : sprites) {
        // The game may have entered another model at the address of a sprite that went.
        if (auto* sprite = dynamic_cast<ztut_SpriteModel*>(model))
            sprite->fitToView(glWindow.get(), &scene);
    }
}

void ztut_GameWindow::setCloseControl(bool on) {
    if (on == closeControl) return;
    closeControl = on;
    closeAsked = false;
    if (on) {
        // FLTK's own callback hides the window; a game's own is given back when control ends.
        formerCallback = topWindow->callback();
        formerUserData = topWindow->user_data();
        topWindow->callback(askToClose, this);
    } else {
        topWindow->callback(formerCallback, formerUserData);
    }
}

void ztut_GameWindow::askToClose(Fl_Widget*, void* gameWindow) {
    static_cast<ztut_GameWindow*>(gameWindow)->closeAsked = true;
}

void ztut_GameWindow::close() {
    topWindow->hide();
}

zt_KeyStatus ztut_GameWindow::keyStatus(int key) const {
    if (key < 0 || key >= ZT_CHARACTER_KEY_COUNT) return KEY_IDLE;
    return zt_KeyStatus(previousKeys[key] + 2 * int(glWindow->keyDown(key, false)));
}

zt_KeyStatus ztut_GameWindow::specialKeyStatus(int code) const {
    if (code < 0 || code >= ZT_NAMED_KEY_COUNT) return KEY_IDLE;
    return zt_KeyStatus(previousNamedKeys[code] + 2 * int(glWindow->namedKeyDown(code, false)));
}

void ztut_GameWindow::takeKeySnapshot() {
    for (int key = 0; key < ZT_CHARACTER_KEY_COUNT; ++key)
        previousKeys[key] = glWindow->keyDown(key, false) ? 1 : 0;
    for (int code = 0; code < ZT_NAMED_KEY_COUNT; ++code)
        previousNamedKeys[code] = glWindow->namedKeyDown(code, false) ? 1 : 0;
}
