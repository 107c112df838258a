/*
 * Runs CollisionScene and CollisionSceneEntity against a real Bullet world and checks which shape
 * an entity gets, how entries are tracked and removed, and what ray and contact queries report.
 * The query tests share one path: make entities, hand them to the scene, run a frame so that the
 * scene updates and detects contacts, then ask. Contact queries read what the last frame found, so
 * asking before the first frame finds nothing. Refusals are checked by the null result together
 * with the exact text on the standard error stream.
 */
#include "KorvBulletConversions.h"
#include "KorvCollisionScene.h"
#include "KorvCollisionSceneEntity.h"
#include "KorvGeometryAsserts.h"
#include "KorvMesh.h"
#include "KorvScenePrimitive.h"
#include "PhysicsSceneFixture.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Korvid;
using KorvTest::vectorNear;

namespace {

// Members are destroyed in reverse order, so the scene goes first, while the entities its entries
// refer to and the core inside `frames` still exist. Keep the scene last when adding members.
class CollisionSceneTest : public ::testing::Test {
protected:
    KorvTest::SceneFrames frames;
    KorvTest::SceneEntities entities;
    CollisionScene scene{Vector3(200, 200, 200), true};
};

// One row of the size table: an entity with this bounding box and scale, given this shape kind,
// must yield a Bullet shape of type `bulletType` for which dimensionsOf() returns `expected`.
struct ShapeCase {
    int kind;
    Vector3 box;
    Vector3 scale;
    int bulletType;
    // Half extents for boxes and cylinders; (radius, height, 0) for the round kinds.
    Vector3 expected;
};

// Reads the size back from a finished shape by switching on Bullet's own type tag, which is what
// makes each static_cast valid. A type that is not listed gives (-1, -1, -1), which equals no
// expected size, so an unforeseen shape fails the comparison.
Vector3 dimensionsOf(const btCollisionShape& shape)
{
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        // Bullet stores the half extents with the collision margin taken off. This getter adds it
        // back, so a box 2 wide reads as 1.
        return toVector3(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
    case CYLINDER_SHAPE_PROXYTYPE:
        return toVector3(static_cast<const btCylinderShape&>(shape).getHalfExtentsWithMargin());
    case SPHERE_SHAPE_PROXYTYPE:
        return Vector3(static_cast<const btSphereShape&>(shape).getRadius(), 0, 0);
    case CONE_SHAPE_PROXYTYPE: {
        const auto& cone = static_cast<const btConeShape&>(shape);
        return Vector3(cone.getRadius(), cone.getHeight(), 0);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        // Bullet's half height covers just the straight middle part. Doubled, it is that part's
        // length without the round caps: radius 0.5 and middle part 1 make a capsule 2 high.
        return Vector3(capsule.getRadius(), capsule.getHalfHeight() * 2, 0);
    }
    default:
        return Vector3(-1, -1, -1);
    }
}

TEST_F(CollisionSceneTest, ShapesTakeTheirSizesFromTheBoundingBoxAndOnlyBoxAndSphereFromTheScale)
{
    const Vector3 unscaled(1, 1, 1);
    // Box: half of (2, 4, 6) is (1, 2, 3), and the scale (1, 2, 1) turns it into (1, 4, 3). The
    // cylinder has the same bounding box but stays at (1, 2, 3) despite its scale of 2. The plane
    // becomes a thin box: half of x and z gives 1 and 2, while y is 0.05 and not half of 3.
    const ShapeCase cases[] = {
        {SHAPE_BOX, Vector3(2, 4, 6), Vector3(1, 2, 1), BOX_SHAPE_PROXYTYPE, Vector3(1, 4, 3)},
        {SHAPE_SPHERE, Vector3(2, 4, 6), Vector3(1, 2, 1), SPHERE_SHAPE_PROXYTYPE, Vector3(2, 0, 0)},
        {SHAPE_CONE, Vector3(2, 3, 4), Vector3(3, 3, 3), CONE_SHAPE_PROXYTYPE, Vector3(2, 3, 0)},
        {SHAPE_PLANE, Vector3(2, 3, 4), Vector3(2, 2, 2), BOX_SHAPE_PROXYTYPE, Vector3(1, 0.05, 2)},
        {CHARACTER_CONTROLLER, Vector3(1, 2, 1), unscaled, CAPSULE_SHAPE_PROXYTYPE, Vector3(0.5, 1, 0)},
        {SHAPE_CAPSULE, Vector3(1, 2, 1), Vector3(2, 2, 2), CAPSULE_SHAPE_PROXYTYPE, Vector3(0.5, 1, 0)},
        {SHAPE_CYLINDER, Vector3(2, 4, 6), Vector3(2, 2, 2), CYLINDER_SHAPE_PROXYTYPE, Vector3(1, 2, 3)},
    };
    for (const ShapeCase& c : cases) {
        SceneEntity* entity = entities.make(c.box, Vector3());
        entity->setScale(c.scale);
        // The caller owns the shape that createCollisionShape() returns. No scene takes part here,
        // so the unique_ptr has to free it.
        std::unique_ptr<btCollisionShape> shape(CollisionSceneEntity::createCollisionShape(entity, c.kind));
        ASSERT_TRUE(shape) << "kind " << c.kind;
        EXPECT_EQ(shape->getShapeType(), c.bulletType) << "kind " << c.kind;
        EXPECT_TRUE(vectorNear(dimensionsOf(*shape), c.expected, 1e-6)) << "kind " << c.kind;
    }
}

TEST_F(CollisionSceneTest, KindsWithoutShapeAreRefusedWithALogLineAndChangeNothing)
{
    // Besides the terrain kind, this tries one number above and one below the kinds in use, so
    // that values outside the enumeration take the same refusal path.
    for (int kind : {static_cast<int>(SHAPE_TERRAIN), 9, -1}) {
        SceneEntity* entity = entities.make(Vector3(1, 1, 1), Vector3());
        testing::internal::CaptureStderr();
        EXPECT_EQ(scene.addCollisionChild(entity, kind), nullptr);
        EXPECT_EQ(scene.trackCollision(entity, kind), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        // Both calls above try to build the shape and each logs its own refusal, hence the same
        // line twice.
        EXPECT_EQ(log,
            "Collision shape kind " + std::to_string(kind) + " makes no shape\n" + "Collision shape kind "
                + std::to_string(kind) + " makes no shape\n");
        EXPECT_EQ(scene.getCollisionByScreenEntity(entity), nullptr);
    }
    // addCollisionChild() must give up before the entity joins the scene's list, or the scene
    // would hold an entity without an entry.
    EXPECT_EQ(scene.getNumEntities(), 0u);
    EXPECT_EQ(scene.getWorld()->getNumCollisionObjects(), 0);
}

TEST_F(CollisionSceneTest, MeshKindOnAPlainEntityFallsBackToAnUnscaledBox)
{
    SceneEntity* entity = entities.make(Vector3(2, 4, 6), Vector3());
    entity->setScale(3, 3, 3);
    testing::internal::CaptureStderr();
    CollisionSceneEntity* entry = scene.trackCollision(entity, SHAPE_MESH);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tried to make a mesh collision object from a non-mesh\n");
    ASSERT_NE(entry, nullptr);
    // The entry keeps the kind that was asked for, so getType() does not reveal that a box was
    // built instead.
    EXPECT_EQ(entry->getType(), SHAPE_MESH);
    // Half of (2, 4, 6). Had the scale of 3 been applied, this would be (3, 6, 9).
    EXPECT_TRUE(vectorNear(dimensionsOf(*entry->shape), Vector3(1, 2, 3), 1e-6));
}

TEST_F(CollisionSceneTest, AddingPutsTheEntityInTheSceneWhileTrackingDoesNot)
{
    SceneEntity* added = entities.make(Vector3(1, 1, 1), Vector3());
    SceneEntity* tracked = entities.make(Vector3(1, 1, 1), Vector3(5, 0, 0));
    CollisionSceneEntity* addedEntry = scene.addCollisionChild(added);
    CollisionSceneEntity* trackedEntry = scene.trackCollision(tracked, SHAPE_SPHERE, 4);
    // Both entities have objects in the Bullet world, two in all, but just the one passed to
    // addCollisionChild() counts as an entity of the scene.
    EXPECT_EQ(scene.getNumEntities(), 1u);
    EXPECT_EQ(scene.getEntity(0), added);
    EXPECT_EQ(scene.getCollisionByScreenEntity(tracked), trackedEntry);
    // Lookup works from either side: by scene entity, or by the Bullet object that a query
    // reports.
    EXPECT_EQ(scene.getCollisionEntityByObject(addedEntry->collisionObject), addedEntry);
    EXPECT_EQ(trackedEntry->getSceneEntity(), tracked);
    EXPECT_EQ(trackedEntry->getConvexShape(), trackedEntry->shape);
    EXPECT_EQ(trackedEntry->collisionObject->getBroadphaseHandle()->m_collisionFilterGroup, 4);
    EXPECT_EQ(scene.getWorld()->getNumCollisionObjects(), 2);
}

TEST_F(CollisionSceneTest, FilterGroupsKeepTheirLowSixteenBits)
{
    CollisionSceneEntity* entry = scene.trackCollision(entities.make(Vector3(1, 1, 1), Vector3()), SHAPE_BOX, 0x18001);
    // 0x18001 loses its top bit and becomes 0x8001, or 32769, which read as a signed 16-bit number
    // is 32769 - 65536 = -32767. The mask was not passed and comes out as -1, all bits set.
    EXPECT_EQ(entry->collisionObject->getBroadphaseHandle()->m_collisionFilterGroup, -32767);
    EXPECT_EQ(entry->collisionObject->getBroadphaseHandle()->m_collisionFilterMask, -1);
}

TEST_F(CollisionSceneTest, RayFindsTheNearestTrackedEntityWithItsNormalAndPoint)
{
    SceneEntity* near = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 10));
    SceneEntity* far = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 20));
    // The far box is tracked first, so a query that returned the first entry instead of the
    // nearest hit would fail.
    scene.addCollisionChild(far);
    scene.addCollisionChild(near);
    frames.run(scene);

    const RayTestResult hit = scene.getFirstEntityInRay(Vector3(0, 0, 0), Vector3(0, 0, 50));
    EXPECT_EQ(hit.entity, near);
    EXPECT_TRUE(vectorNear(hit.normal, Vector3(0, 0, -1), 1e-5));
    // A box 2 deep centred at z = 10 has its near face at 9. The ray coming back from z = 50 meets
    // the other box, centred at 20, on its face at 21.
    EXPECT_TRUE(vectorNear(hit.position, Vector3(0, 0, 9), 1e-4));

    const RayTestResult back = scene.getFirstEntityInRay(Vector3(0, 0, 50), Vector3(0, 0, 0));
    EXPECT_EQ(back.entity, far);
    EXPECT_TRUE(vectorNear(back.position, Vector3(0, 0, 21), 1e-4));
}

