/*
 * Checks how scene particle emitters build, move and respawn the bodies of their particles. Each
 * test gets an emitter from the fixture's factory, which spreads an EmitterSettings over the
 * constructor and calls startClock, and then advances it with step() in milliseconds and reads the
 * bodies back as scene meshes. The fixture keeps one material registered under a name while a test
 * runs, and emitters find it by that name. The last test builds a plain emitter instead, to show
 * what changes without a scene emitter around the particles.
 */
#include "KorvMaterial.h"
#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvResourceManager.h"
#include "KorvSceneMesh.h"
#include "KorvSceneParticleEmitter.h"
#include "KorvTestShaders.h"
#include "KorvTestTexture.h"
#include "KorvVertex.h"
#include "ParticleTestFixture.h"

#include <algorithm>
#include <memory>

using namespace Korvid;
using KorvTest::EmitterSettings;
using KorvTest::vectorNear;

namespace {

// Scene emitters with the material "spark" registered, over a recording renderer.
class SceneEmitters : public KorvTest::ParticleFixture {
protected:
    SceneEmitters()
        : spark("spark")
    {
        spark.addShader(&shader, shader.createBinding());
        spark.setResourceName("spark");
        resources()->addResource(&spark);
    }
    // The material is a member of the fixture but the manager outlives it, so it has to be
    // unregistered here, before the members are destroyed.
    ~SceneEmitters() override { resources()->removeResource(&spark); }

    static ResourceManager* resources() { return CoreServices::getInstance()->getResourceManager(); }

    // Without arguments this gives quad particles with the registered material. A mesh passed in
    // stays the caller's and has to outlive the emitter.
    std::unique_ptr<SceneParticleEmitter> emitter(const EmitterSettings& settings = EmitterSettings(),
        Mesh* particleMesh = nullptr, const String& material = "spark")
    {
        auto made = std::make_unique<SceneParticleEmitter>(material, settings.particleType, settings.emitterType,
            settings.lifespan, settings.count, settings.direction, settings.gravity, settings.deviation,
            settings.radius, particleMesh, nullptr);
        startClock();
        return made;
    }

    // The cast is unchecked and a null particle is not handled, so the index must lie below the
    // particle count and the body must be a SceneMesh.
    static SceneMesh* body(const ParticleEmitter& emitter, unsigned int index)
    {
        return static_cast<SceneMesh*>(emitter.getParticleAtIndex(index)->particleBody.get());
    }

    // Declared before the material that is given its address, so that it is destroyed after it.
    KorvTest::RecordingShader shader;
    Material spark;
};

// Type 9 falls back to the same quad as the default type. The mesh is compared by pointer, so a
// copy made for one emitter or one particle would fail.
TEST_F(SceneEmitters, QuadParticlesShareOneBillboardQuadAndTheNamedMaterial)
{
    auto first = emitter();
    auto second = emitter(EmitterSettings().setParticleType(9).setCount(2));
    EXPECT_EQ(first->particleSize, 1);
    Mesh* quad = Particle::sharedQuadMesh();
    ASSERT_EQ(quad->getPolygonCount(), 1u);
    EXPECT_EQ(quad->getMeshType(), MESH_QUADS);
    Polygon* face = quad->getPolygon(0);
    ASSERT_EQ(face->getVertexCount(), 4u);
    // The quad is 1 wide and 1 high and stands on y = 0 instead of being centred on it. The
    // tolerance of 0 below demands these exact corners.
    const Vector3 corners[4] = {
        Vector3(-0.5, 1, -0.5), Vector3(0.5, 1, -0.5), Vector3(0.5, 0, -0.5), Vector3(-0.5, 0, -0.5)};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_TRUE(vectorNear(*face->getVertex(i), corners[i], 0)) << i;
    for (ParticleEmitter* made :
        {static_cast<ParticleEmitter*>(first.get()), static_cast<ParticleEmitter*>(second.get())}) {
        for (int i = 0; i < made->getNumParticles(); ++i) {
            SceneMesh* particle = body(*made, i);
            EXPECT_EQ(particle->getMesh(), quad);
            EXPECT_FALSE(particle->ownsMesh);
            EXPECT_TRUE(particle->billboardMode);
            EXPECT_TRUE(particle->billboardRoll);
            EXPECT_FALSE(particle->depthWrite);
            EXPECT_FALSE(particle->backfaceCulled);
            EXPECT_TRUE(particle->editorOnly);
            EXPECT_EQ(particle->getMaterial(), &spark);
        }
    }
    // Each body is also a child of its emitter, which makes four with the default settings.
    EXPECT_EQ(first->getNumChildren(), 4u);
}

// The vertex buffer depends on the type of the mesh: triangles get one, quads do not. The second
// emitter also names a material that is not registered, which leaves its body with a null material
// and does not stop it from being built.
TEST_F(SceneEmitters, MeshParticlesDrawTheCallersMeshFromAVertexBufferWhenItIsTriangles)
{
    Mesh triangles(MESH_TRIANGLES);
    triangles.createBox(1, 1, 1);
    Mesh quads(MESH_QUADS);
    quads.createPlane(1, 1);
    const unsigned int faces = triangles.getPolygonCount();
    auto cached = emitter(EmitterSettings().setParticleType(PARTICLE_MESH).setCount(2), &triangles);
    auto plain = emitter(EmitterSettings().setParticleType(PARTICLE_MESH).setCount(1), &quads, "missing");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(body(*cached, i)->getMesh(), &triangles);
        EXPECT_TRUE(body(*cached, i)->useVertexBuffer);
        EXPECT_FALSE(body(*cached, i)->billboardMode);
    }
    EXPECT_EQ(body(*plain, 0)->getMesh(), &quads);
    EXPECT_FALSE(body(*plain, 0)->useVertexBuffer);
    EXPECT_EQ(body(*plain, 0)->getMaterial(), nullptr);
    // The emitters go while both meshes are still alive, so the count afterwards shows whether one
    // of them emptied a mesh it was lent.
    cached.reset();
    plain.reset();
    EXPECT_EQ(triangles.getPolygonCount(), faces) << "the emitters leave the caller's mesh alone";
}

