/*
 * Checks spot and area lights on a recording renderer: the values a new light starts with, how
 * colours and cone settings are stored, and how shadows are drawn. Switching shadows on requests a
 * depth texture and gives the light a camera of its own. Rendering the scene then updates the
 * entities, draws the casters of a shadowed spot light into that texture, and draws the scene
 * itself. The tests read the result from the shared call log and from the light list handed to the
 * renderer.
 */
#include "KorvCamera.h"
#include "KorvScene.h"
#include "KorvSceneLight.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvid;
using KorvTest::LoggingEntity;

namespace {

class SceneLightTest : public KorvTest::SceneTest {
protected:
    // Built after the base fixture and destroyed before it. Lights and entities local to a test
    // body are destroyed before the scene.
    Scene scene;
};

TEST_F(SceneLightTest, NewLightHasTheDefaultConeColoursAndBounds)
{
    SceneLight light(LIGHT_SPOT, &scene, 2, 0.5);
    EXPECT_EQ(light.getType(), LIGHT_SPOT);
    EXPECT_EQ(light.getLightType(), LIGHT_SPOT);
    EXPECT_EQ(light.getIntensity(), 2);
    EXPECT_EQ(light.getConstantAttenuation(), 0.5);
    EXPECT_EQ(light.getLinearAttenuation(), 1);
    EXPECT_EQ(light.getQuadraticAttenuation(), 1);
    EXPECT_EQ(light.getSpotlightCutoff(), 40);
    // The getter returns the stored threshold, here the cosine of the 40 degree cutoff, about
    // 0.76604, less 0.002.
    EXPECT_DOUBLE_EQ(light.getSpotlightExponent(), 0.7640444436317502);
    EXPECT_EQ(light.getLightImportance(), 0);
    EXPECT_EQ(light.lightColor.r, 1);
    EXPECT_EQ(light.specularLightColor.b, 1);
    EXPECT_FALSE(light.areShadowsEnabled());
    EXPECT_EQ(light.getZBufferTexture(), nullptr);
    EXPECT_FALSE(light.depthWrite);
    // Half the diagonal of a box with side 0.1: the square root of 3 * 0.05 * 0.05 is about
    // 0.0866.
    EXPECT_NEAR(light.getBBoxRadius(), 0.0866, 1e-4);
    EXPECT_NEAR(light.bBox.x, 0.1, 1e-12);
    EXPECT_NEAR(light.bBox.z, 0.1, 1e-12);
}

TEST_F(SceneLightTest, SpotlightExponentIsStoredAgainstTheCutoff)
{
    SceneLight light(LIGHT_SPOT, &scene, 1);
    light.setSpotlightProperties(90, 0);
    EXPECT_EQ(light.getSpotlightCutoff(), 90);
    // The factor is a rounded pi / 180, so this cosine is a tiny number and not zero. The test has
    // to use the same rounding as the light for the comparison to hold.
    EXPECT_DOUBLE_EQ(light.getSpotlightExponent(), std::cos(90 * 0.0174532925));
    light.setSpotlightProperties(60, 5);
    // The exponent 5 lowers the cosine by a fiftieth of itself, 0.1, so about 0.5 - 0.1 = 0.4 is
    // stored.
    EXPECT_DOUBLE_EQ(light.getSpotlightExponent(), std::cos(60 * 0.0174532925) - 0.1);
}

TEST_F(SceneLightTest, LightColourSetsDiffuseKeepingItsAlphaAndSpecularWhole)
{
    SceneLight light(LIGHT_AREA, &scene, 1);
    // A value other than 1, so that an alpha kept by setLightColor can be told from one that was
    // reset.
    light.lightColor.a = 0.5;
    light.setLightColor(1, 0, 0);
    EXPECT_EQ(light.lightColor.g, 0);
    EXPECT_EQ(light.lightColor.a, 0.5);
    EXPECT_EQ(light.specularLightColor.r, 1);
    EXPECT_EQ(light.specularLightColor.g, 0);
    EXPECT_EQ(light.specularLightColor.a, 1);
}

TEST_F(SceneLightTest, ShadowsMakeOneDepthTextureOfTheTruncatedResolution)
{
    struct Case {
        double resolution;
        int side;
    };
    // 100.7 tells truncation from rounding, which would give 101.
    for (Case c : {Case{256, 256}, Case{100.7, 100}}) {
        // The request list belongs to the fixture and would otherwise still hold the previous
        // round's entry when the size is checked.
        renderer.renderTargetRequests.clear();
        SceneLight light(LIGHT_SPOT, &scene, 1);
        light.enableShadows(true, c.resolution);
        ASSERT_EQ(renderer.renderTargetRequests.size(), 1u);
        EXPECT_EQ(renderer.renderTargetRequests[0].width, c.side);
        EXPECT_EQ(renderer.renderTargetRequests[0].height, c.side);
        EXPECT_FALSE(renderer.renderTargetRequests[0].floatingPoint);
        ASSERT_NE(light.getZBufferTexture(), nullptr);
        ASSERT_NE(light.getShadowMapCamera(), nullptr);
        EXPECT_EQ(light.getShadowMapCamera()->getParentEntity(), &light);

        Texture* depth = light.getZBufferTexture();
        light.enableShadows(false);
        EXPECT_FALSE(light.areShadowsEnabled());
        // The new resolution of 512 does not replace the existing texture: the pointer stays the
        // same and no second request is made.
        light.enableShadows(true, 512);
        EXPECT_EQ(light.getZBufferTexture(), depth) << "switching again reuses the texture";
        EXPECT_EQ(renderer.renderTargetRequests.size(), 1u);
    }
}

TEST_F(SceneLightTest, ShadowedSpotLightRendersItsCastersBeforeTheSceneDraws)
{
    LoggingEntity caster(log, "caster"), ghost(log, "ghost");
    ghost.castShadows = false;
    SceneLight light(LIGHT_SPOT, &scene, 1);
    light.setPosition(0, 0, 5);
    light.enableShadows(true);
    // Differs from the 30 degrees given to the scene's camera below, so the field of view left in
    // the renderer tells which camera came last.
    light.setShadowMapFOV(75);
    scene.addEntity(&caster);
    scene.addEntity(&ghost);
    scene.addLight(&light);
    scene.getDefaultCamera()->setFOV(30);
    log.clear();
    scene.Render(nullptr);
    // Both entities are updated once, ahead of the depth pass. Between bind and unbind only the
    // caster is drawn, as ghost casts no shadow; both are drawn once the window's viewport is
    // back. The 256x256 is the size used when enableShadows gets no resolution.
    EXPECT_EQ(log,
        (KorvTest::Log{"caster update", "ghost update", "loadIdentity", "viewport 256x256", "bind 256x256",
            "caster render", "unbind", "viewport 800x600", "viewport 800x600", "caster render", "ghost render"}));
    EXPECT_EQ(renderer.viewportWidth, 800);
    EXPECT_EQ(renderer.viewportHeight, 600);
    EXPECT_EQ(renderer.fov, 30) << "the scene's camera takes over after the depth pass";

    ASSERT_EQ(renderer.getLights().size(), 1u);
    const LightInfo& info = renderer.getLights()[0];
    EXPECT_TRUE(info.shadowsEnabled);
    EXPECT_EQ(info.shadowMapTexture, light.getZBufferTexture());
    // The light's view moves the world by -5 along z; the bias maps -1..1 to 0..1.
    EXPECT_EQ(light.getLightViewMatrix().getPosition().z, -5);
    EXPECT_EQ(info.textureMatrix.getPosition().x, 0.5);
    // The bias halves and then adds 0.5: z is -5 * 0.5 + 0.5 = -2, and x is 0 * 0.5 + 0.5 = 0.5.
    EXPECT_EQ(info.textureMatrix.getPosition().z, -2);
}

TEST_F(SceneLightTest, DepthPassLeavesTheWindowViewportAndFieldOfView45)
{
    SceneLight light(LIGHT_SPOT, &scene, 1);
    light.enableShadows(true, 64);
    // The pass does not bring this value back: it leaves 45, so a caller that needs another field
    // of view has to set it again.
    renderer.setFOV(80);
    light.renderDepthMap(&scene);
    EXPECT_EQ(renderer.viewportWidth, 800);
    EXPECT_EQ(renderer.viewportHeight, 600);
    EXPECT_EQ(renderer.fov, 45);
}

TEST_F(SceneLightTest, DisabledOrUnshadowedLightsRenderNoDepthMap)
{
    SceneLight disabled(LIGHT_SPOT, &scene, 1), area(LIGHT_AREA, &scene, 1), plain(LIGHT_SPOT, &scene, 1);
    disabled.enableShadows(true);
    disabled.enabled = false;
    area.enableShadows(true);
    for (SceneLight* light : {&disabled, &area, &plain})
        scene.addLight(light);
    log.clear();
    scene.Render(nullptr);
    EXPECT_EQ(count("bind 256x256"), 0);
    // The disabled light is left out, so the area light, added second, has index 0 and the plain
    // spot light index 1.
    ASSERT_EQ(renderer.getLights().size(), 2u);
    const LightInfo& areaInfo = renderer.getLights()[0];
    EXPECT_TRUE(areaInfo.shadowsEnabled) << "an area light keeps its switch";
    EXPECT_EQ(areaInfo.shadowMapTexture, nullptr);
    EXPECT_EQ(areaInfo.textureMatrix.getPosition().x, 0) << "and gets the identity texture matrix";
    EXPECT_FALSE(renderer.getLights()[1].shadowsEnabled);

    // Calls the pass directly, without the scene choosing which lights need one, so the light
    // itself has to cope with having no texture.
    plain.renderDepthMap(&scene);
    EXPECT_EQ(count("bind 256x256"), 0) << "a light that never had shadows has no depth map to render";
}

TEST_F(SceneLightTest, DestroyedLightSaysSoAndReleasesItsDepthTexture)
{
    auto* light = new SceneLight(LIGHT_SPOT, &scene, 1);
    light->enableShadows(true);
    Texture* depth = light->getZBufferTexture();
    testing::internal::CaptureStdout();
    delete light;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Destroying scene light...\n");
    // The pointer is compared and not followed, since the light has given the texture up by now.
    // The list must hold this one entry and nothing else.
    EXPECT_EQ(renderer.destroyed, std::vector<Texture*>{depth});
}

} // namespace
