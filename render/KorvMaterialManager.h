#pragma once

#include "KorvFollowed.h"
#include "KorvMade.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <vector>

class TiXmlNode;

namespace Korvid {

class Cubemap;
class Image;
class KorvidShaderModule;
class Label;
class Material;
class Renderer;
class ResourceManager;
class Shader;
class Texture;

// Makes and keeps the textures made from files, images and sizes (the list is also the
// cache by file path), keeps the installed shader modules, the registered shaders and
// the materials it is handed, and reads material files. It owns none of them: each leaves
// its list when it is deleted elsewhere.
class MaterialManager : public ObjectLife {
public:
    MaterialManager() = default;
    ~MaterialManager() = default;

    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;

    // Textures made by the renderer, with its current filtering mode, and kept; null (with a
    // log line) for a size beyond the renderer's largest texture.
    Texture* createTexture(int width, int height, char* pixels, bool clamp, bool createMipmaps, int pixelType);
    Texture* createTextureFromImage(Image* image, bool clamp, bool createMipmaps);
    // The same for a label, whose refusal names its text (shortened) and size.
    Texture* createTextureFromLabel(Label* label, bool clamp, bool createMipmaps);
    // Filled with opaque white.
    Texture* createNewTexture(int width, int height, bool clamp, bool createMipmaps, int pixelType);
    // The texture already loaded from exactly that path, else the file loaded; a file
    // that does not load gives the texture of "default/default.png", or null.
    Texture* createTextureFromFile(const String& path, bool clamp, bool createMipmaps);
    // Not kept: never found by path and never reloaded.
    Made<Texture> createFramebufferTexture(int width, int height, int type);
    Texture* getTextureByResourcePath(const String& path) const;
    // Forgets the texture here and in the resource registry and has the renderer
    // destroy it; a texture not made here is left alone.
    void deleteTexture(Texture* texture);

    // Uploads every kept texture again (their GL names change).
    void reloadTextures();
    // Recompiles every module's programs, then relinks every registered shader.
    void reloadPrograms();
    void reloadProgramsAndTextures();

    // Scrolls the kept textures by the frame's elapsed milliseconds.
    void Update(int elapsed);

    void addShaderModule(KorvidShaderModule* module);
    void registerShader(Shader* shader);
    unsigned int getNumShaders() const { return static_cast<unsigned int>(shaders.size()); }
    Shader* getShaderByIndex(unsigned int index) const;
    void addMaterial(Material* material);
    // A new material with one pass of the registered shader of that name (none when
    // there is no such shader); not kept here nor registered.
    Made<Material> createMaterial(const String& materialName, const String& shaderName);

    // Readers of material files. What they return belongs to the caller.
    Made<Shader> createShaderFromXMLNode(TiXmlNode* node);
    Shader* setShaderFromXMLNode(TiXmlNode* node);
    Made<Cubemap> cubemapFromXMLNode(TiXmlNode* node);
    Made<Material> materialFromXMLNode(TiXmlNode* node);
    std::vector<Made<Material>> loadMaterialsFromFile(const String& path);

    bool premultiplyAlphaOnLoad = false;

private:
    // The hub's renderer and resource registry, which the manager and its file readers use.
    static Renderer* renderer();
    static ResourceManager* registry();
    Texture* keep(Texture* texture);
    void forgetTexture(Texture* texture);
    void forgetMaterial(Material* material);
    void forgetShader(Shader* shader);

    // Watched, each by its list's watches.
    std::vector<Texture*> textures;
    std::vector<Material*> materials;
    std::vector<Shader*> shaders;
    Followed<&MaterialManager::forgetTexture> textureWatches{this};
    Followed<&MaterialManager::forgetMaterial> materialWatches{this};
    Followed<&MaterialManager::forgetShader> shaderWatches{this};
    // The hub's modules, which live as long as the hub.
    std::vector<KorvidShaderModule*> shaderModules;
};

} // namespace Korvid
