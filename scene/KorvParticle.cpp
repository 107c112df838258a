/*
 * Builds the entity that draws one particle and keeps the particle's clock. The constructor
 * chooses a screen rectangle or a scene mesh as the body; Reset then restarts the life for each
 * reuse, with the body kept. Quad particles draw one shared mesh.
 */
#include "KorvParticle.h"

#include "KorvMesh.h"
#include "KorvPolygon.h"
#include "KorvRandom.h"
#include "KorvRenderDataArray.h"
#include "KorvSceneMesh.h"
#include "KorvScreenShape.h"

#include <cmath>

namespace Korvid {

Particle::Particle(int particleType, bool isScreenParticle, Material* material, Texture* texture, Mesh* particleMesh)
{
    if (isScreenParticle)
        createScreenParticle(particleType, texture, particleMesh);
    else
        createSceneParticle(particleType, material, particleMesh);
    drawNoiseOffsets();
}

void Particle::Reset(bool continuous)
{
    // With a lifespan of 2, a life of 2.5 restarts at 0.5, so the time by which a step overshot
    // the end is not lost.
    if (continuous && life > lifespan)
        life -= lifespan;
    else
        life = 0;
    drawNoiseOffsets();
}

void Particle::createSceneParticle(int particleType, Material* material, Mesh* particleMesh)
{
    const bool meshParticle = particleType == PARTICLE_MESH && particleMesh;
    auto* body = new SceneMesh(meshParticle ? particleMesh : sharedQuadMesh());
    // The mesh is the shared quad or the caller's, and other particles draw it too, so no single
    // body may own it.
    body->ownsMesh = false;
    if (meshParticle) {
        if (particleMesh->getMeshType() == MESH_TRIANGLES)
            body->cacheToVertexBuffer(true);
    } else {
        body->billboardMode = true;
        body->billboardRoll = true;
        body->depthWrite = false;
        body->backfaceCulled = false;
    }
    body->setMaterial(material);
    particleBody = body;
}

void Particle::createScreenParticle(int, Texture* texture, Mesh*)
{
    auto* body = new ScreenShape(SHAPE_RECT, 1, 1);
    body->setTexture(texture);
    particleBody = body;
}

double Particle::lifeFraction() const
{
    // Nothing caps the result at 1: a life of 3 over a lifespan of 2 gives 1.5.
    const double fraction = lifespan > 0 ? life / lifespan : 1.0;
    return std::isfinite(fraction) ? fraction : 1.0;
}

Mesh* Particle::sharedQuadMesh()
{
    static Watched<Mesh> quad;
    if (!quad) {
        auto* mesh = new Mesh(MESH_QUADS);
        auto* face = new Polygon();
        // The corners run from 0 to 1 in y, so the quad stands on the body's position instead of
        // being centred on it.
        face->addVertex(-0.5, 1, -0.5, 0, 0);
        face->addVertex(0.5, 1, -0.5, 1, 0);
        face->addVertex(0.5, 0, -0.5, 1, 1);
        face->addVertex(-0.5, 0, -0.5, 0, 1);
        mesh->addPolygon(face);
        mesh->calculateNormals(true, 90);
        for (unsigned int array :
            {RENDER_ARRAY_POSITIONS, RENDER_ARRAY_COLORS, RENDER_ARRAY_NORMALS, RENDER_ARRAY_TEXCOORDS})
            mesh->dirtyArray(array);
        quad = mesh;
    }
    return quad;
}

void Particle::drawNoiseOffsets()
{
    perlinPosX = randomFraction();
    perlinPosY = randomFraction();
    perlinPosZ = randomFraction();
}

} // namespace Korvid