TEST_F(CollisionSceneTest, RayThatMissesOrHitsOnlyUntrackedObjectsFindsNothing)
{
    scene.addCollisionChild(entities.make(Vector3(2, 2, 2), Vector3(0, 0, 10)));
    // The wall is added to the Bullet world directly, so the scene has no entry for it. It spans z
    // from 4.5 to 5.5, in front of the tracked box whose face is at 9.
    btBoxShape wallShape(btVector3(5, 5, 0.5f));
    btCollisionObject wall;
    wall.setCollisionShape(&wallShape);
    wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 5)));
    scene.getWorld()->addCollisionObject(&wall);
    frames.run(scene);

    // The first ray passes at y = 10, above the wall's top at 5 and the box's top at 1. The second
    // hits the wall first, and the result is empty: the search does not go on to the tracked box
    // behind it.
    for (const RayTestResult& result : {scene.getFirstEntityInRay(Vector3(0, 10, 0), Vector3(0, 10, 50)),
             scene.getFirstEntityInRay(Vector3(0, 0, 0), Vector3(0, 0, 50))}) {
        EXPECT_EQ(result.entity, nullptr);
        EXPECT_TRUE(vectorNear(result.normal, Vector3(), 0));
        EXPECT_TRUE(vectorNear(result.position, Vector3(), 0));
    }
    // The wall and its shape live on this function's stack and end before the fixture's scene,
    // whose world would otherwise keep a pointer to a destroyed object.
    scene.getWorld()->removeCollisionObject(&wall);
}

