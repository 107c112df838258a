// A 3D scene built by a script, drawn by the hub's frame on the GL test window and read back
// as pixels, with the animation clock driven by the test.

#include "../render/GLTestScene.h"
#include "../scene/ScenePixelFixture.h"
#include "KorvBoneTrack.h"
#include "KorvLuaTestState.h"
#include "KorvScriptHandle.h"
#include "KorvSkeletonFiles.h"
#include "KorvTestSupport.h"
#include "KorvTimerManager.h"
#include "KorvTweenManager.h"
#include "KorvcoreClasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using KorvTest::NearColor;

namespace {

// The first light's diffuse colour, as the shader module hands it over.
const char* const LIGHT_COLOUR_FRAGMENT = "void main() { gl_FragColor = vec4(gl_LightSource[0].diffuse.rgb, 1.0); }";

const char* const YELLOW_FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }";

// Diffuse light from the first light over a grey floor, so that the unlit side still shows.
const char* const DIFFUSE_VERTEX = R"(
attribute vec3 vTangent;
varying float facing;
void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 toLight = normalize(gl_LightSource[0].position.xyz - eye.xyz);
    facing = max(dot(normalize(gl_NormalMatrix * gl_Normal), toLight), 0.0);
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex + vec4(vTangent * 1e-6, 0.0);
}
)";
const char* const DIFFUSE_FRAGMENT = R"(
varying float facing;
void main() { gl_FragColor = vec4(vec3(0.2) + gl_LightSource[0].diffuse.rgb * facing, 1.0); }
)";

class ScriptScenePixels : public KorvTest::ScenePixels {
protected:
    void SetUp() override
    {
        ScenePixels::SetUp();
        files.write("one.skel", KorvTest::skeletonFile({KorvTest::BoneSpec("only")}));
        // Bone 0 slides 1.5 units along x over one second.
        files.write("slide.anim", KorvTest::animationFile(1, {{0, {{Korvid::CURVE_LOC_X, {{0, 0}, {1.5, 1}}}}}}));
    }

    void TearDown() override
    {
        EXPECT_EQ(lua.run("K.delete_Scene(scene)"), "");
        for (Korvid::Resource* resource : registered)
            resources->removeResource(resource);
        ScenePixels::TearDown();
    }

    // Advances the tweens' clock by `milliseconds`, then the script steps its skeletons.
    void advance(std::uint32_t milliseconds)
    {
        clock += milliseconds;
        Korvid::CoreServices::getInstance()->getTimerManager()->updateTimers(clock);
        Korvid::CoreServices::getInstance()->getTweenManager()->Update();
        ASSERT_EQ(lua.run("K.Skeleton_Update(skeleton)"), "");
    }

    // Makes the resource findable by name until the test ends.
    void registerResource(Korvid::Resource* resource, const char* name)
    {
        resource->setResourceName(name);
        resources->addResource(resource);
        registered.push_back(resource);
    }

    // Script lines that give every vertex of the scene mesh `name` wholly to the one bone, add
    // the mesh to the scene and play the bone's slide on the global `skeleton`.
    std::string skinnedAndSliding(const std::string& name)
    {
        return "do\n"
               "    local mesh = K.SceneMesh_getMesh("
            + name
            + ")\n"
              "    for p = 0, K.Mesh_getPolygonCount(mesh) - 1 do\n"
              "        local face = K.Mesh_getPolygon(mesh, p)\n"
              "        for v = 0, K.Polygon_getVertexCount(face) - 1 do\n"
              "            K.Vertex_addBoneAssignment(K.Polygon_getVertex(face, v), 0, 1)\n"
              "        end\n"
              "    end\n"
              "end\n"
              "skeleton = K.Skeleton('"
            + files.file("one.skel") + "')\nK.Skeleton_addAnimation(skeleton, 'slide', '" + files.file("slide.anim")
            + "')\nK.SceneMesh_setSkeleton(" + name + ", skeleton)\nK.Scene_addEntity(scene, " + name
            + ")\nK.Skeleton_playAnimation(skeleton, 'slide', true)\n";
    }

    // Hands the material to the script as the global `name`.
    void shareMaterial(Korvid::Material* shared, const char* name)
    {
        Korvid::Script::pushBorrowed(
            lua.L, Korvid::Script::toWord<Korvid::Material>(shared), &Korvid::Script::scriptClass<Korvid::Material>);
        lua_setglobal(lua.L, name);
    }

