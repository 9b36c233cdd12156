#pragma once
// The node of the scene: a transform plus what to draw there (a shape), how (material, colours,
// sizes, draw mode) and under whom (an optional parent whose global transform it inherits).
// The parent relation is mirrored in the model tree, which is how loops are refused.

#include <zt/material/Color.h>
#include <zt/material/Material.h>
#include <zt/math/MatrixAdmin.h>

#include <optional>

class zt_Shape;
class zt_TreeData;

// Draw mode bits; a model may combine them.
enum zt_DrawMode : int {
    DRAW_POINTS = 1,
    DRAW_LINES = 2,
    DRAW_FACES = 4,
    // With DRAW_FACES: back faces instead of front faces.
    DRAW_BACK_FACES = 8,
    // With DRAW_FACES: both sides, no culling.
    DRAW_BOTH_FACES = 16,
    DRAW_TEXTURE = 32,
};

// How the drawers choose a model's colours.
enum zt_ModelMaterialMode : int {
    // Nothing of the model's points, lines or faces is drawn.
    MODEL_MATERIAL_NONE = 0,
    // The model's inherited material and colours decide.
    MODEL_MATERIAL_MODEL = 1,
    // The shape's own material setting decides when the shape has one.
    MODEL_MATERIAL_SHAPE = 2,
};

// Point sizes and line widths at or below this are ignored.
constexpr double ZT_MODEL_MIN_SIZE = 1e-8;

class zt_Model : public zt_MatrixAdmin {
public:
    // Takes the next model ID (from 1, never reused); the draw mode follows the shape's type.
    explicit zt_Model(zt_Shape* shape = nullptr);
    // Detaches the children and then itself from the hierarchy; touches no shape.
    virtual ~zt_Model();
    // A copy would share the ID and the tree node.
    zt_Model(const zt_Model&) = delete;
    zt_Model& operator=(const zt_Model&) = delete;

    // Called by the engine with the model's matrix pushed and set, before drawing it.
    virtual void beforeDraw();
    // Called by the engine after drawing the model, before its matrix is popped.
    virtual void afterDraw();
    // Called by the texture drawer with the GL texture name just bound for this model.
    virtual void onTextureBind(unsigned int textureId);

    // The draw mode a shape of this object type gets by default (0 for unknown types).
    static int defaultDrawMode(int32_t objectType);

    // ---- shape and material ----
    // Null clears the shape and keeps the draw mode; a shape of another type than the current
    // one (or the first shape) resets the draw mode to that type's default. Not owned.
    void setShape(zt_Shape* shape);
    zt_Shape* getShape() const { return shape; }
    // Copies m into the model's own material, which from then on overrides the parents'.
    void setMaterial(const zt_Material& m);
    // The model's own material.
    zt_Material* getMaterial() { return &material; }
    const zt_Material* getMaterial() const { return &material; }
    // The own material if set, else the nearest ancestor's that was set, else the topmost
    // ancestor's (this model's when it has no parent).
    const zt_Material* getInheritedMaterial() const;

    // Vertex colour (r, g, b, 1), components 0..1; created on first use. False (reported by
    // zt_Color) for an out-of-range component, the colour then unchanged.
    bool setPointColor(double r, double g, double b);
    // Takes color's r, g, b (not its alpha); null does nothing.
    bool setPointColor(const zt_Color* color);
    // Edge colour, as for the point colour.
    bool setLineColor(double r, double g, double b);
    bool setLineColor(const zt_Color* color);
    // The own colours, or null while absent.
    const zt_Color* getPointColor() const { return pointColor ? &*pointColor : nullptr; }
    const zt_Color* getLineColor() const { return lineColor ? &*lineColor : nullptr; }
    // The own colour, else the nearest ancestor's, else null.
    const zt_Color* getInheritedPointColor() const;
    const zt_Color* getInheritedLineColor() const;
    void deletePointColor() { pointColor.reset(); }
    void deleteLineColor() { lineColor.reset(); }

    // ---- drawing attributes ----
    // zt_DrawMode bits.
    void setDrawMode(int bits) { drawMode = bits; }
    int getDrawMode() const { return drawMode; }
    // zt_ModelMaterialMode; a value outside 0..2 is ignored (false).
    bool setMaterialMode(int mode);
    int getMaterialMode() const { return materialMode; }
    // Pixels; values at or below ZT_MODEL_MIN_SIZE are ignored.
    void setPointSize(double size);
    double getPointSize() const { return pointSize; }
    // Pixels; values at or below ZT_MODEL_MIN_SIZE are ignored.
    void setLineWidth(double width);
    double getLineWidth() const { return lineWidth; }
    void setPickable(bool on) { pickable = on; }
    bool isPickable() const { return pickable; }
    // Faces drawn with per-vertex normals.
    void setSmoothShading(bool on) { smoothShading = on; }
    bool getSmoothShading() const { return smoothShading; }
    // Vertices and edges drawn in reverse list order.
    void setReverseDrawOrder(bool on) { reverseDrawOrder = on; }
    bool getReverseDrawOrder() const { return reverseDrawOrder; }
    int getID() const { return id; }

    // ---- hierarchy (keep: preserve the global placement across the change) ----
    zt_Model* getParent() const { return parent; }
    // Null detaches. False when p is this model or one of its descendants (the model is then
    // left without parent) or when the model tree is gone.
    bool setParent(zt_Model* p, bool keep);
    void removeParent(bool keep);
    // c->setParent(this, keep); true for null.
    bool addChild(zt_Model* c, bool keep);
    // False when c is null or not a child of this model.
    bool removeChild(zt_Model* c, bool keep);
    void removeChildren(bool keep);
    // With null the first child, else the child after prev; null at the end.
    zt_Model* nextChild(const zt_Model* prev) const;

    // ---- global placement (world frame, through every ancestor, scale included) ----
    // Local to world.
    zt_GeneralMatrix getGlobalMatrix() const;
    // World to local.
    zt_GeneralMatrix getGlobalInvMatrix() const;
    // w = 1.
    zt_HVector getGlobalPosition() const;
    // Forward direction, w = 0; not of unit length under a scaled ancestor.
    zt_HVector getGlobalVec() const;
    // Up vector, w = 0; not of unit length under a scaled ancestor.
    zt_HVector getGlobalUpvec() const;
    // Head, pitch, bank in radians of the global vectors.
    zt_Angle getGlobalAngle() const;

private:
    // Gives the model its tree node on first use; false when the model tree is gone.
    bool registerInTree();
    // Places the model by g's origin, forward and up axes.
    void placeBy(const zt_GeneralMatrix& g);

    zt_Material material;
    bool materialSet = false;
    std::optional<zt_Color> pointColor;
    std::optional<zt_Color> lineColor;
    zt_Shape* shape = nullptr;
    zt_Model* parent = nullptr;
    zt_TreeData* treeNode = nullptr;
    bool registered = false;
    int drawMode = 0;
    int materialMode = MODEL_MATERIAL_MODEL;
    double pointSize = 1.0;
    double lineWidth = 1.0;
    bool pickable = false;
    bool smoothShading = false;
    bool reverseDrawOrder = false;
    int id;
};