TEST_F(CollisionSceneTest, ObjectsFollowTheirEntitiesOnlyWhileEnabled)
{
    SceneEntity* mover = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 10));
    SceneEntity* frozen = entities.make(Vector3(2, 2, 2), Vector3(10, 0, 10));
    scene.addCollisionChild(mover);
    CollisionSceneEntity* frozenEntry = scene.addCollisionChild(frozen);
    frames.run(scene);
    // Disabling comes after a frame with both entities in their first places, so any later
    // difference between the two is due to the flag.
    scene.enableCollision(frozen, false);
    mover->setPosition(0, 5, 10);
    mover->setScale(1, 3, 1);
    frozen->setPosition(10, 5, 10);
    frames.run(scene);

    // At y = 5 with a y scale of 3 the mover spans 2 to 8. Unscaled it would end at 6, so a hit at
    // 7.5 proves that both position and scale were taken over.
    EXPECT_EQ(scene.getFirstEntityInRay(Vector3(0, 7.5, 0), Vector3(0, 7.5, 50)).entity, mover);
    EXPECT_EQ(scene.getFirstEntityInRay(Vector3(10, 5, 0), Vector3(10, 5, 50)).entity, nullptr);
    // A disabled object still answers rays, but at the place where it was when it was disabled.
    EXPECT_EQ(scene.getFirstEntityInRay(Vector3(10, 0, 0), Vector3(10, 0, 50)).entity, frozen);
    EXPECT_TRUE(vectorNear(frozenEntry->lastPosition, Vector3(10, 0, 10), 0));
    EXPECT_TRUE(vectorNear(scene.getCollisionByScreenEntity(mover)->lastPosition, Vector3(0, 5, 10), 0));
}

