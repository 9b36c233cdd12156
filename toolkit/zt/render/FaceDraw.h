#pragma once
// Fills a model's polygons with its materials under the frame's lighting: smooth with vertex
// normals or flat with face normals, from whole vertex arrays or vertex by vertex; textured
// meshes take their texture coordinates along.

class zt_GraphicsEngine;
class zt_IndexFaceSet;
class zt_Model;
class zt_TextureDraw;

namespace zt_render_internal {
class StateRecord;
}

class zt_FaceDraw {
public:
    virtual ~zt_FaceDraw() = default;

    // Draws the faces of the model's indexed face set; drawMode holds the model's DRAW_* bits,
    // lighting whether the frame's lights are on. The model's matrix must be current.
    void drawFace(zt_Model& model, bool lighting, int drawMode);
    // Draws the faces of a mesh with texture coordinates, each vertex sending its coordinate,
    // smooth or flat as the model says; the picture must be bound and GL_TEXTURE_2D on, and the
    // material applied. DRAW_BACK_FACES or DRAW_BOTH_FACES in drawMode choose the sides. A mesh
    // without texture coordinates draws nothing.
    void drawTexturedFace(const zt_Model& model, zt_IndexFaceSet& mesh, int drawMode);

    // On: smooth meshes go to GL in one indexed array call; off: vertex by vertex.
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }

private:
    friend class zt_GraphicsEngine;
    friend class zt_TextureDraw;
    // The engine's record of the GL state set so far in its frame; without one every draw sets
    // all the state it relies on.
    void useDrawState(zt_render_internal::StateRecord* state) { drawState = state; }

    bool arrayMode = false;
    zt_render_internal::StateRecord* drawState = nullptr;
};
