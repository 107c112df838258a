/*
 * Drives a scene's default camera, and cameras made by hand, against a recording renderer. It
 * covers the hand-over of field of view, matrices and exposure, the culling planes, the post
 * filter, and the pointers left behind when a scene or camera is deleted. The fixture's materials
 * supply the filters, and their recording bindings show which textures and parameters the camera
 * put on a pass. Where the order of frame work matters, a test clears the shared log, runs one
 * update or one filter draw and compares the whole log.
 */
#include "KorvCamera.h"
#include "KorvMaterial.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneRenderTexture.h"
#include "KorvShaderBinding.h"
#include "KorvTestShaders.h"
#include "KorvTestTexture.h"
#include "SceneTestEntities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Korvid;
using KorvTest::LoggingEntity;
using KorvTest::RecordingBinding;
using KorvTest::RecordingShader;

namespace {

// A module shader that cannot make a binding, as a pass whose program failed.
class RefusingShader : public Shader {
public:
    RefusingShader()
        : Shader(MODULE_SHADER)
    {
    }
    // The camera asks the shader for a binding of its own on installing a filter, so a null here
    // makes that filter fail.
    Made<ShaderBinding> createBinding() override { return nullptr; }
};

class CameraTest : public KorvTest::SceneTest {
protected:
    // A material of `passes` recording passes, kept until the test ends.
    Material* filterMaterial(int passes, const char* name = "filter")
    {
        materials.push_back(std::make_unique<Material>(name));
        // The passes share one shader but have a binding each, so a test can tell them apart.
        for (int pass = 0; pass < passes; ++pass)
            materials.back()->addShader(&shader, shader.createBinding());
        return materials.back().get();
    }

    // The cast holds only for filters whose passes use RecordingShader, as those from
    // filterMaterial do.
    static RecordingBinding* binding(Camera* camera, unsigned int pass)
    {
        return static_cast<RecordingBinding*>(camera->getLocalShaderOptions().at(pass));
    }

    static bool holdsTexture(RecordingBinding* binding, const std::string& name)
    {
        for (const auto& texture : binding->textures) {
            if (texture.first == name)
                return true;
        }
        return false;
    }

