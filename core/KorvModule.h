#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"
#include "KorvWatched.h"

#include <vector>

class TiXmlNode;

namespace Korvid {

class Material;
class Renderer;
class Resource;
class Shader;
class ShaderBinding;

enum ModuleType : int { TYPE_GENERIC = 0, TYPE_SHADER = 1 };

// An engine extension installed into the service hub. A module that asks for
// updates is given every frame's elapsed time in milliseconds. The hub does not own it, and
// forgets it when it ends.
class KorvidModule : public ObjectLife {
public:
    KorvidModule() = default;
    virtual ~KorvidModule() = default;

    virtual void Update(double elapsedMilliseconds);

    bool requiresUpdate() const { return _requiresUpdate; }
    int getType() const { return type; }

protected:
    int type = TYPE_GENERIC;
    bool _requiresUpdate = false;
};

// A module that reads shader program files and builds and applies shaders.
// It lists the shaders it made; they are not deleted with it, and leave it when deleted.
class KorvidShaderModule : public KorvidModule {
public:
    KorvidShaderModule();
    ~KorvidShaderModule() override = default;

    virtual bool acceptsExtension(const String& extension) = 0;
    virtual Resource* createProgramFromFile(const String& extension, const String& fullPath) = 0;
    virtual String getShaderType() = 0;
    virtual Shader* createShader(TiXmlNode* node) = 0;
    virtual bool applyShaderMaterial(
        Renderer* renderer, Material* material, ShaderBinding* localOptions, unsigned int shaderIndex) = 0;
    virtual void clearShader() = 0;
    virtual void reloadPrograms() = 0;

    // Whether this module created the shader.
    bool holdsShader(const Shader* shader) const;

protected:
    std::vector<Watched<Shader>> shaders;
};

} // namespace Korvid
