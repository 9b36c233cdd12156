#pragma once
// Turns one scene into fixed-function OpenGL calls: projection, scene state, camera, up to eight
// lights, the models with depth test and the overlays without. The caller's GL context must be
// current; the engine never makes contexts or swaps buffers.

#include <zt/render/FaceDraw.h>
#include <zt/render/LineDraw.h>
#include <zt/render/PointDraw.h>
#include <zt/render/TextureDraw.h>

class zt_DisplayLink;
class zt_Model;
class zt_ProjectBase;
class zt_Scene;

// GL lights the engine drives; lights beyond these in the light list are ignored.
constexpr int ZT_ENGINE_MAX_LIGHTS = 8;

class zt_GraphicsEngine {
public:
    // No scene; call init before the first frame.
    zt_GraphicsEngine() = default;
    virtual ~zt_GraphicsEngine() = default;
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

private:
    void setProjection();
    void applyProjection(const zt_ProjectBase* projection);
    void applySceneState(bool resetProjection);
    void applyFog(const zt_Scene& fogScene);
    void applyCamera(const zt_Model* model);
    void applyModelMatrix(const zt_Model& model);
    bool applyLights();
    void drawModels();
    void drawModel(zt_Model& model, bool lighting);
    void drawShape(zt_Model& model, bool lighting);

    zt_PointDraw pointDraw;
    zt_LineDraw lineDraw;
    zt_FaceDraw faceDraw;
    zt_TextureDraw textureDraw;
    int engineID = 0;
    zt_DisplayLink* scene = nullptr;
    int sceneID = -1;
    int projectionStamp = -1;
    int width = 0;
    int height = 0;
    bool arrayMode = false;
    bool resizeFlag = false;
    bool textureEnabled = false;
};
