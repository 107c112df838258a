/*
 * Checks Entity as a tree node, as a source of transform matrices and as a holder of state that
 * can be searched. Parents keep ordered child lists that may hold the same child more than once,
 * and destroying either side of a link must leave no stale pointer on the other. Position, scale
 * and angles are inputs: a change shows in the local matrix after updateEntityMatrix or a world
 * matrix query, which is why many tests update before they read. Small subclasses count rebuilds,
 * deaths and updates, so the tests can check how often something ran as well as its result.
 */
#include "KorvEntity.h"
#include "KorvGeometryAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// Counts its rebuilds of the local matrix through the position-matrix hook.
class CountingEntity : public Entity {
public:
    // Counts, then hands over to the base method, so the matrix under test is the one a plain
    // Entity would build. The count rises only when an update really rebuilds, not when it finds
    // the inputs unchanged.
    Matrix4 buildPositionMatrix() override
    {
        ++rebuilds;
        return Entity::buildPositionMatrix();
    }
    int rebuilds = 0;
};

// Reports its own destruction.
class MortalEntity : public Entity {
public:
    explicit MortalEntity(int& deaths)
        : deaths(deaths)
    {
    }
    ~MortalEntity() override { ++deaths; }
    // Refers to the test's own counter, which must outlive the entity because the destructor
    // writes to it.
    int& deaths;
};

// Appends its name to a text at each update, then runs its hook.
class UpdatingEntity : public Entity {
public:
    UpdatingEntity(std::string& updated, char name)
        : updated(updated)
        , name(name)
    {
    }
    void Update() override
    {
        // The name goes in before the hook runs, so an entity that takes itself off the list in
        // its hook is still recorded.
        updated += name;
        // Calling an empty std::function throws, and most of these entities have no hook.
        if (onUpdate)
            onUpdate();
    }
    // One text shared by several entities, so it records the order of updates across all of them.
    // It has to outlive them.
    std::string& updated;
    const char name;
    std::function<void()> onUpdate;
};

// Compares the position part alone; a wrong rotation or scale in the matrix passes unnoticed here.
void expectTranslation(const Matrix4& m, double x, double y, double z)
{
    EXPECT_TRUE(KorvTest::vectorNear(m.getPosition(), Vector3(x, y, z), 1e-6));
}

TEST(EntityTree, AddChildSetsParentRendererAndOrderWithoutDuplicateTest)
{
    Entity parent, a, b;
    parent.addChild(&a);
    parent.addChild(&b);
    // Adding a child that is already listed appends a second entry and leaves the first in place,
    // giving a, b, a.
    parent.addChild(&a);
    EXPECT_EQ(parent.getNumChildren(), 3u);
    EXPECT_EQ(parent.getChildAtIndex(0), &a);
    EXPECT_EQ(parent.getChildAtIndex(1), &b);
    // The valid indexes are 0 to 2; one past the end reads as null.
    EXPECT_EQ(parent.getChildAtIndex(3), nullptr);
    EXPECT_EQ(a.getParentEntity(), &parent);
}

TEST(EntityTree, RemoveChildTakesEveryEntryAndClearsTheParentLink)
{
    Entity parent, a, b;
    parent.addChild(&a);
    parent.addChild(&a);
    parent.addChild(&b);
    // One call takes off both entries of a, so the list shrinks from three to one and b moves to
    // index 0.
    parent.removeChild(&a);
    EXPECT_EQ(parent.getNumChildren(), 1u);
    EXPECT_EQ(parent.getChildAtIndex(0), &b);
    EXPECT_EQ(a.getParentEntity(), nullptr);
    // The removed child's world matrix no longer follows the old parent.
    parent.setPosition(100, 0, 0);
    a.setPosition(1, 0, 0);
    expectTranslation(a.getConcatenatedMatrix(), 1, 0, 0);
}

