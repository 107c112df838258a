/*
 * Renders scenes against a renderer that records calls and settings, and checks what reaches it:
 * which entities are updated and drawn and in what order, and which camera, colours, fog and
 * lights are handed over. Logging entities write their updates, draws and deletion to a log, so
 * the tests count or compare its entries. Render accepts a camera or null, and null falls back to
 * the scene's active camera. Colours, fog and lights wait in the scene until the next render,
 * while the lighting switch goes to the renderer at once. The last tests cover the indexed
 * getters, ownership and the depth-only pass.
 */
#include "KorvCamera.h"
#include "KorvScene.h"
#include "KorvSceneLight.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvid;
using KorvTest::LoggingEntity;

namespace {

class SceneRender : public KorvTest::SceneTest {
protected:
    // Being a member of the derived class, the scene is destroyed before the log and the renderer
    // of the base fixture.
    Scene scene;
};

TEST_F(SceneRender, SceneWithoutAnyCameraNeitherUpdatesNorDraws)
{
    LoggingEntity entity(log, "cube");
    scene.addEntity(&entity);
    scene.setActiveCamera(nullptr);
    // Setting up the scene may have recorded calls already; from here on only those of Render
    // count.
    renderer.calls.clear();
    scene.Render(nullptr);
    EXPECT_EQ(count("cube update"), 0);
    EXPECT_TRUE(renderer.calls.empty());
}

// addEntity and addChild fill the same list, so the entity added through both is updated and drawn
// twice in each render. A child follows its parent directly, and all updates come before the first
// draw.
TEST_F(SceneRender, EveryRenderUpdatesAndDrawsEachEntryOnceInListOrder)
{
    KorvTest::Log entities;
    LoggingEntity first(entities, "first"), twice(entities, "twice"), child(entities, "child");
    first.addChild(&child);
    scene.addEntity(&first);
    scene.addEntity(&twice);
    scene.addChild(&twice);
    scene.Render(nullptr);
    // Naming the default camera must give the same sequence as passing null, hence two equal
    // halves in the expected log.
    scene.Render(scene.getDefaultCamera());
    const KorvTest::Log oneRender{"first update", "child update", "twice update", "twice update", "first render",
        "child render", "twice render", "twice render"};
    KorvTest::Log expected = oneRender;
    expected.insert(expected.end(), oneRender.begin(), oneRender.end());
    EXPECT_EQ(entities, expected);

    scene.removeEntity(&twice);
    entities.clear();
    scene.Render(nullptr);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "twice render"), 1)
        << "removeEntity takes off one occurrence";
}

TEST_F(SceneRender, ClearAndAmbientColoursReachTheRendererWithOpaqueAlpha)
{
    scene.clearColor = Color(0.25, 0.5, 0.75, 0.5);
    scene.ambientColor = Color(0.1, 0.2, 0.3, 0.4);
    // A known colour in the renderer makes sure that the 0.25 checked later can only come from the
    // scene.
    renderer.setClearColor(0, 0, 0, 0);
    scene.Render(nullptr);
    EXPECT_EQ(renderer.clearColor.r, 0) << "the clear colour waits for useClearColor";

    scene.useClearColor = true;
    scene.Render(nullptr);
    EXPECT_EQ(renderer.clearColor.r, 0.25);
    EXPECT_EQ(renderer.clearColor.g, 0.5);
    EXPECT_EQ(renderer.clearColor.b, 0.75);
    // The scene's own alpha is 0.5, so a 1 here shows that it is replaced and not passed on.
    EXPECT_EQ(renderer.clearColor.a, 1);
    EXPECT_EQ(renderer.ambientColor.r, 0.1);
    EXPECT_EQ(renderer.ambientColor.b, 0.3);
    EXPECT_EQ(renderer.ambientColor.a, 1);
}

