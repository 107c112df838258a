#include "KorvShaderBinding.h"

namespace Korvid {

ShaderBinding::ShaderBinding(Shader* owner) : shader(owner)
{
}

ShaderBinding::~ShaderBinding() = default;

Texture* ShaderBinding::getTexture(const String&)
{
    return nullptr;
}

void ShaderBinding::clearTexture(const String&)
{
}

void ShaderBinding::addTexture(const String&, Texture*)
{
}

void ShaderBinding::addParam(const String&, const String&, const String&)
{
}

void ShaderBinding::addCubemap(const String&, Cubemap*)
{
}

LocalShaderParam* ShaderBinding::addLocalParam(const String& name, void* data)
{
    auto param = std::make_unique<LocalShaderParam>();
    param->name = name;
    param->data = data;
    localParams.push_back(std::move(param));
    return localParams.back().get();
}

LocalShaderParam* ShaderBinding::getLocalParamByName(const String& name) const
{
    for (const auto& param : localParams) {
        if (param->name == name)
            return param.get();
    }
    return nullptr;
}

} // namespace Korvid
