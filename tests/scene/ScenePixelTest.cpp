// Scenes drawn by the hub's frame on the GL test window, read back as pixels.

#include "../render/GLSLTestFixture.h"
#include "../render/GLTestScene.h"
#include "KorvCamera.h"
#include "KorvGLRenderer.h"
#include "KorvScene.h"
#include "KorvSceneLight.h"
#include "KorvSceneRenderTexture.h"
#include "KorvShaderBinding.h"
#include "ScenePixelFixture.h"
#include "SceneTestEntities.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Korvid;
using KorvTest::GLWindow;
using KorvTest::NearColor;
using KorvTest::ScenePixels;
using KorvTest::SquareEntity;

namespace {

const char* const AMBIENT_FRAGMENT = R"(
uniform vec4 ambient_color;
void main() { gl_FragColor = vec4(ambient_color.rgb, 1.0); }
)";

// Screen quads come in normalised device coordinates.
const char* const FILTER_VERTEX = R"(
varying vec2 uv;
void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
}
)";

const char* const INVERT_FRAGMENT = R"(
uniform sampler2D screenColorBuffer;
varying vec2 uv;
void main() { gl_FragColor = vec4(vec3(1.0) - texture2D(screenColorBuffer, uv).rgb, 1.0); }
)";

const char* const BROKEN_FRAGMENT = "void main() { gl_FragColor = missing; }";

// White where the first spot light reaches the surface, black where its shadow map
// holds something nearer to the light.
const char* const SHADOW_VERTEX = R"(
uniform mat4 modelMatrix;
varying vec4 worldPosition;
void main()
{
    worldPosition = modelMatrix * gl_Vertex;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

const char* const SHADOW_FRAGMENT = R"(
uniform sampler2D shadowMap0;
uniform mat4 shadowMatrix0;
varying vec4 worldPosition;
void main()
{
    vec4 coordinate = shadowMatrix0 * worldPosition;
    coordinate /= coordinate.w;
    float lit = coordinate.z - 0.005 > texture2D(shadowMap0, coordinate.xy).r ? 0.0 : 1.0;
    gl_FragColor = vec4(lit, lit, lit, 1.0);
}
)";

TEST_F(ScenePixels, DefaultCameraShowsTheSceneOverItsClearColour)
{
    Scene scene;
    auto square = squareAhead(1, 0, 0);
    scene.addEntity(square.get());
    scene.useClearColor = true;
    scene.clearColor = Color(0.0, 0.0, 1.0, 0.5);
    frame();
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0));
    EXPECT_THAT(pixelAt(0.05, 0.05), NearColor(0, 0, 1)) << "the next frame is cleared to the scene's colour";

    scene.setEnabled(false);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 1)) << "a disabled scene is not drawn";
}

TEST_F(ScenePixels, AmbientColourReachesTheShaders)
{
    Scene scene;
    auto square = squareAhead(1, 1, 1);
    square->material = material("Ambient", KorvTest::PASS_THROUGH_VERTEX, AMBIENT_FRAGMENT,
        "<param name=\"ambient_color\" type=\"Color\" auto=\"true\"/>");
    ASSERT_NE(square->material, nullptr);
    scene.addEntity(square.get());
    scene.ambientColor = Color(0.0, 0.5, 0.25, 1.0);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0.5, 0.25));
}

TEST_F(ScenePixels, FogTintsWhatLiesBeyondItsEnd)
{
    Scene scene;
    auto square = squareAhead(1, 0, 0);
    scene.addEntity(square.get());
    scene.setFogProperties(FOG_LINEAR, Color(0.0, 1.0, 0.0, 1.0), 1, 0, 1);
    scene.enableFog(true);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 0));
    scene.enableFog(false);
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0));
}

TEST_F(ScenePixels, EntityWhoseSphereLiesOutsideTheViewIsNotDrawn)
{
    // A wide square declared small, placed with its centre far to the right: its
    // geometry covers the view, its bounding sphere does not.
    Scene scene;
    SquareEntity square(40);
    square.setColor(1, 0, 0, 1);
    square.setPosition(12, 0, -5);
    square.setBBoxRadius(1);
    scene.addEntity(&square);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 0, 0));
    scene.getDefaultCamera()->frustumCulling = false;
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0));
}

TEST_F(ScenePixels, FieldOfViewOfTheCameraAppliesOnlyAfterSetFOV)
{
    // At 20 degrees the square fills the view; at 45 the top of the view is empty.
    Scene scene;
    auto square = squareAhead(1, 0, 0);
    scene.addEntity(square.get());
    renderer->setFOV(20);
    frame();
    EXPECT_THAT(pixelAt(0.5, 0.9), NearColor(1, 0, 0)) << "the renderer's own field of view stays";
    scene.getDefaultCamera()->setFOV(45);
    frame();
    EXPECT_THAT(pixelAt(0.5, 0.9), NearColor(0, 0, 0));
    EXPECT_THAT(centre(), NearColor(1, 0, 0));
}

