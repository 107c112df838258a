/*
 * Tags the base resource as a cubemap and leaves the six face arguments unused.
 */
#include "KorvCubemap.h"

namespace Korvid {

Cubemap::Cubemap(Texture*, Texture*, Texture*, Texture*, Texture*, Texture*)
    : Resource(RESOURCE_CUBEMAP)
{
}

Cubemap::~Cubemap() = default;

} // namespace Korvid
