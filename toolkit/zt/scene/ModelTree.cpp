/*
 * Builds one process-wide tree on first use and links it to models both ways: addModelNode hangs a
 * payload pointing at the model, and modelOfNode casts it back.
 */
#include <zt/scene/ModelTree.h>

#include <cstdio>

namespace {

// Trivially destructible, so it can still be read after every other static is gone.
bool modelTreeDestroyed = false;

struct ModelTreeHolder {
    zt_Tree tree{"modelTree"};
    ~ModelTreeHolder() { modelTreeDestroyed = true; }
};

} // namespace

zt_Tree* modelTree() {
    // The flag is read before the static holder, which must not be touched after its destruction.
    if (modelTreeDestroyed) return nullptr;
    static ModelTreeHolder holder;
    return &holder.tree;
}

zt_TreeData* addModelNode(zt_Model* model, unsigned id) {
    zt_Tree* tree = modelTree();
    if (!tree) return nullptr;
    // The longest name, "m4294967295" for a 32-bit id, takes 12 bytes with its terminator.
    char name[16];
    std::snprintf(name, sizeof name, "m%u", id);
    zt_TreeData* node = tree->addNode(tree->getRoot(), name);
    if (node) node->setPayload(std::make_unique<zt_ModelTreeObject>(model));
    return node;
}

zt_Model* modelOfNode(const zt_TreeData* node) {
    if (!node) return nullptr;
    const auto* object = dynamic_cast<const zt_ModelTreeObject*>(node->getPayload());
    return object ? object->getModel() : nullptr;
}
