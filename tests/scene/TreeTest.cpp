/*
 * Builds small trees through zt_Tree, changes them, and checks the links, depths and payload
 * lifetimes that result. A fixture gives several tests the same four-node shape, and two walkers
 * flatten children or whole trees into name lists so that order can be compared in one line. Nodes
 * are created, moved and deleted through the tree and read through raw zt_TreeData pointers, which
 * must not be used once their node is deleted. Payload tests share an integer that grows with each
 * destroyed payload. The last test works on the tree returned by modelTree(), whose nodes stand
 * for models.
 */
#include <zt/scene/ModelTree.h>
#include <zt/scene/Tree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its own destruction, to see which payloads a node destroys.
class Counted : public zt_TreeBaseObject {
public:
    // The counter must outlive the object, because the destructor still writes through this
    // pointer.
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }

private:
    int* deaths;
};

std::vector<std::string> childNames(const zt_TreeData* node) {
    std::vector<std::string> out;
    // Null asks for the first child, and passing the last child found asks for its successor, so a
    // childless node gives an empty list.
    for (zt_TreeData* c = node->nextChild(nullptr); c; c = node->nextChild(c))
        out.push_back(c->getName());
    return out;
}

std::vector<std::string> allNames(const zt_Tree& tree) {
    std::vector<std::string> out;
    // The walk starts at the root and goes down before it goes sideways: b, the child of a, comes
    // before c.
    for (zt_TreeData* n = tree.nextNode(nullptr); n; n = tree.nextNode(n))
        out.push_back(n->getName());
    return out;
}

// root -> a -> b, root -> c
class TreeFixture : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, so tree must stay first, root
    // second, and a before b, which hangs under it.
    zt_Tree tree{"root"};
    zt_TreeData* root = tree.getRoot();
    zt_TreeData* a = tree.addNode(root, "a");
    zt_TreeData* b = tree.addNode(a, "b");
    zt_TreeData* c = tree.addNode(root, "c");
};

} // namespace

TEST_F(TreeFixture, BuildsDepthsAndOrder) {
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getDepth(), 0);
    // The maximum depth is the absolute level of the deepest node in the subtree, not a height: a
    // sits at 1 but reports 2 because of b, while the leaf c reports its own 1.
    EXPECT_EQ(root->getMaxDepth(), 2);
    EXPECT_EQ(a->getDepth(), 1);
    EXPECT_EQ(a->getMaxDepth(), 2);
    EXPECT_EQ(b->getDepth(), 2);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(c->getMaxDepth(), 1);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(allNames(tree), (std::vector<std::string>{"root", "a", "b", "c"}));
    EXPECT_EQ(a->nextSibling(), c);
    EXPECT_EQ(c->nextSibling(), nullptr);
    EXPECT_EQ(root->nextSibling(), nullptr);
    EXPECT_EQ(root->getChildIndex(), 0);
    EXPECT_EQ(c->getChildIndex(), 1);
    // b is a grandchild of root, so it has no successor among root's children.
    EXPECT_EQ(root->nextChild(b), nullptr);
}

TEST_F(TreeFixture, MoveRefusesLoopsNullsAndForeignNodes) {
    zt_Tree other("other");
    zt_TreeData* stranger = other.addNode(other.getRoot(), "x");
    struct Case {
        const char* what;
        zt_TreeData* newParent;
        zt_TreeData* node;
    };
    // Each pair gives the new parent first and the moved node second, the argument order of
    // moveNode.
    const Case cases[] = {
        {"under its own child", b, a},        {"under itself", a, a},
        {"root under a descendant", b, root}, {"root under root", root, root},
        {"null parent", nullptr, a},          {"null node", root, nullptr},
        {"foreign parent", stranger, a},      {"foreign node", root, stranger},
    };
    // The tree is shared by the whole loop, so these checks also show that a refused move left
    // nothing changed for the next case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(tree.moveNode(k.newParent, k.node));
        EXPECT_EQ(a->getParent(), root);
        EXPECT_EQ(b->getParent(), a);
        EXPECT_EQ(root->getMaxDepth(), 2);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(stranger->getParent(), other.getRoot());
    }
}

