// Scene meshes on a recording renderer: ownership, bounds, materials and the drawing calls.

#include "KorvMaterial.h"
#include "KorvResourceManager.h"
#include "KorvSceneMesh.h"
#include "KorvTestShaders.h"
#include "KorvTestTexture.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// Owns the materials and the shader they use, while the scene meshes in the tests merely point at
// them. Locals of a test body are destroyed before the fixture, so no mesh outlives its material.
class SceneMeshes : public KorvTest::SceneTest {
protected:
    // A material with one recording shader pass, or none when `passes` is 0.
    Material* materialWithPasses(const std::string& name, int passes)
    {
        // Held through unique_ptr, so a material returned earlier stays at its address when the
        // vector grows.
        materials.push_back(std::make_unique<Material>(name));
        for (int pass = 0; pass < passes; ++pass)
            materials.back()->addShader(&shader, shader.createBinding());
        return materials.back().get();
    }

    // The array types pushed to the renderer since the last call, in order.
    std::vector<int> pushedTypes()
    {
        std::vector<int> types;
        for (RenderDataArray* array : renderer.pushedArrays)
            types.push_back(array->arrayType);
        // Emptied on every call, so a second call in the same test reports just the arrays pushed
        // in between.
        renderer.pushedArrays.clear();
        return types;
    }

    // Takes the size of the call list noted before the step under test, which leaves out what the
    // renderer recorded during set-up.
    std::vector<std::string> callsAfter(size_t start) const
    {
        return std::vector<std::string>(renderer.calls.begin() + static_cast<long>(start), renderer.calls.end());
    }

    // The caller gets a new mesh of six quads and has to give it an owner: a SceneMesh built from
    // it, or a unique_ptr.
    static Mesh* boxMesh(double side)
    {
        auto* mesh = new Mesh(MESH_QUADS);
        mesh->createBox(side, side, side);
        return mesh;
    }

    KorvTest::RecordingShader shader;
    // Declared after the shader, so the materials are destroyed first, while the shader their
    // bindings came from still exists.
    std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(SceneMeshes, BoundsComeFromTheMeshAndSetMeshLeavesTheOldMeshToItsOwner)
{
    Mesh* first = boxMesh(2);
    SceneMesh sceneMesh(first);
    EXPECT_TRUE(sceneMesh.ownsMesh);
    // The radius is half the diagonal of the box: with side 2 that is the square root of 1 + 1 +
    // 1. The bounding box holds full side lengths, hence the 2 below.
    EXPECT_NEAR(sceneMesh.getBBoxRadius(), std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(sceneMesh.bBox.x, 2, 1e-9);

    // The test takes over the first mesh while the scene mesh still has ownsMesh set. The call to
    // setMesh has to follow, since it lets go of that mesh without deleting it; otherwise both
    // would free it.
    std::unique_ptr<Mesh> firstOwned(first);
    std::unique_ptr<Mesh> second(boxMesh(4));
    sceneMesh.useVertexBuffer = true;
    sceneMesh.setMesh(second.get());
    EXPECT_EQ(sceneMesh.getMesh(), second.get());
    EXPECT_FALSE(sceneMesh.ownsMesh) << "the scene mesh must not delete a mesh handed to setMesh";
    // The switch was turned on for the old mesh and does not carry over to the new one, which has
    // to be cached again if wanted.
    EXPECT_FALSE(sceneMesh.useVertexBuffer);
    EXPECT_NEAR(sceneMesh.bBox.y, 4, 1e-9);
    EXPECT_EQ(first->getPolygonCount(), 6u) << "the old mesh is still alive";
}

TEST_F(SceneMeshes, EmptyAndUnreadableMeshesHaveNoBounds)
{
    SceneMesh empty(MESH_TRIANGLES);
    // The explicit String selects the constructor that loads a file. A path that cannot be read
    // still yields a mesh object, with no polygons and zero bounds, so callers need not expect a
    // null mesh.
    SceneMesh unreadable(String("no/such/mesh.mesh"));
    for (SceneMesh* sceneMesh : {&empty, &unreadable}) {
        EXPECT_EQ(sceneMesh->getMesh()->getPolygonCount(), 0u);
        EXPECT_EQ(sceneMesh->getBBoxRadius(), 0);
        EXPECT_EQ(sceneMesh->bBox.x, 0);
    }
    EXPECT_EQ(empty.getMesh()->getMeshType(), MESH_TRIANGLES);
    std::unique_ptr<SceneMesh> made(SceneMesh::SceneMeshFromMesh(boxMesh(1)));
    EXPECT_EQ(made->getMesh()->getPolygonCount(), 6u);
}

TEST_F(SceneMeshes, RenderPushesTheArraysInOrderAndDrawsOnce)
{
    SceneMesh sceneMesh(boxMesh(1));
    KorvTest::TestTexture texture(1, 1);
    sceneMesh.setTexture(&texture);
    size_t start = renderer.calls.size();
    sceneMesh.Render();
    std::vector<std::string> calls = callsAfter(start);
    ASSERT_GE(calls.size(), 3u);
    // The line settings come first even though the box is made of quads, and the texture is bound
    // before any array is drawn.
    EXPECT_EQ(calls[0], "setLineSize");
    EXPECT_EQ(calls[1], "setLineSmooth");
    EXPECT_EQ(calls[2], "setTexture");
    EXPECT_EQ(renderer.count("drawArrays"), 1);
    EXPECT_EQ(pushedTypes(),
        (std::vector<int>{
            RENDER_ARRAY_POSITIONS, RENDER_ARRAY_NORMALS, RENDER_ARRAY_TANGENTS, RENDER_ARRAY_TEXCOORDS}));

    // Vertex colours add one array, pushed ahead of the positions; the other four keep their
    // order.
    sceneMesh.getMesh()->useVertexColors = true;
    sceneMesh.Render();
    EXPECT_EQ(pushedTypes(),
        (std::vector<int>{RENDER_ARRAY_COLORS, RENDER_ARRAY_POSITIONS, RENDER_ARRAY_NORMALS, RENDER_ARRAY_TANGENTS,
            RENDER_ARRAY_TEXCOORDS}));
}

TEST_F(SceneMeshes, VertexBufferPathDrawsTheBufferAndNoArrays)
{
    SceneMesh sceneMesh(boxMesh(1));
    // Setting the flag is enough: the test builds no buffer itself, and Render still takes the
    // buffer path.
    sceneMesh.useVertexBuffer = true;
    sceneMesh.Render();
    EXPECT_EQ(renderer.count("drawVertexBuffer"), 1);
    EXPECT_EQ(renderer.count("drawArrays"), 0);
    EXPECT_TRUE(pushedTypes().empty());
}

TEST_F(SceneMeshes, MaterialPassWrapsTheDrawAndNormalsSwitchClearsTheTexture)
{
    SceneMesh sceneMesh(boxMesh(1));
    sceneMesh.setMaterial(materialWithPasses("lit", 1));
    sceneMesh.showVertexNormals = true;
    size_t start = renderer.calls.size();
    sceneMesh.Render();
    std::vector<std::string> calls = callsAfter(start);
    // Gives the position of the first matching call, or the length of the list when there is none.
    // A missing applyMaterial therefore fails the first comparison below.
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("applyMaterial"), at("drawArrays"));
    EXPECT_LT(at("drawArrays"), at("clearShader"));
    EXPECT_EQ(calls.back(), "setTexture") << "with showVertexNormals the texture is cleared last";
    // The one setTexture is the clearing at the end, so none is left that could have bound a
    // texture for the draw.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setTexture"), 1) << "a material draw binds no plain texture";
}

TEST_F(SceneMeshes, MaterialTakesTheTextureSetBeforeItAsDiffuse)
{
    SceneMesh sceneMesh(boxMesh(1));
    KorvTest::TestTexture texture(1, 1);
    sceneMesh.setTexture(&texture);
    // Setting the material gives the mesh a binding of its own and puts the current texture into
    // it under the name diffuse. The order of these two calls is what the test is about.
    sceneMesh.setMaterial(materialWithPasses("first", 1));
    // The cast relies on the fixture's materials using the recording shader, whose bindings are of
    // this type.
    auto* binding = static_cast<KorvTest::RecordingBinding*>(sceneMesh.getLocalShaderOptions());
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->textures.size(), 1u);
    EXPECT_EQ(binding->textures[0], std::make_pair(std::string("diffuse"), static_cast<Texture*>(&texture)));