TEST_F(SceneRender, NewSceneHasTheDefaultSettings)
{
    // The default comes from a float. Widened to double, 0.13f misses 0.13 by about 5e-9, so an
    // exact comparison with the plain double would fail.
    EXPECT_EQ(scene.clearColor.r, static_cast<double>(0.13f));
    EXPECT_EQ(scene.clearColor.a, 1);
    EXPECT_EQ(scene.ambientColor.r, 0);
    EXPECT_EQ(scene.ambientColor.a, 1);
    EXPECT_FALSE(scene.useClearColor);
    EXPECT_TRUE(scene.isEnabled());
    EXPECT_FALSE(scene.isVirtual());
    ASSERT_NE(scene.getDefaultCamera(), nullptr);
    EXPECT_EQ(scene.getActiveCamera(), scene.getDefaultCamera());
    EXPECT_EQ(scene.getDefaultCamera()->getParentScene(), &scene);
}

TEST_F(SceneRender, FogSettingsAreHandedOverEveryRenderWithDensityZeroWhileOff)
{
    scene.setFogProperties(FOG_EXPONENTIAL, Color(0.5, 0.6, 0.7, 1.0), 0.25, 2, 40);
    struct Case {
        bool on;
        double density;
    };
    // The step from off to on shows that switching off hands over density 0 without losing the
    // stored 0.25; the last step shows that the 0 comes back.
    for (Case c : {Case{false, 0}, Case{true, 0.25}, Case{false, 0}}) {
        scene.enableFog(c.on);
        // Wiped each time, so that every value checked below must have been handed over by this
        // render.
        renderer.fog = {};
        scene.Render(nullptr);
        EXPECT_EQ(renderer.fog.enabled, c.on);
        EXPECT_EQ(renderer.fog.mode, FOG_EXPONENTIAL);
        EXPECT_EQ(renderer.fog.color.g, 0.6);
        EXPECT_EQ(renderer.fog.density, c.density);
        EXPECT_EQ(renderer.fog.start, 2);
        EXPECT_EQ(renderer.fog.end, 40);
    }
}

TEST_F(SceneRender, LightingSwitchGoesToTheRendererAtOnceAndRenderLeavesIt)
{
    scene.enableLighting(true);
    EXPECT_TRUE(renderer.lightingEnabled);
    // The renderer is set against the scene's switch. If Render passed the switch on again,
    // lighting would be back on afterwards.
    renderer.enableLighting(false);
    scene.Render(nullptr);
    EXPECT_FALSE(renderer.lightingEnabled);
}

TEST_F(SceneRender, LightListIsRebuiltByEveryRenderFromTheEnabledLightsInListOrder)
{
    SceneLight spot(LIGHT_SPOT, &scene, 2), off(LIGHT_AREA, &scene, 1), area(LIGHT_AREA, &scene, 3, 0.5, 0.25, 0.125);
    spot.setLightImportance(1);
    spot.setPosition(1, 2, 3);
    // The disabled light stands between the other two, so the area light must move up to index 1
    // without leaving a gap.
    off.enabled = false;
    area.setLightColor(1, 0, 0);
    area.setSpotlightProperties(30, 2);
    for (SceneLight* light : {&spot, &off, &area})
        scene.addLight(light);

    // A second render that appended to the list instead of rebuilding it would end with four
    // lights.
    for (int render = 0; render < 2; ++render) {
        scene.Render(nullptr);
        const std::vector<LightInfo>& lights = renderer.getLights();
        ASSERT_EQ(lights.size(), 2u);
        EXPECT_EQ(lights[0].type, LIGHT_SPOT);
        EXPECT_EQ(lights[0].lightImportance, 1);
        EXPECT_EQ(lights[0].intensity, 2);
        EXPECT_EQ(lights[0].position.z, 3);
        EXPECT_EQ(lights[1].type, LIGHT_AREA);
        EXPECT_EQ(lights[1].intensity, 3);
        EXPECT_EQ(lights[1].color.y, 0);
        EXPECT_EQ(lights[1].constantAttenuation, 0.5);
        EXPECT_EQ(lights[1].quadraticAttenuation, 0.125);
        EXPECT_EQ(lights[1].spotlightCutoff, 30);
        // Compared with the light's getter and not with the 2 passed in, so the test does not
        // depend on how the setter stores it.
        EXPECT_EQ(lights[1].spotlightExponent, area.getSpotlightExponent());
        EXPECT_EQ(renderer.getNumSpotLights(), 1);
        EXPECT_EQ(renderer.getNumAreaLights(), 1);
    }

    Scene dark;
    dark.Render(nullptr);
    EXPECT_TRUE(renderer.getLights().empty()) << "no light of an earlier scene leaks into a scene without lights";
}

