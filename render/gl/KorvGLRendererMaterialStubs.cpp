#include "KorvGLRenderer.h"

// Material application is not drawn yet: these keep the renderer linkable until the
// material and shader operations are written.
namespace Korvid {

void OpenGLRenderer::applyMaterial(Material*, ShaderBinding*, unsigned int)
{
}

void OpenGLRenderer::clearShader()
{
}

} // namespace Korvid
