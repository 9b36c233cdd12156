#pragma once
// The global model tree: one node per model on which a parent operation has run, arranged as
// the models' parent relation, so that moving a model's node refuses hierarchy loops.

#include <zt/scene/Tree.h>

class zt_Model;

// Payload of a model's node; points back at the model, which the tree never touches.
class zt_ModelTreeObject : public zt_TreeBaseObject {
public:
    explicit zt_ModelTreeObject(zt_Model* model = nullptr) : model(model) {}

    void setModel(zt_Model* m) { model = m; }
    zt_Model* getModel() const { return model; }

private:
    zt_Model* model;
};

// The process-wide model tree, root "modelTree", made on first use. Null once it has been
// destroyed at program end, so that models destroyed later can skip their bookkeeping.
zt_Tree* modelTree();

// Adds a node named "m<id>" under the model tree's root, owning a payload that points at model;
// null when the tree is gone.
zt_TreeData* addModelNode(zt_Model* model, unsigned id);

// The model a model-tree node stands for; null for the root, null or other nodes.
zt_Model* modelOfNode(const zt_TreeData* node);
