/*
 * Checks how MaterialManager turns an XML file into materials with passes, parameters, render
 * targets, textures and cubemaps. The fixture writes the XML to a temporary directory, loads it
 * and takes ownership of the materials. A renderer made for the tests notes what it is asked to
 * create, and shaders made for the tests note what gets bound to them, so results can be read
 * without a graphics device. Shaders and textures that the XML names are first entered in the
 * resource manager, which the whole process shares. The fixture takes them out again at the end,
 * so one test does not see another's names.
 */
#include "KorvCoreServices.h"
#include "KorvCubemap.h"
#include "KorvFixedShader.h"
#include "KorvHubRenderer.h"
#include "KorvImage.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvProgramParam.h"
#include "KorvResourceManager.h"
#include "KorvTestShaders.h"
#include "KorvTestSupport.h"
#include "KorvTextureRenderer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

// Carries the name of the module that made it, so a test can tell which of several modules
// answered.
class ModuleShader : public KorvTest::RecordingShader {
public:
    // In the initialiser list the name inside move is the parameter, which hides the member of the
    // same name.
    explicit ModuleShader(std::string madeBy = "")
        : madeBy(std::move(madeBy))
    {
    }
    std::string madeBy;
};

// Makes shaders of its type that the test owns, with three lights of each kind.
class TestModule : public KorvidShaderModule {
public:
    TestModule(const char* type, std::string name)
        : type(type)
        , name(std::move(name))
    {
    }
    bool acceptsExtension(const String&) override { return false; }
    Resource* createProgramFromFile(const String&, const String&) override { return nullptr; }
    String getShaderType() override { return type; }
    // Ignores the node and keeps ownership in made; the caller gets a plain pointer. Because made
    // holds unique_ptrs, earlier shaders do not move when the vector grows. The light counts start
    // at 3 so that a test can see them replaced by values from the XML.
    Shader* createShader(TiXmlNode*) override
    {
        made.push_back(std::make_unique<ModuleShader>(name));
        made.back()->numAreaLights = 3;
        made.back()->numSpotLights = 3;
        return made.back().get();
    }
    bool applyShaderMaterial(Renderer*, Material*, ShaderBinding*, unsigned int) override { return true; }
    void clearShader() override {}
    void reloadPrograms() override {}

    String type;
    std::string name;
    std::vector<std::unique_ptr<ModuleShader>> made;
};

// Members are destroyed in reverse order of declaration. The installed renderer holds the address
// of renderer, so renderer has to come before it.
class MaterialFileTest : public ::testing::Test {
protected:
    // The resource manager outlives the test and holds plain pointers. This body runs before the
    // member registered frees the resources, so they are unlisted while they still exist.
    ~MaterialFileTest() override
    {
        for (auto& resource : registered)
            services->getResourceManager()->removeResource(resource.get());
    }

    // Takes ownership, so the resource must come from new and must not be freed by the test. The
    // same pointer is returned with its own type for use in the checks.
    template <typename T>
    T* registerAs(T* resource, const char* name)
    {
        resource->setResourceName(name);
        services->getResourceManager()->addResource(resource);
        registered.emplace_back(resource);
        return resource;
    }

    // Uses the same file name each time, so a second call in a test replaces the first file. The
    // loader returns plain pointers that the caller has to delete, and wrapping them here does
    // that.
    std::vector<std::unique_ptr<Material>> load(const std::string& xml)
    {
        dir.write("test.mat", xml);
        std::vector<std::unique_ptr<Material>> owned;
        for (Material* material : manager.loadMaterialsFromFile(dir.file("test.mat").c_str()))
            owned.emplace_back(material);
        return owned;
    }

    std::unique_ptr<Material> loadOne(const std::string& materialXml)
    {
        auto materials = load("<m><materials>" + materialXml + "</materials></m>");
        // An EXPECT is used because an ASSERT returns without a value, which this function cannot
        // do. The next line therefore has to handle an empty list itself.
        EXPECT_EQ(materials.size(), 1u);
        return materials.empty() ? nullptr : std::move(materials[0]);
    }