TEST_F(CollisionSceneTest, OverlappingBoxesCollideOnlyAfterDetectionWithNormalsFacingEachOther)
{
    SceneEntity* top = entities.make(Vector3(2, 2, 2), Vector3(0, 1.5, 0));
    SceneEntity* bottom = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
    scene.addCollisionChild(top);
    scene.addCollisionChild(bottom);
    // The boxes overlap already, but no detection has run, so there is no contact to report.
    EXPECT_FALSE(scene.testCollision(top, bottom).collided);

    frames.run(scene);
    const CollisionResult down = scene.testCollision(top, bottom);
    const CollisionResult up = scene.testCollision(bottom, top);
    ASSERT_TRUE(down.collided);
    // The centres are 1.5 apart and the half heights add up to 2, so the boxes overlap by 0.5,
    // reported as a negative distance. The normal points from the first argument towards the
    // second, so swapping the arguments flips it and leaves the distance alone.
    EXPECT_NEAR(down.distance, -0.5, 1e-3);
    EXPECT_TRUE(vectorNear(down.normal, Vector3(0, -1, 0), 1e-4));
    EXPECT_NEAR(up.distance, -0.5, 1e-3);
    EXPECT_TRUE(vectorNear(up.normal, Vector3(0, 1, 0), 1e-4));
    EXPECT_FALSE(down.setOldPosition);
    EXPECT_TRUE(vectorNear(down.newPosition, Vector3(), 0));
}

TEST_F(CollisionSceneTest, ContactsWithAGapCountAsCollidedWithZeroNormalAndDistance)
{
    // Half heights of 1 each and centres 2.01 apart leave a gap of 0.01.
    SceneEntity* top = entities.make(Vector3(2, 2, 2), Vector3(0, 2.01, 0));
    SceneEntity* bottom = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
    // Cylinders go through the general convex test, which keeps points within a small gap.
    scene.addCollisionChild(top, SHAPE_CYLINDER);
    scene.addCollisionChild(bottom, SHAPE_CYLINDER);
    frames.run(scene);
    const CollisionResult result = scene.testCollision(top, bottom);
    // `collided` says that a contact point exists, not that the shapes overlap. Callers that want
    // to push entities apart have to look at the distance, which stays 0 here.
    EXPECT_TRUE(result.collided);
    EXPECT_EQ(result.distance, 0);
    EXPECT_TRUE(vectorNear(result.normal, Vector3(), 0));
}

TEST_F(CollisionSceneTest, UntrackedOrApartEntitiesDoNotCollide)
{
    SceneEntity* a = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
    SceneEntity* b = entities.make(Vector3(2, 2, 2), Vector3(0, 5, 0));
    // It sits exactly on top of `a`, so the missing entry is the sole reason for the negative
    // answer. `a` and `b` are both tracked but lie 3 apart.
    SceneEntity* untracked = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
    CollisionSceneEntity* first = scene.addCollisionChild(a);
    CollisionSceneEntity* second = scene.addCollisionChild(b);
    frames.run(scene);
    EXPECT_FALSE(scene.testCollision(a, untracked).collided);
    EXPECT_FALSE(scene.testCollision(a, b).collided);
    EXPECT_FALSE(scene.testCollisionOnCollisionChild(first, second).collided);
}

