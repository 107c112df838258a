/*
 * Holds the textures, cube maps and parsed parameters that are set on one GLSL shader by name.
 * Lookup is a linear search in the order of adding, so with two textures under one name getTexture
 * answers the earlier one, and clearing that one uncovers the other.
 */
#include "KorvGLSLShaderBinding.h"

#include "KorvCubemap.h"
#include "KorvGLSLShader.h"
#include "KorvProgramParam.h"
#include "KorvTexture.h"

#include <algorithm>

namespace Korvid {

GLSLShaderBinding::GLSLShaderBinding(GLSLShader* shader)
    : ShaderBinding(shader)
    , glslShader(shader)
{
}

GLSLShaderBinding::~GLSLShaderBinding() = default;

std::vector<GLSLTextureBinding>::iterator GLSLShaderBinding::findTexture(const String& name)
{
    return std::find_if(
        textures.begin(), textures.end(), [&](const GLSLTextureBinding& entry) { return entry.name == name; });
}

Texture* GLSLShaderBinding::getTexture(const String& name)
{
    auto found = findTexture(name);
    return found == textures.end() ? nullptr : found->texture;
}

void GLSLShaderBinding::clearTexture(const String& name)
{
    auto found = findTexture(name);
    if (found != textures.end())
        textures.erase(found);
}

void GLSLShaderBinding::addTexture(const String& name, Texture* texture)
{
    textures.push_back({texture, name});
}

void GLSLShaderBinding::addCubemap(const String& name, Cubemap* cubemap)
{
    cubemaps.push_back({cubemap, name});
}

void GLSLShaderBinding::addParam(const String& typeName, const String& name, const String& valueText)
{
    // The type found here is stored beside the value; a binding whose type differs from the
    // declared one is not uploaded when the shader is applied.
    const int32_t paramType = ProgramParam::paramTypeForName(typeName);
    addOwnedLocalParam(name, ProgramParam::createSharedValue(paramType, valueText), paramType);
}

} // namespace Korvid
