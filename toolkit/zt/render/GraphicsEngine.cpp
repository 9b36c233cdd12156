/*
 * Draws a scene frame by frame in fixed-function GL, in an order that matters: projection and
 * scene state first, then the clear, the camera, the lights, the models and last the overlays. The
 * camera's inverse transform stays on the modelview stack while lights and models are placed on
 * top of it. Scene id, projection version and engine generation decide what a frame must set
 * again. A shared state record lets the face and texture drawers skip repeated GL calls, so it has
 * to be forgotten wherever other code may have changed that state.
 */
#include <zt/render/GraphicsEngine.h>

#include "GLCheck_internal.h"
#include "StateRecord_internal.h"

#include <zt/scene/DisplayLink.h>
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

using namespace zt_render_internal;

namespace {

// Shared by every engine of the process: a second engine or a texture release raises it past 2,
// after which every frame re-applies viewport and projection.
int engineGeneration = 1;

// Scene angles are in radians and GL takes degrees: pi / 2 becomes 90.
constexpr double DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;
constexpr double DEFAULT_FOVY_DEGREES = 40.0;
constexpr double DEFAULT_NEAR = 1.0;
constexpr double DEFAULT_FAR = 6000.0;

// A window of no height gets the aspect of a square rather than a division by zero.
double aspectOf(int width, int height) {
    // An 800 by 600 window gives 1.333; the cast keeps the division from truncating to 1.
    return height > 0 ? double(width) / double(height) : 1.0;
}

bool isTextureShape(int32_t type) {
    return type == TYPE_RECTTEXTURE || type == TYPE_TRITEXTURE || type == TYPE_MESHTEXTURE ||
           type == TYPE_IFSTEXTURE;
}

void setLightColor(GLenum light, GLenum which, const zt_Color& c) {
    const GLfloat rgba[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glLightfv(light, which, rgba);
}

// For GL_POSITION, w = 1 makes the vector a place and w = 0 a direction. GL_SPOT_DIRECTION reads
// only the first three values.
void setLightVector(GLenum light, GLenum which, const zt_HVector& v, double w) {
    const GLfloat xyzw[4] = {GLfloat(v.x), GLfloat(v.y), GLfloat(v.z), GLfloat(w)};
    glLightfv(light, which, xyzw);
}

// GL divides the light by constant + linear * d + quadratic * d * d. With 1, 0 and 0.25, a vertex
// at distance 2 gets half the light.
void setAttenuation(GLenum light, const zt_Light& shape) {
    glLightf(light, GL_LINEAR_ATTENUATION, GLfloat(shape.getAttenuation(LIGHT_ATTENUATION_LINEAR)));
    glLightf(light, GL_QUADRATIC_ATTENUATION,
             GLfloat(shape.getAttenuation(LIGHT_ATTENUATION_QUADRATIC)));
    glLightf(light, GL_CONSTANT_ATTENUATION,
             GLfloat(shape.getAttenuation(LIGHT_ATTENUATION_CONSTANT)));
}

} // namespace

// The two drawers keep a plain pointer to this engine's record, which the engine owns. The point
// and line drawers get none, which is why drawShape forgets the record after using them.
zt_GraphicsEngine::zt_GraphicsEngine() : drawState(std::make_unique<StateRecord>()) {
    faceDraw.useDrawState(drawState.get());
    textureDraw.useDrawState(drawState.get());
}

// Defined here because unique_ptr needs the complete StateRecord to delete it, and the header only
// declares that class.
zt_GraphicsEngine::~zt_GraphicsEngine() = default;

void zt_GraphicsEngine::init(int width, int height) {
    // The first engine takes 1 and leaves the counter at 2; a second takes 2 and leaves 3, which
    // makes draw re-apply the projection in both engines.
    engineID = engineGeneration++;
    sceneID = -1;
    projectionStamp = -1;
    this->width = width;
    this->height = height;
    resizeFlag = false;
    textureEnabled = false;
    setArrayMode(true);
    textureDraw.setTextureCacheMode(true);
}

// Only stores the size and makes no GL call, so no context needs to be current here.
void zt_GraphicsEngine::resize(int width, int height) {
    this->width = width;
    this->height = height;
    resizeFlag = true;
}

void zt_GraphicsEngine::setArrayMode(bool on) {
    arrayMode = on;
    pointDraw.setArrayMode(on);
    lineDraw.setArrayMode(on);
    faceDraw.setArrayMode(on);
    textureDraw.setArrayMode(on);
}

void zt_GraphicsEngine::releaseTextures() {
    zt_TextureDraw::releaseAllTextures();
    // No engine's own id changes, but with a single engine the counter goes from 2 to 3, past the
    // limit draw tests.
    ++engineGeneration;
}

int zt_GraphicsEngine::getEngineGeneration() {
    return engineGeneration;
}

bool zt_GraphicsEngine::isGLCheckOn() {
    return ZT_GL_CHECK != 0;
}

void zt_GraphicsEngine::initGL() {
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    // Model matrices may scale, which would stretch the normals too; GL brings them back to unit
    // length before lighting.
    glEnable(GL_NORMALIZE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    // Pushes filled polygons slightly back in depth, so that lines and points drawn on the same
    // surface are not hidden by it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    // Image rows are packed without padding: an RGB row 3 pixels wide takes 9 bytes, where GL's
    // default alignment of 4 would expect 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    // Fragments with an alpha of 0.01 or less are dropped whole, so they leave no depth behind to
    // hide what is drawn later.
    glAlphaFunc(GL_GREATER, 0.01f);
    checkGL("initGL");
    // A new context starts with an identity projection and its texture switch off.
    resizeFlag = true;
    textureEnabled = false;
    drawState->forget();
    pointSmoothPaused = false;
    lineSmoothPaused = false;
}

void zt_GraphicsEngine::draw() {
    // Reads errors left from before the frame first, so they are not blamed on one of the engine's
    // own passes.
    checkGL("draw", GL_CHECK_BEFORE_FRAME);
    // Whatever ran since the last frame may have changed GL state.
    drawState->forget();
    if (resizeFlag || engineGeneration > 2) {
        setProjection();
        resizeFlag = false;
        checkGL("setProjection");
    }
    // Must come before glClear, which fills with the clear colour set here. A scene not seen
    // before also sets the projection from here, even when no resize is pending.
    applySceneState(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    checkGL("applySceneState");
    glMatrixMode(GL_MODELVIEW);
    // The base matrix is loaded only by setProjection, which many frames skip. Without the push
    // and pop, each camera transform would pile up on the last one.
    glPushMatrix();
    if (scene) applyCamera(scene->getCamera());
    checkGL("applyCamera");
    drawModels();
    glPopMatrix();
    glFlush();
    checkGL("draw");
}

// Loads both matrix stacks afresh and leaves GL_MODELVIEW current, so it must not run between the
// push and pop of a frame.
void zt_GraphicsEngine::setProjection() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (scene)
        applyProjection(scene->getProjection());
    else
        gluPerspective(DEFAULT_FOVY_DEGREES, aspectOf(width, height), DEFAULT_NEAR, DEFAULT_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Eye at the origin, looking down -z with y up: this is GL's own default view, so the base
    // matrix is the identity.
    gluLookAt(0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);
}

// Multiplies onto the identity that setProjection has loaded. A null projection, an unknown mode,
// or a mode that does not fit the object's class leaves that identity in place.
void zt_GraphicsEngine::applyProjection(const zt_ProjectBase* projection) {
    if (!projection) return;
    switch (projection->getMode()) {
    case PROJ_PERSPECTIVE:
        // The aspect comes from the window, not from the projection, so a resize changes it. The
        // box projections below use their own edges and ignore the window's shape.
        if (const auto* p = dynamic_cast<const zt_Perspective*>(projection))
            gluPerspective(p->getFovy() * DEGREES_PER_RADIAN, aspectOf(width, height), p->getNear(),
                           p->getFar());
        break;
    case PROJ_FRUSTUM:
        if (const auto* f = dynamic_cast<const zt_ProjectBox*>(projection))
            glFrustum(f->getLeft(), f->getRight(), f->getBottom(), f->getTop(), f->getNear(),
                      f->getFar());
        break;
    case PROJ_ORTHO:
        if (const auto* o = dynamic_cast<const zt_ProjectBox*>(projection))
            glOrtho(o->getLeft(), o->getRight(), o->getBottom(), o->getTop(), o->getNear(),
                    o->getFar());
        break;
    default:
        break;
    }
}

void zt_GraphicsEngine::applySceneState(bool resetProjection) {
    if (!scene) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    auto* full = dynamic_cast<zt_Scene*>(scene);
    bool fogChanged = false;
    // Same scene and same projection version as last time: the projection stands, and fog is sent
    // again only if the scene reports a change. Blending and background are set on each call for a
    // full scene.
    if (scene->getID() == sceneID && scene->getProjectionVersion() == projectionStamp) {
        if (!full) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            return;
        }
        fogChanged = full->fogChanged();
    } else {
        sceneID = scene->getID();
        projectionStamp = scene->getProjectionVersion();
        if (resetProjection) setProjection();
        if (!full) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            return;
        }
        // The answer is dropped, since a newly seen scene applies its fog whatever it says.
        full->fogChanged();
        fogChanged = true;
    }
    if (full->getBlending())
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    if (fogChanged) applyFog(*full);
    const zt_Color background = full->getBackgroundColor();
    // The background's own alpha is not used; the window is cleared opaque.
    glClearColor(background.getR(), background.getG(), background.getB(), 1.0f);
}

void zt_GraphicsEngine::applyFog(const zt_Scene& fogScene) {
    GLint mode = 0;
    switch (fogScene.getFogMode()) {
    case FOG_LINEAR:
        mode = GL_LINEAR;
        break;
    case FOG_EXP:
        mode = GL_EXP;
        break;
    case FOG_EXP2:
        mode = GL_EXP2;
        break;
    default:
        // Any other mode switches fog off, which also ends fog left on by an earlier scene.
        glDisable(GL_FOG);
        return;
    }
    GLenum hint = GL_DONT_CARE;
    if (fogScene.getFogHint() == FOG_HINT_FASTEST) hint = GL_FASTEST;
    if (fogScene.getFogHint() == FOG_HINT_NICEST) hint = GL_NICEST;
    const zt_Color& c = fogScene.getFogColor();
    const GLfloat color[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glFogi(GL_FOG_MODE, mode);
    glHint(GL_FOG_HINT, hint);
    // All parameters are sent whatever the mode: GL uses start and end for linear fog and density
    // for the two exponential kinds.
    glFogf(GL_FOG_START, GLfloat(fogScene.getFogStart()));
    glFogf(GL_FOG_END, GLfloat(fogScene.getFogEnd()));
    glFogf(GL_FOG_DENSITY, GLfloat(fogScene.getFogDensity()));
    glFogfv(GL_FOG_COLOR, color);
    glEnable(GL_FOG);
}

// Builds the inverse of the camera's world transform: the opposite turns in the reverse order of
// applyModelMatrix, then the move back, from the camera itself up to its outermost parent. Scales
// are left out. A null camera leaves the view at the origin.
void zt_GraphicsEngine::applyCamera(const zt_Model* model) {
    for (; model; model = model->getParent()) {
        const zt_Angle a = model->getAngle();
        const zt_HVector p = model->getPosition();
        glRotated(a.b * DEGREES_PER_RADIAN, 0.0, 0.0, 1.0);
        glRotated(-a.p * DEGREES_PER_RADIAN, 1.0, 0.0, 0.0);
        glRotated(a.h * DEGREES_PER_RADIAN, 0.0, 1.0, 0.0);
        glTranslated(-p.x, -p.y, -p.z);
    }
}

// Recurses to the outermost parent first, so each model is placed in its parent's space. GL
// applies the last call to a vertex first: scale, the b, p and h turns, then the move. A parent's
// scale therefore also stretches its children's offsets: scale 2 puts a child at x = 3 six units
// away.
void zt_GraphicsEngine::applyModelMatrix(const zt_Model& model) {
    if (const zt_Model* parent = model.getParent()) applyModelMatrix(*parent);
    const zt_Angle a = model.getAngle();
    const zt_HVector p = model.getPosition();
    glTranslated(p.x, p.y, p.z);
    // A turn by no angle is the identity; GL would still multiply by it.
    if (a.h != 0.0) glRotated(-a.h * DEGREES_PER_RADIAN, 0.0, 1.0, 0.0);
    if (a.p != 0.0) glRotated(a.p * DEGREES_PER_RADIAN, 1.0, 0.0, 0.0);
    if (a.b != 0.0) glRotated(-a.b * DEGREES_PER_RADIAN, 0.0, 0.0, 1.0);
    if (model.getScaleMode()) {
        // The overall factor multiplies each axis factor: 2 overall and 3 along x gives 6 along x.
        const double s = model.getScale();
        glScaled(s * model.getScale(AXIS_X), s * model.getScale(AXIS_Y),
                 s * model.getScale(AXIS_Z));
    }
}

// GL transforms a light's position by the modelview matrix current at the call, so this must run
// after applyCamera and before any model matrix is pushed. It needs a scene. False means that the
// frame is drawn unlit.
bool zt_GraphicsEngine::applyLights() {
    // All are switched off first, so a light from a longer list in an earlier frame does not keep
    // shining.
    for (int i = 0; i < ZT_ENGINE_MAX_LIGHTS; ++i)
        glDisable(GL_LIGHT0 + i);
    const std::vector<zt_Model*>& lights = scene->getLightList();
    if (lights.empty()) return false;
    const int count = std::min<int>(ZT_ENGINE_MAX_LIGHTS, static_cast<int>(lights.size()));
    for (int i = 0; i < count; ++i) {
        const zt_Model& model = *lights[i];
        const GLenum light = GL_LIGHT0 + i;
        const zt_Material& material = *model.getInheritedMaterial();
        setLightColor(light, GL_AMBIENT, *material.getAmbient());
        setLightColor(light, GL_DIFFUSE, *material.getDiffuse());
        setLightColor(light, GL_SPECULAR, *material.getSpecular());
        const auto* shape = dynamic_cast<const zt_Light*>(model.getShape());
        // A light model whose shape is missing or is no zt_Light counts as a parallel light.
        const int kind = shape ? shape->getLightType() : LIGHT_PARALLEL;
        if (kind == LIGHT_POINT && shape) {
            setLightVector(light, GL_POSITION, model.getGlobalPosition(), 1.0);
            setAttenuation(light, *shape);
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        } else if (kind == LIGHT_SPOT && shape) {
            setLightVector(light, GL_POSITION, model.getGlobalPosition(), 1.0);
            setLightVector(light, GL_SPOT_DIRECTION, model.getGlobalVec(), 0.0);
            setAttenuation(light, *shape);
            glLightf(light, GL_SPOT_EXPONENT, GLfloat(shape->getSpotExponent()));
            glLightf(light, GL_SPOT_CUTOFF, GLfloat(shape->getSpotCutOff() * DEGREES_PER_RADIAN));
        } else {
            const zt_HVector d = model.getGlobalVec();
            // With w = 0 GL expects the direction towards the light, the opposite of where it
            // shines: a light facing (0, -1, 0) is sent as (0, 1, 0).
            setLightVector(light, GL_POSITION, zt_HVector(-d.x, -d.y, -d.z, 0.0), 0.0);
            // A spot light may have had this GL light the frame before.
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        }
        glEnable(light);
    }
    return true;
}

void zt_GraphicsEngine::drawModels() {
    if (!scene) return;
    const bool lighting = applyLights();
    checkGL("applyLights");
    textureDraw.resetBindCache();
    for (zt_Model* model : scene->getModelList())
        if (model) drawModel(*model, lighting);
    checkGL("drawModels");
    drawOverlays(lighting);
    resumeSmoothing();
}

// Runs after the models with the depth test off, which also stops depth writes, so overlays cover
// the scene and a later overlay covers an earlier one.
void zt_GraphicsEngine::drawOverlays(bool lighting) {
    const std::vector<zt_Model*>& overlays = scene->getOverlayList();
    if (overlays.empty()) return;
    glDisable(GL_DEPTH_TEST);
    for (zt_Model* model : overlays)
        if (model) drawModel(*model, lighting);
    glEnable(GL_DEPTH_TEST);
    checkGL("drawOverlays");
}

// Point and line smoothing leave filled polygons as they are, but while either is on, Mesa's
// software renderer sends every draw call down a slower path (several microseconds each, most of
// the cost of a small mesh), on which a flat-shaded draw can also leave the next smooth-shaded
// one flat when polygon offset is on. In array mode they are therefore off while faces are
// drawn, textured or not, and on again before points, lines, other textures, the draw hooks of
// any class derived from zt_Model (which may draw lines or points of their own) and the end of
// the frame. Immediate mode is left as it was: without smoothing that renderer splits
// smooth-shaded quads one rounding step differently, and the two modes would no longer give the
// same pixels.
void zt_GraphicsEngine::pauseSmoothing() {
    // Only the first face draw in a row gets past this line, which saves the glIsEnabled queries
    // for the rest.
    if (drawState->isSmoothingOff()) return;
    // Asked, not assumed: code outside the engine may have switched them.
    if (glIsEnabled(GL_POINT_SMOOTH)) {
        glDisable(GL_POINT_SMOOTH);
        pointSmoothPaused = true;
    }
    if (glIsEnabled(GL_LINE_SMOOTH)) {
        glDisable(GL_LINE_SMOOTH);
        lineSmoothPaused = true;
    }
    drawState->setSmoothingOff(true);
}

// May be called when nothing is paused. It switches on only what pauseSmoothing switched off, so
// smoothing disabled elsewhere stays disabled.
void zt_GraphicsEngine::resumeSmoothing() {
    if (pointSmoothPaused) glEnable(GL_POINT_SMOOTH);
    if (lineSmoothPaused) glEnable(GL_LINE_SMOOTH);
    pointSmoothPaused = false;
    lineSmoothPaused = false;
    drawState->setSmoothingOff(false);
}

// Both hooks run under the model's own matrix, and a model without a shape skips them along with
// the drawing. For hooks that are not quiet, smoothing is restored before each call and the record
// forgotten after it.
void zt_GraphicsEngine::drawModel(zt_Model& model, bool lighting) {
    zt_Shape* shape = model.getShape();
    if (!shape) return;
    glPushMatrix();
    applyModelMatrix(model);
    const bool quiet = hasQuietHooks(model);
    if (!quiet) resumeSmoothing();
    model.beforeDraw();
    if (!quiet) drawState->forget();
    const int32_t type = shape->getObjectType();
    if (isTextureShape(type)) {
        if (arrayMode && type == TYPE_IFSTEXTURE)
            pauseSmoothing();
        else
            resumeSmoothing();
        // textureEnabled mirrors GL's switch across models and frames, so a run of textured models
        // turns it on once; drawShape turns it off again.
        if (!textureEnabled) glEnable(GL_TEXTURE_2D);
        textureEnabled = true;
        textureDraw.drawTexture(model, lighting);
    } else {
        drawShape(model, lighting);
    }
    if (!quiet) resumeSmoothing();
    model.afterDraw();
    if (!quiet) drawState->forget();
    glPopMatrix();
}

void zt_GraphicsEngine::drawShape(zt_Model& model, bool lighting) {
    const int drawMode = model.getDrawMode();
    // Nothing to draw: GL state, the texture switch included, stays as the previous model left it.
    if (drawMode == 0) return;
    if (textureEnabled) {
        glDisable(GL_TEXTURE_2D);
        textureEnabled = false;
    }
    // Faces go first, so that the model's points and lines land on top of its own filled polygons.
    if (drawMode & DRAW_FACES) {
        if (arrayMode) pauseSmoothing();
        faceDraw.drawFace(model, lighting, drawMode);
    }
    if (drawMode & (DRAW_POINTS | DRAW_LINES)) {
        resumeSmoothing();
        if (drawMode & DRAW_POINTS) pointDraw.drawPoint(model);
        if (drawMode & DRAW_LINES) lineDraw.drawLine(model);
        // They switch lighting off and point the vertex array at other data.
        drawState->forget();
    }
    // Puts the frame's lighting back for the next model, whichever parts of this one were drawn.
    drawState->setLighting(lighting);
}
