#include "app/GameWindow.h"

#include "image/SpriteModel.h"
#include "platform/Platform.h"

#include <FL/Fl.H>

namespace {

const int ZTUT_INITIAL_SIZE = 512;

} // namespace

ztut_GameWindow::ztut_GameWindow() : frameTimer(60, true) {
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

    camera = &defaultCamera;
}

ztut_GameWindow::~ztut_GameWindow() {
    glWindow->hide();
    topWindow->hide();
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

void ztut_GameWindow::addOverlayModel(ztut_SpriteModel* sprite) {
    if (!sprite) return;
    sprite->fitToView(glWindow.get(), &scene);
    scene.addOverlayModel(sprite);
}

void ztut_GameWindow::open() {
    topWindow->show();
    glWindow->show();
}

bool ztut_GameWindow::update() {
    if (fps != 0) frameTimer.wait();
    if (!topWindow->visible()) {
        // Hidden or closed: wait for whatever another window needs, and draw nothing.
        Fl::wait();
        return Fl::first_window() != nullptr;
    }
    if (fps == 0 || frameTimer.shouldDraw()) glWindow->requestDraw(true);
    Fl::check();
    if (!Fl::first_window()) return false;
    return true;
}
