/*
 * Draws small trees of entities through a renderer that writes its calls down as text, and
 * compares that log with the expected lines. The probes add a line when they are updated or drawn,
 * keep the renderer state they were drawn with, and run optional hooks in which a test can move,
 * remove or inspect something in the middle of a pass. A frame is three passes over the tree in a
 * fixed order: updates, then matrices, then drawing. Log and state belong to the one renderer of
 * the fixture, so tests that loop over several cases clear the log before each.
 */
#include "KorvEntity.h"
#include "KorvRenderer.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;
using EntityProbe = KorvTest::Probe<Entity>;
using KorvTest::StateRenderer;

// A parent with one child, drawn by the renderer.
struct Family {
    // The child is given no renderer to draw with; it gets one through its parent.
    explicit Family(KorvTest::StateRenderer& renderer)
        : parent(renderer, "parent")
        , child(renderer, "child")
    {
        parent.addChild(&child);
        parent.setRenderer(&renderer);
    }
    // Tests unpack a Family with a structured binding, which goes by declaration order: parent has
    // to stay first, child second, and another member would break those lines.
    EntityProbe parent;
    EntityProbe child;
};

class EntityDrawing : public ::testing::Test {
protected:
    // Narrows the log to lines that start with one of the prefixes, so a test is not tied to state
    // changes it is not about.
    Log only(std::initializer_list<std::string> prefixes) const { return renderer.linesStartingWith(prefixes); }

    // The three passes as the owner of a tree runs them.
    void frame(Entity& root)
    {
        // The order matters: updates may move entities, the matrix pass turns the new positions
        // into transforms, and drawing reads those. With the matrices before the updates, a move
        // would show one frame late.
        root.doUpdates();
        root.updateEntityMatrix();
        root.transformAndRender();
    }

    // Outlives the entities that test bodies create, which hold on to it for logging and drawing.
    KorvTest::StateRenderer renderer;
};

TEST_F(EntityDrawing, OneEntitySetsItsStateInOrderAroundItsDrawing)
{
    EntityProbe entity(renderer, "e");
    entity.setRenderer(&renderer);
    entity.setColor(0.5, 0.25, 1, 1);
    entity.blendingMode = BLEND_ADDITIVE;
    entity.depthWrite = false;
    entity.alphaTest = true;
    entity.setPosition(3, 4, 0);
    // The update pass is left out here, so no "update" line gets into the log, which is compared
    // whole.
    entity.updateEntityMatrix();
    entity.transformAndRender();
    // Everything from the matrix to the culling is set between push and draw. Depth writing,
    // switched off for this entity, is turned back on after the pop, so it does not leak into what
    // is drawn next.
    EXPECT_EQ(renderer.stateLog,
        (Log{"push", "mult 3 4", "colour 0.5 0.25 1 1", "depthWrite 0", "depthTest 1", "alphaTest 1",
            "colour 0.5 0.25 1 1", "blend 1", "culling 1", "draw e at 3 4 mode 0", "pop", "depthWrite 1"}));
}

TEST_F(EntityDrawing, ThreePassesUpdateEverythingBeforeDrawingAndMoveInTheSameFrame)
{
    EntityProbe root(renderer, "root"), child(renderer, "child"), grandchild(renderer, "grandchild");
    root.addChild(&child);
    child.addChild(&grandchild);
    root.setRenderer(&renderer);
    // Gives the tree matrices for the old positions. If the frame did not compute them again after
    // the updates, the child would be drawn at 0 instead of 10.
    root.updateEntityMatrix();
    // Moves the child during the update pass. The grandchild, at 0 in its parent, must follow to
    // 10 in the same frame.
    child.onUpdate = [&] { child.setPosition(10, 0, 0); };
    frame(root);
    EXPECT_EQ(only({"update", "draw"}),
        (Log{"update root", "update child", "update grandchild", "draw root at 0 0 mode 0", "draw child at 10 0 mode 0",
            "draw grandchild at 10 0 mode 0"}));
}

TEST_F(EntityDrawing, DisabledEntityDrawsNothingButIsStillUpdatedAndMoved)
{
    EntityProbe root(renderer, "root"), child(renderer, "child"), grandchild(renderer, "grandchild");
    root.addChild(&child);
    child.addChild(&grandchild);
    root.setRenderer(&renderer);
    // Disabling the middle entity takes its subtree out of the drawing pass, while the other two
    // passes still go through it.
    child.enabled = false;
    grandchild.setPosition(5, 0, 0);
    frame(root);
    EXPECT_EQ(
        only({"update", "draw"}), (Log{"update root", "update child", "update grandchild", "draw root at 0 0 mode 0"}));
    // m[3][0] is the x of the translation row; 5 shows that the matrix pass reached the grandchild
    // below the disabled child.
    EXPECT_NEAR(grandchild.getTransformMatrix().m[3][0], 5, 1e-9);
}

