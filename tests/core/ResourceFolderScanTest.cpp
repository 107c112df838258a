/*
 * Checks what ResourceManager registers when it scans a folder: textures, programs, fonts, and the
 * shaders, cubemaps and materials described in .mat files. The fixture connects a test renderer
 * and a small shader module to the service hub, and the tests write files to a temporary folder,
 * scan it, and compare the registered names and the log. The scan works in passes by kind, so the
 * order of log lines matters as much as the result. Hub, renderer and module must be connected
 * before a scan starts.
 */
#include "KorvCoreServices.h"
#include "KorvFixedShader.h"
#include "KorvFontManager.h"
#include "KorvImage.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvResourceManager.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// Accepts ".prog" files as programs and builds fixed shaders named by their description.
class ProgramModule : public KorvidShaderModule {
public:
    bool acceptsExtension(const String& extension) override { return extension == "prog"; }
    Resource* createProgramFromFile(const String&, const String&) override
    {
        // Neither argument is used; name and path of the resource are left for the caller to set,
        // which the pass order test checks.
        return new Resource(Resource::RESOURCE_PROGRAM);
    }
    String getShaderType() override { return "test"; }
    Shader* createShader(TiXmlNode* node) override
    {
        auto* shader = new FixedShader();
        // The shader is registered under this attribute, and the material refers to it by the same
        // name.
        shader->setName(node->ToElement()->Attribute("name"));
        return shader;
    }
    bool applyShaderMaterial(Renderer*, Material*, ShaderBinding*, unsigned int) override { return true; }
    void clearShader() override {}
    void reloadPrograms() override {}
};

// The parts depend on one another: the material Stone uses the shader Tinted, and the cubemap Sky
// names a.png six times, once per face. A test that scans this text therefore needs a.png beside
// it.
const char* const DESCRIPTION = R"(<file>
    <shaders><shader type="test" name="Tinted"/><!-- comments are offered too --></shaders>
    <cubemaps><cubemap name="Sky">a.png,a.png,a.png,a.png,a.png,a.png</cubemap></cubemaps>
    <materials><material name="Stone"><shader name="Tinted"/></material></materials>
</file>)";

// A fresh hub whose renderer makes textures; what the renderer owns leaves the
// registry before the hub goes.
class ResourceFolderScanTest : public ::testing::Test {
protected:
    ResourceFolderScanTest()
    {
        services = CoreServices::getInstance();
        services->setRenderer(&renderer);
        resources = services->getResourceManager();
        // The module goes to both managers: one asks it about program files, the other about
        // shaders and materials.
        resources->addShaderModule(&module);
        services->getMaterialManager()->addShaderModule(&module);
    }

    ~ResourceFolderScanTest() override
    {
        for (int type : {Resource::RESOURCE_TEXTURE, Resource::RESOURCE_CUBEMAP})
            for (Resource* resource : resources->getResources(type))
                resources->removeResource(resource);
        // Renderer and module are members and are destroyed after this body, so they still exist
        // while the hub is deleted.
        delete services;
    }

    void writePicture(const std::string& name)
    {
        std::string path = folder.file(name);
        folder.write(name, "");
        // Replaces the empty file just written with a valid picture of one pixel.
        Image image(1, 1, Image::IMAGE_RGBA);
        ASSERT_TRUE(image.savePNG(path.c_str()));
    }

    std::vector<std::string> namesOf(int type)
    {
        std::vector<std::string> names;
        for (Resource* resource : resources->getResources(type))
            names.push_back(resource->getResourceName().c_str());
        return names;
    }

    std::string scan(const std::string& path, bool recursive)
    {
        testing::internal::CaptureStderr();
        resources->addDirResource(path, recursive);
        // Returns what the scan wrote to stderr, for tests that check messages or their order.
        return testing::internal::GetCapturedStderr();
    }

    KorvTest::TextureRenderer renderer;
    ProgramModule module;
    KorvTest::TempDir folder;
    CoreServices* services;
    ResourceManager* resources;
};

