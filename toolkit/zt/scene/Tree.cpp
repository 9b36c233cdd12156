/*
 * Keeps a tree whose nodes are owned by one flat vector in creation order, while parent and child
 * links are plain pointers between them. Adding, moving and deleting first check that the nodes
 * belong to this tree, then relink, then repair the depths: depth follows from the parent, and
 * maxDepth is carried upwards from the place that changed. Subtrees are handled as flat lists, not
 * by recursion.
 */
#include <zt/scene/Tree.h>

#include <algorithm>
#include <unordered_set>

zt_TreeBaseObject::~zt_TreeBaseObject() = default;

zt_TreeData::zt_TreeData(zt_Tree* owner, const std::string& nodeName, zt_TreeData* parentNode)
    : tree(owner), name(nodeName), parent(parentNode),
      depth(parentNode ? parentNode->depth + 1 : 0), maxDepth(depth) {}

zt_TreeData::~zt_TreeData() = default;

void zt_TreeData::setPayload(zt_TreeBaseObject* object, bool owns) {
    if (owned.get() == object) {
        // The same object again: only its ownership may change.
        if (!owns) (void)owned.release();
    } else {
        // Also reached when object is already held unowned: owned is empty then, so the reset
        // takes it over if owns is true. With owns false the reset still destroys a previously
        // owned payload.
        owned.reset(owns ? object : nullptr);
    }
    payload = object;
}

void zt_TreeData::setPayload(std::unique_ptr<zt_TreeBaseObject> object) {
    zt_TreeBaseObject* raw = object.release();
    setPayload(raw, raw != nullptr);
}

zt_TreeData* zt_TreeData::nextChild(const zt_TreeData* prev) const {
    if (!prev) return children.empty() ? nullptr : children.front();
    // Searches from the front on each call, so a full walk costs quadratic time in the number of
    // children. With children A, B, C, prev B gives C and prev C gives null.
    const auto it = std::find(children.begin(), children.end(), prev);
    if (it == children.end() || it + 1 == children.end()) return nullptr;
    return *(it + 1);
}

zt_TreeData* zt_TreeData::nextSibling() const {
    return parent ? parent->nextChild(this) : nullptr;
}

int zt_TreeData::getChildIndex() const {
    if (!parent) return 0;
    const auto it = std::find(parent->children.begin(), parent->children.end(), this);
    if (it == parent->children.end()) return -1;
    return static_cast<int>(it - parent->children.begin());
}

zt_Tree::zt_Tree(const std::string& rootName) : root(nullptr) {
    // Virtual dispatch does not reach derived factories yet, so the root is always a plain node.
    std::unique_ptr<zt_TreeData> node = createNode(rootName, nullptr);
    root = node.get();
    nodes.push_back(std::move(node));
}

zt_Tree::~zt_Tree() {
    // The newest node goes first, so the root, created before all others, is destroyed last.
    while (!nodes.empty())
        nodes.pop_back();
}

std::unique_ptr<zt_TreeData> zt_Tree::createNode(const std::string& name, zt_TreeData* parent) {
    return std::make_unique<zt_TreeData>(this, name, parent);
}

bool zt_Tree::contains(const zt_TreeData* node) const {
    // Reads the node itself rather than searching the vector, so it is quick but must not be given
    // a pointer to a destroyed node.
    return node && node->tree == this;
}

zt_TreeData* zt_Tree::addNode(zt_TreeData* parent, const std::string& name) {
    if (!contains(parent)) return nullptr;
    std::unique_ptr<zt_TreeData> node = createNode(name, parent);
    // An overridden factory may return null; nothing has been linked yet, so the tree stays as it
    // was.
    if (!node) return nullptr;
    // The tree, not the factory, decides where a node belongs.
    node->tree = this;
    node->parent = parent;
    node->depth = parent->depth + 1;
    node->maxDepth = node->depth;
    zt_TreeData* added = node.get();
    nodes.push_back(std::move(node));
    parent->children.push_back(added);
    // Must follow the push into children, because the new depth is read from there.
    updateMaxDepthUpwards(parent);
    return added;
}