    // Parses one element and hands it to `read`.
    template <typename Read>
    auto readElement(const std::string& xml, Read read)
    {
        // The elements belong to this local document, so read must not keep or return a pointer
        // into it.
        TiXmlDocument document;
        document.Parse(xml.c_str());
        return read(document.RootElement());
    }

    // The cast is not checked. It holds for passes whose shader is a ModuleShader, but not for
    // those of a FixedShader.
    static KorvTest::RecordingBinding* bindingOf(Material& material, unsigned int pass)
    {
        return static_cast<KorvTest::RecordingBinding*>(material.getShaderBinding(pass));
    }

    CoreServices* services = CoreServices::getInstance();
    KorvTest::TextureRenderer renderer{800, 600};
    KorvTest::HubRenderer installed{&renderer};
    KorvTest::TempDir dir;
    MaterialManager manager;
    std::vector<std::unique_ptr<Resource>> registered;
};

TEST_F(MaterialFileTest, MaterialsAreReadInOrderWithTheirPasses)
{
    registerAs(new FixedShader(), "flat");
    auto* lit = registerAs(new ModuleShader(), "lit");
    // The name of the root element does not matter, and only the first materials group is read. Of
    // the four shaders of the first material, the one whose type has no module and the one whose
    // name is not registered add no pass, which leaves two.
    auto materials = load(R"(<anything>
        <materials>
            <material name="first" blendingMode="2">
                <shader name="flat"/>
                <shader type="fixed"/>
                <shader type="glsl"/>
                <shader name="unregistered"/>
            </material>
            <!-- not a material -->
            <material name="second">
                <shader name="lit">
                    <params>
                        <param name="x" type="Number" value="1"/>
                        <other/>
                        <param name="x" type="Number" value="2"/>
                    </params>
                </shader>
            </material>
        </materials>
        <materials><material name="ignored"/></materials>
    </anything>)");
    ASSERT_EQ(materials.size(), 2u);

    Material& first = *materials[0];
    EXPECT_EQ(first.getName(), String("first"));
    EXPECT_EQ(first.blendingMode, 2);
    ASSERT_EQ(first.getNumShaders(), 2u);
    EXPECT_EQ(first.getShader(0)->getResourceName(), String("flat"));
    EXPECT_EQ(first.getShader(1)->getType(), Shader::FIXED_SHADER);
    // The fixed type makes a new shader, even though a FixedShader is already registered.
    EXPECT_NE(first.getShader(1), first.getShader(0));

    Material& second = *materials[1];
    EXPECT_EQ(second.blendingMode, 0);
    ASSERT_EQ(second.getNumShaders(), 1u);
    EXPECT_EQ(second.getShader(0), lit);
    // A repeated parameter name is kept twice, in file order, and the element that is not a param
    // is skipped.
    EXPECT_EQ(bindingOf(second, 0)->params, (std::vector<std::string>{"x:Number=1", "x:Number=2"}));
}

TEST_F(MaterialFileTest, DescribedValuesWinOverTheShadersDefaults)
{
    auto* lit = registerAs(new ModuleShader(), "lit");
    ProgramParam declared;
    declared.name = "x";
    declared.typeName = "Number";
    declared.valueText = "5";
    ProgramParam other = declared;
    other.name = "y";
    // The shader declares 5 as the default for both parameters. The file sets only x, so x becomes
    // 1 and y keeps 5.
    lit->fpParams = {declared, other};

    auto material = loadOne(R"(<material><shader name="lit"><params>
        <param name="x" type="Number" value="1"/></params></shader></material>)");
    EXPECT_EQ(bindingOf(*material, 0)->params, (std::vector<std::string>{"x:Number=1", "y:Number=5"}));
    EXPECT_EQ(material->getShaderBinding(0)->getLocalParamByName("x")->getNumber(), 1);
}

