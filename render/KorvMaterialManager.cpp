/*
 * Makes textures from pixels, images, labels and files, and keeps track of them along with
 * shaders, materials and shader modules. The texture makers, framebuffer textures aside, end in
 * createTexture, which has the renderer build the texture and passes the result to keep. Kept
 * textures, materials and registered shaders are both listed and watched, so a list drops its
 * pointer when the object is deleted elsewhere. The renderer and the resource registry are fetched
 * from CoreServices at each use, not stored. Update and the reload methods then walk these lists,
 * and the registry for shaders.
 */
#include "KorvMaterialManager.h"

#include "KorvCoreServices.h"
#include "KorvFixedShader.h"
#include "KorvImage.h"
#include "KorvLabel.h"
#include "KorvLogger.h"
#include "KorvMaterial.h"
#include "KorvModule.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvShader.h"
#include "KorvTexture.h"

#include <algorithm>

namespace Korvid {

Renderer* MaterialManager::renderer()
{
    return CoreServices::getInstance()->getRenderer();
}

ResourceManager* MaterialManager::registry()
{
    return CoreServices::getInstance()->getResourceManager();
}

namespace {

// Bytes of a label's text that a message quotes.
constexpr std::size_t kQuotedTextLength = 24;

// Removes all entries equal to the pointer and keeps the order of the rest; an absent pointer
// changes nothing. The object is only compared by address, never read, so this also works while it
// is being destroyed.
template <class T>
void eraseEvery(std::vector<T*>& list, const T* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

// The label "Wide words Wide words Wi..." at size 40: the text cut at a character's start.
std::string labelPurpose(const Label& label)
{
    std::string text = label.getText().getSTLString();
    if (text.size() > kQuotedTextLength) {
        std::size_t cut = kQuotedTextLength;
        // text[cut] is the first byte left out. If it is a UTF-8 continuation byte (10xxxxxx), the
        // cut would split a character, so it moves back to that character's first byte. With a
        // two-byte character at bytes 23 and 24, the cut goes from 24 to 23 and the whole
        // character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut) + "...";
    }
    return "the label \"" + text + "\" at size " + std::to_string(label.getSize());
}

} // namespace

// Lists and watches a new texture. Null passes straight through, so a failed creation leaves no
// entry behind.
Texture* MaterialManager::keep(Texture* texture)
{
    if (texture) {
        textures.push_back(texture);
        textureWatches.watch(texture);
    }
    return texture;
}

// Serves both textureWatches and deleteTexture, and touches only the list.
void MaterialManager::forgetTexture(Texture* texture)
{
    eraseEvery(textures, texture);
}

void MaterialManager::forgetMaterial(Material* material)
{
    eraseEvery(materials, material);
}

void MaterialManager::forgetShader(Shader* shader)
{
    eraseEvery(shaders, shader);
}

Texture* MaterialManager::createTexture(
    int width, int height, char* pixels, bool clamp, bool createMipmaps, int pixelType)
{
    Renderer* target = renderer();
    if (!target) {
        Logger::log("No renderer to create a texture on\n");
        return nullptr;
    }
    // A negative size becomes 0 here; cast directly, -1 would turn into 4294967295.
    return keep(target->createTexture(static_cast<unsigned int>(std::max(width, 0)),
        static_cast<unsigned int>(std::max(height, 0)), pixels, clamp, createMipmaps, pixelType));
}

Texture* MaterialManager::createTextureFromImage(Image* image, bool clamp, bool createMipmaps)
{
    return createTexture(image->getWidth(), image->getHeight(), reinterpret_cast<char*>(image->getPixels()), clamp,
        createMipmaps, image->getType());
}

Texture* MaterialManager::createTextureFromLabel(Label* label, bool clamp, bool createMipmaps)
{
    // Checked here as well, so the refusal names the label.
    Renderer* target = renderer();
    // Without a renderer this check is skipped, and createTexture logs the problem and returns
    // null.
    if (target && !target->acceptsTextureSize(label->getWidth(), label->getHeight(), labelPurpose(*label)))
        return nullptr;
    return createTextureFromImage(label, clamp, createMipmaps);
}

Texture* MaterialManager::createNewTexture(int width, int height, bool clamp, bool createMipmaps, int pixelType)
{
    Renderer* target = renderer();
    // Refusing the size first avoids allocating and filling an image that could not be uploaded.
    if (target && !target->acceptsTextureSize(width, height))
        return nullptr;
    Image image(width, height, pixelType);
    image.fill(1, 1, 1, 1);
    return createTextureFromImage(&image, clamp, createMipmaps);
}

Texture* MaterialManager::createTextureFromFile(const String& path, bool clamp, bool createMipmaps)
{
    // A cache hit ignores clamp and createMipmaps: the texture keeps the settings of its first
    // load.
    if (Texture* cached = getTextureByResourcePath(path))
        return cached;
    Image image(path);
    if (!image.isLoaded()) {
        Logger::log("Error loading image, using default texture.\n");
        // This only looks among the kept textures, so the default must have been loaded earlier;
        // otherwise the result is null. The failed path is not remembered, and the next call tries
        // the file again.
        return getTextureByResourcePath(ResourceManager::DEFAULT_TEXTURE_NAME);
    }
    // Checked here as well, so the refusal names the file.
    Renderer* target = renderer();
    if (target && !target->acceptsTextureSize(image.getWidth(), image.getHeight(), "\"" + path + "\""))
        return nullptr;
    // Done on the pixels before upload, so changing the flag later does not affect textures
    // already cached.
    if (premultiplyAlphaOnLoad)
        image.premultiplyAlpha();
    Texture* texture = createTexture(image.getWidth(), image.getHeight(), reinterpret_cast<char*>(image.getPixels()),
        clamp, createMipmaps, Image::IMAGE_RGBA);
    if (texture)
        texture->setResourcePath(path);
    return texture;
}

// Bypasses keep and ignores the third argument. Call it only once the hub has a renderer.
Made<Texture> MaterialManager::createFramebufferTexture(int width, int height, int)
{
    return renderer()->createFramebufferTexture(
        static_cast<unsigned int>(std::max(width, 0)), static_cast<unsigned int>(std::max(height, 0)));
}

Texture* MaterialManager::getTextureByResourcePath(const String& path) const
{
    for (Texture* texture : textures) {
        if (texture->getResourcePath() == path)
            return texture;
    }
    return nullptr;
}

void MaterialManager::deleteTexture(Texture* texture)
{
    // The search compares addresses only, so null or a pointer not in the list returns before
    // anything is dereferenced.
    if (std::find(textures.begin(), textures.end(), texture) == textures.end())
        return;
    // The order matters: the watch and both lists let go of the texture while it still exists, and
    // the renderer destroys it last.
    textureWatches.unwatch(texture);
    forgetTexture(texture);
    registry()->removeResource(texture);
    renderer()->destroyTexture(texture);
}

void MaterialManager::reloadTextures()
{
    for (Texture* texture : textures)
        texture->recreateFromImageData();
}

void MaterialManager::reloadPrograms()
{
    for (KorvidShaderModule* module : shaderModules)
        module->reloadPrograms();
    // Walks the registry rather than the `shaders` list, so shaders that never went through
    // registerShader are reloaded too.
    for (Resource* resource : registry()->getResources(Resource::RESOURCE_SHADER))
        static_cast<Shader*>(resource)->reload();
}

void MaterialManager::reloadProgramsAndTextures()
{
    reloadTextures();
    reloadPrograms();
}

void MaterialManager::Update(int elapsed)
{
    for (Texture* texture : textures)
        texture->updateScroll(elapsed);
}

void MaterialManager::addShaderModule(KorvidShaderModule* module)
{
    shaderModules.push_back(module);
}

// There is no check for duplicates: a shader registered twice is listed and counted twice, and
// forgetShader removes both entries.
void MaterialManager::registerShader(Shader* shader)
{
    shaders.push_back(shader);
    shaderWatches.watch(shader);
}

// Indices are not stable. When the shader at index 0 is deleted, the one at index 1 moves to 0. An
// index past the end gives null.
Shader* MaterialManager::getShaderByIndex(unsigned int index) const
{
    return index < shaders.size() ? shaders[index] : nullptr;
}

void MaterialManager::addMaterial(Material* material)
{
    materials.push_back(material);
    materialWatches.watch(material);
}

Made<Material> MaterialManager::createMaterial(const String& materialName, const String& shaderName)
{
    Material* material = new Material(materialName);
    auto* shader = static_cast<Shader*>(registry()->getResource(Resource::RESOURCE_SHADER, shaderName));
    // An unknown shader name still yields a material, only without a pass.
    if (shader)
        material->addShader(shader, shader->createBinding());
    return material;
}

} // namespace Korvid
