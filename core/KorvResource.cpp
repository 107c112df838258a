#include "KorvResource.h"

namespace Korvid {

Resource::Resource(int32_t type)
    : resourceType(type)
{
}

Resource::~Resource() = default;

} // namespace Korvid