TEST_F(EntityDrawing, EntityWithoutRendererDrawsNothing)
{
    // The renderer passed to the constructor serves the probe's logging. Without setRenderer the
    // entity has nothing to draw with, and not even a push is logged.
    EntityProbe entity(renderer, "e");
    entity.transformAndRender();
    EXPECT_TRUE(renderer.stateLog.empty());
}

TEST_F(EntityDrawing, HiddenEntityHidesItsChildrenOnlyWhileVisibilityAffectsThem)
{
    struct Case {
        bool affects;
        Log drawn;
    };
    // The root is hidden in both cases and is not drawn in either; what changes is whether the
    // child, itself visible, still is.
    for (const Case& c : {Case{true, {}}, Case{false, {"draw child at 0 0 mode 0"}}}) {
        // The renderer is shared by both rounds, so the first round's lines would otherwise count
        // in the second.
        renderer.stateLog.clear();
        EntityProbe root(renderer, "root"), child(renderer, "child");
        root.addChild(&child);
        root.setRenderer(&renderer);
        root.visible = false;
        root.visibilityAffectsChildren = c.affects;
        frame(root);
        EXPECT_EQ(only({"draw"}), c.drawn) << "visibilityAffectsChildren " << c.affects;
    }
}

TEST_F(EntityDrawing, NestedScissorBoxesIntersectAndRestoreTheOuterBox)
{
    struct Case {
        Rectangle inner;
        std::string clipped;
    };
    auto box = [](double x, double y, double w, double h) {
        Rectangle r;
        r.setRect(x, y, w, h);
        return r;
    };
    // The outer box spans 10 to 60 both ways. An inner box from 30 to 130 is cut to 30 to 60, one
    // from 0 to 100 leaves the outer box as it is, and one of x 20 to 30, y 0 to 200 keeps its x
    // and is cut to y 10 to 60. The log gives position, then width and height.
    for (const Case& c :
        {Case{box(30, 30, 100, 100), "scissorBox 30 30 30 30"}, Case{box(0, 0, 100, 100), "scissorBox 10 10 50 50"},
            Case{box(20, 0, 10, 200), "scissorBox 20 10 10 50"}}) {
        renderer.stateLog.clear();
        EntityProbe outer(renderer, "outer"), inner(renderer, "inner");
        outer.addChild(&inner);
        outer.setRenderer(&renderer);
        outer.enableScissor = true;
        outer.scissorBox = box(10, 10, 50, 50);
        inner.enableScissor = true;
        inner.scissorBox = c.inner;
        frame(outer);
        // Reads as outer box on, inner box cut to it, outer box back after the inner entity, then
        // scissoring off with an empty box.
        EXPECT_EQ(only({"scissor"}),
            (Log{"scissor 1", "scissorBox 10 10 50 50", "scissor 1", c.clipped, "scissor 1", "scissorBox 10 10 50 50",
                "scissor 0", "scissorBox 0 0 0 0"}));
        EXPECT_FALSE(renderer.isScissorEnabled());
    }
}

TEST_F(EntityDrawing, DepthOnlySubtreeIsDrawnWithColourWritesOff)
{
    Family family(renderer);
    auto& [parent, child] = family;
    // Set on the parent alone; the child is drawn with colour writes off because it lies in the
    // parent's subtree.
    parent.depthOnly = true;
    frame(parent);
    EXPECT_FALSE(child.drawnWith.colorWrites);
    EXPECT_TRUE(renderer.state.colorWrites);
    // Exactly one switch off and one on: the child neither repeats the change nor turns the writes
    // back on before the subtree is done.
    EXPECT_EQ(only({"colourWrites"}), (Log{"colourWrites 0", "colourWrites 1"}));
}

TEST_F(EntityDrawing, WireframeModeHoldsForTheEntityOnlyAndIsRestored)
{
    Family family(renderer);
    auto& [parent, child] = family;
    parent.renderWireframe = true;
    // Sets a known mode, so the last check can tell that this one was restored.
    renderer.setRenderMode(RENDER_NORMAL);
    frame(parent);
    // Unlike depthOnly, wireframe does not reach the children: the mode is back to 0 before the
    // child is drawn.
    EXPECT_EQ(only({"draw"}), (Log{"draw parent at 0 0 mode 1", "draw child at 0 0 mode 0"}));
    EXPECT_EQ(renderer.getRenderMode(), RENDER_NORMAL);
}

