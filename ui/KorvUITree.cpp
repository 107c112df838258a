/*
 * Builds, stacks and deletes the rows of a collapsible tree and carries their events upward. Mouse
 * input on a row's arrow or cell enters handleEvent and ends in a toggle, a selection or a report.
 * A child's report enters the same method and leads to this node's own layout, to a selection at
 * the root or to an onward report. Toggling, selecting, adding and removing all go through layOut,
 * which leaves each placed child's top and height in the child for later comparison. Since a
 * dispatch may end the node, code that continues after one first checks a returned bool or a
 * Watched pointer.
 */
#include "KorvUITree.h"

#include "KorvCoreServices.h"
#include "KorvDeferredDeletion.h"
#include "KorvInputEvent.h"
#include "KorvLogger.h"
#include "KorvMaterialManager.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvTween.h"
#include "KorvUIBox.h"
#include "KorvUITheme.h"
#include "KorvUITreeEvent.h"

#include <algorithm>
#include <cmath>

namespace Korvid {

namespace {

// The arrow turns in 0.2 s, a single-precision constant.
constexpr double ARROW_SECONDS = static_cast<double>(0.2f);
constexpr double CHILD_OFFSET_X = 10;
constexpr double CHILD_INDENT = 11;
constexpr float DRAG_DISTANCE = 5.0f;
// These are the codes a node listens for on each child; handleChildEvent needs a case for each of
// them.
constexpr int TREE_EVENT_CODES[] = {
    UITREEEVENT_NEED_REFRESH, UITREEEVENT_SELECTED, UITREEEVENT_EXECUTED, UITREEEVENT_DRAG_STARTED};

// The distance between two points, squared and rooted in single precision.
float singleDistance(Vector2 from, Vector2 to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

} // namespace

UITree::UITree(String icon, String text, double width, double indent)
    : labelText(text)
    , rowWidth(width)
    , indent(indent)
{
    processInputEvents = true;

    fontName = UITheme::text("uiDefaultFontName");
    cellPadding = UITheme::number("uiTreeCellPadding");
    cellHeight = UITheme::number("uiTreeCellHeight");
    fontSize = UITheme::fontSize("uiDefaultFontSize");
    arrowImagePath = UITheme::text("uiTreeArrowIconImage");
    const Color fontColor = UITheme::color("uiTreeFontColor");
    const UISkinInsets insets = UITheme::skinInsets("uiTreeCellSelectorSkin");
    selectorPadding = UITheme::number("uiTreeCellSelectorSkinPadding");
    const String selectorSkin = UITheme::text("uiTreeCellSelectorSkin");

    labelEntity = new ScreenLabel(text, fontSize, fontName, 0, false);
    labelEntity->setColor(fontColor);

    cellShape = new ScreenShape(SHAPE_RECT, rowWidth, cellHeight);
    cellShape->setPositionMode(POSITION_TOPLEFT);
    // Each level moves a node 10 to the right while its indent grows by 11. Shifting the cell back
    // by the indent makes rows of every depth start near the root's left edge: two levels down, 20
    // - 22 = -2.
    cellShape->setPosition(-indent, 0);
    // Alpha 0 keeps the shape unseen; it is there to receive the mouse events of the row.
    cellShape->setColor(Color(1.0, 1.0, 1.0, 0.0));
    addChild(cellShape);

    selectorBox = new UIBox(selectorSkin, insets.top, insets.right, insets.bottom, insets.left,
        rowWidth + 2 * selectorPadding, cellHeight + 2 * selectorPadding);
    selectorBox->setPosition(-indent - selectorPadding, -selectorPadding);
    selectorBox->visible = false;
    addChild(selectorBox);

    arrowImage = new ScreenImage(arrowImagePath);
    arrowImage->setPosition(cellPadding, (cellHeight - arrowImage->getHeight()) / 2);
    addChild(arrowImage);

    iconImage = new ScreenImage(icon);
    addChild(iconImage);
    iconImage->setPosition(arrowImage->getWidth() + 2 * cellPadding, (cellHeight - iconImage->getHeight()) / 2);

    addChild(labelEntity);
    // With a cell height of 20 and a font size of 13, the label's y is trunc(3.5) - 2 = 1.
    labelEntity->setPosition(
        arrowImage->getWidth() + iconImage->getWidth() + 3 * cellPadding, std::trunc((cellHeight - fontSize) / 2) - 2);

    arrowImage->addEventListener(this, EVENT_MOUSEDOWN);
    arrowImage->processInputEvents = true;
    for (int code : {EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEMOVE, EVENT_MOUSEDOWN, EVENT_DOUBLECLICK})
        cellShape->addEventListener(this, code);
    cellShape->processInputEvents = true;

    setPositionMode(POSITION_CENTER);
    // No parent listens yet, so this layout only gives the node its first size; addTreeChild lays
    // the parent out afterwards.
    refreshTree();
}

UITree::~UITree()
{
    announceEnd();
    // One at a time: the end of one may reach code that deletes another.
    while (!treeChildren.empty()) {
        UITree* child = treeChildren.back();
        treeChildren.pop_back();
        childWatch.unwatch(child);
        delete child;
    }
}

UITree* UITree::addTreeChild(String icon, String text, void* data)
{
    auto* child = new UITree(icon, text, rowWidth, indent + CHILD_INDENT);
    child->setUserData(data);
    addChild(child);
    child->parent = this;
    for (int code : TREE_EVENT_CODES)
        child->addEventListener(this, code);
    // Taken before the push, the size is the index the child is about to get, which findTreeChild
    // relies on.
    child->childSlot = treeChildren.size();
    treeChildren.push_back(child);
    childWatch.watch(child);
    // Listeners of the layout may delete the new child; the caller then gets null instead of a
    // dangling pointer.
    const Watched<UITree> made(child);
    refreshTree();
    return made;
}

void UITree::setParent(UITree* newParent)
{
    // The climb starts at the new parent itself. With A above B above C, giving A the parent C
    // meets C, B, then A and is refused; accepting it would make root() loop forever. Null skips
    // the loop and clears the link.
    for (const UITree* node = newParent; node; node = node->parent) {
        if (node == this) {
            Logger::log("UITree: refused a parent below the node itself\n");
            return;
        }
    }
    parent = newParent;
}

void UITree::detachChild(UITree* child)
{
    // Deletion may be put off, so the child can live on for a while: it must no longer be watched,
    // drawn or heard by this node.
    childWatch.unwatch(child);
    removeChild(child);
    child->removeAllHandlersForListener(this);
    child->parent.reset();
}

void UITree::forgetChild(UITree* child)
{
    const auto found = std::find(treeChildren.begin(), treeChildren.end(), child);
    if (found == treeChildren.end())
        return;
    // Later children move down one place and their slots must follow: after slot 1 goes, the
    // former slots 2 and 3 become 1 and 2.
    for (auto later = treeChildren.erase(found); later != treeChildren.end(); ++later)
        --(*later)->childSlot;
}

void UITree::removeTreeChild(UITree* child)
{
    // Only addresses are compared here, so a pointer that is not listed is never read through.
    if (std::find(treeChildren.begin(), treeChildren.end(), child) == treeChildren.end())
        return;
    // A deferred deletion leaves the child alive for now, so the root's Watched link would not yet
    // clear by itself.
    forgetSelectionWithin(child);
    detachChild(child);
    forgetChild(child);
    // Listeners of the child's end may delete this node.
    const Watched<UITree> self(this);
    DeferredDeletion::deleteNowOrLater(child);
    if (self)
        refreshTree();
}

void UITree::clearTree()
{
    // One at a time: the end of one may reach code that deletes another, or this node.
    const Watched<UITree> self(this);
    while (self && !treeChildren.empty()) {
        UITree* child = treeChildren.back();
        // Taking children from the back leaves the slots of the remaining ones correct, so no
        // renumbering is needed.
        treeChildren.pop_back();
        forgetSelectionWithin(child);
        detachChild(child);
        DeferredDeletion::deleteNowOrLater(child);
    }
}

UITree* UITree::root()
{
    UITree* node = this;
    while (node->parent)
        node = node->parent;
    return node;
}

void UITree::forgetSelectionWithin(UITree* child)
{
    UITree* top = root();
    for (UITree* node = top->selectedNode; node; node = node->parent) {
        if (node == child) {
            top->selectedNode.reset();
            return;
        }
    }
}

void UITree::turnArrowTowards(double target)
{
    const bool turning = arrowTween && !arrowTween->isComplete();
    // A running tween is judged by where it heads, a resting arrow by where it stands. At 40
    // degrees on the way to 90, another layout asking for 90 changes nothing, while a collapse
    // starts a new turn from 40 to 0.
    if (turning ? arrowTarget == target : handleRotation == target)
        return;
    arrowTarget = target;
    arrowTween.reset(
        new Tween(&handleRotation, Tween::EASE_INQUAD, handleRotation, target, ARROW_SECONDS, false, true));
}

void UITree::placeChild(UITree* child, double y)
{
    child->visible = !collapsed;
    child->enabled = !collapsed;
    // A hidden child keeps its old stacked values; expanding again goes through stackChildren,
    // which renews them.
    if (collapsed)
        return;
    child->setPosition(CHILD_OFFSET_X, y);
    child->stackedTop = y;
    child->stackedTreeHeight = child->treeHeight;
}

void UITree::stackChildren()
{
    // With a cell height of 20 and two collapsed children, the tops are 20 and 40 and y ends at
    // 60, so treeHeight is 40 and layOut makes the node 60 high. A child with a treeHeight of 40
    // would take 60 instead of 20.
    double y = std::trunc(cellHeight);
    for (UITree* child : treeChildren) {
        placeChild(child, y);
        if (!collapsed)
            y = std::trunc(child->treeHeight + cellHeight + y);
    }
    treeHeight = collapsed ? 0 : y - cellHeight;
}

void UITree::refreshTree()
{
    layOut(nullptr);
}

bool UITree::layOut(UITree* reportingChild)
{
    turnArrowTowards(collapsed ? 0 : 90);
    // A child that merely changed its highlight reports an unchanged height, so its siblings need
    // not move and this node's treeHeight still holds.
    const bool keepsStack =
        reportingChild && (collapsed || reportingChild->treeHeight == reportingChild->stackedTreeHeight);
    if (keepsStack)
        placeChild(reportingChild, reportingChild->stackedTop);
    else
        stackChildren();
    height = treeHeight + cellHeight;
    width = rowWidth;
    setHitbox(rowWidth, height);
    if (selectorBox)
        selectorBox->visible = selected;
    return dispatchOwnEvent(new UITreeEvent(), UITREEEVENT_NEED_REFRESH);
}

void UITree::toggleCollapsed()
{
    collapsed = !collapsed;
    if (layOut(nullptr))
        dispatchOwnEvent(new UITreeEvent(), UITREEEVENT_NEED_REFRESH);
}

void UITree::setSelected()
{
    // Set before the layout, which shows the highlight from this flag.
    selected = true;
    if (!layOut(nullptr))
        return;
    // The root has no parent to take its selection, so it does here what takeSelection does for a
    // report from below.
    if (!parent) {
        selectedNode = this;
        if (!deselectAllBut(this))
            return;
    }
    report(UITREEEVENT_SELECTED, this);
}

void UITree::clearSelection(UITree* except)
{
    deselectAllBut(except);
}

// The kept node is skipped but its descendants are still visited, so selecting a node also clears
// a selected child below it.
bool UITree::deselectAllBut(UITree* except)
{
    if (!except)
        return true;
    // Only a node whose selection changes lays out: each layout climbs to the root.
    if (this != except && selected) {
        selected = false;
        if (!layOut(nullptr))
            return false;
    }
    // Listeners of the layouts may change the child list or delete any node: the bound is read
    // at every step.
    const Watched<UITree> self(this);
    for (size_t i = 0; self && i < treeChildren.size(); ++i)
        treeChildren[i]->deselectAllBut(except);
    return self != nullptr;
}

void UITree::takeSelection(UITree* node)
{
    // A null node, from a selection event that carries none, empties the selection, deselects
    // nothing and is still reported.
    selectedNode = node;
    if (node && !deselectAllBut(node))
        return;
    report(UITREEEVENT_SELECTED, node);
}

bool UITree::report(int code, UITree* node)
{
    return dispatchOwnEvent(new UITreeEvent(node), code);
}

UITree* UITree::getTreeChild(int index) const
{
    if (index < 0 || index >= getNumTreeChildren())
        return nullptr;
    return treeChildren[static_cast<size_t>(index)];
}

void UITree::setIcon(const String& path)
{
    if (iconImage)
        iconImage->setTexture(
            CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(path, false, true));
}

void UITree::setLabelText(const String& text)
{
    labelText = text;
    if (labelEntity)
        labelEntity->setText(text);
}

void UITree::Resize(double newWidth)
{
    rowWidth = newWidth;
    if (selectorBox)
        selectorBox->resizeBox(newWidth + 2 * selectorPadding, cellHeight + 2 * selectorPadding);
    if (cellShape)
        cellShape->setShapeSize(newWidth, cellHeight);
    for (UITree* child : treeChildren)
        child->Resize(newWidth);
}

void UITree::Update()
{
    if (!arrowImage)
        return;
    // The tween changes only handleRotation; the image follows at the next Update.
    arrowImage->setRotation(handleRotation);
    arrowImage->visible = !treeChildren.empty();
}

UITree* UITree::findTreeChild(const EventDispatcher* dispatcher) const
{
    auto* node = dynamic_cast<const UITree*>(dispatcher);
    // A slot is only a hint: a node removed from here or listed under another parent may hold a
    // number valid in this list. Comparing the entry itself rejects it, without searching the
    // list.
    if (!node || node->childSlot >= treeChildren.size() || treeChildren[node->childSlot] != node)
        return nullptr;
    return treeChildren[node->childSlot];
}

void UITree::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    if (source == arrowImage) {
        toggleCollapsed();
    } else if (source == cellShape) {
        if (auto* input = InputEvent::of(event))
            handleCellInput(event->getEventCode(), input->getMousePosition());
    } else if (UITree* child = findTreeChild(source)) {
        handleChildEvent(child, event);
    }
}

void UITree::handleCellInput(int code, Vector2 mousePosition)
{
    switch (code) {
    case EVENT_MOUSEDOWN:
        // State is written before setSelected, whose listeners may delete this node.
        pressed = true;
        pressPosition = mousePosition;
        setSelected();
        break;
    case EVENT_MOUSEUP:
        pressed = false;
        dragStarted = false;
        setSelected();
        break;
    case EVENT_MOUSEMOVE:
        // The distance must exceed 5: from (10, 10), a move to (13, 14) is exactly 5 and starts
        // nothing, while (14, 14) is about 5.66 and does. dragStarted limits this to one report
        // per press.
        if (pressed && !dragStarted && singleDistance(pressPosition, mousePosition) > DRAG_DISTANCE) {
            dragStarted = true;
            report(UITREEEVENT_DRAG_STARTED, this);
        }
        break;
    case EVENT_DOUBLECLICK:
        report(UITREEEVENT_EXECUTED, this);
        break;
    case EVENT_MOUSEUP_OUTSIDE:
        // A release outside ends the press without selecting the row.
        pressed = false;
        dragStarted = false;
        break;
    default:
        break;
    }
}

void UITree::handleChildEvent(UITree* child, Event* event)
{
    // Anyone may dispatch from a node: an event of another class carries no node.
    auto* treeEvent = dynamic_cast<UITreeEvent*>(event);
    if (treeEvent && !treeEvent->firstAnswerBy(this))
        return;
    UITree* node = treeEvent ? treeEvent->treeNode : nullptr;
    switch (event->getEventCode()) {
    case UITREEEVENT_NEED_REFRESH:
        layOut(child);
        break;
    case UITREEEVENT_SELECTED:
        // Nodes in between pass on the node first reported, so the root learns which one was
        // selected, not which child passed it on.
        if (parent)
            report(UITREEEVENT_SELECTED, node);
        else
            takeSelection(node);
        break;
    case UITREEEVENT_EXECUTED:
    case UITREEEVENT_DRAG_STARTED:
        report(event->getEventCode(), node);
        break;
    default:
        break;
    }
}

} // namespace Korvid
