// Reading material files: shader, cube-map and material descriptions.

#include "KorvCoreServices.h"
#include "KorvCubemap.h"
#include "KorvFixedShader.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvMaterialManager.h"
#include "KorvModule.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvTexture.h"
#include "OSBasics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

namespace Korvid {

namespace {

// Nodes such as comments and text are not elements and give null, as does a null node.
TiXmlElement* asElement(TiXmlNode* node)
{
    return node ? node->ToElement() : nullptr;
}

bool hasAttribute(const TiXmlElement* element, const char* name)
{
    return element->Attribute(name) != nullptr;
}

String attributeText(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return String(text ? text : "");
}

// atoi stops at the first character that is not a digit: "12px" gives 12, and text that does not
// start with a number gives 0.
int wholeNumber(const TiXmlElement* element, const char* name)
{
    return std::atoi(attributeText(element, name).c_str());
}

double decimal(const TiXmlElement* element, const char* name)
{
    return std::atof(attributeText(element, name).c_str());
}

String elementText(const TiXmlElement* element)
{
    const char* text = element->GetText();
    return String(text ? text : "");
}

bool isNamed(const TiXmlElement* element, const char* name)
{
    return String(element->Value()) == String(name);
}

template <typename Visit>
void forEachChildElement(TiXmlElement* parent, const char* name, Visit visit)
{
    for (TiXmlElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        visit(child);
}

template <typename Visit>
void forEachChildElement(TiXmlElement* parent, Visit visit)
{
    for (TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
        visit(child);
}

// A side in whole pixels the renderer can make: at least 1 and at most its limit,
// whatever a file asks for (NaN included).
double clampedSide(double side, int limit)
{
    // The negated test catches NaN, which fails every >= comparison. With a limit of 4096, a side
    // of 0.4 becomes 1 and one of 9000 becomes 4096.
    if (!(side >= 1))
        return 1;
    return std::min(side, static_cast<double>(limit));
}

ShaderRenderTarget* createRenderTarget(TiXmlElement* element, bool floatingPoint, Renderer* targetRenderer)
{
    auto* target = new ShaderRenderTarget();
    target->id = attributeText(element, "id");
    // A target has the renderer's resolution unless the file gives both sides; one side alone is
    // ignored.
    double width = targetRenderer->getXRes();
    double height = targetRenderer->getYRes();
    if (hasAttribute(element, "width") && hasAttribute(element, "height")) {
        width = decimal(element, "width");
        height = decimal(element, "height");
        if (attributeText(element, "sizeMode") == String("normalized")) {
            // Normalized sides are fractions of the resolution, at most the whole of it: 0.5 of
            // 1280 is 640, and 1.5 counts as 1.
            width = std::min(width, 1.0) * targetRenderer->getXRes();
            height = std::min(height, 1.0) * targetRenderer->getYRes();
        }
    }
    int limit = targetRenderer->getMaxRenderTargetSize();
    // The clamp comes before the conversion to int below, which is undefined for NaN and for
    // numbers an int cannot hold.
    target->width = clampedSide(width, limit);
    target->height = clampedSide(height, limit);
    if (target->width != width || target->height != height)
        Logger::log("Render target %s: size %g x %g does not fit, using %g x %g\n", target->id.c_str(), width, height,
            target->width, target->height);

    Texture* color = nullptr;
    Texture* depth = nullptr;
    targetRenderer->createRenderTextures(
        &color, &depth, static_cast<int>(target->width), static_cast<int>(target->height), floatingPoint);
    target->texture = color;
    if (color)
        color->setResourceName(target->id);
    return target;
}

std::vector<ShaderRenderTarget*> createRenderTargets(
    TiXmlElement* materialElement, Material* material, Renderer* targetRenderer)
{
    std::vector<ShaderRenderTarget*> targets;
    forEachChildElement(materialElement, "rendertargets", [&](TiXmlElement* group) {
        // The flag is the material's and is not set back here, so the group that asks for it and
        // each later group get floating-point textures.
        if (attributeText(group, "type") == String("rgba_fp16"))
            material->fp16RenderTargets = true;
        forEachChildElement(group, "rendertarget", [&](TiXmlElement* element) {
            targets.push_back(createRenderTarget(element, material->fp16RenderTargets, targetRenderer));
        });
    });
    return targets;
}

void readParams(TiXmlElement* params, ShaderBinding* binding)
{
    forEachChildElement(params, "param", [&](TiXmlElement* param) {
        binding->addParam(attributeText(param, "type"), attributeText(param, "name"), attributeText(param, "value"));
    });
}

void readTargetTextures(
    TiXmlElement* targetTextures, ShaderBinding* binding, const std::vector<ShaderRenderTarget*>& targets)
{
    forEachChildElement(targetTextures, "targettexture", [&](TiXmlElement* element) {
        auto* targetBinding = new RenderTargetBinding();
        targetBinding->id = attributeText(element, "id");
        targetBinding->name = attributeText(element, "name");
        // Any mode but "in", a missing one included, counts as out.
        targetBinding->mode = attributeText(element, "mode") == String("in") ? RENDER_TARGET_IN : RENDER_TARGET_OUT;
        binding->addRenderTargetBinding(targetBinding);
        // An id that matches no target leaves the record without a texture from here; if several
        // targets share the id, the last one wins.
        for (const ShaderRenderTarget* target : targets) {
            if (target->id == targetBinding->id) {
                std::printf("Assigning texture to %s\n", targetBinding->id.c_str());
                targetBinding->texture = target->texture;
                targetBinding->width = target->width;
                targetBinding->height = target->height;
            }
        }
        // An input target is also added as a plain texture under its name. This has to follow the
        // search above, which finds the texture.
        if (targetBinding->mode == RENDER_TARGET_IN)
            binding->addTexture(targetBinding->name, targetBinding->texture);
    });
}

void readTextures(
    TiXmlElement* texturesElement, ShaderBinding* binding, MaterialManager& manager, ResourceManager* registry)
{
    forEachChildElement(texturesElement, [&](TiXmlElement* element) {
        if (isNamed(element, "texture")) {
            // A texture element holds the file to load, a cubemap element the name under which the
            // cubemap must already be registered.
            binding->addTexture(
                attributeText(element, "name"), manager.createTextureFromFile(elementText(element), false, true));
        } else if (isNamed(element, "cubemap")) {
            auto* cubemap =
                static_cast<Cubemap*>(registry->getResource(Resource::RESOURCE_CUBEMAP, elementText(element)));
            binding->addCubemap(attributeText(element, "name"), cubemap);
        }
    });
}

} // namespace

Made<Shader> MaterialManager::createShaderFromXMLNode(TiXmlNode* node)
{
    TiXmlElement* element = asElement(node);
    if (!element || !hasAttribute(element, "type"))
        return nullptr;
    String type = attributeText(element, "type");
    Shader* shader = nullptr;
    // Each module builds the shader type it names; a type that no module names gives null.
    for (KorvidShaderModule* module : shaderModules) {
        if (module->getShaderType() == type)
            shader = module->createShader(node);
    }
    if (!shader)
        return nullptr;
    // Set once the module has built the shader, so these values replace whatever it put there.
    shader->numAreaLights = wholeNumber(element, "numAreaLights");
    shader->numSpotLights = wholeNumber(element, "numSpotLights");
    shader->screenShader = attributeText(element, "screen") == String("true");
    return shader;
}

// Finds the shader for one pass. A type attribute asks for a shader made on the spot, which only
// "fixed" provides and which the caller has to give an owner; without the attribute the name is
// looked up among the registered shaders, which the material does not adopt.
Shader* MaterialManager::setShaderFromXMLNode(TiXmlNode* node)
{
    TiXmlElement* element = asElement(node);
    if (!element)
        return nullptr;
    if (hasAttribute(element, "type"))
        return attributeText(element, "type") == String("fixed") ? new FixedShader() : nullptr;
    return static_cast<Shader*>(registry()->getResource(Resource::RESOURCE_SHADER, attributeText(element, "name")));
}

Made<Cubemap> MaterialManager::cubemapFromXMLNode(TiXmlNode* node)
{
    TiXmlElement* element = asElement(node);
    if (!element)
        return nullptr;
    // The six names follow the order of createCubemap's arguments, and each must already be a
    // registered texture. The cubemap is made only when all six are found, so the early returns
    // leave nothing behind.
    std::vector<String> names = elementText(element).split(",");
    if (names.size() != 6) {
        Logger::log("Error: A cubemap must contain 6 images \n");
        return nullptr;
    }
    String name = attributeText(element, "name");
    Texture* faces[6];
    for (int i = 0; i < 6; ++i) {
        faces[i] = static_cast<Texture*>(registry()->getResource(Resource::RESOURCE_TEXTURE, names[i]));
        if (!faces[i]) {
            Logger::log("Error: cubemap %s has no texture for face %s\n", name.c_str(), names[i].c_str());
            return nullptr;
        }
    }
    Cubemap* cubemap = renderer()->createCubemap(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    if (cubemap)
        cubemap->setResourceName(name);
    return cubemap;
}

Made<Material> MaterialManager::materialFromXMLNode(TiXmlNode* node)
{
    TiXmlElement* element = asElement(node);
    if (!element)
        return nullptr;
    auto* material = new Material(attributeText(element, "name"));
    if (hasAttribute(element, "blendingMode"))
        material->blendingMode = wholeNumber(element, "blendingMode");

    // The targets come first because readTargetTextures looks them up by id while the passes are
    // read.
    std::vector<ShaderRenderTarget*> targets = createRenderTargets(element, material, renderer());

    struct Pass {
        Shader* shader;
        ShaderBinding* binding;
        // True when setShaderFromXMLNode made the shader, so that the material has to adopt it.
        bool madeHere;
    };
    std::vector<Pass> passes;
    forEachChildElement(element, "shader", [&](TiXmlElement* shaderElement) {
        Shader* shader = setShaderFromXMLNode(shaderElement);
        // A shader that is not found drops the pass, and the passes after it move up one index.
        if (!shader)
            return;
        ShaderBinding* binding = shader->createBinding();
        passes.push_back({shader, binding, hasAttribute(shaderElement, "type")});
        forEachChildElement(shaderElement, [&](TiXmlElement* child) {
            if (isNamed(child, "params"))
                readParams(child, binding);
            else if (isNamed(child, "targettextures"))
                readTargetTextures(child, binding, targets);
            else if (isNamed(child, "textures"))
                readTextures(child, binding, *this, registry());
        });
    });

    for (const Pass& pass : passes) {
        // Passes are added only once their bindings are filled, since addShader gives defaults to
        // the names still missing. If a parameter defaults to 1 and the file says 3, the binding
        // already holds 3 and keeps it.
        material->addShader(pass.shader, pass.binding);
        if (pass.madeHere)
            material->adoptShader(pass.shader);
    }
    // From here the material owns the targets; the passes refer to the textures, not to these
    // records.
    for (ShaderRenderTarget* target : targets)
        material->addShaderRenderTarget(target);
    return material;
}

std::vector<Made<Material>> MaterialManager::loadMaterialsFromFile(const String& path)
{
    XmlDocument document;
    // A file that cannot be loaded is logged and gives an empty list; one without a materials
    // section under its root gives an empty list with no log line.
    if (!OSBasics::loadXMLDocument(document, path)) {
        Logger::log("XML Error: %s\n", document.errorDescription());
        return {};
    }
    TiXmlElement* root = document.RootElement();
    TiXmlElement* section = root ? root->FirstChildElement("materials") : nullptr;
    if (!section)
        return {};
    std::vector<Made<Material>> loaded;
    // Walks over all nodes, not just elements: materialFromXMLNode returns null for comments and
    // text, and those are skipped. Tag names are not checked, so each element in the section is
    // read as a material.
    for (TiXmlNode* child = section->FirstChild(); child; child = child->NextSibling()) {
        if (Material* material = materialFromXMLNode(child))
            loaded.push_back(material);
    }
    return loaded;
}

} // namespace Korvid