TEST(EntityTree, AnEntityCannotBecomeItsOwnAncestor)
{
    Entity root, child, grandchild;
    root.addChild(&child);
    child.addChild(&grandchild);

    // The refusals are reported on stderr. Capturing it keeps the test output readable and lets
    // the messages be counted below.
    testing::internal::CaptureStderr();
    grandchild.addChild(&root);
    child.addChild(&child);
    // addEntity is held to the same rule as addChild: child is already the parent of grandchild.
    grandchild.addEntity(&child);
    root.addChild(nullptr);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(grandchild.getNumChildren(), 0u);
    EXPECT_EQ(child.getNumChildren(), 1u);
    EXPECT_EQ(root.getParentEntity(), nullptr);
    EXPECT_EQ(child.getParentEntity(), &root);
    size_t lines = 0;
    // Counts one "refused" for each of the three cycles. The null child is reported in other words
    // and must not add to the count. Searching on from at + 1 keeps the loop from finding the same
    // word again.
    for (size_t at = log.find("refused"); at != std::string::npos; at = log.find("refused", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << log;
    EXPECT_NE(log.find("no child to add"), std::string::npos);
    // The walks still end.
    root.updateEntityMatrix();
    root.doUpdates();
}

TEST(EntityTree, DestroyedChildLeavesItsParentsList)
{
    Entity parent, kept;
    auto* doomed = new Entity;
    parent.addChild(doomed);
    parent.addChild(&kept);
    parent.addChild(doomed);
    // Both entries of the doomed child must go, on either side of kept; one left behind would be a
    // dangling pointer in the parent.
    delete doomed;
    EXPECT_EQ(parent.getNumChildren(), 1u);
    EXPECT_EQ(parent.getChildAtIndex(0), &kept);
}

TEST(EntityTree, DestroyedChildLeavesTheListsOfEveryParentThatAddedIt)
{
    Entity first, second;
    {
        Entity shared;
        first.addChild(&shared);
        second.addChild(&shared);
        // The parent link names the last parent that added the child, yet the first still lists
        // it. The child's end therefore has to reach more lists than the link alone leads to.
        EXPECT_EQ(shared.getParentEntity(), &second);
    }
    EXPECT_EQ(first.getNumChildren(), 0u);
    EXPECT_EQ(second.getNumChildren(), 0u);
}

TEST(EntityTree, DestroyedParentClearsTheLinksOfChildrenItDoesNotOwn)
{
    Entity child;
    {
        // Ends before child does. Since ownsChildren is not set, the child survives and must stop
        // pointing at it.
        Entity parent;
        parent.addChild(&child);
    }
    EXPECT_EQ(child.getParentEntity(), nullptr);
    child.setPosition(2, 3, 0);
    expectTranslation(child.getConcatenatedMatrix(), 2, 3, 0);
}

TEST(EntityTree, OwningParentDeletesEachChildOnceWithItsSubtree)
{
    int deaths = 0;
    auto* parent = new Entity;
    parent->ownsChildren = true;
    auto* child = new MortalEntity(deaths);
    child->ownsChildren = true;
    parent->addChild(child);
    // Listed twice on purpose: deleting once per entry would free the child twice.
    parent->addChild(child);
    child->addChild(new MortalEntity(deaths));
    delete parent;
    // One death for the child and one for the entity below it, which goes because child owns its
    // children too.
    EXPECT_EQ(deaths, 2);
}

// Children a to d of one parent; b's update takes a and itself off and adds e. Each child
// listed when the walk began is updated once unless it left first; e waits for the next frame.
TEST(EntityTree, ChildUpdatesChangingTheListReachEveryListedChildOnceAndNoNewOne)
{
    std::string updated;
    Entity parent;
    std::vector<std::unique_ptr<UpdatingEntity>> children;
    for (char name : std::string("abcde"))
        children.push_back(std::make_unique<UpdatingEntity>(updated, name));
    for (int i = 0; i < 4; ++i)
        parent.addChild(children[i].get());
    children[1]->onUpdate = [&] {
        // Runs in the middle of the parent's walk, after a and b have had their turns. Removing
        // two entries shifts c and d to the front, so a walk by plain index would miss them; the
        // expected text is still "abcd".
        parent.removeChild(children[0].get());
        parent.removeChild(children[1].get());
        parent.addChild(children[4].get());
    };
    parent.doUpdates();
    EXPECT_EQ(updated, "abcd");
    children[1]->onUpdate = nullptr;
    updated.clear();
    parent.doUpdates();
    EXPECT_EQ(updated, "cde");
}

TEST(EntityTransform, FirstUpdateYieldsTheIdentity)
{
    Entity entity;
    entity.updateEntityMatrix();
    EXPECT_TRUE(KorvTest::matrixNear(entity.getTransformMatrix(), Matrix4(), 1e-9));
}

TEST(EntityTransform, SetterTakesEffectAtTheNextUpdateOrWorldQuery)
{
    Entity entity;
    entity.updateEntityMatrix();
    entity.setPosition(10, 20, 0);
    // The setter alone leaves the local matrix as the last update built it.
    expectTranslation(entity.getTransformMatrix(), 0, 0, 0);
    entity.updateEntityMatrix();
    expectTranslation(entity.getTransformMatrix(), 10, 20, 0);

    Entity other;
    other.setPosition(5, 6, 7);
    // No update comes first: the world query rebuilds the local matrix itself, so the local read
    // after it sees the new position too.
    expectTranslation(other.getConcatenatedMatrix(), 5, 6, 7);
    expectTranslation(other.getTransformMatrix(), 5, 6, 7);
}

TEST(EntityTransform, DirectFieldWritesArePickedUpByChangeDetection)
{
    CountingEntity entity;
    entity.updateEntityMatrix();
    entity.position.x = 4;
    entity.scale.y = 2;
    entity.rotation.roll = 90;
    entity.updateEntityMatrix();
    const Matrix4& m = entity.getTransformMatrix();
    expectTranslation(m, 4, 0, 0);
    // Scale first, then the roll: local x turns to y, local y (scaled by 2) to -x.
    EXPECT_NEAR(m.m[0][1], 1, 1e-6);
    EXPECT_NEAR(m.m[1][0], -2, 1e-6);
}

TEST(EntityTransform, LocalMatrixIsRebuiltOnlyWhenAnInputChanges)
{
    CountingEntity entity;
    entity.updateEntityMatrix();
    entity.updateEntityMatrix();
    // A world query also checks for changes, but finds none, so the count stays at the one build
    // of the first update.
    entity.getConcatenatedMatrix();
    EXPECT_EQ(entity.rebuilds, 1);

    entity.setPosition(1, 2, 3);
    entity.updateEntityMatrix();
    entity.updateEntityMatrix();
    EXPECT_EQ(entity.rebuilds, 2);

    entity.position.x = 1; // same value: no change
    entity.updateEntityMatrix();
    EXPECT_EQ(entity.rebuilds, 2);

    // Forces a rebuild although no input differs from the last one used.
    entity.dirtyMatrix(true);
    entity.updateEntityMatrix();
    EXPECT_EQ(entity.rebuilds, 3);
}

TEST(EntityTransform, NotANumberIsRebuiltOnEveryPass)
{
    CountingEntity entity;
    // NaN compares unequal even to itself, so change detection by comparison sees a new value each
    // time: two updates give two rebuilds.
    entity.position.x = std::numeric_limits<double>::quiet_NaN();
    entity.updateEntityMatrix();
    entity.updateEntityMatrix();
    EXPECT_EQ(entity.rebuilds, 2);
}

TEST(EntityTransform, MatrixIsScaleThenRotationThenPosition)
{
    Entity entity;
    entity.setScale(2, 3, 1);
    entity.setRoll(90);
    entity.setPosition(10, 0, 0);
    entity.updateEntityMatrix();
    // The point (1, 0): scaled to (2, 0), turned to (0, 2), moved to (10, 2).
    const Vector3 p = entity.getTransformMatrix() * Vector3(1, 0, 0);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
}

TEST(EntityTransform, YawOf90GivesTheHalfTurnQuaternion)
{
    Entity entity;
    entity.setYaw(90);
    entity.updateEntityMatrix();
    // The quaternion holds half the angle, w first: cos 45 and sin 45 are both about 0.7071, with
    // the sine on y. The tolerance is wide because the expected values have four digits.
    EXPECT_TRUE(KorvTest::quaternionNear(entity.getRotationQuat(), Quaternion(0.7071, 0, 0.7071, 0), 1e-4));
}

TEST(EntityTransform, AnglesCombineAsYawRollPitch)
{
    Entity entity;
    // Three different angles about three axes, so that combining them in another order would give
    // another quaternion.
    entity.setPitch(30);
    entity.setYaw(40);
    entity.setRoll(50);
    entity.updateEntityMatrix();
    Quaternion yaw, roll, pitch;
    yaw.createFromAxisAngle(0, 1, 0, 40);
    roll.createFromAxisAngle(0, 0, 1, 50);
    pitch.createFromAxisAngle(1, 0, 0, 30);
    const Quaternion expected = yaw * roll * pitch;
    EXPECT_TRUE(KorvTest::quaternionNear(entity.getRotationQuat(), expected, 1e-6));
}

TEST(EntityTransform, QuaternionSetDirectlyHoldsUntilAnAngleChanges)
{
    Entity entity;
    entity.setRotationQuat(0, 0, 0, 1); // half a turn about z
    entity.updateEntityMatrix();
    EXPECT_NEAR(entity.getTransformMatrix().m[0][0], -1, 1e-9);
    entity.setPitch(0.0); // no change of value: the quaternion stays
    entity.updateEntityMatrix();
    EXPECT_NEAR(entity.getTransformMatrix().m[0][0], -1, 1e-9);
    // The roll becomes 10, and a changed angle rebuilds the quaternion from the angles. The half
    // turn is lost, so m[0][0] is cos 10, about 0.985, and not its negative.
    entity.Roll(10);
    entity.updateEntityMatrix();
    EXPECT_NEAR(entity.getTransformMatrix().m[0][0], std::cos(10 * 0.0174532925), 1e-6);
}

TEST(EntityTransform, BillboardMatrixCarriesScaleAndPositionButNoRotation)
{
    Entity entity;
    entity.billboardMode = true;
    entity.setScale(2, 2, 2);
    entity.setRoll(45);
    entity.setPosition(1, 2, 3);
    entity.updateEntityMatrix();
    Matrix4 expected;
    expected.setScale(Vector3(2, 2, 2));
    expected.setPosition(1, 2, 3);
    // If the roll of 45 were applied, terms of about 1.41 (2 times sin 45) would appear off the
    // diagonal.
    EXPECT_TRUE(KorvTest::matrixNear(entity.getTransformMatrix(), expected, 1e-9));
}

TEST(EntityTransform, PureMatrixHoldsUntilTheNextRebuild)
{
    Entity entity;
    // Uses up the rebuild that a new entity's first update makes, so the update after the pure
    // matrix finds no changed input.
    entity.updateEntityMatrix();
    Matrix4 pure;
    pure.setPosition(7, 8, 9);
    entity.setTransformByMatrixPure(pure);
    entity.updateEntityMatrix();
    expectTranslation(entity.getTransformMatrix(), 7, 8, 9);
    entity.setPositionX(1);
    entity.updateEntityMatrix();
    // The result is (1, 0, 0) and not (1, 8, 9): the pure matrix never reached the position
    // fields, from which the rebuild starts.
    expectTranslation(entity.getTransformMatrix(), 1, 0, 0);
}

TEST(EntityTransform, WorldMatricesMultiplyUpTheChain)
{
    Entity root, middle, leaf;
    root.addChild(&middle);
    middle.addChild(&leaf);
    root.setPosition(100, 0, 0);
    middle.setRoll(90);
    leaf.setPosition(10, 0, 0);
    // The leaf's (10, 0, 0) is turned by the middle's roll to (0, 10, 0), then moved by the root
    // to (100, 10, 0).
    expectTranslation(leaf.getConcatenatedMatrix(), 100, 10, 0);
    // The entity passed in is left out of the product, so the root's 100 is missing here, and with
    // the middle as the limit its roll is missing as well.
    expectTranslation(leaf.getConcatenatedMatrixRelativeTo(&root), 0, 10, 0);
    expectTranslation(leaf.getConcatenatedMatrixRelativeTo(&middle), 10, 0, 0);
    // Combined values are plain sums up the chain: 10 + 0 + 100, with the middle's roll ignored.
    // The world matrix gives x as 100 for the same leaf.
    EXPECT_NEAR(leaf.getCombinedPosition().x, 110, 1e-9);
    EXPECT_DOUBLE_EQ(leaf.getCombinedRoll(), 90);
    middle.setScale(2, 3, 4);
    leaf.setScale(2, 2, 2);
    // Scales multiply by axis: x is 2 * 2 and z is 2 * 4, the root adding a factor of 1.
    const Vector3 compound = leaf.getCompoundScale();
    EXPECT_DOUBLE_EQ(compound.x, 4);
    EXPECT_DOUBLE_EQ(compound.z, 8);
}

TEST(EntityTransform, RollMatrixAccumulatesAncestorsCurrentRoll)
{
    Entity parent, child;
    parent.addChild(&child);
    parent.setRoll(30);
    child.setRoll(60);
    // Read without any update, so the rolls come from the current fields: 30 + 60 = 90, whose
    // cosine is 0 and sine 1. The sign of the sine is left open.
    const Matrix4 roll = child.getConcatenatedRollMatrix();
    EXPECT_NEAR(roll.m[0][0], 0, 1e-6);
    EXPECT_NEAR(std::fabs(roll.m[0][1]), 1, 1e-6);
}

TEST(EntityTransform, LookAtTurnsTheLocalMinusZTowardsThePointAndKeepsTheAngles)
{
    Entity entity;
    entity.setPitch(5);
    // Settles the pitch before lookAt sets the orientation. A changed angle rebuilds the
    // quaternion from the angles, which would replace the direction looked in.
    entity.updateEntityMatrix();
    entity.setPosition(0, 0, 0);
    entity.lookAt(Vector3(10, 0, 0), Vector3(0, 1, 0));
    EXPECT_DOUBLE_EQ(entity.getPitch(), 5);
    entity.updateEntityMatrix();
    const Matrix4& m = entity.getTransformMatrix();
    // Local -z in world terms is (-m8, -m9, -m10).
    EXPECT_NEAR(-m.m[2][0], 1, 1e-6);
    EXPECT_NEAR(-m.m[2][1], 0, 1e-6);
    EXPECT_NEAR(-m.m[2][2], 0, 1e-6);

    Entity parent, target, seeker;
    parent.setPosition(0, 0, -20);
    // The target's own position is the origin; its world position (0, 0, -20) comes from the
    // parent alone.
    parent.addChild(&target);
    seeker.lookAtEntity(&target, Vector3(0, 1, 0));
    seeker.updateEntityMatrix();
    EXPECT_NEAR(-seeker.getTransformMatrix().m[2][2], -1, 1e-6);
}

TEST(EntityState, CombinedColourMultipliesWhileTheParentAffectsChildren)
{
    Entity parent, child;
    parent.addChild(&child);
    parent.setColor(0.5, 0.5, 0.5, 1);
    child.setColor(1, 0, 1, 0.5);
    const Color combined = child.getCombinedColor();
    EXPECT_DOUBLE_EQ(combined.r, 0.5);
    EXPECT_DOUBLE_EQ(combined.g, 0);
    EXPECT_DOUBLE_EQ(combined.b, 0.5);
    EXPECT_DOUBLE_EQ(combined.a, 0.5);
    // With the flag off the parent's colour drops out, and the child's own red of 1 comes back.
    parent.colorAffectsChildren = false;
    EXPECT_DOUBLE_EQ(child.getCombinedColor().r, 1);
    child.setColorInt(255, 0, 51, 255);
    // Integer channels are divided by 255: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(child.color.b, 0.2);
}

TEST(EntityState, BoundingRadiiAddThePositionOnlyForTheCompoundRadius)
{
    Entity entity, child;
    entity.setPosition(3, 4, 0);
    entity.setBBoxRadius(1);
    // The distance from the origin, 5 for (3, 4, 0), plus the radius of 1.
    EXPECT_DOUBLE_EQ(entity.getCompoundBBoxRadius(), 6);
    EXPECT_DOUBLE_EQ(entity.getBBoxRadius(), 1);
    child.setPosition(0, 10, 0);
    child.setBBoxRadius(2);
    entity.addChild(&child);
    // The larger of the own radius 1 and the child's compound radius, 10 + 2.
    EXPECT_DOUBLE_EQ(entity.getBBoxRadius(), 12);
    // The larger of 6 and the child's 12. The entity's own distance of 5 is not added to the
    // child's value, which would give 17.
    EXPECT_DOUBLE_EQ(entity.getCompoundBBoxRadius(), 12);
}

TEST(EntitySearch, IdsAreFoundDepthFirstAndOnlyBelowTheEntity)
{
    Entity root, first, second, grandchild, secondMatch;
    root.id = "root";
    root.addChild(&first);
    root.addChild(&second);
    first.addChild(&grandchild);
    second.id = "other";
    grandchild.id = "match";
    secondMatch.id = "match";
    second.addChild(&secondMatch);
    // Without the deep search only direct children are compared, and both matches lie one level
    // further down.
    EXPECT_EQ(root.getEntityById("match", false), nullptr);
    // Everything below first is searched before second, so grandchild wins over secondMatch.
    EXPECT_EQ(root.getEntityById("match", true), &grandchild);
    EXPECT_EQ(root.getEntityById("other", false), &second);
    // The entity searched from is not a candidate itself.
    EXPECT_EQ(root.getEntityById("root", true), nullptr);
}

TEST(EntitySearch, TagsListEveryPathAndKeepDuplicates)
{
    Entity root, a, b;
    root.addChild(&a);
    a.addChild(&b);
    // Makes b reachable by two paths, through a and directly.
    root.addChild(&b);
    a.addTag("x");
    b.addTag("x");
    b.addTag("x");
    EXPECT_EQ(b.getNumTags(), 2u);
    EXPECT_EQ(b.getTagAtIndex(5), String());
    EXPECT_EQ(root.getEntitiesByTag("x", false), (std::vector<Entity*>{&a, &b}));
    // b appears once for each path to it, while its doubled tag adds no further entry.
    EXPECT_EQ(root.getEntitiesByTag("x", true), (std::vector<Entity*>{&a, &b, &b}));
    b.clearTags();
    EXPECT_FALSE(b.hasTag("x"));
}

TEST(EntitySearch, PropertiesReplaceByNameAndMissingReadsNull)
{
    Entity entity;
    entity.setEntityProp("a", "1");
    entity.setEntityProp("a", "2");
    EXPECT_EQ(entity.getEntityProp("a"), String("2"));
    // A missing property reads as the text "null", so a caller cannot tell it from one set to that
    // text.
    EXPECT_EQ(entity.getEntityProp("b"), String("null"));
}

} // namespace
