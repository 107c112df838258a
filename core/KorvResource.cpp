#include "KorvResource.h"

#include "KorvObjectLife.h"

namespace Korvid {

Resource::Resource(int32_t type)
    : resourceType(type)
{
}

Resource::~Resource()
{
    ObjectLife::ended(this);
}

} // namespace Korvid
