#pragma once

#include "KorvMade.h"
#include "KorvProgramParam.h"
#include "KorvShader.h"
#include "KorvShaderBinding.h"

#include <string>
#include <utility>
#include <vector>

namespace KorvTest {

// A binding that keeps a typed value for every parameter it is given, as a module's
// binding does, and records what reached it in order: parameters as "name:type=value",
// textures and cube maps by name.
class RecordingBinding : public Korvid::ShaderBinding {
public:
    explicit RecordingBinding(Korvid::Shader* shader)
        : ShaderBinding(shader)
    {
    }

    void addParam(const Korvid::String& typeName, const Korvid::String& name, const Korvid::String& valueText) override
    {
        params.push_back(name.contents + ":" + typeName.contents + "=" + valueText.contents);
        const int32_t type = Korvid::ProgramParam::paramTypeForName(typeName);
        addOwnedLocalParam(name, Korvid::ProgramParam::createSharedValue(type, valueText), type);
    }
    void addTexture(const Korvid::String& name, Korvid::Texture* texture) override
    {
        textures.push_back({name.contents, texture});
    }
    void addCubemap(const Korvid::String& name, Korvid::Cubemap* cubemap) override
    {
        cubemaps.push_back({name.contents, cubemap});
    }

    std::vector<std::string> params;
    std::vector<std::pair<std::string, Korvid::Texture*>> textures;
    std::vector<std::pair<std::string, Korvid::Cubemap*>> cubemaps;
};

// A module's shader whose bindings record what reaches them.
class RecordingShader : public Korvid::Shader {
public:
    RecordingShader()
        : Shader(MODULE_SHADER)
    {
    }
    Korvid::Made<Korvid::ShaderBinding> createBinding() override { return new RecordingBinding(this); }
};

} // namespace KorvTest