    // The order of these members matters at teardown, which runs backwards: the scene with its
    // default camera ends first, then the materials a filter may still point to, then the shader
    // those materials use.
    RecordingShader shader;
    std::vector<std::unique_ptr<Material>> materials;
    Scene scene;
    // Borrowed from the scene, which therefore has to be declared, and so constructed, before it.
    Camera* camera = scene.getDefaultCamera();
};

TEST_F(CameraTest, FieldOfViewReachesTheRendererOnlyAfterSetFOV)
{
    renderer.setFOV(70);
    camera->doCameraTransform();
    EXPECT_EQ(renderer.fov, 70) << "a camera without setFOV leaves the renderer's field of view alone";

    camera->setFOV(60);
    EXPECT_EQ(renderer.fov, 70) << "the value waits for the next transform";
    camera->doCameraTransform();
    EXPECT_EQ(renderer.fov, 60);
    // Changed behind the camera's back, to show that the next transform writes 60 again and not
    // only after a call to setFOV.
    renderer.setFOV(30);
    camera->doCameraTransform();
    EXPECT_EQ(renderer.fov, 60) << "handed over again at every transform";
    EXPECT_EQ(camera->getFOV(), 60);
}

TEST_F(CameraTest, TransformHandsTheWorldMatrixExposureAndInverseView)
{
    SceneEntity holder;
    holder.setPosition(1, 0, 0);
    holder.addChild(camera);
    camera->setPosition(0, 2, 3);
    camera->setExposureLevel(0.5);
    // Starting from identity leaves the bare inverse view in the modelview. The camera's world
    // position is (1, 0, 0) + (0, 2, 3) = (1, 2, 3), so the modelview moves by -1 in x and -2 in
    // y.
    renderer.loadIdentity();
    camera->doCameraTransform();
    EXPECT_EQ(renderer.exposureLevel, 0.5);
    EXPECT_EQ(renderer.getCameraMatrix().getPosition().x, 1);
    EXPECT_EQ(renderer.getCameraMatrix().getPosition().z, 3);
    EXPECT_EQ(renderer.modelview.getPosition().x, -1);
    EXPECT_EQ(renderer.modelview.getPosition().y, -2);
    // The holder is a local and ends before the fixture's scene, so the camera is unhooked from it
    // first.
    holder.removeChild(camera);
}

TEST_F(CameraTest, SphereIsOutsideOnlyWhenAWholeRadiusBeyondAPlane)
{
    // Identity matrices: the view volume is the cube from -1 to 1.
    renderer.loadIdentity();
    // The planes are taken from the renderer's matrices as they are now, so the matrices must be
    // set before this call.
    camera->buildFrustrumPlanes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Vector3 centre;
        double radius;
        bool inside;
    };
    // A centre at 1.5 lies 0.5 beyond the plane at 1. Radius 0.5 only touches the plane and counts
    // as outside, while 0.5 + 1e-9 reaches in. At z = -1.5 a radius of 0.6 overlaps by 0.1. A NaN
    // centre has to be kept as visible, not culled.
    const Case cases[] = {
        {Vector3(0, 0, 0), 0.1, true},
        {Vector3(1.5, 0, 0), 0.5, false},
        {Vector3(1.5, 0, 0), 0.5 + 1e-9, true},
        {Vector3(0, -1.5, 0), 0.5, false},
        {Vector3(0, 0, 1.5), 0.5, false},
        {Vector3(0, 0, -1.5), 0.6, true},
        {Vector3(nan, 0, 0), 0.1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera->isSphereInFrustrum(c.centre, c.radius), c.inside) << c.centre.x << " " << c.centre.y;

    LoggingEntity far(log, "far");
    far.setPosition(0, 0, 40);
    far.setBBoxRadius(1);
    EXPECT_FALSE(camera->canSee(&far));
    // With culling off both queries accept the sphere that was refused just before, although the
    // planes have not changed.
    camera->frustumCulling = false;
    EXPECT_TRUE(camera->isSphereInFrustrum(Vector3(0, 0, 40), 1));
    EXPECT_TRUE(camera->canSee(&far));
}

TEST_F(CameraTest, PlanesAreNormalisedFromTheProjection)
{
    // A projection that doubles x: the side planes move in to 0.5.
    renderer.projection.m[0][0] = 2;
    renderer.loadIdentity();
    camera->buildFrustrumPlanes();
    // With a normalised plane the point x = 0.9 is 0.9 - 0.5 = 0.4 beyond it, so radius 0.4
    // touches and 0.41 overlaps. Without the division by the length 2 the distance would read 2 *
    // 0.9 - 1 = 0.8, and both radii would be refused.
    const FrustumPlane& right = camera->getFrustumPlane(Camera::PLANE_RIGHT);
    EXPECT_NEAR(std::sqrt(right.a * right.a + right.b * right.b + right.c * right.c), 1, 1e-12);
    EXPECT_FALSE(camera->isSphereInFrustrum(Vector3(0.9, 0, 0), 0.4));
    EXPECT_TRUE(camera->isSphereInFrustrum(Vector3(0.9, 0, 0), 0.41));
    EXPECT_FALSE(camera->isSphereInFrustrum(Vector3(-0.9, 0, 0), 0.4));
}

TEST_F(CameraTest, PostFilterGetsOneBindingPerPassWithTheScreenBuffersOnTheFirst)
{
    Material* material = filterMaterial(2);
    // Set before the filter is created, because the flag is passed on in the texture request
    // checked below.
    material->fp16RenderTargets = true;
    camera->createPostFilter(material);
    ASSERT_TRUE(camera->hasFilterShader());
    EXPECT_EQ(camera->getScreenShaderMaterial(), material);
    ASSERT_EQ(camera->getLocalShaderOptions().size(), 2u);
    EXPECT_TRUE(holdsTexture(binding(camera, 0), "screenColorBuffer"));
    EXPECT_TRUE(holdsTexture(binding(camera, 0), "screenDepthBuffer"));
    EXPECT_TRUE(binding(camera, 1)->textures.empty());
    ASSERT_EQ(renderer.renderTargetRequests.size(), 1u);
    EXPECT_EQ(renderer.renderTargetRequests[0].width, 800);
    EXPECT_EQ(renderer.renderTargetRequests[0].height, 600);
    EXPECT_TRUE(renderer.renderTargetRequests[0].floatingPoint);

    // The exposure has to reach the later pass too, not just the one that holds the screen
    // buffers.
    camera->setExposureLevel(2.5);
    for (unsigned int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(binding(camera, pass)->getLocalParamByName("exposure")->getNumber(), 2.5);

    camera->createPostFilter(filterMaterial(1));
    EXPECT_EQ(camera->getLocalShaderOptions().size(), 1u) << "a new filter replaces the earlier bindings";
    EXPECT_EQ(renderer.renderTargetRequests.size(), 1u) << "the screen textures are made once";
}

TEST_F(CameraTest, FilterThatCannotBeInstalledKeepsThePreviousOne)
{
    Material* good = filterMaterial(1, "good");
    camera->createPostFilter(good);
    // Keeping the pointer lets the loop prove that the old binding was left alone, not replaced by
    // an equal new one.
    ShaderBinding* kept = camera->getLocalShaderOptions().front();

    RefusingShader refusing;
    Material broken("broken");
    broken.addShader(&shader, shader.createBinding());
    // The material's own binding is valid here; the refusal comes only when the camera asks this
    // shader for another. As the first pass is good, the camera must also drop what it had already
    // made for it.
    broken.addShader(&refusing, shader.createBinding());
    Material empty("empty");
    testing::internal::CaptureStderr();
    // The cast gives the list a single element type; a bare nullptr beside Material pointers would
    // not compile.
    for (Material* bad : {static_cast<Material*>(nullptr), &empty, &broken}) {
        camera->createPostFilter(bad);
        EXPECT_TRUE(camera->hasFilterShader());
        EXPECT_EQ(camera->getScreenShaderMaterial(), good);
        ASSERT_EQ(camera->getLocalShaderOptions().size(), 1u);
        EXPECT_EQ(camera->getLocalShaderOptions().front(), kept);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Post filter broken not installed"), std::string::npos);
}

TEST_F(CameraTest, FilterIsFoundByItsMaterialName)
{
    Material* material = filterMaterial(1, "Blur");
    material->setResourceName("Blur");
    ResourceManager* resources = CoreServices::getInstance()->getResourceManager();
    resources->addResource(material);
    // No material has this name, so the camera stays without a filter.
    camera->setPostFilter("Sharpen");
    EXPECT_FALSE(camera->hasFilterShader());
    camera->setPostFilter("Blur");
    EXPECT_EQ(camera->getScreenShaderMaterial(), material);
    // The fixture owns the material, so the manager must let go of it before the fixture ends.
    resources->removeResource(material);
}

TEST_F(CameraTest, RemovingTheFilterKeepsItsBindings)
{
    // Removing a filter that was never set has to be harmless.
    camera->removePostFilter();
    EXPECT_FALSE(camera->hasFilterShader());
    camera->createPostFilter(filterMaterial(2));
    camera->removePostFilter();
    EXPECT_FALSE(camera->hasFilterShader());
    EXPECT_EQ(camera->getScreenShaderMaterial(), nullptr);
    EXPECT_EQ(camera->getLocalShaderOptions().size(), 2u);

    KorvTest::TestTexture depth(4, 4);
    // The two bindings outlive the filter, and a light's depth texture set afterwards still
    // reaches both.
    camera->setLightDepthTexture(&depth);
    for (unsigned int pass = 0; pass < 2; ++pass)
        EXPECT_TRUE(holdsTexture(binding(camera, pass), "KorvLight0ZBuffer"));
}

TEST_F(CameraTest, FilterDrawsTheSceneIntoItsColourTextureThenOneQuadToTheWindow)
{
    LoggingEntity entity(log, "entity");
    scene.addEntity(&entity);
    camera->createPostFilter(filterMaterial(1));
    log.clear();
    manager()->Update();
    // The entity is updated and rendered between bind and unbind, so the scene lands in the
    // filter's texture. The window is cleared only after the unbind, ready for the quad.
    EXPECT_EQ(log,
        (KorvTest::Log{"loadIdentity", "viewport 800x600", "bind 800x600", "entity update", "entity render", "unbind",
            "viewport 800x600", "clearScreen", "loadIdentity", "loadIdentity"}));
    EXPECT_EQ(renderer.count("applyMaterial"), 1);
    EXPECT_EQ(renderer.count("drawScreenQuad"), 1);
    EXPECT_EQ(renderer.count("clearShader"), 1);
}

TEST_F(CameraTest, FilterWithATargetDrawsItsLastPassIntoTheTarget)
{
    Material* material = filterMaterial(2);
    KorvTest::TestTexture out(32, 16);
    auto* outBinding = new RenderTargetBinding();
    outBinding->mode = RENDER_TARGET_OUT;
    outBinding->texture = &out;
    outBinding->width = 32;
    outBinding->height = 16;
    material->getShaderBinding(0)->addRenderTargetBinding(outBinding);
    camera->createPostFilter(material);
    KorvTest::TestTexture target(256, 128), color(256, 128), depth(256, 128);
    log.clear();
    camera->drawFilter(&target, 256, 128, &color, &depth);
    // The first bind at 256x128 draws the scene into the colour texture. Pass 0 then goes to its
    // own 32x16 output, and the last pass, which has no output of its own, goes to the given
    // target.
    EXPECT_EQ(log,
        (KorvTest::Log{"viewport 256x128", "bind 256x128", "unbind", "viewport 32x16", "bind 32x16", "unbind",
            "loadIdentity", "viewport 256x128", "bind 256x128", "clearScreen", "loadIdentity", "unbind",
            "loadIdentity"}));
    EXPECT_EQ(renderer.count("drawScreenQuad"), 2);
    // The depth texture handed to drawFilter must be the latest one bound under this name, after
    // the one createPostFilter bound.
    auto* first = binding(camera, 0);
    EXPECT_EQ(first->textures.back(), std::make_pair(std::string("screenDepthBuffer"), static_cast<Texture*>(&depth)));
}

TEST_F(CameraTest, SceneWhoseActiveCameraBelongsToAnotherSceneDrawsThatScene)
{
    Scene other;
    LoggingEntity mine(log, "mine"), theirs(log, "theirs");
    scene.addEntity(&mine);
    other.addEntity(&theirs);
    // Disabled so that the other scene is not drawn on its own account; its single render can then
    // only come through the borrowed camera's filter.
    other.setEnabled(false);
    Camera* borrowed = other.getDefaultCamera();
    borrowed->createPostFilter(filterMaterial(1));
    scene.setActiveCamera(borrowed);
    manager()->Update();
    EXPECT_EQ(count("theirs render"), 1);
    EXPECT_EQ(count("mine render"), 0);
}

TEST_F(CameraTest, FilterOfADeletedSceneDrawsNothing)
{
    auto* other = new Scene();
    // A local camera, so it outlives the scene it belongs to and must have its parent pointer
    // cleared by the deletion.
    Camera stray(other);
    stray.createPostFilter(filterMaterial(1));
    scene.setActiveCamera(&stray);
    delete other;
    EXPECT_EQ(stray.getParentScene(), nullptr);
    renderer.calls.clear();
    manager()->Update();
    EXPECT_EQ(renderer.count("applyMaterial"), 0);
    EXPECT_EQ(renderer.count("bindFrameBufferTexture"), 0);
}

TEST_F(CameraTest, DeletedActiveCameraGivesWayToTheDefaultCamera)
{
    LoggingEntity entity(log, "entity");
    scene.addEntity(&entity);
    auto* other = new Camera(&scene);
    scene.setActiveCamera(other);
    delete other;
    EXPECT_EQ(scene.getActiveCamera(), camera);

    Scene keeper;
    // The default camera is deleted by hand next, so the scene must not delete it again when it
    // ends.
    keeper.ownsCamera = false;
    delete keeper.getDefaultCamera();
    EXPECT_EQ(keeper.getDefaultCamera(), nullptr);
    EXPECT_EQ(keeper.getActiveCamera(), nullptr);
    // The keeper is still alive without a camera, and the update has to get past it and draw the
    // other scene once.
    manager()->Update();
    EXPECT_EQ(count("entity render"), 1);
}

TEST_F(CameraTest, RenderTextureOfADeletedSceneOrCameraIsSkipped)
{
    auto* hidden = new Scene(true);
    auto* eye = new Camera(hidden);
    SceneRenderTexture byScene(hidden, hidden->getDefaultCamera(), 16, 16);
    // The opposite case to byScene: the scene lives on and only the camera is deleted.
    SceneRenderTexture byCamera(&scene, eye, 32, 32);
    delete eye;
    delete hidden;
    EXPECT_EQ(byScene.getTargetScene(), nullptr);
    EXPECT_EQ(byScene.getTargetCamera(), nullptr);
    EXPECT_EQ(byCamera.getTargetCamera(), nullptr);
    EXPECT_EQ(byCamera.getTargetScene(), &scene);
    log.clear();
    manager()->UpdateVirtual();
    // No bind appears in the log, so neither texture was drawn.
    EXPECT_EQ(log, (KorvTest::Log{"viewport 800x600"}));
}

} // namespace
