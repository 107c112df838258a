/*
 * Stores the type that a resource is constructed with.
 */
#include "KorvResource.h"

#include "KorvObjectLife.h"

namespace Korvid {

Resource::Resource(int32_t type)
    : resourceType(type)
{
}

Resource::~Resource() = default;

} // namespace Korvid