    SceneMesh later(boxMesh(1));
    later.setMaterial(materialWithPasses("second", 1));
    later.setTexture(&texture);
    auto* laterBinding = static_cast<KorvTest::RecordingBinding*>(later.getLocalShaderOptions());
    EXPECT_TRUE(laterBinding->textures.empty()) << "a texture set after the material stays out of its binding";
}

TEST_F(SceneMeshes, NullOrShaderlessMaterialLeavesNoMaterialAndNoBinding)
{
    SceneMesh sceneMesh(boxMesh(1));
    Material* lit = materialWithPasses("lit", 1);
    // Both replacements are made once, before the loop. Each round starts by setting the lit
    // material again, so there is a material and a binding for the replacement to clear.
    for (Material* replacement : {static_cast<Material*>(nullptr), materialWithPasses("bare", 0)}) {
        sceneMesh.setMaterial(lit);
        ASSERT_NE(sceneMesh.getLocalShaderOptions(), nullptr);
        sceneMesh.setMaterial(replacement);
        EXPECT_EQ(sceneMesh.getMaterial(), nullptr);
        EXPECT_EQ(sceneMesh.getLocalShaderOptions(), nullptr);
    }
    // After the loop the mesh has no material, so one is set again to give clearMaterial something
    // to remove.
    sceneMesh.setMaterial(lit);
    sceneMesh.clearMaterial();
    EXPECT_EQ(sceneMesh.getMaterial(), nullptr);
    EXPECT_EQ(sceneMesh.getLocalShaderOptions(), nullptr);
}

TEST_F(SceneMeshes, MaterialByNameFindsRegisteredMaterialsOnly)
{
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    Material* named = materialWithPasses("shiny", 1);
    // The lookup goes by resource name, so the name has to be set before the material is added.
    named->setResourceName("shiny");
    resources->addResource(named);
    SceneMesh sceneMesh(boxMesh(1));
    sceneMesh.setMaterialByName("shiny");
    EXPECT_EQ(sceneMesh.getMaterial(), named);
    // A failed lookup differs from setting a null material: the mesh keeps the one it has.
    sceneMesh.setMaterialByName("dull");
    EXPECT_EQ(sceneMesh.getMaterial(), named) << "an unknown name changes nothing";
    // The fixture deletes the material, so it is taken out of the resource manager first, which
    // would otherwise keep a pointer to freed memory.
    resources->removeResource(named);
}

TEST_F(SceneMeshes, OwnedTextureGoesWithTheSceneMesh)
{
    auto* sceneMesh = new SceneMesh(boxMesh(1));
    sceneMesh->setTexture(new KorvTest::TestTexture(1, 1));
    // Hands the texture over to the scene mesh, as the test keeps no pointer to delete it by. The
    // box mesh needs no such step, since a mesh passed to the constructor is owned from the start.
    sceneMesh->ownsTexture = true;
    delete sceneMesh; // the sanitizer reports the texture when it is leaked
}

} // namespace