TEST_F(ScenePixels, PostFilterTurnsTheScenePicture)
{
    Scene scene;
    auto square = squareAhead(1, 0, 0);
    scene.addEntity(square.get());
    Material* invert = material("Invert", FILTER_VERTEX, INVERT_FRAGMENT);
    ASSERT_NE(invert, nullptr);
    Camera* camera = scene.getDefaultCamera();
    camera->createPostFilter(invert);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 1));
    EXPECT_THAT(pixelAt(0.05, 0.05), NearColor(1, 1, 1));

    testing::internal::CaptureStdout();
    Material* broken = material("Broken", FILTER_VERTEX, BROKEN_FRAGMENT);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(broken, nullptr);
    camera->createPostFilter(broken);
    EXPECT_EQ(camera->getScreenShaderMaterial(), invert);
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 1)) << "a filter that failed keeps the previous one";

    camera->removePostFilter();
    frame();
    EXPECT_THAT(centre(), NearColor(1, 0, 0));
}

TEST_F(ScenePixels, RenderTexturesAreDrawnBeforeTheScenesOfTheSameFrame)
{
    Scene hidden(true);
    SquareEntity wall(20);
    wall.setColor(0, 1, 0, 1);
    wall.setPosition(0, 0, -5);
    hidden.addEntity(&wall);
    SceneRenderTexture picture(&hidden, hidden.getDefaultCamera(), 64, 64);

    Scene shown;
    auto screen = squareAhead(1, 1, 1);
    screen->texture = picture.getTargetTexture();
    shown.addEntity(screen.get());
    frame();
    EXPECT_THAT(centre(), NearColor(0, 1, 0));
    EXPECT_THAT(pixelAt(0.05, 0.05), NearColor(0, 0, 0)) << "the virtual scene reaches the window only as a texture";
}

class ShadowPixels : public ScenePixels {
protected:
    // The camera looks down -z at a floor 10 units away; a spot light 4 units to the
    // right looks the same way past a box half way down, whose shadow falls on the
    // floor 3 units right of the centre, beyond the box's own picture.
    void SetUp() override
    {
        ScenePixels::SetUp();
        floor.material = material("Shadowed", SHADOW_VERTEX, SHADOW_FRAGMENT);
        ASSERT_NE(floor.material, nullptr);
        floor.material->getShader(0)->numSpotLights = 1;
        floor.setPosition(0, 0, -10);
        box.setPosition(4, 0, -5);
        box.setColor(0, 0, 1, 1);
        light->setPosition(4, 0, 0);
        light->enableShadows(true, 256);
        scene.addEntity(&floor);
        scene.addEntity(&box);
        scene.addLight(light.get());
    }

    void TearDown() override
    {
        // The light's depth texture goes back to the renderer before the renderer goes.
        scene.removeLight(light.get());
        light.reset();
        ScenePixels::TearDown();
    }

    // Floor pixels at x = 0 and x = 3 in the floor's plane.
    GLWindow::Pixel floorCentre() const { return centre(); }
    GLWindow::Pixel floorInShadow() const
    {
        const double halfWidth = 10 * std::tan(22.5 * 3.14159265358979 / 180) * window.width() / window.height();
        return pixelAt(0.5 + 0.5 * 3 / halfWidth, 0.5);
    }

    Scene scene;
    SquareEntity floor{30};
    SquareEntity box{2, SquareEntity::BOX};
    std::unique_ptr<SceneLight> light = std::make_unique<SceneLight>(LIGHT_SPOT, &scene, 1);
};

TEST_F(ShadowPixels, SpotLightShadowDarkensTheFloorBehindTheBoxOnly)
{
    frame();
    EXPECT_THAT(floorCentre(), NearColor(1, 1, 1));
    EXPECT_THAT(floorInShadow(), NearColor(0, 0, 0));
}

TEST_F(ShadowPixels, EntityThatCastsNoShadowLeavesTheFloorLit)
{
    box.castShadows = false;
    frame();
    EXPECT_THAT(floorInShadow(), NearColor(1, 1, 1));
    EXPECT_THAT(floorCentre(), NearColor(1, 1, 1));
}

TEST_F(ShadowPixels, ShadowMovesWithTheLight)
{
    // From 2 units right the rays to x = 3 pass left of the box; its shadow falls
    // beyond the view.
    light->setPosition(2, 0, 0);
    frame();
    EXPECT_THAT(floorInShadow(), NearColor(1, 1, 1));
    EXPECT_THAT(floorCentre(), NearColor(1, 1, 1));
}

} // namespace
