/*
 * Exercises zt_Model: its id, the draw mode it takes from its shape, colours and materials looked
 * up along the parent chain, placement composed through the ancestors, and the model tree that
 * mirrors the hierarchy. Models are joined with setParent or addChild; the flag passed along says
 * whether the global placement is kept (true) or the local one (false). The id counter and the
 * model tree are shared by a whole process, so tests compare with values read beforehand or run in
 * a process of their own.
 */
#include <zt/scene/Model.h>

#include <zt/base/ErrorService.h>
#include <zt/scene/ModelTree.h>
#include <zt/shape/Shape.h>

#include "support/Expect.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zt_test::expectColor;
using zt_test::expectVector;

const double PI = std::acos(-1.0);

// The model's node in the model tree, found by its name.
const zt_TreeData* nodeOf(const zt_Model& m) {
    // The node name is "m" followed by the id, so the model with id 7 is looked up as "m7". Ids
    // are not handed out twice, so a name cannot belong to two models.
    const std::string name = "m" + std::to_string(m.getID());
    for (const zt_TreeData* n = modelTree()->nextNode(nullptr); n; n = modelTree()->nextNode(n))
        if (n->getName() == name) return n;
    // Null is a regular answer here: a model has no node until it takes part in a parent
    // operation.
    return nullptr;
}

// Collects the direct children by handing each child back to nextChild until it returns null. The
// tests compare the result element by element, so the order of attachment counts as well as the
// membership.
std::vector<const zt_Model*> childrenOf(const zt_Model& m) {
    std::vector<const zt_Model*> out;
    for (const zt_Model* c = m.nextChild(nullptr); c; c = m.nextChild(c))
        out.push_back(c);
    return out;
}

} // namespace

