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
#include <vector>

using KorvTest::NearColor;

namespace {

// The first light's diffuse colour, as the shader module hands it over.
const char* const LIGHT_COLOUR_FRAGMENT = "void main() { gl_FragColor = vec4(gl_LightSource[0].diffuse.rgb, 1.0); }";

const char* const YELLOW_FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }";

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

    std::vector<Korvid::Resource*> registered;
    KorvTest::TempDir files;
    KorvTest::LuaTestState lua;
    std::uint32_t clock = 1;
};

TEST_F(ScriptScenePixels, SkinnedPrimitiveMovesWithItsAnimationBetweenFrames)
{
    ASSERT_EQ(
        lua.run(
            "scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
            "plane = K.ScenePrimitive(5, 2, 2)\n"
            "K.Entity_setPosition(plane, 0, 0, -5); K.Entity_setColor(plane, 0, 1, 1, 1)\n"
            "local face = K.Mesh_getPolygon(K.SceneMesh_getMesh(plane), 0)\n"
            "for i = 0, K.Polygon_getVertexCount(face) - 1 do\n"
            "    local v = K.Polygon_getVertex(face, i)\n"
            "    K.Vertex_set_restPosition(v, K.Vector3(K.Vector3_get_x(v), K.Vector3_get_y(v), K.Vector3_get_z(v)))\n"
            "    K.Vertex_addBoneAssignment(v, 0, 1)\n"
            "end\n"
            "skeleton = K.Skeleton('"
            + files.file("one.skel")
            + "')\n"
              "K.Skeleton_addAnimation(skeleton, 'slide', '"
            + files.file("slide.anim")
            + "')\n"
              "K.SceneMesh_setSkeleton(plane, skeleton)\n"
              "K.Scene_addEntity(scene, plane)\n"
              "K.Skeleton_playAnimation(skeleton, 'slide', true)"),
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

// The material's shader takes one light; the script's light is what colours the primitive.
TEST_F(ScriptScenePixels, PrimitiveIsLitByTheScriptsLight)
{
    Korvid::Material* lit = material("lit", KorvTest::PASS_THROUGH_VERTEX, LIGHT_COLOUR_FRAGMENT);
    ASSERT_NE(lit, nullptr);
    Korvid::Script::pushBorrowed(
        lua.L, Korvid::Script::toWord<Korvid::Material>(lit), &Korvid::Script::scriptClass<Korvid::Material>);
    lua_setglobal(lua.L, "lit");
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

} // namespace