TEST_F(SceneRender, LightPositionAndDirectionComeFromItsWorldTransform)
{
    SceneEntity holder;
    holder.setPosition(10, 0, 0);
    SceneLight light(LIGHT_SPOT, &scene, 1);
    light.setPosition(0, 1, 0);
    // The holder's 10 in x and the light's own 1 in y add up to the world position (10, 1, 0). The
    // direction is checked as an absolute value, which leaves open whether the light points to +x
    // or -x.
    light.setYaw(90);
    holder.addChild(&light);
    scene.addEntity(&holder);
    scene.addLight(&light);
    scene.Render(nullptr);
    ASSERT_EQ(renderer.getLights().size(), 1u);
    const LightInfo& info = renderer.getLights()[0];
    EXPECT_NEAR(info.position.x, 10, 1e-9);
    EXPECT_NEAR(info.position.y, 1, 1e-9);
    EXPECT_NEAR(std::abs(info.dir.x), 1, 1e-6) << "a quarter turn about y points the light along x";
    EXPECT_NEAR(info.dir.z, 0, 1e-6);
    EXPECT_NEAR(info.dir.length(), 1, 1e-9);
}

TEST_F(SceneRender, EntitiesOutsideTheViewVolumeAreCulledWithTheirChildren)
{
    // With identity matrices the view volume is the cube from -1 to 1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, radius;
        bool culling, drawn;
    };
    // The right plane is x = 1. A centre at 2.5 lies 1.5 outside, less than its radius of 2, so it
    // is drawn. A centre at 3 lies exactly 2 outside and is culled: touching the plane is not
    // enough.
    const Case cases[] = {
        {0, 0.5, true, true},
        {2.5, 2, true, true}, // 1.5 outside the right plane
        {3, 2, true, false}, // exactly the radius outside
        {50, 0, true, true}, // radius 0 always passes
        {50, -1, true, true}, // so does a negative one
        {50, nan, true, true}, // and one that is not a number
        {50, 1, false, true}, // culling off
        {-50, 1, true, false},
    };
    for (const Case& c : cases) {
        LoggingEntity entity(log, "entity"), child(log, "child");
        entity.addChild(&child);
        entity.setPosition(c.x, 0, 0);
        entity.setBBoxRadius(c.radius);
        // The scene and its camera serve all cases, so the flag is set anew for each one.
        scene.getDefaultCamera()->frustumCulling = c.culling;
        scene.addEntity(&entity);
        log.clear();
        scene.Render(nullptr);
        EXPECT_EQ(count("entity render"), c.drawn ? 1 : 0) << "x " << c.x << " radius " << c.radius;
        EXPECT_EQ(count("child render"), c.drawn ? 1 : 0);
        EXPECT_EQ(count("entity update"), 1) << "culled entities are still updated";
        // The entity lives only for this pass of the loop and has to leave the scene before it is
        // destroyed.
        scene.removeEntity(&entity);
    }
}

TEST_F(SceneRender, CullingFollowsTheCamera)
{
    LoggingEntity entity(log, "entity");
    entity.setPosition(20, 0, 0);
    entity.setBBoxRadius(0.5);
    scene.addEntity(&entity);
    scene.Render(nullptr);
    EXPECT_EQ(count("entity render"), 0);
    // At x = 20 the entity is 19 outside the right plane, far more than its radius of 0.5. Moving
    // the camera to the same x brings it to the middle of the view.
    scene.getDefaultCamera()->setPosition(20, 0, 0);
    scene.Render(nullptr);
    EXPECT_EQ(count("entity render"), 1);
}