TEST_F(MaterialFileTest, RenderTargetSizes)
{
    struct Case {
        const char* attributes;
        int width, height;
    };
    // Normalized sizes are fractions of the 800 x 600 renderer, so a width of 0.5 gives 400. A
    // height of 2 is held to the full 600, and a missing one counts as the full height. Other
    // sizes are cut to whole pixels, 64.7 to 64. Results stay between 1 and 2048, which also takes
    // care of negative, huge and nan input.
    const Case cases[] = {
        {R"(width="0.5" height="2" sizeMode="normalized")", 400, 600},
        {R"(width="0.5" sizeMode="normalized")", 800, 600},
        {R"(width="64.7" height="32")", 64, 32},
        {R"(width="-0.5" height="0.25" sizeMode="normalized")", 1, 150},
        {R"(width="1e300" height="0")", 2048, 1},
        {R"(width="nan" height="99999999999")", 1, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The renderer lives for the whole test, so the requests of the previous case have to be
        // cleared before counting.
        renderer.renderTargetRequests.clear();
        testing::internal::CaptureStderr();
        auto material = loadOne(std::string("<material><rendertargets><rendertarget id=\"t\" ") + c.attributes
            + "/></rendertargets></material>");
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(renderer.renderTargetRequests.size(), 1u);
        EXPECT_EQ(renderer.renderTargetRequests[0].width, c.width);
        EXPECT_EQ(renderer.renderTargetRequests[0].height, c.height);
        ShaderRenderTarget* target = material->getShaderRenderTarget(0);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(static_cast<int>(target->width), c.width);
        EXPECT_EQ(target->texture->getResourceName(), String("t"));
    }
}

// The half-float setting stays on once a group has asked for it. The first group comes before that
// and is not affected; the third gets half-float targets although it asks for rgba.
TEST_F(MaterialFileTest, HalfFloatTargetsFromTheGroupThatAsksOn)
{
    auto material = loadOne(R"(<material>
        <rendertargets><rendertarget id="a"/></rendertargets>
        <rendertargets type="rgba_fp16"><rendertarget id="b"/></rendertargets>
        <rendertargets type="rgba"><rendertarget id="c"/></rendertargets>
    </material>)");
    ASSERT_EQ(renderer.renderTargetRequests.size(), 3u);
    EXPECT_FALSE(renderer.renderTargetRequests[0].floatingPoint);
    EXPECT_TRUE(renderer.renderTargetRequests[1].floatingPoint);
    EXPECT_TRUE(renderer.renderTargetRequests[2].floatingPoint);
    EXPECT_TRUE(material->fp16RenderTargets);
    EXPECT_EQ(material->getNumShaderRenderTargets(), 3u);
}

TEST_F(MaterialFileTest, TargetTexturesBindTargetsDeclaredAnywhereInTheMaterial)
{
    registerAs(new ModuleShader(), "lit");
    testing::internal::CaptureStdout();
    // The target is declared after the shader that uses it, so bindings can only be resolved once
    // the whole material has been read. A targettexture without a mode becomes an out binding.
    auto material = loadOne(R"(<material>
        <shader name="lit"><targettextures>
            <targettexture id="scene" name="sceneTex" mode="in"/>
            <targettexture id="scene"/>
            <targettexture id="elsewhere" name="lost" mode="in"/>
        </targettextures></shader>
        <rendertargets><rendertarget id="scene" width="128" height="64"/></rendertargets>
    </material>)");
    // Moves text still held in the stdio buffer into the capture before it is read back.
    std::fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();

    ShaderBinding* binding = material->getShaderBinding(0);
    Texture* sceneTexture = material->getShaderRenderTarget(0)->texture;
    ASSERT_EQ(binding->getNumInTargetBindings(), 2u);
    ASSERT_EQ(binding->getNumOutTargetBindings(), 1u);
    RenderTargetBinding* in = binding->getInTargetBinding(0);
    EXPECT_EQ(in->texture, sceneTexture);
    EXPECT_EQ(in->width, 128);
    EXPECT_EQ(in->height, 64);
    EXPECT_EQ(binding->getOutTargetBinding(0)->texture, sceneTexture);
    // An id that matches no target still makes a binding, with no texture and a width of 0, and
    // the shader is still told about it under its name.
    EXPECT_EQ(binding->getInTargetBinding(1)->texture, nullptr);
    EXPECT_EQ(binding->getInTargetBinding(1)->width, 0);
    using Bound = std::vector<std::pair<std::string, Texture*>>;
    EXPECT_EQ(bindingOf(*material, 0)->textures, (Bound{{"sceneTex", sceneTexture}, {"lost", nullptr}}));
    // The unknown id has no line about assigning a texture, so a wrong id can be recognised in the
    // output.
    EXPECT_EQ(printed,
        "Reading xml from " + dir.file("test.mat")
            + "\nAdding in target binding [scene] [sceneTex]\nAssigning texture to scene\n"
              "Adding out target binding [scene]\nAssigning texture to scene\n"
              "Adding in target binding [elsewhere] [lost]\n");
}

TEST_F(MaterialFileTest, TexturesLoadFromFilesAndCubeMapsFromTheRegistry)
{
    registerAs(new ModuleShader(), "lit");
    Image image(1, 1, Image::IMAGE_RGBA);
    ASSERT_TRUE(image.savePNG(dir.file("stone.png").c_str()));
    KorvTest::TestTexture face(1, 1);
    // Registered under the name that the cubemap element holds as its text. Cubemaps are looked up
    // by that name, while the text of a texture element is a file path.
    auto* sky = registerAs(new Cubemap(&face, &face, &face, &face, &face, &face), "sky");

    auto material = loadOne(R"(<material><shader name="lit"><textures>
        <texture name="diffuse">)"
        + dir.file("stone.png") + R"(</texture>
        <cubemap name="env">sky</cubemap>
        <cubemap>nowhere</cubemap>
        <texture>)"
        + dir.file("stone.png") + R"(</texture>
    </textures></shader></material>)");

    KorvTest::RecordingBinding* binding = bindingOf(*material, 0);
    ASSERT_EQ(binding->textures.size(), 2u);
    EXPECT_EQ(binding->textures[0].first, "diffuse");
    EXPECT_EQ(binding->textures[1].first, "");
    EXPECT_NE(binding->textures[0].second, nullptr);
    EXPECT_EQ(binding->textures[1].second, binding->textures[0].second);
    // Both elements name the same file, so the second one reuses the texture and the renderer is
    // asked once.
    ASSERT_EQ(renderer.textureRequests.size(), 1u);
    EXPECT_FALSE(renderer.textureRequests[0].clamp);
    EXPECT_TRUE(renderer.textureRequests[0].createMipmaps);
    using Bound = std::vector<std::pair<std::string, Cubemap*>>;
    // The cubemap that is not found is bound as null, not left out.
    EXPECT_EQ(binding->cubemaps, (Bound{{"env", sky}, {"", nullptr}}));
}

