#pragma once

#include "KorvEvent.h"
#include "KorvWatched.h"

#include <cstdint>

namespace Korvid {

class UITree;

// The codes with which tree nodes report to their parents and to outside listeners.
enum UITreeEventCode : int {
    // The sender was just laid out; its height may have changed. Carries no node.
    UITREEEVENT_NEED_REFRESH = 2816,
    UITREEEVENT_SELECTED = 2817,
    // A double click on a node's cell.
    UITREEEVENT_EXECUTED = 2818,
    // The mouse moved more than 5 units from a press on a node's cell.
    UITREEEVENT_DRAG_STARTED = 2819,
};

// A tree report. Built with a node, it carries that node (not owned; null once it is deleted)
// and the type name "UITreeEvent"; built without, it carries none and an empty type name.
class UITreeEvent : public Event {
public:
    UITreeEvent();
    explicit UITreeEvent(UITree* node);
    ~UITreeEvent() override;

    Watched<UITree> treeNode;

    // True the first time a node asks in a send, false for the same node after that in that send:
    // a parent registered on its child more than once answers each report of it once, so the
    // climbs to the root stay one per report; every send of a reused event is a report.
    bool firstAnswerBy(UITree* node);

private:
    Watched<UITree> answeredBy;
    std::uint64_t answeredSend = 0;
};

} // namespace Korvid
