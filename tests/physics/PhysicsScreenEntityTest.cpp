/*
 * Checks how a tracked screen entity turns into a Box2D body and which of the two leads
 * afterwards. Each test makes its entries through the fixture's track, with ten screen units to
 * one world unit, and inspects the body or fixture directly. The world is not stepped here: Update
 * copies a transform from body to entity, or the other way for a collision-only entry, so the
 * expected values are plain unit conversions.
 */
#include "KorvMesh.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvPolygon.h"
#include "KorvScreenMesh.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Korvid;

namespace {

class PhysicsScreenEntityTest : public ::testing::Test {
protected:
    std::unique_ptr<PhysicsScreenEntity> track(ScreenEntity& entity, int kind, bool isStatic = false)
    {
        return std::make_unique<PhysicsScreenEntity>(&entity, &world, 10, kind, isStatic, 0.1, 1, 0, false, false, 0);
    }

    // A mesh entity with one polygon through the given points (screen units).
    std::unique_ptr<ScreenMesh> meshOf(std::initializer_list<Vector2> points)
    {
        auto mesh = std::make_unique<ScreenMesh>(MESH_TRIANGLE_FAN);
        auto* polygon = new Polygon();
        for (const Vector2& p : points)
            polygon->addVertex(p.x, p.y, 0);
        mesh->getMesh()->addPolygon(polygon);
        return mesh;
    }

    // Entries are locals of the tests, so they destroy their bodies before this member goes.
    b2World world{b2Vec2(0, 10)};
};

TEST_F(PhysicsScreenEntityTest, BoxAndCircleTakeTheEntitySizeOverTheScale)
{
    ScreenEntity parent;
    parent.setScale(2, 2, 1);
    ScreenEntity entity;
    entity.setWidth(40);
    entity.setHeight(20);
    parent.addChild(&entity);

    auto box = track(entity, PHYSICS_SHAPE_BOX);
    // Box2D puts the box corner with both coordinates positive at index 2, so that vertex reads as
    // the half extents.
    auto* polygon = static_cast<b2PolygonShape*>(box->getFixture()->GetShape());
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].x, 4); // compound scale 2 doubles the 2 × 1 half extents
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].y, 2);

    auto circle = track(entity, PHYSICS_SHAPE_CIRCLE);
    EXPECT_FLOAT_EQ(circle->getFixture()->GetShape()->m_radius, 2);
    parent.removeChild(&entity);

    // A kind that gives no shape still gets a body, which counts in the world and goes when the
    // entry is destroyed.
    auto none = track(entity, 4);
    EXPECT_EQ(none->getFixture(), nullptr);
    EXPECT_EQ(none->getShape(), nullptr);
    EXPECT_EQ(world.GetBodyCount(), 3);
    none.reset();
    EXPECT_EQ(world.GetBodyCount(), 2);
}

TEST_F(PhysicsScreenEntityTest, BodyMovesItsEntityInScreenUnitsAndDegrees)
{
    ScreenEntity entity;
    entity.setWidth(10);
    entity.setHeight(10);
    auto child = track(entity, PHYSICS_SHAPE_BOX);
    // Times the scale of 10 this is (30, 40), and 0.5 radians are 0.5 * 180 / pi = 28.65 degrees.
    child->getBody()->SetTransform(b2Vec2(3, 4), 0.5f);
    child->Update();
    EXPECT_NEAR(entity.getPosition().x, 30, 1e-5);
    EXPECT_NEAR(entity.getPosition().y, 40, 1e-5);
    EXPECT_NEAR(entity.getRotation(), 28.6479, 1e-3);
}

TEST_F(PhysicsScreenEntityTest, CollisionOnlyBodyFollowsItsEntity)
{
    ScreenEntity entity;
    entity.setWidth(10);
    entity.setHeight(10);
    entity.setPositionMode(POSITION_CENTER);
    entity.setPosition(50, 70);
    entity.setRotation(90); // the matrix gives theta = -90 degrees
    auto child = track(entity, PHYSICS_SHAPE_BOX);
    child->collisionOnly = true;
    child->Update();
    EXPECT_NEAR(child->getBody()->GetPosition().x, 5, 1e-5);
    EXPECT_NEAR(child->getBody()->GetPosition().y, 7, 1e-5);
    // The -90 degrees arrive as 270, the same direction. The raw angle is compared, so an
    // equivalent turn would not pass.
    EXPECT_NEAR(child->getBody()->GetAngle(), 270 * 0.0174532925, 1e-3);
}