TEST_F(ResourceFolderScanTest, TexturesAreNamedByTheirPathBelowTheScannedFolder)
{
    writePicture("a.png");
    writePicture("ui/b.png");
    writePicture("ui/icons/c.png");
    // Missing from the expected names, because the extension is compared with its case: PNG is not
    // png.
    writePicture("ui/SHOUT.PNG");
    scan(folder.path(), true);
    std::vector<std::string> names = namesOf(Resource::RESOURCE_TEXTURE);
    // Sorted first, so the test does not depend on the order in which folders are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "ui/b.png", "ui/icons/c.png"}));
}

TEST_F(ResourceFolderScanTest, WithoutRecursionOnlyTheTopFolderCounts)
{
    writePicture("a.png");
    writePicture("ui/b.png");
    // A program in the subfolder shows that the limit holds for programs as well as for textures.
    folder.write("ui/deep.prog", "x");
    scan(folder.path(), false);
    EXPECT_EQ(namesOf(Resource::RESOURCE_TEXTURE), (std::vector<std::string>{"a.png"}));
    EXPECT_TRUE(namesOf(Resource::RESOURCE_PROGRAM).empty());
}

TEST_F(ResourceFolderScanTest, EveryKindIsRegisteredInItsPassOrder)
{
    writePicture("a.png");
    folder.write("shade.prog", "program text");
    folder.write("looks.mat", DESCRIPTION);
    // Both spellings can exist side by side only where file names are case-sensitive.
    folder.write("Looks.Mat", DESCRIPTION); // wrong case: passed over
    // Uses a real font from the system, so the DejaVu fonts must be installed at this path.
    folder.write("face.ttf", KorvTest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

    std::string log = scan(folder.path(), true);

    EXPECT_EQ(namesOf(Resource::RESOURCE_PROGRAM), (std::vector<std::string>{"shade.prog"}));
    // The name is relative to the scanned folder, while the path is the full one.
    EXPECT_EQ(
        resources->getResources(Resource::RESOURCE_PROGRAM)[0]->getResourcePath(), String(folder.file("shade.prog")));
    EXPECT_EQ(namesOf(Resource::RESOURCE_SHADER), (std::vector<std::string>{"Tinted"}));
    EXPECT_EQ(namesOf(Resource::RESOURCE_CUBEMAP), (std::vector<std::string>{"Sky"}));
    EXPECT_EQ(namesOf(Resource::RESOURCE_MATERIAL), (std::vector<std::string>{"Stone"}));
    Font* font = services->getFontManager()->getFontByName("face");
    ASSERT_NE(font, nullptr);

    const std::vector<std::string> inOrder = {"Adding texture a\n", "Adding shaders from looks\n",
        "Adding shader Tinted\n", "Adding cubemaps from looks\n", "Registering font: face\n"};
    size_t at = 0;
    // Each search starts behind the previous match, so the lines must appear in this order; other
    // lines may stand between them.
    for (const std::string& line : inOrder) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after position " << at << " in:\n" << log;
        at = found + line.size();
    }
}

TEST_F(ResourceFolderScanTest, BrokenDescriptionIsReportedByTwoPassesAndTheScanGoesOn)
{
    folder.write("broken.mat", "<file><shaders>");
    writePicture("z.png");
    std::string log = scan(folder.path(), true);
    // Two passes parse the broken file and each reports it. The second search starts one character
    // after the first match so as not to find it again.
    size_t first = log.find("XML Error: ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("XML Error: ", first + 1), std::string::npos) << log;
    // The picture is registered in spite of the broken description next to it.
    EXPECT_EQ(namesOf(Resource::RESOURCE_TEXTURE), (std::vector<std::string>{"z.png"}));
}

TEST_F(ResourceFolderScanTest, MissingFolderRegistersNothing)
{
    std::string log = scan(folder.file("absent"), true);
    // An absent folder is not treated as an error: the registry stays empty and nothing is logged.
    EXPECT_TRUE(resources->resources.empty());
    EXPECT_EQ(log, "");
}

} // namespace