TEST_F(TreeFixture, MoveUpdatesDepthAndMaxDepth) {
    // b is appended behind root's existing children. With b gone from a, the maximum depth of both
    // a and root falls from 2 to 1.
    EXPECT_TRUE(tree.moveNode(root, b));
    EXPECT_EQ(b->getDepth(), 1);
    EXPECT_EQ(a->getMaxDepth(), 1);
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(childNames(a), std::vector<std::string>{});

    // Moving a whole subtree deeper renumbers every node in it.
    zt_TreeData* d = tree.addNode(b, "d");
    EXPECT_TRUE(tree.moveNode(c, a));
    // The chain is now root, c, a, b, d. The node a was already moved to depth 2, so b lands at 3
    // and carries d to 4.
    EXPECT_TRUE(tree.moveNode(a, b));
    EXPECT_EQ(a->getDepth(), 2);
    EXPECT_EQ(b->getDepth(), 3);
    EXPECT_EQ(d->getDepth(), 4);
    EXPECT_EQ(b->getMaxDepth(), 4);
    EXPECT_EQ(c->getMaxDepth(), 4);
    EXPECT_EQ(root->getMaxDepth(), 4);
    EXPECT_EQ(root->getChildIndex(), 0);
    EXPECT_EQ(b->getChildIndex(), 0);

    // Moving to the current parent puts the node last.
    zt_TreeData* e = tree.addNode(root, "e");
    // Before this call root's children are c and e; afterwards e comes first.
    EXPECT_TRUE(tree.moveNode(root, c));
    EXPECT_EQ(root->nextChild(nullptr), e);
    EXPECT_EQ(c->getDepth(), 1);
    EXPECT_EQ(d->getDepth(), 4);
}

TEST_F(TreeFixture, AddRefusesNullAndForeignParents) {
    zt_Tree other("other");
    EXPECT_EQ(tree.addNode(nullptr, "x"), nullptr);
    EXPECT_EQ(tree.addNode(other.getRoot(), "x"), nullptr);
    EXPECT_EQ(tree.getNodeCount(), 4);
    EXPECT_EQ(other.getNodeCount(), 1);
}

TEST_F(TreeFixture, DeleteNodeTakesItsSubtreeAndOwnedPayloads) {
    int deaths = 0;
    a->setPayload(new Counted(&deaths), true);
    b->setPayload(std::make_unique<Counted>(&deaths));
    // This payload lives on the stack, so it is attached without ownership; a node that deleted it
    // would destroy it twice.
    Counted kept(&deaths);
    c->setPayload(&kept, false);

    EXPECT_FALSE(tree.deleteNode(root));
    EXPECT_FALSE(tree.deleteNode(nullptr));
    EXPECT_EQ(tree.getNodeCount(), 4);
    EXPECT_EQ(root->getMaxDepth(), 2);

    // Deleting a also deletes b, and each owns its payload, hence two deaths. The sibling c moves
    // up from index 1 to 0.
    EXPECT_TRUE(tree.deleteNode(a));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(allNames(tree), (std::vector<std::string>{"root", "c"}));
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_EQ(c->getChildIndex(), 0);

    EXPECT_TRUE(tree.deleteNode(c));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(root->getMaxDepth(), 0);
    EXPECT_EQ(root->nextChild(nullptr), nullptr);
}

TEST_F(TreeFixture, DeleteDescendantsKeepsTheNode) {
    tree.addNode(b, "d");
    EXPECT_EQ(root->getMaxDepth(), 3);
    // b and d go, but a stays, so the deepest level drops from 3 to 1.
    EXPECT_TRUE(tree.deleteDescendants(a));
    EXPECT_EQ(allNames(tree), (std::vector<std::string>{"root", "a", "c"}));
    EXPECT_EQ(a->getMaxDepth(), 1);
    EXPECT_EQ(root->getMaxDepth(), 1);
    EXPECT_FALSE(tree.deleteDescendants(nullptr));
    EXPECT_TRUE(tree.deleteDescendants(root));
    EXPECT_EQ(tree.getNodeCount(), 1);
    EXPECT_EQ(root->getMaxDepth(), 0);
}