    // The pixel showing the point (x, y) of the plane `distance` ahead of the camera.
    KorvTest::GLWindow::Pixel pixelOf(double x, double y, double distance) const
    {
        const double halfWidth = halfWidthAt(distance);
        const double halfHeight = halfWidth * window.height() / window.width();
        return pixelAt(0.5 + 0.5 * x / halfWidth, 0.5 + 0.5 * y / halfHeight);
    }

    std::vector<Korvid::Resource*> registered;
    KorvTest::TempDir files;
    KorvTest::LuaTestState lua;
    std::uint32_t clock = 1;
};

TEST_F(ScriptScenePixels, SkinnedPrimitiveMovesWithItsAnimationBetweenFrames)
{
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "plane = K.ScenePrimitive(5, 2, 2)\n"
                      "K.Entity_setPosition(plane, 0, 0, -5); K.Entity_setColor(plane, 0, 1, 1, 1)\n"
                  + skinnedAndSliding("plane")),
        "");
    advance(0);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 1)) << "the animation starts with the bone in place";
    const double shifted = 0.5 + 0.5 * 1.5 / halfWidthAt(5);
    EXPECT_THAT(pixelAt(shifted + 0.01, 0.5), NearColor(0, 0, 0));

    for (int step = 0; step < 10; ++step)
        advance(125);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 0)) << "the plane slid away from the centre";
    EXPECT_THAT(pixelAt(shifted, 0.5), NearColor(0, 1, 1));
}

TEST_F(ScriptScenePixels, ASkinnedMeshKeepsItsLastPoseOnceTheScriptDeletesItsSkeleton)
{
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "plane = K.ScenePrimitive(5, 2, 2)\n"
                      "K.Entity_setPosition(plane, 0, 0, -5); K.Entity_setColor(plane, 0, 1, 1, 1)\n"
                  + skinnedAndSliding("plane")),
        "");
    for (int step = 0; step < 10; ++step)
        advance(125);
    frame();
    ASSERT_EQ(lua.run("K.delete_Skeleton(skeleton)"), "");
    frame();
    const double shifted = 0.5 + 0.5 * 1.5 / halfWidthAt(5);
    EXPECT_THAT(centre(), NearColor(0, 0, 0));
    EXPECT_THAT(pixelAt(shifted, 0.5), NearColor(0, 1, 1)) << "drawn where the skeleton left it";
    EXPECT_EQ(lua.compare("K.SceneMesh_getSkeleton(plane)", "nil"), "ok");
}

// The material's shader takes one light; the script's light is what colours the primitive.
TEST_F(ScriptScenePixels, PrimitiveIsLitByTheScriptsLight)
{
    Korvid::Material* lit = material("lit", KorvTest::PASS_THROUGH_VERTEX, LIGHT_COLOUR_FRAGMENT);
    ASSERT_NE(lit, nullptr);
    shareMaterial(lit, "lit");
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "K.Shader_set_numAreaLights(K.Material_getShader(lit, 0), 1)\n"
                      "box = K.ScenePrimitive(5, 2, 2)\n"
                      "K.Entity_setPosition(box, 0, 0, -5); K.SceneMesh_setMaterial(box, lit)\n"
                      "K.Scene_addEntity(scene, box)"),
        "");
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 0)) << "no light yet";

    ASSERT_EQ(lua.run("light = K.SceneLight(0, scene, 1)\n"
                      "K.SceneLight_setLightColor(light, 1, 0.5, 0); K.Entity_setPosition(light, 0, 0, -2)\n"
                      "K.Scene_addLight(scene, light)"),
        "");
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0.5, 0));
}

// The emitter's quads take the material registered under the name the script gives.
TEST_F(ScriptScenePixels, SceneEmitterParticlesShowAtTheEmitter)
{
    Korvid::Material* glow = material("glow", KorvTest::PASS_THROUGH_VERTEX, YELLOW_FRAGMENT);
    ASSERT_NE(glow, nullptr);
    registerResource(glow, "glow");
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "local still = function() return K.Vector3(0, 0, 0) end\n"
                      "emitter = K.SceneParticleEmitter('glow', 0, 0, 100, 8, still(), still(), still(), still())\n"
                      "K.Entity_setPosition(emitter, 0, 0, -5)\n"
                      "K.Scene_addEntity(scene, emitter)"),
        "");
    frame();
    EXPECT_THAT(centre(), NearColor(1, 1, 0));
    EXPECT_THAT(pixelAt(0.05, 0.05), NearColor(0, 0, 0));
}

