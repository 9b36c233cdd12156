/*
 * Ties a shape, its drawing attributes and a place in a hierarchy to one transform. A parent link
 * is held twice: as the parent pointer, which the inherited material and colour lookups and the
 * global transforms follow upwards, and as a node in the model tree, which refuses loops and lists
 * children. setParent and removeParent keep the two in step, and registerInTree must have given a
 * model its node before the tree can move it. With keep, the local placement is recomputed from
 * the global one.
 */
#include <zt/scene/Model.h>

#include <zt/scene/ModelTree.h>
#include <zt/shape/Shape.h>

#include <vector>

namespace {

// Constant-initialised, so models built as globals of other files find it ready.
int nextModelID = 1;

// With w = 1 a matrix also moves the point; with w = 0 translation drops out and just turning and
// scaling act.
const zt_HVector ORIGIN(0.0, 0.0, 0.0, 1.0);
const zt_HVector FORWARD(0.0, 0.0, -1.0, 0.0);
const zt_HVector UP(0.0, 1.0, 0.0, 0.0);

// Creates the colour on first use with zt_Color's own default, then sets it opaque.
bool setOptionalColor(std::optional<zt_Color>& slot, double r, double g, double b) {
    if (!slot) slot.emplace();
    return slot->init(r, g, b, 1.0);
}

zt_HVector asPosition(const zt_HVector& v) {
    return zt_HVector(v.x, v.y, v.z, 1.0);
}

zt_HVector asDirection(const zt_HVector& v) {
    return zt_HVector(v.x, v.y, v.z, 0.0);
}

} // namespace

zt_Model::zt_Model(zt_Shape* shape) : zt_MatrixAdmin(TYPE_MODEL), id(nextModelID++) {
    setShape(shape);
}

zt_Model::~zt_Model() {
    pointColor.reset();
    lineColor.reset();
    // At program end the model tree may already be gone, and with it this model's node.
    zt_Tree* tree = modelTree();
    if (registered && tree) {
        // Children are found through this model's node, so they are detached before the node is
        // deleted.
        removeChildren(false);
        removeParent(false);
        tree->deleteNode(treeNode);
    }
}

void zt_Model::beforeDraw() {}

void zt_Model::afterDraw() {}

void zt_Model::onTextureBind(unsigned int) {}

int zt_Model::defaultDrawMode(int32_t objectType) {
    switch (objectType) {
    case 6:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case TYPE_INDEXFACESET:
    case TYPE_SOLID:
        return DRAW_FACES;
    case TYPE_LINE:
    case 8:
    case 13:
        return DRAW_LINES;
    case TYPE_POINT:
        return DRAW_POINTS;
    case TYPE_RECTTEXTURE:
    case TYPE_TRITEXTURE:
    case TYPE_MESHTEXTURE:
    case TYPE_IFSTEXTURE:
        return DRAW_TEXTURE;
    default:
        return 0;
    }
}

void zt_Model::setShape(zt_Shape* newShape) {
    if (!newShape) {
        shape = nullptr;
        return;
    }
    // A draw mode set by hand survives a change to another shape of the same type, but not a step
    // through null, after which the next shape counts as the first.
    if (!shape || shape->getObjectType() != newShape->getObjectType())
        drawMode = defaultDrawMode(newShape->getObjectType());
    shape = newShape;
}

void zt_Model::setMaterial(const zt_Material& m) {
    material = m;
    materialSet = true;
}

const zt_Material* zt_Model::getInheritedMaterial() const {
    const zt_Model* m = this;
    for (; m->parent; m = m->parent)
        if (m->materialSet) return &m->material;
    // m is the topmost ancestor, whose material counts whether it was set or not.
    return &m->material;
}

bool zt_Model::setPointColor(double r, double g, double b) {
    return setOptionalColor(pointColor, r, g, b);
}

bool zt_Model::setPointColor(const zt_Color* color) {
    if (!color) return false;
    return setPointColor(color->getR(), color->getG(), color->getB());
}

bool zt_Model::setLineColor(double r, double g, double b) {
    return setOptionalColor(lineColor, r, g, b);
}

bool zt_Model::setLineColor(const zt_Color* color) {
    if (!color) return false;
    return setLineColor(color->getR(), color->getG(), color->getB());
}

const zt_Color* zt_Model::getInheritedPointColor() const {
    for (const zt_Model* m = this; m; m = m->parent)
        if (m->pointColor) return &*m->pointColor;
    return nullptr;
}

const zt_Color* zt_Model::getInheritedLineColor() const {
    for (const zt_Model* m = this; m; m = m->parent)
        if (m->lineColor) return &*m->lineColor;
    return nullptr;
}

bool zt_Model::setMaterialMode(int mode) {
    if (mode < MODEL_MATERIAL_NONE || mode > MODEL_MATERIAL_SHAPE) return false;
    materialMode = mode;
    return true;
}