TEST(ModelIds, TheFirstModelOfAProcessHasIdOneAndTheNextTwo) {
    // A fresh process, so that models of other tests cannot have taken the first numbers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again for this block alone, so the id counter
    // begins afresh. The answer comes back as the exit code, 0 when the ids are 1 and 2.
    EXPECT_EXIT(
        {
            zt_Model first;
            zt_Model second;
            std::exit(first.getID() == 1 && second.getID() == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ModelIds, AreNeverReused) {
    int gone = 0;
    {
        // The inner block destroys m before next is built, so a counter that handed freed ids out
        // again would give next the value in gone.
        zt_Model m;
        gone = m.getID();
    }
    zt_Model next;
    zt_Model after;
    EXPECT_EQ(next.getID(), gone + 1);
    EXPECT_EQ(after.getID(), gone + 2);
}

TEST(ModelShape, DefaultDrawModeFollowsTheShapeType) {
    struct Case {
        int32_t type;
        int drawMode;
    };
    // Each row pairs a shape type with the draw mode a model must take from it. The last four
    // types give 0, which is no draw mode at all.
    const Case cases[] = {
        {6, DRAW_FACES},
        {10, DRAW_FACES},
        {11, DRAW_FACES},
        {12, DRAW_FACES},
        {14, DRAW_FACES},
        {15, DRAW_FACES},
        {TYPE_INDEXFACESET, DRAW_FACES},
        {TYPE_SOLID, DRAW_FACES},
        {TYPE_LINE, DRAW_LINES},
        {8, DRAW_LINES},
        {13, DRAW_LINES},
        {TYPE_POINT, DRAW_POINTS},
        {TYPE_RECTTEXTURE, DRAW_TEXTURE},
        {TYPE_TRITEXTURE, DRAW_TEXTURE},
        {TYPE_MESHTEXTURE, DRAW_TEXTURE},
        {TYPE_IFSTEXTURE, DRAW_TEXTURE},
        {TYPE_LIGHT, 0},
        {TYPE_SHAPE, 0},
        {TYPE_TEXTURE, 0},
        {TYPE_BASE, 0},
    };
    for (const Case& c : cases) {
        zt_Shape shape(c.type);
        zt_Model model(&shape);
        EXPECT_EQ(model.getDrawMode(), c.drawMode) << "type " << c.type;
        EXPECT_EQ(model.getShape(), &shape);
    }
}

TEST(ModelShape, OnlyAChangeOfTypeResetsTheDrawMode) {
    zt_Shape faces(TYPE_INDEXFACESET), otherFaces(TYPE_INDEXFACESET), line(TYPE_LINE);
    zt_Model model;
    EXPECT_EQ(model.getDrawMode(), 0);
    EXPECT_EQ(model.getShape(), nullptr);
    model.setShape(&faces);
    EXPECT_EQ(model.getDrawMode(), DRAW_FACES);
    // Picks a mode that differs from the default for faces; otherwise the next setShape could
    // reset it to DRAW_FACES unnoticed.
    model.setDrawMode(DRAW_FACES | DRAW_LINES);
    model.setShape(&otherFaces);
    EXPECT_EQ(model.getDrawMode(), DRAW_FACES | DRAW_LINES);
    EXPECT_EQ(model.getShape(), &otherFaces);
    // The type now changes from TYPE_INDEXFACESET to TYPE_LINE, so the hand-set DRAW_FACES |
    // DRAW_LINES gives way to the default DRAW_LINES.
    model.setShape(&line);
    EXPECT_EQ(model.getDrawMode(), DRAW_LINES);
    // A null shape clears the pointer but leaves the draw mode as it was.
    model.setShape(nullptr);
    EXPECT_EQ(model.getShape(), nullptr);
    EXPECT_EQ(model.getDrawMode(), DRAW_LINES);
    // After a null shape the next shape counts as the first again.
    model.setShape(&otherFaces);
    EXPECT_EQ(model.getDrawMode(), DRAW_FACES);
}

TEST(ModelAttributes, StartValuesAndIgnoredSizes) {
    zt_Model model;
    EXPECT_EQ(model.getObjectType(), TYPE_MODEL);
    EXPECT_EQ(model.getMaterialMode(), MODEL_MATERIAL_MODEL);
    EXPECT_DOUBLE_EQ(model.getPointSize(), 1.0);
    EXPECT_DOUBLE_EQ(model.getLineWidth(), 1.0);
    EXPECT_FALSE(model.isPickable());
    EXPECT_FALSE(model.getSmoothShading());
    EXPECT_FALSE(model.getReverseDrawOrder());
    EXPECT_EQ(model.getParent(), nullptr);
    EXPECT_EQ(model.getPointColor(), nullptr);
    EXPECT_EQ(model.getLineColor(), nullptr);
    EXPECT_TRUE(*model.getMaterial() == zt_Material());

    model.setPointSize(3.5);
    model.setLineWidth(2.0);
    // Zero, negative and very small sizes are refused and the earlier values stay. With 1e-8
    // refused here and 2e-8 accepted below, the limit lies between the two, 1e-8 itself being too
    // small.
    for (double tiny : {0.0, 1e-8, -4.0}) {
        model.setPointSize(tiny);
        model.setLineWidth(tiny);
    }
    EXPECT_DOUBLE_EQ(model.getPointSize(), 3.5);
    EXPECT_DOUBLE_EQ(model.getLineWidth(), 2.0);
    model.setPointSize(2e-8);
    EXPECT_DOUBLE_EQ(model.getPointSize(), 2e-8);

    EXPECT_TRUE(model.setMaterialMode(MODEL_MATERIAL_SHAPE));
    // A mode outside the known ones returns false and leaves MODEL_MATERIAL_SHAPE in force.
    EXPECT_FALSE(model.setMaterialMode(3));
    EXPECT_FALSE(model.setMaterialMode(-1));
    EXPECT_EQ(model.getMaterialMode(), MODEL_MATERIAL_SHAPE);
}

// Fixture for the colour tests, which read the error reports a setter has left through
// pendingReports().
class ModelColors : public QueuedReports {};

TEST_F(ModelColors, PointColorIsCreatedOnFirstUseAndKeepsItsValueOnBadInput) {
    zt_Model model;
    EXPECT_TRUE(model.setPointColor(1, 0, 0));
    expectColor(model.getPointColor(), 1, 0, 0, 1);
    EXPECT_FALSE(model.setPointColor(2, 0, 0));
    ASSERT_EQ(pendingReports().size(), 1u);
    // The range check belongs to zt_Color, so the report names that class and its init method, not
    // zt_Model or setPointColor.
    EXPECT_EQ(pendingReports().front().className, "zt_Color");
    EXPECT_EQ(pendingReports().front().methodName, "init");
    EXPECT_EQ(pendingReports().front().message, "Color Value Error,");
    expectColor(model.getPointColor(), 1, 0, 0, 1);

    // A bad first value still creates the colour, with zt_Color's default.
    zt_Model fresh;
    EXPECT_FALSE(fresh.setLineColor(0, -1, 0));
    expectColor(fresh.getLineColor(), 0.2f, 0.2f, 0.2f, 1);
}

TEST_F(ModelColors, ColourObjectsGiveTheirRgbButNotTheirAlpha) {
    zt_Model model;
    // The colour has alpha 0.5, yet the model's line colour is expected with alpha 1, because the
    // model takes over the three colour components alone.
    zt_Color halfBlue(0, 0, 1);
    ASSERT_TRUE(halfBlue.setA(0.5));
    EXPECT_TRUE(model.setLineColor(&halfBlue));
    expectColor(model.getLineColor(), 0, 0, 1, 1);
    // A null colour returns false without creating a colour and without a report, unlike a bad
    // number, which does both.
    EXPECT_FALSE(model.setPointColor(nullptr));
    EXPECT_EQ(model.getPointColor(), nullptr);
    model.deleteLineColor();
    EXPECT_EQ(model.getLineColor(), nullptr);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(ModelColors, ColoursAreInheritedFromTheNearestAncestorThatHasOne) {
    zt_Model grandparent, parent, child;
    ASSERT_TRUE(parent.setParent(&grandparent, false));
    ASSERT_TRUE(child.setParent(&parent, false));
    // With no colour anywhere up the chain the lookup ends in null, so callers must be ready for
    // that.
    EXPECT_EQ(child.getInheritedLineColor(), nullptr);
    grandparent.setLineColor(0, 1, 0);
    expectColor(child.getInheritedLineColor(), 0, 1, 0, 1);
    // The lookup stores nothing in the child: it still has no line colour of its own after
    // inheriting one.
    EXPECT_EQ(child.getLineColor(), nullptr);
    parent.setLineColor(0, 0, 1);
    expectColor(child.getInheritedLineColor(), 0, 0, 1, 1);
    child.setLineColor(1, 1, 0);
    expectColor(child.getInheritedLineColor(), 1, 1, 0, 1);
    // Point and line colours are inherited independently.
    EXPECT_EQ(child.getInheritedPointColor(), nullptr);
    grandparent.setPointColor(0.5, 0.5, 0.5);
    expectColor(child.getInheritedPointColor(), 0.5f, 0.5f, 0.5f, 1);
}

TEST(ModelMaterial, ChildUsesTheNearestSetMaterialElseTheTopmostAncestors) {
    // Fills the shared preset materials, MatRed, MatGreen and MatAmber among them, before they are
    // used below.
    initPresetMaterials();
    zt_Model grandparent, parent, child;
    ASSERT_TRUE(parent.setParent(&grandparent, false));
    ASSERT_TRUE(child.setParent(&parent, false));
    // Nobody has set one: the topmost ancestor's default counts.
    EXPECT_EQ(child.getInheritedMaterial(), grandparent.getMaterial());
    EXPECT_EQ(grandparent.getInheritedMaterial(), grandparent.getMaterial());

    // Having been set is what counts: the untouched default materials of parent and child are
    // passed over, and the lookup goes on up to the grandparent.
    grandparent.setMaterial(MatRed);
    EXPECT_EQ(child.getInheritedMaterial(), grandparent.getMaterial());
    parent.setMaterial(MatGreen);
    EXPECT_EQ(child.getInheritedMaterial(), parent.getMaterial());
    EXPECT_TRUE(*child.getInheritedMaterial() == MatGreen);
    child.setMaterial(MatAmber);
    EXPECT_EQ(child.getInheritedMaterial(), child.getMaterial());
    // The model holds a copy.
    MatAmber.setDiffuse(0, 0, 1);
    // MatAmber's diffuse red is now 0, but the child still shows the 0.8 it copied earlier.
    EXPECT_FLOAT_EQ(child.getMaterial()->getDiffuse()->getR(), 0.8f);
    // The presets are shared by the whole process and MatAmber was changed above, so they are
    // filled again for the tests that follow.
    initPresetMaterials();
}

TEST(ModelPlacement, ChildPositionIsReadInTheParentsFrame) {
    zt_Model parent, camera;
    parent.glMoveTo(5, 0, -3);
    camera.glMoveTo(0, 100, 400);
    camera.glFocus(0, 0, 0);
    ASSERT_TRUE(camera.setParent(&parent, false));
    expectVector(camera.getPosition(), 0, 100, 400);
    // The parent is not turned or scaled, so the offsets just add up: (0 + 5, 100 + 0, 400 - 3)
    // gives (5, 100, 397).
    expectVector(camera.getGlobalPosition(), 5, 100, 397);
    // Positions carry w = 1 and directions w = 0, so a matrix moves positions but merely turns and
    // scales directions.
    EXPECT_DOUBLE_EQ(camera.getGlobalPosition().w, 1.0);
    // Still looking at the parent's origin: 100 up and 400 back.
    const double n = std::sqrt(100.0 * 100.0 + 400.0 * 400.0);
    // n is the square root of 170000, about 412.3, so the unit direction is about (0, -0.243,
    // -0.970).
    expectVector(camera.getGlobalVec(), 0, -100 / n, -400 / n);
    EXPECT_DOUBLE_EQ(camera.getGlobalVec().w, 0.0);
    // The parent moves, the child follows.
    parent.glTranslate(10, 0, 0);
    // The global position is worked out from the parent's present placement, not from the one at
    // the time of attaching: 5 + 10 gives 15.
    expectVector(camera.getGlobalPosition(), 15, 100, 397);
}

TEST(ModelPlacement, GlobalQueriesComposeTurnsAndScalesOfEveryAncestor) {
    zt_Model grandparent, parent, child;
    grandparent.glMoveTo(100, 0, 0);
    grandparent.setScale(2);
    // Head pi/2 turns the forward axis -z to +x and own +x to +z.
    parent.setAngle(PI / 2, 0, 0);
    parent.glMoveTo(0, 10, 0);
    child.glMoveTo(0, 0, -5);
    ASSERT_TRUE(parent.setParent(&grandparent, false));
    ASSERT_TRUE(child.setParent(&parent, false));

    // grandparent · parent · (0, 0, -5): parent turns it to (5, 0, 0), adds (0, 10, 0); the
    // grandparent doubles it to (10, 20, 0) and adds (100, 0, 0).
    expectVector(child.getGlobalPosition(), 110, 20, 0);
    // Directions are not normalised on the way: the parent turns (0, 0, -1) to (1, 0, 0), then the
    // grandparent's scale of 2 makes it (2, 0, 0).
    expectVector(child.getGlobalVec(), 2, 0, 0);
    expectVector(child.getGlobalUpvec(), 0, 2, 0);
    // The angle is free of the scale: what remains is the parent's head turn of pi / 2.
    const zt_Angle a = child.getGlobalAngle();
    EXPECT_NEAR(a.h, PI / 2, 1e-9);
    EXPECT_NEAR(a.p, 0, 1e-9);
    EXPECT_NEAR(a.b, 0, 1e-9);
    // The inverse takes the global origin of the child back to its own origin.
    zt_HVector back = child.getGlobalInvMatrix() * child.getGlobalPosition();
    expectVector(back, 0, 0, 0);
    // Traced for the child's own (1, 0, 0): the child moves it to (1, 0, -5), the parent turns it
    // to (5, 0, 1) and lifts it to (5, 10, 1), the grandparent doubles it to (10, 20, 2) and adds
    // 100 to x.
    expectVector(child.getGlobalMatrix() * zt_HVector(1, 0, 0, 1), 110, 20, 2);
}

TEST(ModelPlacement, WithoutParentGlobalIsLocal) {
    zt_Model m;
    m.glMoveTo(1, 2, 3);
    // From (1, 2, 3) to (4, 2, 3) the view goes along +x, which is a head angle of pi / 2.
    m.glFocus(4, 2, 3);
    expectVector(m.getGlobalPosition(), 1, 2, 3);
    expectVector(m.getGlobalVec(), 1, 0, 0);
    EXPECT_NEAR(m.getGlobalAngle().h, PI / 2, 1e-12);
    EXPECT_TRUE(m.getGlobalMatrix() == m.getMatrix());
}

TEST(ModelHierarchy, KeepPreservesTheGlobalPlacementOnAttachAndDetach) {
    zt_Model parent, model;
    parent.glMoveTo(1, 0, 0);
    model.glMoveTo(1, 2, 3);
    ASSERT_TRUE(model.setParent(&parent, true));
    // Keeping the global place (1, 2, 3) under a parent at (1, 0, 0) leaves the difference (0, 2,
    // 3) as the local position.
    expectVector(model.getPosition(), 0, 2, 3);
    expectVector(model.getGlobalPosition(), 1, 2, 3);

    // A turned parent: the local placement is turned back, the global one stays.
    zt_Model turned, looker;
    turned.glMoveTo(0, 0, -10);
    turned.setAngle(PI / 2, 0, 0);
    looker.glMoveTo(3, 4, 5);
    looker.glFocus(3, 4, 0);
    ASSERT_TRUE(looker.setParent(&turned, true));
    expectVector(looker.getGlobalPosition(), 3, 4, 5);
    expectVector(looker.getGlobalVec(), 0, 0, -1);
    expectVector(looker.getGlobalUpvec(), 0, 1, 0);
    // The parent's own +x is world +z and its own +z world -x, so the offset (3, 4, 15) from
    // the parent is (15, 4, -3) in its frame.
    expectVector(looker.getPosition(), 15, 4, -3);

    // Detaching with keep writes the global placement back into the local one, so (15, 4, -3)
    // becomes (3, 4, 5) again.
    looker.removeParent(true);
    EXPECT_EQ(looker.getParent(), nullptr);
    expectVector(looker.getPosition(), 3, 4, 5);
    expectVector(looker.getVec(), 0, 0, -1);
}

TEST(ModelHierarchy, WithoutKeepTheLocalPlacementStays) {
    zt_Model parent, child;
    parent.glMoveTo(5, 0, -3);
    child.glMoveTo(0, 100, 400);
    ASSERT_TRUE(child.setParent(&parent, false));
    child.removeParent(false);
    expectVector(child.getPosition(), 0, 100, 400);
    ASSERT_TRUE(child.setParent(&parent, false));
    // With keep, the global place becomes the local one, (0 + 5, 100, 400 - 3); the detach without
    // keep above left the local numbers alone.
    child.removeParent(true);
    expectVector(child.getPosition(), 5, 100, 397);
}

TEST(ModelHierarchy, LoopsAreRefused) {
    zt_Model p, q, r;
    ASSERT_TRUE(p.setParent(&q, false));
    // q is already the parent of p, so putting q under p would close a ring that no walk to the
    // topmost ancestor could leave.
    EXPECT_FALSE(q.setParent(&p, false));
    EXPECT_EQ(q.getParent(), nullptr);
    EXPECT_FALSE(p.setParent(&p, false));
    // The refused call first detached p from q.
    EXPECT_EQ(p.getParent(), nullptr);

    // r under q under p: p may not go under r, and loses the parent it had.
    zt_Model top;
    ASSERT_TRUE(p.setParent(&top, false));
    ASSERT_TRUE(q.setParent(&p, false));
    ASSERT_TRUE(r.setParent(&q, false));
    EXPECT_FALSE(p.setParent(&r, false));
    EXPECT_EQ(p.getParent(), nullptr);
    EXPECT_EQ(q.getParent(), &p);
    // r still hangs under q here. addChild moves a model that already has a parent instead of
    // refusing it.
    EXPECT_TRUE(top.addChild(&r, false));
    EXPECT_EQ(r.getParent(), &top);
    EXPECT_FALSE(r.addChild(&top, false));
}

TEST(ModelHierarchy, TheTreeMirrorsTheParentRelation) {
    zt_Model parent, a, b;
    // Nodes are made on demand: a has had no parent operation yet, so the tree does not know it.
    EXPECT_EQ(nodeOf(a), nullptr);
    ASSERT_TRUE(parent.addChild(&a, false));
    ASSERT_TRUE(parent.addChild(&b, false));
    // Adding null counts as success and adds nothing; removing null further down returns false.
    EXPECT_TRUE(parent.addChild(nullptr, false));
    const zt_TreeData* nodeA = nodeOf(a);
    ASSERT_NE(nodeA, nullptr);
    EXPECT_EQ(nodeA->getParent(), nodeOf(parent));
    // A model without a parent of its own has its node directly under the tree's root.
    EXPECT_EQ(nodeOf(parent)->getParent(), modelTree()->getRoot());
    EXPECT_EQ(modelOfNode(nodeA), &a);
    EXPECT_EQ(childrenOf(parent), (std::vector<const zt_Model*>{&a, &b}));

    zt_Model stranger;
    // Asking for the sibling after a model that is not a child of this parent gives null instead
    // of starting over.
    EXPECT_EQ(parent.nextChild(&stranger), nullptr);
    EXPECT_EQ(stranger.nextChild(nullptr), nullptr);
    EXPECT_FALSE(parent.removeChild(&stranger, false));
    EXPECT_FALSE(parent.removeChild(nullptr, false));
    EXPECT_TRUE(parent.removeChild(&a, false));
    EXPECT_EQ(a.getParent(), nullptr);
    // A detached model keeps its node, which moves up to the root.
    EXPECT_EQ(nodeOf(a)->getParent(), modelTree()->getRoot());
    EXPECT_EQ(childrenOf(parent), (std::vector<const zt_Model*>{&b}));

    ASSERT_TRUE(parent.addChild(&a, false));
    parent.removeChildren(false);
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_EQ(b.getParent(), nullptr);
    EXPECT_TRUE(childrenOf(parent).empty());
    ASSERT_TRUE(b.setParent(&parent, false));
    EXPECT_TRUE(b.setParent(nullptr, false));
    EXPECT_EQ(b.getParent(), nullptr);
}

TEST(ModelHierarchy, DestructionDetachesChildrenAndItselfAndDropsItsNode) {
    // Models of other tests may have left nodes in the shared tree, so the check at the end is
    // relative to this count.
    const int nodesBefore = modelTree()->getNodeCount();
    zt_Model child, grandchild;
    {
        zt_Model parent;
        parent.glMoveTo(5, 0, 0);
        ASSERT_TRUE(child.setParent(&parent, false));
        ASSERT_TRUE(grandchild.setParent(&child, false));
        {
            zt_Model sibling;
            ASSERT_TRUE(sibling.setParent(&parent, false));
        }
        // The sibling took itself out of the parent's list when its block ended, so child is the
        // one left.
        EXPECT_EQ(childrenOf(parent), (std::vector<const zt_Model*>{&child}));
    }
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_EQ(nodeOf(child)->getParent(), modelTree()->getRoot());
    // Destruction detaches the direct children and no others: the grandchild stays under child.
    EXPECT_EQ(grandchild.getParent(), &child);
    // Placement without the parent is the local one again.
    expectVector(child.getGlobalPosition(), 0, 0, 0);
    // The two more are the nodes of child and grandchild; those of parent and sibling went with
    // their models.
    EXPECT_EQ(modelTree()->getNodeCount(), nodesBefore + 2);
}

TEST(ModelHierarchy, ModelsOutlivingTheModelTreeAtExitSkipTheirBookkeeping) {
    // The tree is made at the first parent operation, after these models, so at exit it is
    // destroyed before them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The models are static because std::exit destroys static objects but not locals of the block.
    // Exit code 0 shows that their destructors ran to the end after the tree was gone.
    EXPECT_EXIT(
        {
            static zt_Model parent;
            static zt_Model child;
            static zt_Model grandchild;
            child.setParent(&parent, false);
            grandchild.setParent(&child, false);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
