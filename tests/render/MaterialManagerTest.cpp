/*
 * Exercises a material manager's texture cache, reloads, scrolling, deletion, shader list and
 * material creation without a GPU. Each test asks a fresh manager for something and then reads the
 * effect from the request and destroyed lists of a recording renderer, from upload counts on test
 * textures, or from captured stderr. The resource manager comes from the CoreServices instance
 * instead of the fixture, so entries added there have to be taken out again; the fixture does that
 * for resources passed to registerResource.
 */
#include "KorvCoreServices.h"
#include "KorvFixedShader.h"
#include "KorvHubRenderer.h"
#include "KorvImage.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvResourceManager.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

// Records program reloads only. The other overrides return inert answers, so a call to them leaves
// no trace in the log.
class LoggingModule : public KorvidShaderModule {
public:
    LoggingModule(Log& log, std::string name)
        : log(log)
        , name(std::move(name))
    {
    }
    bool acceptsExtension(const String&) override { return false; }
    Resource* createProgramFromFile(const String&, const String&) override { return nullptr; }
    String getShaderType() override { return "test"; }
    Shader* createShader(TiXmlNode*) override { return nullptr; }
    bool applyShaderMaterial(Renderer*, Material*, ShaderBinding*, unsigned int) override { return true; }
    void clearShader() override {}
    void reloadPrograms() override { log.push_back(name + " programs"); }
    // Held by reference: the log has to be declared before the module and outlive it.
    Log& log;
    std::string name;
};

// Derives from FixedShader so that it can be registered as a resource and met by the manager's
// shader reload.
class LoggingShader : public FixedShader {
public:
    explicit LoggingShader(Log& log)
        : log(log)
    {
    }
    void reload() override { log.push_back("shader reload"); }
    Log& log;
};

class MaterialManagerTest : public ::testing::Test {
protected:
    ~MaterialManagerTest() override
    {
        // Entries left in the shared resource manager would still be there for the next test.
        for (Resource* resource : registered)
            services->getResourceManager()->removeResource(resource);
    }