TEST_F(MaterialFileTest, CubeMapsNeedSixFacesThatExist)
{
    KorvTest::TestTexture a(1, 1), b(1, 1);
    auto read = [&](const std::string& xml) {
        return readElement(xml, [&](TiXmlElement* e) { return manager.cubemapFromXMLNode(e); });
    };
    registerAs(new KorvTest::TestTexture(1, 1), "a");

    // Five faces are too few. The second text has six, but its closing comma starts an empty
    // seventh.
    for (const char* text : {"a,a,a,a,a", "a,a,a,a,a,a,"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(std::string("<c name=\"sky\">") + text + "</c>"), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: A cubemap must contain 6 images \n");
    }

    testing::internal::CaptureStderr();
    // Spaces are part of a face name: " a" is not the registered "a". That is why the message has
    // two spaces before the a.
    EXPECT_EQ(read("<c name=\"sky\">a, a,a,a,a,a</c>"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: cubemap sky has no texture for face  a\n"),
        std::string::npos);
    // The renderer must not have been asked for anything while a face was missing.
    EXPECT_TRUE(renderer.cubemapRequests.empty());

    // Once a texture has this name it stands in for faces that are not found. The same text now
    // gives a cubemap with the real texture at face 0 and the fallback at face 1.
    auto* fallback = registerAs(new KorvTest::TestTexture(1, 1), "default/default.png");
    Cubemap* cubemap = read("<c name=\"sky\">a, a,a,a,a,a</c>");
    ASSERT_NE(cubemap, nullptr);
    EXPECT_EQ(cubemap->getResourceName(), String("sky"));
    ASSERT_EQ(renderer.cubemapRequests.size(), 1u);
    EXPECT_EQ(renderer.cubemapRequests[0].faces[0]->getResourceName(), String("a"));
    EXPECT_EQ(renderer.cubemapRequests[0].faces[1], fallback);
}

TEST_F(MaterialFileTest, ShaderDescriptionsGoToTheLastModuleOfTheirType)
{
    TestModule early("test", "early"), other("other", "other"), late("test", "late");
    auto read = [&](const std::string& xml) {
        return readElement(xml, [&](TiXmlElement* e) { return manager.createShaderFromXMLNode(e); });
    };
    // No module has been added yet, so a type that is known later gives nothing here.
    EXPECT_EQ(read(R"(<shader type="test"/>)"), nullptr);
    manager.addShaderModule(&early);
    manager.addShaderModule(&other);
    manager.addShaderModule(&late);

    EXPECT_EQ(read(R"(<shader name="s"/>)"), nullptr);
    EXPECT_EQ(read(R"(<shader type="nobody"/>)"), nullptr);
    // The element's own name, x, does not matter; its type attribute chooses the module. Both
    // modules of that type are asked and the shader of the one added last is used, which is why
    // early has made one as well.
    auto* shader = static_cast<ModuleShader*>(read(R"(<x type="test" numAreaLights="2" screen="true"/>)").get());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->madeBy, "late");
    EXPECT_EQ(early.made.size(), 1u);
    EXPECT_EQ(shader->numAreaLights, 2);
    // The missing attribute sets the count to 0 instead of keeping the module's 3.
    EXPECT_EQ(shader->numSpotLights, 0);
    EXPECT_TRUE(shader->screenShader);
    // Only the lower-case spelling counts as true.
    EXPECT_FALSE(read(R"(<x type="test" screen="TRUE"/>)")->screenShader);
}

TEST_F(MaterialFileTest, FilesThatDoNotReadGiveNoMaterials)
{
    struct Case {
        const char* xml;
        bool parseError;
    };
    // Malformed or empty text is an error and is logged. A well-formed file without a materials
    // group, or without any element at all, gives an empty list and logs nothing.
    const Case cases[] = {
        {"<m><materials><material name=\"a\"></materials></m>", true},
        {"", true},
        {"<m><shaders/></m>", false},
        {"<!-- only a comment -->", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(load(c.xml).empty());
        bool logged = testing::internal::GetCapturedStderr().find("XML Error: ") != std::string::npos;
        EXPECT_EQ(logged, c.parseError);
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(manager.loadMaterialsFromFile(dir.file("absent.mat").c_str()).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("XML Error: "), std::string::npos);
}

TEST_F(MaterialFileTest, CorruptFilesNeverCrash)
{
    registerAs(new FixedShader(), "flat");
    // Uses targets, parameters, textures and both ways to name a shader, so that damage at any
    // place reaches the code that reads that part.
    const std::string valid = R"(<m><materials><material name="a" blendingMode="1">
        <rendertargets type="rgba_fp16"><rendertarget id="t" width="0.5" height="0.5" sizeMode="normalized"/></rendertargets>
        <shader name="flat"><params><param name="x" type="Vector2" value="1 2"/></params>
        <targettextures><targettexture id="t" name="n" mode="in"/></targettextures>
        <textures><cubemap name="c">none</cubemap></textures></shader>
        <shader type="fixed"/></material></materials></m>)";
    // The many loads below print to both streams. The captures end before the first ASSERT, so a
    // failure cannot leave them running and its message is not swallowed.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const size_t whole = load(valid).size();
    int refused = 0;
    int loaded = 0;
    // The conditional picks which of the two counters is incremented. The materials of each load
    // are freed at the end of the call.
    KorvTest::forEachCorruption(
        valid, 200, [&](const KorvTest::Bytes& bytes) { ++(load(bytes).empty() ? refused : loaded); });
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(whole, 1u) << "the uncorrupted file reads every element";
    // Asks for at least as many refused files as the valid one has bytes. That count would be
    // missed if files cut short were accepted, while the last check makes sure that not everything
    // is refused.
    EXPECT_GE(refused, static_cast<int>(valid.size())) << "no truncation reads as a material";
    EXPECT_GT(loaded, 0) << "mutated values still make a material";
}

} // namespace
