#pragma once

#include "KorvEntity.h"

namespace Korvid {

// Only the screen's sources include this, and only its library is built with
// KORV_COUNT_PARENT_LINKS (in test builds): see KorvEntityFoldParents.h.
inline void Entity::countVisit()
{
#ifdef KORV_COUNT_PARENT_LINKS
    ++entitiesVisited;
#endif
}

template <class Holds, class Give>
void Entity::spreadDown(Spread spread, Holds holds, Give give)
{
    countVisit();
    const auto bit = static_cast<unsigned char>(spread);
    const bool held = holds(this);
    if (held && (settledSpreads & bit))
        return;
    if (!held) {
        // The entities that list this one may now hold another value than it.
        unsettle(spread);
        give(this);
    }
    for (Entity* child : children)
        child->spreadDown(spread, holds, give);
    settledSpreads |= bit;
}

} // namespace Korvid
