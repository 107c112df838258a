/*
 * Gives modules an update that does nothing, marks shader modules by type, and finds their shaders
 * by address.
 */
#include "KorvModule.h"

#include <algorithm>

namespace Korvid {

void KorvidModule::Update(double) {}

KorvidShaderModule::KorvidShaderModule()
{
    type = TYPE_SHADER;
    _requiresUpdate = false;
}

bool KorvidShaderModule::holdsShader(const Shader* shader) const
{
    return std::find(shaders.begin(), shaders.end(), shader) != shaders.end();
}

} // namespace Korvid
