#pragma once

#include "KorvEntity.h"

namespace Korvid {

// Only the screen's sources include this, and only its library is built with
// KORV_COUNT_PARENT_LINKS (in test builds): the count costs nothing elsewhere, and every
// definition of the fold is the same.
template <class Node, class Own, class Join, class Climbs>
auto Entity::foldParents(Node* node, Own own, Join join, Climbs climbs, unsigned int levels) -> decltype(own(node))
{
    auto value = own(node);
    Node* parent = node->parentEntity;
    if (!parent || levels <= 1 || !climbs(parent))
        return value;
#ifdef KORV_COUNT_PARENT_LINKS
    ++linksFollowed;
#endif
    return join(value, foldParents(parent, own, join, climbs, levels - 1));
}

} // namespace Korvid
