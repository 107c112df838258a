#pragma once

#include "KorvShaderBinding.h"
#include "KorvWatched.h"

#include <vector>

namespace Korvid {

class GLSLShader;

// A texture given to a GLSL shader under a sampler name.
struct GLSLTextureBinding {
    Watched<Texture> texture;
    String name;
};

// A cube map given to a GLSL shader under a sampler name.
struct GLSLCubemapBinding {
    Watched<Cubemap> cubemap;
    String name;
};

// A material's or a mesh's values for one GLSL shader. The textures and cube maps
// it names are not owned (and read null once deleted); the values of the parameters it
// parses are.
class GLSLShaderBinding : public ShaderBinding {
public:
    explicit GLSLShaderBinding(GLSLShader* shader);
    ~GLSLShaderBinding() override;

    // The texture of the first entry with that name, or null.
    Texture* getTexture(const String& name) override;
    // Removes the first entry with that name.
    void clearTexture(const String& name) override;
    // Appends, even when an entry of that name exists.
    void addTexture(const String& name, Texture* texture) override;
    // Appends a local parameter holding the value parsed from the text (none for an
    // unknown type); an existing parameter of that name is not looked for.
    void addParam(const String& typeName, const String& name, const String& valueText) override;
    void addCubemap(const String& name, Cubemap* cubemap) override;

    std::vector<GLSLTextureBinding> textures;
    std::vector<GLSLCubemapBinding> cubemaps;
    Watched<GLSLShader> glslShader;

private:
    std::vector<GLSLTextureBinding>::iterator findTexture(const String& name);
};

} // namespace Korvid