TEST_F(PhysicsScreenEntityTest, VelocitiesAndImpulsesFollowTheBodyType)
{
    ScreenEntity entity;
    entity.setWidth(10);
    entity.setHeight(20); // 1 × 2 world units at density 1: mass 2
    auto moving = track(entity, PHYSICS_SHAPE_BOX);
    b2Body* body = moving->getBody();
    body->SetLinearVelocity(b2Vec2(2, -1));
    // A zero component leaves that axis alone, so x keeps its 2. As the next call shows,
    // setVelocity with two zeros does not stop a body.
    moving->setVelocity(0, 5);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(2, 5));
    moving->setVelocity(0, 0);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(2, 5));
    moving->setVelocityX(3);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(3, 5));
    // Impulse over mass: 1 / 2 adds 0.5 to the 3 along x.
    moving->applyImpulse(1, 0);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 3.5f);

    auto fixed = track(entity, PHYSICS_SHAPE_BOX, true);
    fixed->setVelocityX(3);
    fixed->applyImpulse(5, 5);
    EXPECT_EQ(fixed->getBody()->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(PhysicsScreenEntityTest, MeshOfManyPointsBecomesItsHullOfAtMostEight)
{
    // Twelve points on a circle of radius 20 and one inside.
    auto mesh = std::make_unique<ScreenMesh>(MESH_TRIANGLE_FAN);
    auto* polygon = new Polygon();
    for (int i = 0; i < 12; ++i)
        polygon->addVertex(20 * std::cos(i * b2_pi / 6), 20 * std::sin(i * b2_pi / 6), 0);
    polygon->addVertex(1, 1, 0);
    mesh->getMesh()->addPolygon(polygon);
    auto child = track(*mesh, PHYSICS_SHAPE_MESH);
    ASSERT_NE(child->getFixture(), nullptr);
    auto* shape = static_cast<b2PolygonShape*>(child->getFixture()->GetShape());
    // Eight is Box2D's vertex limit for a polygon. The vertices kept are circle points, 20 / 10 =
    // 2 from the centre; the inner point would show up as a shorter one.
    EXPECT_EQ(shape->m_count, 8);
    for (int i = 0; i < shape->m_count; ++i)
        EXPECT_NEAR(shape->m_vertices[i].Length(), 2, 1e-4);

    auto triangle = meshOf({{0, 0}, {20, 0}, {0, 20}});
    // The temporary entry lives until the end of this statement, so the shape is still there when
    // its count is read.
    EXPECT_EQ(static_cast<b2PolygonShape*>(track(*triangle, PHYSICS_SHAPE_MESH)->getFixture()->GetShape())->m_count, 3);
}

TEST_F(PhysicsScreenEntityTest, MeshWithoutAnAreaGivesNoFixtureAndALogLine)
{
    auto line = meshOf({{0, 0}, {10, 0}, {20, 0}});
    auto pair = meshOf({{0, 0}, {10, 10}});
    // Three points on a line and a pair of points both span no area, so no polygon shape can be
    // built. The wording of the log line is left open.
    for (ScreenEntity* entity : {static_cast<ScreenEntity*>(line.get()), static_cast<ScreenEntity*>(pair.get())}) {
        testing::internal::CaptureStderr();
        auto child = track(*entity, PHYSICS_SHAPE_MESH);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(child->getFixture(), nullptr);
        EXPECT_NE(logged, "");
    }
}

TEST_F(PhysicsScreenEntityTest, MeshKindOnAnEntityThatIsNoMeshGivesItsBoxAndALogLine)
{
    ScreenEntity plain;
    plain.setWidth(40);
    plain.setHeight(20);
    testing::internal::CaptureStderr();
    auto child = track(plain, PHYSICS_SHAPE_MESH);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Tried to make a mesh collision object from a non-mesh; it gets a box\n");
    ASSERT_NE(child->getFixture(), nullptr);
    auto* box = static_cast<b2PolygonShape*>(child->getFixture()->GetShape());
    EXPECT_EQ(box->m_count, 4);
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 2);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 1);
}

} // namespace
