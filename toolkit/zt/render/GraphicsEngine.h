#pragma once
// Turns one scene into fixed-function OpenGL calls: projection, scene state, camera, up to eight
// lights, the models with depth test and the overlays without. The caller's GL context must be
// current; the engine never makes contexts or swaps buffers.
//
// Within a frame the engine leaves out face state it has set already for the model before (sides,
// shade model, arrays, lighting, material). It sets everything again after the draw hooks of any
// class derived from zt_Model, so hooks may change GL state freely. In array mode point and line
// smoothing are off while faces are drawn; the hooks of a class derived from zt_Model always
// run with them as initGL left them (on), and so does the rest of the frame.

#include <zt/render/FaceDraw.h>
#include <zt/render/LineDraw.h>
#include <zt/render/PointDraw.h>
#include <zt/render/TextureDraw.h>

#include <memory>

class zt_DisplayLink;
class zt_Model;
class zt_ProjectBase;
class zt_Scene;

namespace zt_render_internal {
class StateRecord;
}

// GL lights the engine drives; lights beyond these in the light list are ignored.
constexpr int ZT_ENGINE_MAX_LIGHTS = 8;

class zt_GraphicsEngine {
public:
    // No scene; call init before the first frame.
    zt_GraphicsEngine();
    virtual ~zt_GraphicsEngine();
    zt_GraphicsEngine(const zt_GraphicsEngine&) = delete;
    zt_GraphicsEngine& operator=(const zt_GraphicsEngine&) = delete;

    // Takes the next engine generation, forgets the scene state seen, stores the window size
    // (pixels), switches array mode and the texture bind cache on.
    void init(int width, int height);
    // The scene drawn from now on (not owned; null clears to black).
    void setScene(zt_DisplayLink* scene) { this->scene = scene; }
    zt_DisplayLink* getScene() const { return scene; }
    // The window's new size in pixels; the next frame re-applies viewport and projection.
    void resize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Sets the fixed GL state of a new context.
    void initGL();
    // Draws one frame of the scene into the current context.
    void draw();

    // On: meshes go to GL as whole vertex arrays; off: vertex by vertex. Passed to all drawers.
    void setArrayMode(bool on);
    bool getArrayMode() const { return arrayMode; }
    // The texture drawer's bind cache.
    void setTextureCacheMode(bool on) { textureDraw.setTextureCacheMode(on); }
    bool getTextureCacheMode() const { return textureDraw.getTextureCacheMode(); }
    // Deletes every GL texture made from an image (process-wide) and counts a new generation.
    void releaseTextures();

    // The process-wide generation counter: 1 at start, raised by every init and texture
    // release. Above 2 every frame re-applies viewport and projection.
    static int getEngineGeneration();
    // The generation taken by this engine's init.
    int getEngineID() const { return engineID; }
    // Whether this build checks for GL errors (the ZT_GL_CHECK build option, on in test and
    // sanitizer builds): after initGL and each pass of a frame the engine reads GL's error flags
    // and files a report with the error service for each, class "zt_GraphicsEngine", the pass as
    // method, code 1, or code 2 with method "draw" for errors pending when the frame began.
    static bool isGLCheckOn();

private:
    void setProjection();
    void applyProjection(const zt_ProjectBase* projection);
    void applySceneState(bool resetProjection);
    void applyFog(const zt_Scene& fogScene);
    void applyCamera(const zt_Model* model);
    void applyModelMatrix(const zt_Model& model);
    bool applyLights();
    void drawModels();
    void drawOverlays(bool lighting);
    void drawModel(zt_Model& model, bool lighting);
    void drawShape(zt_Model& model, bool lighting);
    void pauseSmoothing();
    void resumeSmoothing();

    zt_PointDraw pointDraw;
    zt_LineDraw lineDraw;
    zt_FaceDraw faceDraw;
    zt_TextureDraw textureDraw;
    // What the face drawer has set of GL state in this frame (kept apart: folder-private).
    std::unique_ptr<zt_render_internal::StateRecord> drawState;
    int engineID = 0;
    zt_DisplayLink* scene = nullptr;
    int sceneID = -1;
    int projectionStamp = -1;
    int width = 0;
    int height = 0;
    bool arrayMode = false;
    bool resizeFlag = false;
    bool textureEnabled = false;
    // Point or line smoothing the engine switched off for faces and will switch on again.
    bool pointSmoothPaused = false;
    bool lineSmoothPaused = false;
};
