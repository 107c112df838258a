/*
 * Provides the shader for fixed-function passes: each binding it creates keeps textures and cube
 * maps in the order they were added, so the first texture added is the one drawn as the diffuse
 * texture.
 */
#include "KorvFixedShader.h"

#include "KorvCubemap.h"
#include "KorvTexture.h"

namespace Korvid {

FixedShader::FixedShader()
    : Shader(FIXED_SHADER)
{
}

FixedShader::~FixedShader() = default;

Made<ShaderBinding> FixedShader::createBinding()
{
    return new FixedShaderBinding(this);
}

FixedShaderBinding::FixedShaderBinding(FixedShader* shader)
    : ShaderBinding(shader)
    , fixedShader(shader)
{
}

FixedShaderBinding::~FixedShaderBinding() = default;

void FixedShaderBinding::addTexture(const String&, Texture* texture)
{
    textures.emplace_back(texture);
}

void FixedShaderBinding::addParam(const String&, const String&, const String&) {}

void FixedShaderBinding::addCubemap(const String&, Cubemap* cubemap)
{
    cubemaps.emplace_back(cubemap);
}

} // namespace Korvid
