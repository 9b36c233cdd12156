#include <zt/app/GameWindow.h>

#include <zt/app/SpriteModel.h>
#include <zt/platform/Platform.h>

#include <FL/Fl.H>

namespace {

const int ZTUT_INITIAL_SIZE = 512;

const char* const ZTUT_NO_GL =
    "This display has no OpenGL support for the game window (an X server needs GLX for it).";
const char* const ZTUT_NO_GL_CONTEXT =
    "OpenGL is offered, but no GL context could be made for the game window.";

} // namespace

unsigned char ztut_GameWindow::previousKeys[ZT_CHARACTER_KEY_COUNT] = {};
unsigned char ztut_GameWindow::previousNamedKeys[ZT_NAMED_KEY_COUNT] = {};

ztut_GameWindow::ztut_GameWindow(ztut_FrameClock& clock, zt_platform::DisplaySystem& display)
    : frameTimer(60, true, clock), fullScreen(display) {
    // Assets are named relative to the program's folder; a failure leaves the directory as is.
    zt_platform::setCurrentFolder(zt_platform::programFolder());

    topWindow = std::make_unique<Fl_Window>(ZTUT_INITIAL_SIZE, ZTUT_INITIAL_SIZE, "ZTUT Window");
    // Created while topWindow collects children, so the widget becomes its child.
    glWindow = std::make_unique<zt_Window>(0, 0, ZTUT_INITIAL_SIZE, ZTUT_INITIAL_SIZE, "ZT Window");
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

    fps = 60;
    frameTimer.setSkipMode(true);
    frameTimer.setFrameRate(60);

    defaultCamera.glMoveTo(0.0, 0.0, 100.0);
    defaultCamera.glFocus(0.0, 0.0, 0.0);
    defaultCamera.glUpvec(0.0, 1.0, 0.0);

    mouseCamera = std::make_unique<ztut_MouseCamera>(glWindow.get(), &defaultCamera);
    mouseCameraOn = false;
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
