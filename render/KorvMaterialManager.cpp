#include "KorvMaterialManager.h"

namespace Korvid {

void MaterialManager::Update(int)
{
}

void MaterialManager::addShaderModule(KorvidShaderModule* module)
{
    shaderModules.push_back(module);
}

} // namespace Korvid