TEST(Tree, PayloadReplacementAndTreeDestruction) {
    int deaths = 0;
    {
        zt_Tree tree("t");
        zt_TreeData* n = tree.addNode(tree.getRoot(), "n");
        auto* first = new Counted(&deaths);
        n->setPayload(first, true);
        // Setting the payload a node already owns must not destroy it, or the node would keep a
        // dangling pointer.
        n->setPayload(first, true);
        EXPECT_EQ(deaths, 0);
        n->setPayload(std::make_unique<Counted>(&deaths));
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(n->ownsPayload());
        // Giving up ownership of the current payload leaves it alive.
        zt_TreeBaseObject* second = n->getPayload();
        n->setPayload(second, false);
        EXPECT_FALSE(n->ownsPayload());
        // Ownership was given up above, so the test has to delete the object itself.
        delete second;
        EXPECT_EQ(deaths, 2);
        // The node still holds the deleted pointer and lets go of it here.
        n->setPayload(nullptr, false);
        tree.getRoot()->setPayload(std::make_unique<Counted>(&deaths));
        // Leaving the scope destroys the tree with the payloads of root and this node, which takes
        // the count from 2 to 4.
        tree.addNode(n, "deep")->setPayload(std::make_unique<Counted>(&deaths));
    }
    EXPECT_EQ(deaths, 4);
}

TEST(Tree, LongChainMovesRenumberEveryNode) {
    zt_Tree tree("root");
    zt_TreeData* first = tree.addNode(tree.getRoot(), "0");
    zt_TreeData* last = first;
    const int length = 5000;
    for (int i = 1; i < length; ++i)
        last = tree.addNode(last, std::to_string(i));
    EXPECT_EQ(last->getDepth(), length);
    zt_TreeData* side = tree.addNode(tree.getRoot(), "side");
    // The first chain node goes from depth 1 to 2, so the last one goes from 5000 to 5001.
    EXPECT_TRUE(tree.moveNode(side, first));
    EXPECT_EQ(last->getDepth(), length + 1);
    EXPECT_EQ(tree.getRoot()->getMaxDepth(), length + 1);
    // side is now an ancestor of last, 5000 levels up, so this move would close a loop.
    EXPECT_FALSE(tree.moveNode(last, side));
    EXPECT_TRUE(tree.deleteNode(side));
    EXPECT_EQ(tree.getNodeCount(), 1);
}

TEST(ModelTree, NodesNamedAfterTheModelID) {
    zt_Tree* tree = modelTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree, modelTree());
    EXPECT_EQ(tree->getRoot()->getName(), "modelTree");

    // The tree only stores the pointers; it never looks at the models.
    alignas(8) static char storage[2][8];
    auto* parentModel = reinterpret_cast<zt_Model*>(storage[0]);
    auto* childModel = reinterpret_cast<zt_Model*>(storage[1]);
    zt_TreeData* parent = addModelNode(parentModel, 7);
    // The largest 32-bit unsigned value must appear in the name as it is, not as -1.
    zt_TreeData* child = addModelNode(childModel, 4294967295u);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->getName(), "m7");
    EXPECT_EQ(child->getName(), "m4294967295");
    EXPECT_EQ(parent->getParent(), tree->getRoot());
    EXPECT_TRUE(parent->ownsPayload());
    EXPECT_EQ(modelOfNode(parent), parentModel);
    EXPECT_EQ(modelOfNode(tree->getRoot()), nullptr);
    EXPECT_EQ(modelOfNode(nullptr), nullptr);

    // The moves a model makes: under a parent, a refused loop, back under the root, then gone.
    EXPECT_TRUE(tree->moveNode(parent, child));
    EXPECT_EQ(modelOfNode(parent->nextChild(nullptr)), childModel);
    EXPECT_FALSE(tree->moveNode(child, parent));
    EXPECT_TRUE(tree->moveNode(tree->getRoot(), child));
    EXPECT_EQ(child->getDepth(), 1);
    // Both nodes are removed because modelTree() returns the same tree on each call, and anything
    // left would remain in it.
    EXPECT_TRUE(tree->deleteNode(child));
    EXPECT_TRUE(tree->deleteNode(parent));
    EXPECT_EQ(tree->getRoot()->getMaxDepth(), 0);
}