    // A 2 x 1 RGBA picture: half-transparent red, then opaque green.
    std::string writePicture(const std::string& name)
    {
        Image image(2, 1, Image::IMAGE_RGBA);
        // Full red at alpha 0.5 is what tells the two loading modes apart: its first byte is 255
        // as stored and about 128 once multiplied by alpha.
        image.setPixel(0, 0, 1.0, 0.0, 0.0, 0.5);
        image.setPixel(1, 0, 0.0, 1.0, 0.0, 1.0);
        std::string path = dir.file(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(image.savePNG(path.c_str()));
        return path;
    }

    // Remembers the pointer for removal but does not take ownership; the tests delete their
    // shaders themselves.
    void registerResource(Resource* resource)
    {
        services->getResourceManager()->addResource(resource);
        registered.push_back(resource);
    }

    static const unsigned char* pixelsOf(Texture* texture)
    {
        // Read as unsigned so that a full channel compares as 255; through a signed char it would
        // be -1.
        return reinterpret_cast<const unsigned char*>(texture->getTextureData());
    }

    CoreServices* services = CoreServices::getInstance();
    KorvTest::TextureRenderer renderer;
    // Points at the renderer declared above it. Members are destroyed in reverse order, so the
    // manager goes first, then this, and the renderer after both.
    KorvTest::HubRenderer installed{&renderer};
    KorvTest::TempDir dir;
    MaterialManager manager;
    std::vector<Resource*> registered;
};

TEST_F(MaterialManagerTest, FilesAreLoadedOncePerExactPath)
{
    std::string lower = writePicture("a.png");
    // Where file names ignore case, both names reach one file. The test still holds, since the
    // pictures are equal and only the path strings are compared.
    std::string upper = writePicture("A.png");

    Texture* first = manager.createTextureFromFile(lower.c_str(), true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getResourcePath(), String(lower.c_str()));
    // The clamp and mipmap flags are swapped, yet the same texture comes back: they are not part
    // of the cache key, and the first load's values stay in force.
    EXPECT_EQ(manager.createTextureFromFile(lower.c_str(), false, true), first);
    ASSERT_EQ(renderer.textureRequests.size(), 1u);
    EXPECT_TRUE(renderer.textureRequests[0].clamp);
    EXPECT_FALSE(renderer.textureRequests[0].createMipmaps);
    EXPECT_EQ(renderer.textureRequests[0].pixelType, Image::IMAGE_RGBA);
    EXPECT_EQ(renderer.textureRequests[0].width, 2u);

    Texture* second = manager.createTextureFromFile(upper.c_str(), true, false);
    EXPECT_NE(second, first);
    EXPECT_EQ(renderer.textureRequests.size(), 2u);
}

TEST_F(MaterialManagerTest, PremultiplyingAppliesToFilesLoadedAfterwards)
{
    std::string before = writePicture("before.png");
    std::string after = writePicture("after.png");
    Texture* plain = manager.createTextureFromFile(before.c_str(), false, false);
    // Read when a file is loaded, so a texture already in the cache keeps its pixels.
    manager.premultiplyAlphaOnLoad = true;
    Texture* premultiplied = manager.createTextureFromFile(after.c_str(), false, false);

    EXPECT_EQ(manager.createTextureFromFile(before.c_str(), false, false), plain);
    EXPECT_EQ(pixelsOf(plain)[0], 255);
    // 255 * 0.5 is 127.5; the tolerance of 1 covers rounding either way.
    EXPECT_NEAR(pixelsOf(premultiplied)[0], 128, 1);
    // Byte 5 is the green of the second pixel, at four bytes a pixel. Its alpha is 1, so
    // multiplying leaves it at 255.
    EXPECT_EQ(pixelsOf(premultiplied)[5], 255);
}

TEST_F(MaterialManagerTest, AMissingFileFallsBackToTheDefaultTextureOrNull)
{
    testing::internal::CaptureStderr();
    // No default texture exists yet, so the failed load has nothing to fall back on and gives
    // null.
    EXPECT_EQ(manager.createTextureFromFile(dir.file("missing.png").c_str(), false, false), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error loading image, using default texture.\n"),
        std::string::npos);

    Texture* fallback = manager.createNewTexture(1, 1, false, false, Image::IMAGE_RGBA);
    // The fallback is looked up by this path among the managed textures, so giving the path to a
    // texture made in memory is enough.
    fallback->setResourcePath("default/default.png");
    EXPECT_EQ(manager.createTextureFromFile(dir.file("missing.png").c_str(), false, false), fallback);
}

// Before a core exists there is no renderer: texture requests fail with a log line.
TEST_F(MaterialManagerTest, TexturesWithoutARendererAreRefused)
{
    // Installed after the fixture's own HubRenderer, so the manager finds null here although the
    // fixture has set a renderer.
    KorvTest::HubRenderer none{nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.createNewTexture(2, 2, false, false, Image::IMAGE_RGBA), nullptr);
    EXPECT_EQ(KorvTest::occurrences(testing::internal::GetCapturedStderr(), "No renderer to create a texture on\n"), 1);
}

TEST_F(MaterialManagerTest, MemoryTexturesHaveAnEmptyPathThatTheCacheFinds)
{
    Image image(3, 2, Image::IMAGE_RGB);
    Texture* fromImage = manager.createTextureFromImage(&image, false, true);
    Texture* white = manager.createNewTexture(2, 2, false, false, Image::IMAGE_RGBA);

    EXPECT_EQ(fromImage->getResourcePath(), String(""));
    EXPECT_EQ(renderer.textureRequests[0].pixelType, Image::IMAGE_RGB);
    EXPECT_EQ(fromImage->getWidth(), 3);
    // 2 x 2 pixels of 4 bytes make 16: a new texture starts as opaque white.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixelsOf(white)[i], 255);
    // Matching goes by path alone, so a texture that never came from a file can be returned, and
    // here the one made first wins over `white`.
    EXPECT_EQ(manager.createTextureFromFile("", false, false), fromImage);
}

TEST_F(MaterialManagerTest, DeletingATextureForgetsItEverywhere)
{
    std::string path = writePicture("d.png");
    Texture* texture = manager.createTextureFromFile(path.c_str(), false, false);
    texture->setResourceName("d");
    // Also listed with the resource manager, so that deletion has two places to clear.
    services->getResourceManager()->addResource(texture);

    // Lives on the stack and was not made by this manager; deleting it must not reach the
    // renderer.
    KorvTest::TestTexture stranger(1, 1);
    manager.deleteTexture(&stranger);
    EXPECT_TRUE(renderer.destroyed.empty());

    manager.deleteTexture(texture);
    EXPECT_EQ(renderer.destroyed, std::vector<Texture*>{texture});
    EXPECT_EQ(manager.getTextureByResourcePath(path.c_str()), nullptr);
    // Compares addresses only, because the texture has already been given up for destruction.
    for (Resource* resource : services->getResourceManager()->resources)
        EXPECT_NE(resource, texture);

    // A second renderer request shows that the path was dropped from the cache and the file loaded
    // again.
    manager.createTextureFromFile(path.c_str(), false, false);
    EXPECT_EQ(renderer.textureRequests.size(), 2u);
}

TEST_F(MaterialManagerTest, FramebufferTexturesAreNotManaged)
{
    auto* managed = static_cast<KorvTest::TestTexture*>(manager.createNewTexture(1, 1, false, false, 1));
    auto* framebuffer = static_cast<KorvTest::TestTexture*>(manager.createFramebufferTexture(4, 4, 0).get());
    framebuffer->setResourcePath("fb");
    // Even with a path set by hand it is not found, since it was never put in the manager's
    // texture list.
    EXPECT_EQ(manager.getTextureByResourcePath("fb"), nullptr);
    manager.reloadTextures();
    EXPECT_EQ(managed->uploads, 1);
    EXPECT_EQ(framebuffer->uploads, 0);
}

TEST_F(MaterialManagerTest, ReloadingUploadsTexturesBeforeProgramsAndShaders)
{
    Log log;
    auto* texture = static_cast<KorvTest::TestTexture*>(manager.createNewTexture(1, 1, false, false, 1));
    LoggingModule first(log, "first"), second(log, "second");
    manager.addShaderModule(&first);
    manager.addShaderModule(&second);
    auto* shader = new LoggingShader(log);
    // The shader reaches the reload through the resource manager; it is never passed to
    // registerShader.
    registerResource(shader);

    // Stays -1 if the probe is never called, which keeps that case apart from a call made before
    // the upload, which would give 0.
    int uploadsSeenByModule = -1;
    struct Probe : LoggingModule {
        Probe(Log& log, KorvTest::TestTexture* texture, int& seen)
            : LoggingModule(log, "probe")
            , texture(texture)
            , seen(seen)
        {
        }
        // Notes how many uploads have happened at the moment programs are reloaded, which is how
        // the order is observed.
        void reloadPrograms() override { seen = texture->uploads; }
        KorvTest::TestTexture* texture;
        int& seen;
    } probe(log, texture, uploadsSeenByModule);
    manager.addShaderModule(&probe);

    manager.reloadProgramsAndTextures();
    EXPECT_EQ(uploadsSeenByModule, 1);
    // Modules run in the order they were added and shaders come last. The probe is missing because
    // its override does not log.
    EXPECT_EQ(log, (Log{"first programs", "second programs", "shader reload"}));
    delete shader;
}

TEST_F(MaterialManagerTest, UpdateScrollsEveryManagedTexture)
{
    Texture* texture = manager.createNewTexture(1, 1, false, false, 1);
    texture->scrollSpeedX = 2;
    texture->scrollSpeedY = -1;
    // The argument counts milliseconds and speeds are per second: 500 gives a factor of 0.5, so 2
    // becomes 1 and -1 becomes -0.5.
    manager.Update(500);
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetX(), 1);
    EXPECT_DOUBLE_EQ(texture->getScrollOffsetY(), -0.5);
}

