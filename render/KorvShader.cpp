/*
 * Tags the resource as a shader and keeps its kind; reloading does nothing by default.
 */
#include "KorvShader.h"

namespace Korvid {

Shader::Shader(int32_t shaderType)
    : Resource(RESOURCE_SHADER)
    , type(shaderType)
{
}

Shader::~Shader() = default;

void Shader::reload() {}

} // namespace Korvid