TEST_F(SceneEmitters, ParticlesMoveOnEveryAxisAndSpinAboutEveryAxis)
{
    auto made = emitter(
        EmitterSettings().setCount(1).setLifespan(10).setDirection(Vector3(0, 0, 10)).setGravity(Vector3(0, 10, 0)));
    made->Trigger();
    // Starting from life 0 makes the position depend on the single step below alone.
    made->getParticleAtIndex(0)->life = 0;
    // The spin is checked as a difference, so the starting angles do not matter: 50 in half a
    // second is 100 a second.
    const Rotation before = body(*made, 0)->rotation;
    step(*made, 500);
    // Half a second at speed 10 gives z = 5. Gravity pulls towards -y by 10 * 0.5 * 0.5 = 2.5, the
    // whole product and not half of it.
    EXPECT_TRUE(vectorNear(body(*made, 0)->getPosition(), Vector3(0, -2.5, 5), 1e-9));
    const Rotation after = body(*made, 0)->rotation;
    EXPECT_DOUBLE_EQ(after.roll - before.roll, 50);
    EXPECT_DOUBLE_EQ(after.pitch - before.pitch, 50);
    EXPECT_DOUBLE_EQ(after.yaw - before.yaw, 50);
}

TEST_F(SceneEmitters, FollowingThePathLooksAlongTheMotion)
{
    auto made = emitter(EmitterSettings().setCount(1).setLifespan(10).setDirection(Vector3(4, 0, -4)));
    made->rotationFollowsPath = true;
    made->Trigger();
    made->getParticleAtIndex(0)->life = 0;
    step(*made, 250);
    // A second entity at the same place looks one step along (1, 0, -1), which points the same way
    // as the emitter's direction (4, 0, -4).
    SceneEntity reference;
    reference.setPosition(body(*made, 0)->getPosition());
    reference.lookAt(body(*made, 0)->getPosition() + Vector3(1, 0, -1), Vector3(0, 1, 0));
    EXPECT_TRUE(KorvTest::sameRotation(body(*made, 0)->getRotationQuat(), reference.getRotationQuat(), 1e-9));
}

TEST_F(SceneEmitters, RespawningReadoptsEveryBodyAtTheEmitter)
{
    SceneEntity parent;
    auto made = emitter(EmitterSettings().setCount(3).setLifespan(4).setDirection(Vector3(0, 5, 0)));
    parent.addChild(made.get());
    parent.setPosition(2, 3, 4);
    for (int frame = 0; frame < 3; ++frame)
        step(*made, 300);
    // The particles are 0.9 s into their flight here. Afterwards each must be one step from the
    // start: 5 * 0.3 = 1.5 above the parent's y of 3 gives 4.5.
    made->respawnSceneParticles();
    EXPECT_EQ(made->getNumChildren(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(made->getChildAtIndex(i), body(*made, i));
        // Spawned at the emitter, then moved by one step of the last frame's 0.3 s.
        EXPECT_TRUE(vectorNear(body(*made, i)->getPosition(), Vector3(2, 4.5, 4), 1e-9));
        EXPECT_LE(made->getParticleAtIndex(i)->life, 4);
    }
    // The emitter is destroyed before the parent, so it leaves the parent's list while both still
    // exist.
    parent.removeChild(made.get());
}

TEST_F(SceneEmitters, ParticleTextureOfASceneEmitterLeavesTheBodiesAlone)
{
    auto made = emitter(EmitterSettings().setCount(2));
    KorvTest::TestTexture texture(2, 2);
    made->setParticleTexture(&texture);
    EXPECT_EQ(made->getParticleTexture(), &texture);
    EXPECT_EQ(body(*made, 0)->getTexture(), nullptr);
}

TEST_F(SceneEmitters, PlainEmitterAdoptsNothingSpawnsAtTheOriginAndScalesToZero)
{
    ParticleEmitter plain(
        "spark", nullptr, PARTICLE_QUAD, EMITTER_CONTINUOUS, 2, 3, Vector3(), Vector3(), Vector3(), Vector3(0, 0, 0));
    // The test has to create the particles itself, whereas a scene emitter has its bodies as soon
    // as it is constructed.
    plain.createParticles();
    ASSERT_NE(plain.getParticleAtIndex(2), nullptr);
    for (unsigned int i = 0; i < 3; ++i) {
        Entity* particle = plain.getParticleAtIndex(i)->particleBody;
        EXPECT_EQ(particle->getParentEntity(), nullptr);
        EXPECT_TRUE(vectorNear(particle->getPosition(), Vector3(0, 0, 0), 0));
        EXPECT_TRUE(vectorNear(particle->getScale(), Vector3(0, 0, 0), 0));
    }
}

} // namespace