TEST_F(SceneRender, OrthographicCameraSwitchesTheProjectionForItsRenderOnly)
{
    scene.getDefaultCamera()->setOrthoMode(true, 4, 3);
    scene.Render(nullptr);
    EXPECT_EQ(renderer.count("_setOrthoMode"), 1);
    // The sizes are read after the render, when the projection is perspective again, so they are
    // the ones last handed over.
    EXPECT_EQ(renderer.orthoSizeX, 4);
    EXPECT_EQ(renderer.orthoSizeY, 3);
    EXPECT_FALSE(renderer.orthoMode) << "perspective again after the render";
}

TEST_F(SceneRender, IndexedGettersAnswerNullPastTheirCounts)
{
    LoggingEntity entity(log, "entity");
    SceneLight first(LIGHT_AREA, &scene, 1), second(LIGHT_SPOT, &scene, 1);
    scene.addEntity(&entity);
    scene.addLight(&first);
    scene.addLight(&second);
    // Lights are entries of the entity list too: one entity and two lights make three, with the
    // second light at index 2.
    EXPECT_EQ(scene.getNumEntities(), 3u);
    EXPECT_EQ(scene.getEntity(2), &second);
    EXPECT_EQ(scene.getEntity(3), nullptr);
    EXPECT_EQ(scene.getLight(1), &second);
    EXPECT_EQ(scene.getLight(2), nullptr);
    // The largest unsigned value would wrap to 0 if the bounds check added 1 to the index.
    EXPECT_EQ(scene.getLight(~0u), nullptr);
    EXPECT_EQ(scene.getNumStaticGeometry(), 0u);
    EXPECT_EQ(scene.getStaticGeometry(0), nullptr);
    // Both lights are at the origin and equally far from the point, so the tie goes to the one
    // added first.
    EXPECT_EQ(scene.getNearestLight(Vector3(100, 0, 0)), &first);

    scene.removeLight(&first);
    EXPECT_EQ(scene.getNumLights(), 1u);
    // removeLight takes the light out of the entity list as well.
    EXPECT_EQ(scene.getNumEntities(), 2u);
    EXPECT_EQ(scene.getNearestLight(Vector3()), &second);
    EXPECT_EQ(scene.getEntityAtScreenPosition(0, 0), nullptr);
}

TEST_F(SceneRender, OwningSceneDeletesEachEntityOnceEvenWhenAddedTwice)
{
    // Made on the heap so that the test decides when the scene is deleted and can look at the log
    // afterwards.
    auto* owning = new Scene();
    owning->ownsChildren = true;
    auto* entity = new LoggingEntity(log, "entity");
    owning->addEntity(entity);
    // The second entry points to the same object; deleting entry by entry would free it twice.
    owning->addEntity(entity);
    owning->addLight(new SceneLight(LIGHT_AREA, owning, 1));
    // Deleting a light prints a line, so finding it exactly once in the captured text shows that
    // the light was deleted once as well.
    testing::internal::CaptureStdout();
    delete owning;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Destroying scene light...\n");
    EXPECT_EQ(count("entity deleted"), 1);
}

TEST_F(SceneRender, DepthOnlyPassDrawsTheShadowCastersWithoutTexturesOrShaders)
{
    LoggingEntity caster(log, "caster"), ghost(log, "ghost");
    ghost.castShadows = false;
    scene.addEntity(&caster);
    scene.addEntity(&ghost);
    // The check of the first call below needs a list that begins with the depth pass.
    renderer.calls.clear();
    scene.RenderDepthOnly(scene.getDefaultCamera());
    EXPECT_EQ(count("caster render"), 1);
    EXPECT_EQ(count("ghost render"), 0);
    EXPECT_EQ(count("caster update"), 0) << "the depth pass updates nothing";
    // The same name must be recorded first and last: the culled side is set before the casters are
    // drawn and set once more when the pass ends.
    EXPECT_EQ(renderer.calls.front(), "cullFrontFaces");
    EXPECT_EQ(renderer.count("setTexture"), 1);
    // Shaders have to be on after the pass, or the next normal render would draw without them.
    EXPECT_TRUE(renderer.shadersEnabled);
    EXPECT_EQ(renderer.calls.back(), "cullFrontFaces");
}

} // namespace
