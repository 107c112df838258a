/*
 * Feeds material files to the material manager. The seed is built as an object tree, saved as XML
 * and taken as bytes; an input is loaded with a texture renderer installed on the hub, and the
 * materials it yields are deleted at once.
 */
#include "KorvFuzz.h"

#include "KorvHubRenderer.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvObject.h"
#include "KorvTextureRenderer.h"

#include <memory>

using namespace Korvid;

namespace {

// Returns what addChild gives back, so calls nest: add(*add(root, "materials"), "material") makes
// the outer container first and yields the inner one.
ObjectEntry* add(ObjectEntry& parent, const char* name)
{
    auto* entry = new ObjectEntry;
    entry->name = name;
    entry->type = ENTRY_CONTAINER;
    return parent.addChild(entry);
}

// A material with a render target, a fixed pass and a named pass with parameters,
// target textures and textures, written by the object tree's XML writer.
void buildMaterials(ObjectEntry& root)
{
    root.name = "m";
    root.type = ENTRY_CONTAINER;
    ObjectEntry* material = add(*add(root, "materials"), "material");
    material->addChild("name", String("a"));
    material->addChild("blendingMode", 1);
    ObjectEntry* targets = add(*material, "rendertargets");
    targets->addChild("type", String("rgba_fp16"));
    ObjectEntry* target = add(*targets, "rendertarget");
    // The named pass's target texture below carries the same id, so change the two together.
    target->addChild("id", String("t"));
    target->addChild("width", String("0.5"));
    target->addChild("sizeMode", String("normalized"));
    add(*material, "shader")->addChild("type", String("fixed"));
    ObjectEntry* named = add(*material, "shader");
    named->addChild("name", String("flat"));
    ObjectEntry* param = add(*add(*named, "params"), "param");
    param->addChild("name", String("x"));
    param->addChild("type", String("Vector2"));
    param->addChild("value", String("1 2"));
    ObjectEntry* targetTexture = add(*add(*named, "targettextures"), "targettexture");
    targetTexture->addChild("id", String("t"));
    targetTexture->addChild("mode", String("in"));
    add(*named, "textures")->addChild("cubemap", String("none"));
}

} // namespace

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    Object materials;
    buildMaterials(materials.root);
    Bytes xml = writtenBy([&](const std::string& path) { return materials.saveToXML(path); });
    // The XML is already in memory here; clearing the tree before the save would leave an empty
    // seed.
    materials.root.Clear();
    return {xml};
}

void KorvFuzz::read(const Bytes& input)
{
    // Locals go in reverse order, so the manager ends first and the renderer outlives the hub
    // installation that points to it.
    KorvTest::TextureRenderer renderer;
    KorvTest::HubRenderer installed(&renderer);
    MaterialManager manager;
    // The loop owns each returned material and deletes it at the end of its turn, while the
    // manager and renderer still stand.
    for (Material* material : manager.loadMaterialsFromFile(inputFile(input)))
        std::unique_ptr<Material> owned(material);
}