TEST_F(EntityDrawing, ChildrenMultiplyTheCombinedColourAndTakeTheirOwnState)
{
    Family family(renderer);
    auto& [parent, child] = family;
    parent.setColor(0.5, 0.5, 0.5, 1);
    parent.blendingMode = BLEND_MULTIPLY;
    parent.backfaceCulled = false;
    child.setColor(1, 0, 1, 0.5);
    frame(parent);
    // Colours multiply per channel: (0.5, 0.5, 0.5, 1) times (1, 0, 1, 0.5) gives (0.5, 0, 0.5,
    // 0.5).
    EXPECT_DOUBLE_EQ(child.drawnWith.vertexColor.r, 0.5);
    EXPECT_DOUBLE_EQ(child.drawnWith.vertexColor.g, 0);
    EXPECT_DOUBLE_EQ(child.drawnWith.vertexColor.a, 0.5);
    // Blending and culling are not inherited. The child left both at their defaults and must not
    // be drawn with the multiply blending or the disabled culling that the parent set just before.
    EXPECT_EQ(child.drawnWith.blendingMode, BLEND_NORMAL);
    EXPECT_TRUE(child.drawnWith.backfaceCulling);
    EXPECT_EQ(parent.drawnWith.blendingMode, BLEND_MULTIPLY);
}

TEST_F(EntityDrawing, CurrentModelMatrixIsTheLocalMatrix)
{
    Family family(renderer);
    auto& [parent, child] = family;
    parent.setPosition(100, 0, 0);
    child.setPosition(1, 2, 0);
    Matrix4 seen;
    // Has to be read inside the hook, while the child is being drawn, since its matrix is popped
    // afterwards.
    child.onRender = [&] { seen = renderer.getCurrentModelMatrix(); };
    frame(parent);
    // The model matrix holds the child's own (1, 2), not the (101, 2) it gets together with the
    // parent, which is where the log line shows it drawn.
    EXPECT_NEAR(seen.m[3][0], 1, 1e-9);
    EXPECT_NEAR(seen.m[3][1], 2, 1e-9);
    EXPECT_EQ(only({"draw child"}), (Log{"draw child at 101 2 mode 0"}));
}

TEST_F(EntityDrawing, IgnoringTheParentMatrixDrawsAtTheOwnPosition)
{
    Family family(renderer);
    auto& [parent, child] = family;
    parent.setPosition(100, 50, 0);
    child.setPosition(1, 2, 0);
    // With the parent's matrix the child would be drawn at (101, 52).
    child.ignoreParentMatrix = true;
    frame(parent);
    EXPECT_EQ(only({"draw child"}), (Log{"draw child at 1 2 mode 0"}));
}

TEST_F(EntityDrawing, BillboardsReplaceTheRotationWithTheCompoundScaleAndOptionalRoll)
{
    // The parent's matrix is "mult 0 0"; a billboard roll adds one more.
    struct Case {
        bool ignoreScale;
        bool roll;
        std::string modelview;
    };
    // The scales multiply to 2 x 3 = 6, and the child's x of 5 is scaled by the parent to 10.
    // Ignoring the scale puts 1 in place of 6 but leaves the position at 10, and the roll does not
    // alter this line.
    const Case cases[] = {
        {false, false, "modelview 6 6 10 0"},
        {true, false, "modelview 1 1 10 0"},
        {false, true, "modelview 6 6 10 0"},
    };
    for (const Case& c : cases) {
        renderer.stateLog.clear();
        Family family(renderer);
        auto& [parent, child] = family;
        parent.setScale(2, 2, 2);
        child.setScale(3, 3, 3);
        child.setPosition(5, 0, 0);
        // A turn that the billboard has to drop: none of the expected lines shows a trace of it.
        child.setYaw(30);
        child.billboardMode = true;
        child.billboardIgnoreScale = c.ignoreScale;
        child.billboardRoll = c.roll;
        frame(parent);
        EXPECT_EQ(only({"modelview"}), (Log{c.modelview})) << c.ignoreScale << c.roll;
        EXPECT_EQ(std::count(renderer.stateLog.begin(), renderer.stateLog.end(), "mult 0 0"), c.roll ? 2 : 1);
    }
}