bool zt_Tree::moveNode(zt_TreeData* newParent, zt_TreeData* node) {
    if (!contains(newParent) || !contains(node)) return false;
    // Walking up from newParent finds node if the move would close a cycle. This also refuses the
    // root, an ancestor of every other node, so node->parent is never null below.
    for (const zt_TreeData* up = newParent; up; up = up->parent)
        if (up == node) return false;

    zt_TreeData* oldParent = node->parent;
    auto& siblings = oldParent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    // The old branch may have lost its deepest node, so it is recomputed once node is out of its
    // child list.
    updateMaxDepthUpwards(oldParent);

    node->parent = newParent;
    // Parents come before children in the list, so each depth can be read from a parent already
    // corrected. A node at depth 3 with a child at 4, moved under the root, gives 1 and then 2.
    const std::vector<zt_TreeData*> moved = subtree(node);
    for (zt_TreeData* n : moved)
        n->depth = n->parent->depth + 1;
    // Backwards, so that the children's maxDepth is final before their parent reads it.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        zt_TreeData* n = *it;
        n->maxDepth = n->depth;
        for (const zt_TreeData* c : n->children)
            n->maxDepth = std::max(n->maxDepth, c->maxDepth);
    }
    newParent->children.push_back(node);
    updateMaxDepthUpwards(newParent);
    return true;
}

bool zt_Tree::deleteNode(zt_TreeData* node) {
    if (!contains(node) || node == root) return false;
    zt_TreeData* oldParent = node->parent;
    auto& siblings = oldParent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    // The list is gathered through the child links before any node dies; oldParent lies outside it
    // and survives for the depth repair.
    destroyNodes(subtree(node));
    updateMaxDepthUpwards(oldParent);
    return true;
}

bool zt_Tree::deleteDescendants(zt_TreeData* node) {
    if (!contains(node)) return false;
    std::vector<zt_TreeData*> doomed = subtree(node);
    // The first entry is node itself, which is to be kept.
    doomed.erase(doomed.begin());
    node->children.clear();
    destroyNodes(doomed);
    updateMaxDepthUpwards(node);
    return true;
}

zt_TreeData* zt_Tree::nextNode(const zt_TreeData* prev) const {
    if (!prev) return nodes.empty() ? nullptr : nodes.front().get();
    const auto it =
        std::find_if(nodes.begin(), nodes.end(),
                     [prev](const std::unique_ptr<zt_TreeData>& n) { return n.get() == prev; });
    if (it == nodes.end() || it + 1 == nodes.end()) return nullptr;
    return (it + 1)->get();
}

std::vector<zt_TreeData*> zt_Tree::subtree(zt_TreeData* node) {
    // Breadth first without recursion: a long parent chain must not exhaust the stack.
    std::vector<zt_TreeData*> order{node};
    // Indexed because the insert may reallocate the list while it is being walked.
    for (std::size_t i = 0; i < order.size(); ++i)
        order.insert(order.end(), order[i]->children.begin(), order[i]->children.end());
    return order;
}

void zt_Tree::updateMaxDepthUpwards(zt_TreeData* node) {
    for (; node; node = node->parent) {
        // Recomputed from the children rather than only raised, so it serves both additions and
        // removals. A node at depth 1 that loses its only branch, reaching depth 3, falls back to
        // 1.
        int deepest = node->depth;
        for (const zt_TreeData* c : node->children)
            deepest = std::max(deepest, c->maxDepth);
        // An unchanged value cannot change any ancestor's.
        if (deepest == node->maxDepth) return;
        node->maxDepth = deepest;
    }
}

void zt_Tree::destroyNodes(const std::vector<zt_TreeData*>& doomed) {
    const std::unordered_set<const zt_TreeData*> doomedSet(doomed.begin(), doomed.end());
    std::vector<std::unique_ptr<zt_TreeData>> dying;
    // Survivors slide down over the gaps in creation order; the nodes themselves do not move, so
    // links to them hold. Of A, B, C, D with B doomed, C goes to slot 1, D to slot 2 and kept ends
    // at 3.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (doomedSet.count(nodes[i].get()))
            dying.push_back(std::move(nodes[i]));
        else if (kept != i)
            nodes[kept++] = std::move(nodes[i]);
        else
            ++kept;
    }
    // The slots cut off hold only emptied pointers, so no node is destroyed at this point.
    nodes.resize(kept);
    // The nodes and the payloads they own go here, after the tree is consistent again.
}
