#include "KorvUITreeEvent.h"

#include "KorvUITree.h"

namespace Korvid {

UITreeEvent::UITreeEvent() = default;

UITreeEvent::UITreeEvent(UITree* node)
    : treeNode(node)
{
    eventType = "UITreeEvent";
}

UITreeEvent::~UITreeEvent() = default;

} // namespace Korvid
