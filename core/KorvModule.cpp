#include "KorvModule.h"

namespace Korvid {

void KorvidModule::Update(double)
{
}

KorvidShaderModule::KorvidShaderModule()
{
    type = TYPE_SHADER;
    _requiresUpdate = false;
}

} // namespace Korvid
