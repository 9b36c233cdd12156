#pragma once
// Fills a model's polygons with its materials under the frame's lighting: smooth with vertex
// normals or flat with face normals, from whole vertex arrays or vertex by vertex.

class zt_DrawState;
class zt_GraphicsEngine;
class zt_Model;

class zt_FaceDraw {
public:
    virtual ~zt_FaceDraw() = default;

    // Draws the faces of the model's indexed face set; drawMode holds the model's DRAW_* bits,
    // lighting whether the frame's lights are on. The model's matrix must be current.
    void drawFace(zt_Model& model, bool lighting, int drawMode);

    // On: smooth meshes go to GL in one indexed array call; off: vertex by vertex.
    void setArrayMode(bool on) { arrayMode = on; }
    bool getArrayMode() const { return arrayMode; }

private:
    friend class zt_GraphicsEngine;
    // The engine's record of the GL state set so far in its frame; without one every draw sets
    // all the state it relies on.
    void useDrawState(zt_DrawState* state) { drawState = state; }

    bool arrayMode = false;
    zt_DrawState* drawState = nullptr;
};