// One script builds the whole scene, each thing in its own part of the frame, 5 units ahead of
// the camera: the lit sphere top left (its light further left, nearer the camera), the skinned
// box bottom left, sliding right as its animation plays, and the emitter's small particles top right.
TEST_F(ScriptScenePixels, ScriptBuiltSceneShowsLightPrimitiveSkinnedMeshAndParticlesTogether)
{
    Korvid::Material* diffuse = material("diffuse", DIFFUSE_VERTEX, DIFFUSE_FRAGMENT);
    Korvid::Material* glow = material("glow", KorvTest::PASS_THROUGH_VERTEX, YELLOW_FRAGMENT);
    ASSERT_NE(diffuse, nullptr);
    ASSERT_NE(glow, nullptr);
    registerResource(glow, "glow");
    shareMaterial(diffuse, "diffuse");
    ASSERT_EQ(lua.run("scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "K.Entity_setPosition(K.Scene_getDefaultCamera(scene), 0, 0, 3)\n"
                      "K.Shader_set_numAreaLights(K.Material_getShader(diffuse, 0), 1)\n"
                      "local sphere = K.ScenePrimitive(2, 0.7, 24, 24)\n"
                      "K.Entity_setPosition(sphere, -1.5, 0.9, -2); K.SceneMesh_setMaterial(sphere, diffuse)\n"
                      "K.Scene_addEntity(scene, sphere)\n"
                      "local light = K.SceneLight(0, scene, 1)\n"
                      "K.SceneLight_setLightColor(light, 1, 0.5, 0); K.Entity_setPosition(light, -4, 0.9, 0)\n"
                      "K.Scene_addLight(scene, light)\n"
                      "local box = K.ScenePrimitive(0, 0.8, 0.8, 0.8)\n"
                      "K.Entity_setPosition(box, -1.5, -1, -2); K.Entity_setColor(box, 0, 1, 1, 1)\n"
                  + skinnedAndSliding("box")
                  + "local still = function() return K.Vector3(0, 0, 0) end\n"
                    "local emitter = K.SceneParticleEmitter('glow', 0, 0, 100, 8, still(), still(), still(), still())\n"
                    "K.Entity_setPosition(emitter, 1.6, 0.9, -2)\n"
                    "local particles = K.SceneParticleEmitter_getEmitter(emitter)\n"
                    "K.ParticleEmitter_set_particleSize(particles, 0.3); K.ParticleEmitter_Trigger(particles)\n"
                    "K.Scene_addEntity(scene, emitter)"),
        "");
    advance(0);
    frame();
    const auto lit = pixelOf(-1.5 - 0.5, 0.9, 5), unlit = pixelOf(-1.5 + 0.5, 0.9, 5);
    EXPECT_GT(lit.r, 150) << "the side facing the light takes its colour";
    EXPECT_NEAR(lit.g, (lit.r - 51) / 2 + 51, 8);
    EXPECT_THAT(unlit, NearColor(0.2, 0.2, 0.2)) << "the far side keeps only the grey floor";
    EXPECT_THAT(pixelOf(1.6, 0.9, 5), NearColor(1, 1, 0)) << "the particles show at the emitter";
    for (const auto& [x, y] : {std::pair{1.6 + 0.4, 0.9}, {1.6 - 0.4, 0.9}, {1.6, 0.5}, {0.0, 0.0}, {1.6, -1.0}})
        EXPECT_THAT(pixelOf(x, y, 5), NearColor(0, 0, 0)) << "nothing drawn at " << x << ", " << y;
    EXPECT_THAT(pixelOf(-1.5, -1, 5), NearColor(0, 1, 1)) << "the skinned box starts in place";
    EXPECT_THAT(pixelOf(0, -1, 5), NearColor(0, 0, 0));

    for (int step = 0; step < 10; ++step)
        advance(125);
    frame();
    EXPECT_THAT(pixelOf(-1.5, -1, 5), NearColor(0, 0, 0)) << "the box slid away as its bone moved";
    EXPECT_THAT(pixelOf(0, -1, 5), NearColor(0, 1, 1));
    EXPECT_THAT(pixelOf(1.6, 0.9, 5), NearColor(1, 1, 0)) << "the particles stay at the emitter";
    EXPECT_GT(pixelOf(-1.5 - 0.5, 0.9, 5).r, 150);
}

} // namespace