// A NaN fails the comparison, so it is ignored like a size that is too small.
void zt_Model::setPointSize(double size) {
    if (size > ZT_MODEL_MIN_SIZE) pointSize = size;
}

void zt_Model::setLineWidth(double width) {
    if (width > ZT_MODEL_MIN_SIZE) lineWidth = width;
}

bool zt_Model::registerInTree() {
    // Tested before the registered flag, because treeNode no longer points at a live node once the
    // tree is destroyed.
    if (!modelTree()) return false;
    if (registered) return true;
    treeNode = addModelNode(this, static_cast<unsigned>(id));
    if (!treeNode) return false;
    registered = true;
    parent = nullptr;
    return true;
}

// For a g that moves by (3, 0, 0) without turning, the model gets position (3, 0, 0), forward (0,
// 0, -1) and up (0, 1, 0).
void zt_Model::placeBy(const zt_GeneralMatrix& g) {
    glMoveTo(g * ORIGIN);
    glVec(g * FORWARD);
    glUpvec(g * UP);
}

// With keep, a model at world (12, 0, 0) put under an unturned, unscaled parent at (10, 0, 0) ends
// with local position (2, 0, 0).
bool zt_Model::setParent(zt_Model* p, bool keep) {
    // Without the tree a loop could not be refused, so nothing is attached then.
    if (!registerInTree()) return false;
    if (!p) {
        removeParent(keep);
        return true;
    }
    // The old link goes first, which with keep turns the local placement into the world one; a
    // refusal below therefore leaves the model under the tree's root.
    if (parent) removeParent(keep);
    if (!p->registerInTree()) return false;
    if (!modelTree()->moveNode(p->treeNode, treeNode)) return false;
    // Set once the tree has accepted the move, so the parent chain cannot loop and the walks along
    // it end.
    parent = p;
    // Without a parent now, getMatrix() is the placement to keep.
    if (keep) placeBy(p->getGlobalInvMatrix() * getMatrix());
    return true;
}

void zt_Model::removeParent(bool keep) {
    const bool inTree = registerInTree();
    if (!parent) return;
    if (inTree) {
        zt_Tree* tree = modelTree();
        tree->moveNode(tree->getRoot(), treeNode);
    }
    // The parent pointer must still be set here, or getGlobalMatrix() would return just the local
    // matrix.
    if (keep) placeBy(getGlobalMatrix());
    parent = nullptr;
}

bool zt_Model::addChild(zt_Model* c, bool keep) {
    if (!c) return true;
    return c->setParent(this, keep);
}

bool zt_Model::removeChild(zt_Model* c, bool keep) {
    if (!c || c->parent != this) return false;
    c->removeParent(keep);
    return true;
}

void zt_Model::removeChildren(bool keep) {
    if (!registerInTree()) return;
    // Detaching moves the nodes, so the children are collected first.
    std::vector<zt_Model*> children;
    for (zt_TreeData* node = treeNode->nextChild(nullptr); node; node = node->nextSibling())
        if (zt_Model* child = modelOfNode(node)) children.push_back(child);
    for (zt_Model* child : children)
        child->removeParent(keep);
}

zt_Model* zt_Model::nextChild(const zt_Model* prev) const {
    // Becoming a parent registers a model, so one without a node has no children.
    if (!registered || !modelTree()) return nullptr;
    zt_TreeData* node = nullptr;
    if (!prev)
        node = treeNode->nextChild(nullptr);
    else if (prev->registered)
        node = treeNode->nextChild(prev->treeNode);
    return modelOfNode(node);
}

zt_GeneralMatrix zt_Model::getGlobalMatrix() const {
    if (!parent) return getMatrix();
    return parent->getGlobalMatrix() * getMatrix();
}

// The inverse of a product reverses its factors, so the order is opposite to that in
// getGlobalMatrix().
zt_GeneralMatrix zt_Model::getGlobalInvMatrix() const {
    if (!parent) return getInvMatrix();
    return getInvMatrix() * parent->getGlobalInvMatrix();
}

zt_HVector zt_Model::getGlobalPosition() const {
    if (!parent) return asPosition(position);
    return asPosition(parent->getGlobalMatrix() * asPosition(position));
}

zt_HVector zt_Model::getGlobalVec() const {
    if (!parent) return asDirection(vec);
    return asDirection(parent->getGlobalMatrix() * asDirection(vec));
}

zt_HVector zt_Model::getGlobalUpvec() const {
    if (!parent) return asDirection(upvec);
    return asDirection(parent->getGlobalMatrix() * asDirection(upvec));
}

// Head, pitch and bank do not simply add up along the chain, so they are derived from the global
// direction vectors.
zt_Angle zt_Model::getGlobalAngle() const {
    if (!parent) return angle;
    return deriveAngle(getGlobalVec(), getGlobalUpvec(), angle);
}