TEST_F(CollisionSceneTest, AdjustingPushesAnEntityOutOfWhatItTouchesWhicheverWasTrackedFirst)
{
    // Tracking order can decide which object comes first in Bullet's contact pair, and with it the
    // sign of the stored normal. The push must go upwards in both cases, so each order gets a
    // fresh scene.
    for (bool topFirst : {true, false}) {
        CollisionScene local(Vector3(200, 200, 200), true);
        SceneEntity* top = entities.make(Vector3(2, 2, 2), Vector3(0, 1.5, 0));
        SceneEntity* bottom = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
        local.addCollisionChild(topFirst ? top : bottom);
        local.addCollisionChild(topFirst ? bottom : top);
        CollisionSceneEntity* topEntry = local.getCollisionByScreenEntity(top);
        frames.run(local);
        local.adjustForCollision(topEntry);
        // The overlap of 0.5 is added to the starting height of 1.5. Just the entity passed in
        // moves; the bottom one stays at the origin.
        EXPECT_NEAR(top->getPosition().y, 2.0, 1e-3) << "top tracked first: " << topFirst;
        EXPECT_TRUE(vectorNear(bottom->getPosition(), Vector3(), 0));
    }
}

TEST_F(CollisionSceneTest, RemovingATrackedEntityDropsItsEntryAndTheEntity)
{
    SceneEntity* tracked = entities.make(Vector3(1, 1, 1), Vector3());
    SceneEntity* plain = entities.make(Vector3(1, 1, 1), Vector3());
    scene.addCollisionChild(tracked);
    scene.addEntity(plain);
    // removeEntity() has to serve both sorts: for the tracked entity it drops the entry and the
    // Bullet object as well, for the plain one there is neither.
    scene.removeEntity(tracked);
    scene.removeEntity(plain);
    EXPECT_EQ(scene.getNumEntities(), 0u);
    EXPECT_EQ(scene.getCollisionByScreenEntity(tracked), nullptr);
    EXPECT_EQ(scene.getWorld()->getNumCollisionObjects(), 0);

    scene.trackCollision(tracked);
    scene.removeCollision(tracked);
    // Removing the collision of an entity that has none changes nothing.
    scene.removeCollision(plain);
    EXPECT_EQ(scene.getWorld()->getNumCollisionObjects(), 0);
}

