/*
 * Particle emitters are built, changed and deleted from Lua, and the results are read back through
 * the same bindings. The fixture makes one screen emitter per test and deletes it in the teardown,
 * while a test that makes further emitters, meshes or bodies cleans those up itself. An emitter is
 * reached through two handles, one for the entity and one for its emitter part, and the tests
 * check that both lead to the same particles, children and events. The rest covers the cap on
 * counts, copied against live curves, and who frees a particle's body.
 */
#include "../render/GLTestScene.h"
#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

using KorvTest::LuaTestState;

namespace {

// A 2D emitter of four particles made by a script, with its emitter-part handle `part`.
class ScriptParticles : public KorvTest::GLRendererTest {
protected:
    // The base fixture is set up before the emitter is made, and `TearDown` runs in the reverse
    // order, so the emitter lives entirely within what the base provides.
    void SetUp() override
    {
        GLRendererTest::SetUp();
        // `emitter` and `part` are globals because later `lua.run` calls use them; `v` is local to
        // this chunk, so tests that need it define it again.
        ASSERT_EQ(lua.run("local v = function() return K.Vector3(0, 0, 0) end\n"
                          "emitter = K.ScreenParticleEmitter('missing.png', 0, 0, 2, 4, v(), v(), v(), v())\n"
                          "part = K.ScreenParticleEmitter_getEmitter(emitter)"),
            "");
    }

    void TearDown() override
    {
        EXPECT_EQ(lua.run("K.delete_ScreenParticleEmitter(emitter)"), "");
        GLRendererTest::TearDown();
    }