TEST_F(MaterialManagerTest, ShadersAreIndexedAndMaterialsMadeFromRegisteredShaders)
{
    FixedShader a, b;
    manager.registerShader(&a);
    manager.registerShader(&b);
    EXPECT_EQ(manager.getNumShaders(), 2u);
    EXPECT_EQ(manager.getShaderByIndex(1), &b);
    // With two shaders the valid indexes are 0 and 1; an index equal to the count gives null.
    EXPECT_EQ(manager.getShaderByIndex(2), nullptr);

    auto* registeredShader = new FixedShader();
    // createMaterial finds its shader by this resource name, not through the list filled by
    // registerShader.
    registeredShader->setResourceName("flat");
    registerResource(registeredShader);
    std::unique_ptr<Material> material(manager.createMaterial("m", "flat"));
    EXPECT_EQ(material->getName(), String("m"));
    ASSERT_EQ(material->getNumShaders(), 1u);
    EXPECT_EQ(material->getShader(0), registeredShader);
    EXPECT_NE(dynamic_cast<FixedShaderBinding*>(material->getShaderBinding(0)), nullptr);

    // An unknown shader name still gives a material, only without shaders, so callers cannot use
    // null to detect it.
    std::unique_ptr<Material> bare(manager.createMaterial("n", "nothing"));
    EXPECT_EQ(bare->getNumShaders(), 0u);
    // Released first because the material still points at the shader deleted next.
    material.reset();
    delete registeredShader;
}

} // namespace
