/*
 * Tags a tree report with its node and remembers who answered it.
 */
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

bool UITreeEvent::firstAnswerBy(UITree* node)
{
    // Both must match: asking twice in send 7 gives true, then false.
    if (answeredBy == node && answeredSend == getSendSerial())
        return false;
    answeredBy = node;
    answeredSend = getSendSerial();
    return true;
}

} // namespace Korvid
