#pragma once
// A tree of named nodes that keeps each node's depth and the deepest depth below it. The model
// tree (scene/ModelTree.h) is one of these and mirrors the parent relation of models.

#include <memory>
#include <string>
#include <vector>

class zt_Tree;

// What a tree node stands for; derive to attach data to nodes.
class zt_TreeBaseObject {
public:
    virtual ~zt_TreeBaseObject();
};

// One node. Nodes are made and destroyed only by their tree.
class zt_TreeData {
public:
    zt_TreeData(zt_Tree* tree, const std::string& name, zt_TreeData* parent);
    zt_TreeData(const zt_TreeData&) = delete;
    zt_TreeData& operator=(const zt_TreeData&) = delete;
    // Destroys the payload when the node owns it.
    virtual ~zt_TreeData();

    // Replaces the payload (destroying an owned previous one); owns: destroy it with the node.
    void setPayload(zt_TreeBaseObject* object, bool owns);
    // The node takes ownership.
    void setPayload(std::unique_ptr<zt_TreeBaseObject> object);
    zt_TreeBaseObject* getPayload() const { return payload; }
    bool ownsPayload() const { return owned != nullptr; }

    zt_Tree* getTree() const { return tree; }
    const std::string& getName() const { return name; }
    zt_TreeData* getParent() const { return parent; }
    // 0 for the root.
    int getDepth() const { return depth; }
    // The largest depth of any node in this subtree, this one included.
    int getMaxDepth() const { return maxDepth; }

    // With null the first child, else the child after prev; null at the end or when prev is not
    // a child of this node.
    zt_TreeData* nextChild(const zt_TreeData* prev) const;
    // The node after this one among its parent's children; null for the last child and the root.
    zt_TreeData* nextSibling() const;
    // Position among the parent's children; 0 for the root, -1 when not found.
    int getChildIndex() const;
    int getChildCount() const { return static_cast<int>(children.size()); }

private:
    friend class zt_Tree;

    zt_TreeBaseObject* payload = nullptr;
    std::unique_ptr<zt_TreeBaseObject> owned;
    zt_Tree* tree;
    std::string name;
    zt_TreeData* parent;
    std::vector<zt_TreeData*> children;
    int depth;
    int maxDepth;
};

class zt_Tree {
public:
    explicit zt_Tree(const std::string& rootName);
    zt_Tree(const zt_Tree&) = delete;
    zt_Tree& operator=(const zt_Tree&) = delete;
    // Destroys every node and the payloads they own.
    virtual ~zt_Tree();

    // Makes a node for this tree; the tree calls it for every node it creates. Override to give
    // nodes of a derived type.
    virtual std::unique_ptr<zt_TreeData> createNode(const std::string& name, zt_TreeData* parent);

    zt_TreeData* getRoot() const { return root; }
    // Whether node is a node of this tree.
    bool contains(const zt_TreeData* node) const;
    // A new last child of parent; null when parent is null or of another tree.
    zt_TreeData* addNode(zt_TreeData* parent, const std::string& name);
    // Makes node the last child of newParent; refuses (false) a null or foreign node or parent
    // and a newParent that is node itself or one of its descendants.
    bool moveNode(zt_TreeData* newParent, zt_TreeData* node);
    // Destroys node and its subtree; false for null, a foreign node or the root.
    bool deleteNode(zt_TreeData* node);
    // Destroys the subtree below node, keeping node; false for null or a foreign node.
    bool deleteDescendants(zt_TreeData* node);
    // Every node in creation order: with null the first, else the one after prev; null at the end.
    zt_TreeData* nextNode(const zt_TreeData* prev) const;
    int getNodeCount() const { return static_cast<int>(nodes.size()); }

private:
    // node's subtree (node first), every parent before its children.
    static std::vector<zt_TreeData*> subtree(zt_TreeData* node);
    static void updateMaxDepthUpwards(zt_TreeData* node);
    void destroyNodes(const std::vector<zt_TreeData*>& doomed);

    std::vector<std::unique_ptr<zt_TreeData>> nodes;
    zt_TreeData* root;
};