TEST_F(CollisionSceneTest, CompoundsJoinTheChildShapesAtTheirPlacesAndSkipChildrenWithoutShape)
{
    SceneEntity* body = entities.make(Vector3(1, 1, 1), Vector3(0, 0, 10));
    SceneEntity* left = entities.make(Vector3(2, 2, 2), Vector3(-5, 0, 0));
    SceneEntity* right = entities.make(Vector3(2, 2, 2), Vector3(5, 0, 0));
    SceneEntity* shapeless = entities.make(Vector3(2, 2, 2), Vector3(0, 0, 0));
    right->collisionShapeType = SHAPE_SPHERE;
    shapeless->collisionShapeType = SHAPE_TERRAIN;
    body->addChild(left);
    body->addChild(right);
    body->addChild(shapeless);

    testing::internal::CaptureStderr();
    // With the last argument true the shape is built from the children, each by its own
    // collisionShapeType. The body's kind is terrain too, yet one refusal is logged, the shapeless
    // child's: the body's kind is not turned into a shape.
    auto entry = std::make_unique<CollisionSceneEntity>(body, SHAPE_TERRAIN, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Collision shape kind 1 makes no shape\n");
    ASSERT_TRUE(entry->shape);
    // A compound is not a convex shape in Bullet, so code that needs a convex one must be ready
    // for null.
    EXPECT_EQ(entry->getConvexShape(), nullptr);
    EXPECT_EQ(static_cast<btCompoundShape*>(entry->shape)->getNumChildShapes(), 2);

    // Going from the last index down keeps the remaining indices valid while children are removed.
    // The test `i-- > 0` also ends the unsigned count at zero without wrapping inside the loop.
    for (unsigned int i = body->getNumChildren(); i-- > 0;)
        body->removeChild(body->getChildAtIndex(i));
    testing::internal::CaptureStderr();
    // Without children there is nothing to join. The entry is still constructed, but with a null
    // shape.
    CollisionSceneEntity empty(body, SHAPE_BOX, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Compound collision shape has no child with a shape\n");
    EXPECT_EQ(empty.shape, nullptr);
}

} // namespace

namespace {

TEST_F(CollisionSceneTest, MeshKindBuildsAConvexHullOfTheUnscaledVertices)
{
    ScenePrimitive cone(PRIMITIVE_CONE, 2, 1, 16, 0, 0);
    cone.setScale(5, 5, 5);
    std::unique_ptr<btCollisionShape> shape(CollisionSceneEntity::createCollisionShape(&cone, SHAPE_MESH));
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    const auto& hull = static_cast<const btConvexHullShape&>(*shape);
    // Each mesh vertex becomes a hull point, with no merging of duplicates.
    EXPECT_EQ(static_cast<unsigned int>(hull.getNumPoints()), cone.getMesh()->getVertexCount());
    // Measures the hull's width along a unit direction: the farthest point one way plus the
    // farthest the other way. Points from -1 to 1 give 1 + 1 = 2. The margin is left out because
    // it would widen the result.
    auto extent = [&hull](const btVector3& direction) {
        return hull.localGetSupportingVertexWithoutMargin(direction).dot(direction)
            + hull.localGetSupportingVertexWithoutMargin(-direction).dot(-direction);
    };
    // A scale of 5 would make these widths 10.
    EXPECT_NEAR(extent(btVector3(1, 0, 0)), 2, 1e-5);
    EXPECT_NEAR(extent(btVector3(0, 1, 0)), 2, 1e-5);
    EXPECT_NEAR(extent(btVector3(0, 0, 1)), 2, 1e-2);
}

TEST_F(CollisionSceneTest, RayHitsAMeshHullOnItsSurface)
{
    auto* ball = new ScenePrimitive(PRIMITIVE_SPHERE, 1, 32, 32, 0, 0);
    std::unique_ptr<SceneEntity> owner(ball);
    ball->setPosition(0, 0, 10);
    scene.addCollisionChild(ball, SHAPE_MESH);
    frames.run(scene);
    const RayTestResult hit = scene.getFirstEntityInRay(Vector3(0, 0, 0), Vector3(0, 0, 20));
    EXPECT_EQ(hit.entity, ball);
    // The ball has radius 1, so its surface faces the ray near z = 9. The tolerance allows for
    // flat facets in place of a true sphere. The second ray passes at x = 1.1, just outside the
    // radius.
    EXPECT_NEAR(hit.position.z, 9, 0.05);
    const RayTestResult side = scene.getFirstEntityInRay(Vector3(1.1, 0, 0), Vector3(1.1, 0, 20));
    EXPECT_EQ(side.entity, nullptr);
}

TEST_F(CollisionSceneTest, MeshWithoutVerticesIsRefusedWithALogLine)
{
    // This primitive has a mesh, but one without vertices. Unlike an entity that is no mesh at
    // all, it gets no box as a substitute.
    ScenePrimitive nothing(99, 1, 1, 1, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(scene.trackCollision(&nothing, SHAPE_MESH), nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "Tried to make a mesh collision object from a mesh without vertices\n");
}

} // namespace

namespace {

TEST_F(CollisionSceneTest, DeferredSceneRefusesTrackingUntilItsWorldIsBuilt)
{
    CollisionScene deferred(Vector3(10, 10, 10), true, true);
    SceneEntity* entity = entities.make(Vector3(1, 1, 1), Vector3());
    testing::internal::CaptureStderr();
    EXPECT_EQ(deferred.addCollisionChild(entity), nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), "Collision scene has no world yet; call initCollisionScene first\n");
    // Updating and casting rays must work without a world: the frame passes and the ray finds
    // nothing.
    frames.run(deferred);
    EXPECT_EQ(deferred.getFirstEntityInRay(Vector3(), Vector3(0, 0, 5)).entity, nullptr);
    deferred.initCollisionScene(Vector3(10, 10, 10));
    // The earlier refusal is not remembered, so the entity has to be added again once the world
    // exists.
    ASSERT_NE(deferred.addCollisionChild(entity), nullptr);
    frames.run(deferred);
    EXPECT_EQ(deferred.getFirstEntityInRay(Vector3(0, 0, -3), Vector3(0, 0, 3)).entity, entity);
}

} // namespace