    LuaTestState lua;
};

// The entity handle and the emitter-part handle reach one emitter from both sides.
TEST_F(ScriptParticles, EntityAndEmitterHandlesReachTheSameEmitter)
{
    // The two handles hold different addresses, while asking for the part a second time gives the
    // same address as before.
    EXPECT_NE(lua.wordOf("part"), lua.wordOf("emitter"));
    EXPECT_EQ(lua.wordOf("K.ScreenParticleEmitter_getEmitter(emitter)"), lua.wordOf("part"));
    // The handler listens on the entity, and the event is sent once through each handle, so two
    // recorded codes show that both calls arrive at one dispatcher.
    ASSERT_EQ(lua.run("codes = {}\n"
                      "function __handleEvent(_, event) codes[#codes + 1] = K.Event_getEventCode(event) end\n"
                      "handler = K.EventHandler({})\n"
                      "K.EventDispatcher_addEventListener(emitter, handler, 256)\n"
                      "K.ParticleEmitter_dispatchTriggerCompleteEvent(part)\n"
                      "K.ScreenParticleEmitter_dispatchTriggerCompleteEvent(emitter)\n"
                      "body = K.ScreenEntity(); K.ParticleEmitter_addParticleBody(part, body)"),
        "");
    // Four particle bodies and the added one make five children, yet the particle count stays 4.
    // Index 3 is the last particle, and index 4, one past it, gives nil instead of an error.
    lua.expectAll({
        {"K.ParticleEmitter_getNumParticles(part)", "4"},
        {"#codes", "2"},
        {"codes[1]", "256"},
        {"K.Entity_getNumChildren(emitter)", "5"},
        {"K.ParticleEmitter_getParticleAtIndex(part, 4)", "nil"},
        {"K.ParticleEmitter_getParticleAtIndex(part, 3) ~= nil", "true"},
    });
    EXPECT_EQ(lua.wordOf("K.Entity_getParentEntity(body)"), lua.wordOf("emitter"));
    // The body was made by the script, so it is taken off the emitter and deleted here, before the
    // teardown deletes the emitter.
    ASSERT_EQ(lua.run("K.EventDispatcher_removeAllHandlers(emitter)\n"
                      "K.Entity_removeChild(emitter, body); K.delete_ScreenEntity(body)"),
        "");
}

// A count of -1 reads as 4294967295 particles, each an entity: counts stop at the cap.
TEST_F(ScriptParticles, ParticleCountsStopAtTheCap)
{
    ASSERT_EQ(lua.run("local v = function() return K.Vector3(0, 0, 0) end\n"
                      "huge = K.ScreenParticleEmitter('missing.png', 0, 0, 2, -1, v(), v(), v(), v())"),
        "");
    EXPECT_EQ(lua.compare("K.ParticleEmitter_getNumParticles(K.ScreenParticleEmitter_getEmitter(huge))", "1024"), "ok");
    // The setter has to apply the cap as the constructor does: 2^31 - 1 is the largest signed
    // 32-bit value, and the emitter grows from 4 particles to 1024.
    ASSERT_EQ(lua.run("K.ParticleEmitter_setParticleCount(part, 2^31 - 1)"), "");
    EXPECT_EQ(lua.compare("K.ParticleEmitter_getNumParticles(part)", "1024"), "ok");
    EXPECT_EQ(lua.run("K.delete_ScreenParticleEmitter(huge)"), "");
}

// The curve getter is a live view; the setter copies the points, so later changes stay apart.
TEST_F(ScriptParticles, CurveFieldsReadLiveAndSetByCopy)
{
    // `given` has two points when it is set and gets a third afterwards, so a count of 2 on the
    // emitter proves the copy. Dropping and collecting `given` then shows that the emitter does
    // not depend on the script's curve. The getter is called anew each time, and the point added
    // through one call shows up in the next.
    ASSERT_EQ(lua.run("before = K.BezierCurve_getNumControlPoints(K.ParticleEmitter_get_scaleCurve(part))\n"
                      "K.BezierCurve_addControlPoint2d(K.ParticleEmitter_get_scaleCurve(part), 0, 1)\n"
                      "given = K.BezierCurve(); K.BezierCurve_addControlPoint2d(given, 0, 2)\n"
                      "K.BezierCurve_addControlPoint2d(given, 1, 3)\n"
                      "K.ParticleEmitter_set_colorCurveR(part, given)\n"
                      "K.BezierCurve_addControlPoint2d(given, 2, 4); given = nil; collectgarbage()\n"
                      "K.ParticleEmitter_set_emitterType(part, 'x')"),
        "");
    lua.expectAll({
        {"K.BezierCurve_getNumControlPoints(K.ParticleEmitter_get_scaleCurve(part))", "before + 1"},
        {"K.BezierCurve_getNumControlPoints(K.ParticleEmitter_get_colorCurveR(part))", "2"},
        {"K.ParticleEmitter_get_emitterType(part)", "0"},
    });
}

// The stand-alone emitter leaves out its optional arguments, while the scene emitter passes both,
// the last as nil.
TEST_F(ScriptParticles, StandAloneEmittersAndSceneEmittersTakeTheirOptionalArguments)
{
    ASSERT_EQ(lua.run("local v = function() return K.Vector3(0, 1, 0) end\n"
                      "quad = K.Mesh(0)\n"
                      "alone = K.ParticleEmitter('missing.png', quad, 0, 0, 1, 3, v(), v(), v(), v())\n"
                      "K.ParticleEmitter_dispatchTriggerCompleteEvent(alone)\n"
                      "scene = K.Scene(); K.Scene_set_ownsChildren(scene, true)\n"
                      "sceneEmitter = K.SceneParticleEmitter('missing', 0, 1, 1, 2, v(), v(), v(), v(), 7, nil)\n"
                      "K.Scene_addEntity(scene, sceneEmitter)\n"
                      "scenePart = K.SceneParticleEmitter_getEmitter(sceneEmitter)"),
        "");
    lua.expectAll({
        {"K.ParticleEmitter_getNumParticles(alone)", "3"},
        {"K.Vector3_get_x(K.ParticleEmitter_getParticleCompoundScale(alone))", "0"},
        {"K.ParticleEmitter_getNumParticles(scenePart)", "2"},
        {"K.ParticleEmitter_get_emitterType(scenePart)", "1"},
    });
    EXPECT_NE(lua.wordOf("scenePart"), lua.wordOf("sceneEmitter"));
    // A number in first place is refused, and the message has to name that argument.
    EXPECT_NE(lua.errorOf("K.SceneParticleEmitter(3)").find("#1"), std::string::npos);
    // The order matters: the stand-alone emitter is collected before the mesh it was built with is
    // deleted. The scene owns its entities and takes `sceneEmitter` along.
    ASSERT_EQ(lua.run("alone = nil; collectgarbage(); K.delete_Scene(scene); K.delete_Mesh(quad)"), "");
}

// A particle a script makes has no emitter to free its body: the particle takes it along
// (the leak checker of the sanitizer build sees a body left behind).
TEST_F(ScriptParticles, ParticlesMadeByAScriptTakeTheirBodiesAlong)
{
    // Both ways out are taken: one particle is deleted by call, the other by the collector. The
    // texture, material and mesh go last because both particles were made with them.
    ASSERT_EQ(lua.run("quad = K.Mesh(0); material = K.Material('plain')\n"
                      "textures = K.CoreServices_getMaterialManager(K.CoreServices_getInstance())\n"
                      "texture = K.MaterialManager_createNewTexture(textures, 4, 4)\n"
                      "screenMade = K.Particle(0, true, material, texture, quad)\n"
                      "sceneMade = K.Particle(0, false, material, texture, quad)\n"
                      "K.delete_Particle(screenMade); sceneMade = nil; collectgarbage()\n"
                      "K.MaterialManager_deleteTexture(textures, texture)\n"
                      "K.delete_Material(material); K.delete_Mesh(quad)"),
        "");
}

// A particle learns that the script deleted its body: the emitter respawns, moves and recolours
// the others and goes on without it (before, the respawn wrote through the missing body).
TEST_F(ScriptParticles, AParticleWhoseBodyWasDeletedIsLeftOut)
{
    // Deleting child 0 leaves a particle without a body at the front, so respawn, update and the
    // visibility change each have to get past it to reach the others.
    ASSERT_EQ(lua.run("local v = function() return K.Vector3(0, 0, 0) end\n"
                      "e = K.SceneParticleEmitter('default', 0, 0, 3, 4, v(), v(), v(), v())\n"
                      "scenePart = K.SceneParticleEmitter_getEmitter(e)\n"
                      "K.delete_Entity(K.Entity_getChildAtIndex(e, 0))\n"
                      "K.SceneParticleEmitter_respawnSceneParticles(e)\n"
                      "K.SceneParticleEmitter_Update(e)\n"
                      "K.ParticleEmitter_setParticleVisibility(scenePart, false)"),
        "");
    // Three bodies remain, but the emitter still counts four particles. Index 2 is the last
    // remaining body, and its being hidden shows that the loop did not stop at the gap.
    lua.expectAll({
        {"K.Entity_getNumChildren(e)", "3"},
        {"K.ParticleEmitter_getNumParticles(scenePart)", "4"},
        {"K.Entity_get_visible(K.Entity_getChildAtIndex(e, 2))", "false"},
    });
    ASSERT_EQ(lua.run("K.delete_SceneParticleEmitter(e)"), "");
}

} // namespace