// Particles under a deep tree: each entity drawn takes its world values from the one drawing it,
// where that is its parent link, so no drawing walks up the links (before, every leaf walked the
// whole chain four times: its colour, scale, roll and its parent's matrix). An entity listed by a
// second parent, which is its link, draws with its link's values under both.
TEST_F(EntityDrawing, ADeepTreeDrawsWithoutWalkingUpItsLinksToTheGettersValues)
{
    constexpr int DEPTH = 300;
    constexpr int LEAVES = 64;
    std::vector<std::unique_ptr<EntityProbe>> chain;
    for (int i = 0; i < DEPTH; ++i) {
        chain.push_back(std::make_unique<EntityProbe>(renderer, "link"));
        EntityProbe& link = *chain.back();
        // Each link adds its own offset, scale and roll, so a leaf's world values depend on the
        // whole chain; the scales alone multiply to about 1.35 in x over 300 links.
        link.setPosition(1, 0, 0);
        link.setScale(1.001, 1, 1);
        link.setRoll(1);
        // Link 100 halves red and link 250 quarters blue, while link 200 between them does not
        // pass colour on. A leaf should therefore see the blue change and not the red one.
        link.setColor(i == 100 ? 0.5 : 1, 1, i == 250 ? 0.25 : 1, 1);
        link.colorAffectsChildren = i != 200;
        if (i > 0)
            chain[i - 1]->addChild(&link);
    }
    std::vector<std::unique_ptr<EntityProbe>> leaves;
    for (int i = 0; i < LEAVES; ++i) {
        leaves.push_back(std::make_unique<EntityProbe>(renderer, "leaf"));
        EntityProbe& leaf = *leaves.back();
        leaf.setPosition(2, 3, 0);
        leaf.setColor(1, 0.5, 1, 1);
        // Even leaves ignore the parent matrix and odd ones are rolling billboards, 32 of each, so
        // both ways of drawing are measured in one pass.
        leaf.ignoreParentMatrix = i % 2 == 0;
        leaf.billboardMode = leaf.billboardRoll = i % 2 == 1;
        chain.back()->addChild(&leaf);
    }
    EntityProbe twice(renderer, "twice");
    twice.setColor(1, 0.5, 1, 1);
    chain.back()->addChild(&twice);
    // The second addChild moves the parent link to the front of the chain, while the back still
    // lists the entity and draws it as well. Taking the back's colours there would give a blue of
    // 0.25 instead of 1.
    chain.front()->addChild(&twice);
    std::vector<std::string> twiceDrawn;
    // Collects the colour at each drawing, because drawnWith has room for one and this entity is
    // drawn twice.
    twice.onRender = [&] {
        twiceDrawn.push_back(
            StateRenderer::format("%g %g", renderer.state.vertexColor.g, renderer.state.vertexColor.b));
    };
    chain.front()->setRenderer(&renderer);
    // Done before the counter is read, so links followed by the matrix pass are not charged to the
    // drawing.
    chain.front()->updateEntityMatrix();

    const std::size_t before = Entity::parentLinksFollowed();
    chain.front()->transformAndRender();
    // One leaf's walk to the front already follows 300 links, so a single full walk fails this,
    // let alone one for each of the 64 leaves.
    EXPECT_LT(Entity::parentLinksFollowed() - before, std::size_t(DEPTH)) << "links followed while drawing";
    // The count is there to read: a getter's fold up the chain counts its links.
    const std::size_t drawn = Entity::parentLinksFollowed();
    leaves[0]->getCompoundScale();
    EXPECT_GT(Entity::parentLinksFollowed() - drawn, 0u) << "links followed by a getter";

    EXPECT_EQ(twice.getParentEntity(), chain.front().get());
    EXPECT_EQ(twiceDrawn, (std::vector<std::string>{"0.5 1", "0.5 1"})) << "its link's colour under both parents";
    for (const auto& leaf : leaves) {
        // Called after the counts were taken, because this getter may follow links itself. It
        // serves as the reference for the values handed down while drawing.
        const Color combined = leaf->getCombinedColor();
        EXPECT_DOUBLE_EQ(leaf->drawnWith.vertexColor.r, combined.r);
        EXPECT_DOUBLE_EQ(leaf->drawnWith.vertexColor.b, combined.b);
    }
    EXPECT_DOUBLE_EQ(leaves[1]->drawnWith.vertexColor.b, 0.25) << "the colours above link 200 stay out";
    // The scale is formatted as the log formats it, and the space added in the search ends the
    // number, so a longer number with the same first digits does not match.
    const std::string billboard = StateRenderer::format("modelview %g", leaves[1]->getCompoundScale().x);
    EXPECT_EQ(std::count_if(renderer.stateLog.begin(), renderer.stateLog.end(),
                  [&](const std::string& line) { return line.rfind(billboard + " ", 0) == 0; }),
        LEAVES / 2);
    // The even leaves keep their own (2, 3), however far the chain has moved and turned.
    EXPECT_EQ(std::count(renderer.stateLog.begin(), renderer.stateLog.end(), "draw leaf at 2 3 mode 0"), LEAVES / 2);
}

TEST_F(EntityDrawing, ChildRemovedWhileDrawingIsSkippedSafely)
{
    EntityProbe root(renderer, "root"), first(renderer, "first"), second(renderer, "second");
    root.addChild(&first);
    root.addChild(&second);
    root.setRenderer(&renderer);
    // Changes the root's child list while the root is going through it. The entity removed comes
    // right after the one being drawn, so the loop must notice that it is gone and not draw it
    // from an older view of the list.
    first.onRender = [&] { root.removeChild(&second); };
    frame(root);
    EXPECT_EQ(only({"draw"}), (Log{"draw root at 0 0 mode 0", "draw first at 0 0 mode 0"}));
}

} // namespace
