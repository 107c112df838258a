#pragma once

#include "KorvMade.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"
#include "KorvWatched.h"

#include <vector>

namespace Korvid {

class FixedShaderBinding;

// The fixed-function shader: the renderer binds the binding's diffuse texture and
// uses no program.
class FixedShader : public Shader {
public:
    FixedShader();
    ~FixedShader() override;

    Made<ShaderBinding> createBinding() override;
};

// A fixed-function pass's textures and cube maps; names and parameters are ignored.
class FixedShaderBinding : public ShaderBinding {
public:
    explicit FixedShaderBinding(FixedShader* shader);
    ~FixedShaderBinding() override;

    void addTexture(const String& name, Texture* texture) override;
    void addParam(const String& typeName, const String& name, const String& valueText) override;
    void addCubemap(const String& name, Cubemap* cubemap) override;

    // The first texture added, or null (also once it was deleted).
    Texture* getDiffuseTexture() const { return textures.empty() ? nullptr : textures.front().get(); }

    std::vector<Watched<Texture>> textures;
    std::vector<Watched<Cubemap>> cubemaps;
    Watched<FixedShader> fixedShader;
};

} // namespace Korvid
