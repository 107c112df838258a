#include "KorvUITree.h"

#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvMaterialManager.h"
#include "KorvScreenImage.h"
#include "KorvScreenLabel.h"
#include "KorvTween.h"
#include "KorvUIBox.h"
#include "KorvUIDeferredDeletion.h"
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
    const double skinTop = UITheme::number("uiTreeCellSelectorSkinT");
    const double skinRight = UITheme::number("uiTreeCellSelectorSkinR");
    const double skinBottom = UITheme::number("uiTreeCellSelectorSkinB");
    const double skinLeft = UITheme::number("uiTreeCellSelectorSkinL");
    selectorPadding = UITheme::number("uiTreeCellSelectorSkinPadding");
    const String selectorSkin = UITheme::text("uiTreeCellSelectorSkin");

    labelEntity = new ScreenLabel(text, fontSize, fontName, 0, false);
    labelEntity->setColor(fontColor);

    cellShape = new ScreenShape(SHAPE_RECT, rowWidth, cellHeight);
    cellShape->setPositionMode(POSITION_TOPLEFT);
    cellShape->setPosition(-indent, 0);
    cellShape->setColor(Color(1.0, 1.0, 1.0, 0.0));
    addChild(cellShape);

    selectorBox = new UIBox(selectorSkin, skinTop, skinRight, skinBottom, skinLeft, rowWidth + 2 * selectorPadding,
        cellHeight + 2 * selectorPadding);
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
    labelEntity->setPosition(
        arrowImage->getWidth() + iconImage->getWidth() + 3 * cellPadding, std::trunc((cellHeight - fontSize) / 2) - 2);

    arrowImage->addEventListener(this, EVENT_MOUSEDOWN);
    arrowImage->processInputEvents = true;
    for (int code : {EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEMOVE, EVENT_MOUSEDOWN, EVENT_DOUBLECLICK})
        cellShape->addEventListener(this, code);
    cellShape->processInputEvents = true;

    setPositionMode(POSITION_CENTER);
    refreshTree();
}

UITree::~UITree()
{
    delete arrowTween;
    std::vector<UITree*> children;
    children.swap(treeChildren);
    for (UITree* child : children)
        delete child;
    delete labelEntity;
    delete cellShape;
    delete selectorBox;
    delete arrowImage;
    delete iconImage;
}

UITree* UITree::addTreeChild(String icon, String text, void* data)
{
    auto* child = new UITree(icon, text, rowWidth, indent + CHILD_INDENT);
    child->setUserData(data);
    addChild(child);
    child->setParent(this);
    for (int code : TREE_EVENT_CODES)
        child->addEventListener(this, code);
    treeChildren.push_back(child);
    refreshTree();
    return child;
}

void UITree::detachChild(UITree* child)
{
    removeChild(child);
    child->removeAllHandlersForListener(this);
    child->parent = nullptr;
}

void UITree::removeTreeChild(UITree* child)
{
    const auto found = std::find(treeChildren.begin(), treeChildren.end(), child);
    if (found == treeChildren.end())
        return;
    forgetSelectionWithin(child);
    detachChild(child);
    treeChildren.erase(found);
    UIDeferredDeletion::deleteWidget(child);
    refreshTree();
}

void UITree::clearTree()
{
    std::vector<UITree*> children;
    children.swap(treeChildren);
    for (UITree* child : children) {
        forgetSelectionWithin(child);
        detachChild(child);
        UIDeferredDeletion::deleteWidget(child);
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
            top->selectedNode = nullptr;
            return;
        }
    }
}

void UITree::turnArrowTowards(double target)
{
    const bool turning = arrowTween && !arrowTween->isComplete();
    if (turning ? arrowTarget == target : handleRotation == target)
        return;
    delete arrowTween;
    arrowTarget = target;
    arrowTween = new Tween(&handleRotation, Tween::EASE_INQUAD, handleRotation, target, ARROW_SECONDS, false, true);
    arrowTween->addEventListener(this, EVENT_DISPATCHER_DESTROYED);
}

void UITree::stackChildren()
{
    if (collapsed) {
        for (UITree* child : treeChildren) {
            child->visible = false;
            child->enabled = false;
        }
        treeHeight = 0;
        return;
    }
    double y = std::trunc(cellHeight);
    for (UITree* child : treeChildren) {
        child->visible = true;
        child->enabled = true;
        child->setPosition(CHILD_OFFSET_X, y);
        y = std::trunc(child->treeHeight + cellHeight + y);
    }
    treeHeight = y - cellHeight;
}

void UITree::refreshTree()
{
    turnArrowTowards(collapsed ? 0 : 90);
    stackChildren();
    height = treeHeight + cellHeight;
    width = rowWidth;
    setHitbox(rowWidth, height);
    selectorBox->visible = selected;
    UIDeferredDeletion::dispatchFrom(this, new UITreeEvent(), UITREEEVENT_NEED_REFRESH);
}

void UITree::toggleCollapsed()
{
    collapsed = !collapsed;
    refreshTree();
    UIDeferredDeletion::dispatchFrom(this, new UITreeEvent(), UITREEEVENT_NEED_REFRESH);
}

void UITree::setSelected()
{
    selected = true;
    refreshTree();
    if (!parent) {
        selectedNode = this;
        clearSelection(this);
    }
    report(UITREEEVENT_SELECTED, this);
}

void UITree::clearSelection(UITree* except)
{
    if (!except)
        return;
    if (this != except) {
        selected = false;
        refreshTree();
    }
    // Listeners of the layouts may change the child list: the bound is read at every step.
    for (size_t i = 0; i < treeChildren.size(); ++i)
        treeChildren[i]->clearSelection(except);
}

void UITree::takeSelection(UITree* node)
{
    selectedNode = node;
    if (node)
        clearSelection(node);
    report(UITREEEVENT_SELECTED, node);
}

void UITree::report(int code, UITree* node)
{
    UIDeferredDeletion::dispatchFrom(this, new UITreeEvent(node), code);
}

UITree* UITree::getTreeChild(int index) const
{
    if (index < 0 || index >= getNumTreeChildren())
        return nullptr;
    return treeChildren[static_cast<size_t>(index)];
}

void UITree::setIcon(const String& path)
{
    iconImage->setTexture(CoreServices::getInstance()->getMaterialManager()->createTextureFromFile(path, false, true));
}

void UITree::setLabelText(const String& text)
{
    labelText = text;
    labelEntity->setText(text);
}

void UITree::Resize(double newWidth)
{
    rowWidth = newWidth;
    selectorBox->resizeBox(newWidth + 2 * selectorPadding, cellHeight + 2 * selectorPadding);
    cellShape->setShapeSize(newWidth, cellHeight);
    for (UITree* child : treeChildren)
        child->Resize(newWidth);
}

void UITree::Update()
{
    arrowImage->setRotation(handleRotation);
    arrowImage->visible = !treeChildren.empty();
}

bool UITree::isTreeChild(const EventDispatcher* dispatcher) const
{
    return std::find(treeChildren.begin(), treeChildren.end(), dispatcher) != treeChildren.end();
}

void UITree::handleEvent(Event* event)
{
    const EventDispatcher* source = event->getDispatcher();
    if (arrowTween && source == arrowTween) {
        if (event->getEventCode() == EVENT_DISPATCHER_DESTROYED)
            arrowTween = nullptr;
    } else if (source == arrowImage) {
        toggleCollapsed();
    } else if (source == cellShape) {
        if (auto* input = dynamic_cast<InputEvent*>(event))
            handleCellInput(event->getEventCode(), input->getMousePosition());
    } else if (isTreeChild(source)) {
        handleChildEvent(event);
    }
}

void UITree::handleCellInput(int code, Vector2 mousePosition)
{
    switch (code) {
    case EVENT_MOUSEDOWN:
        setSelected();
        pressed = true;
        pressPosition = mousePosition;
        break;
    case EVENT_MOUSEUP:
        setSelected();
        pressed = false;
        dragStarted = false;
        break;
    case EVENT_MOUSEMOVE:
        if (pressed && !dragStarted && singleDistance(pressPosition, mousePosition) > DRAG_DISTANCE) {
            dragStarted = true;
            report(UITREEEVENT_DRAG_STARTED, this);
        }
        break;
    case EVENT_DOUBLECLICK:
        report(UITREEEVENT_EXECUTED, this);
        break;
    case EVENT_MOUSEUP_OUTSIDE:
        pressed = false;
        dragStarted = false;
        break;
    default:
        break;
    }
}

void UITree::handleChildEvent(Event* event)
{
    // Anyone may dispatch from a node: an event of another class carries no node.
    auto* treeEvent = dynamic_cast<UITreeEvent*>(event);
    UITree* node = treeEvent ? treeEvent->treeNode : nullptr;
    switch (event->getEventCode()) {
    case UITREEEVENT_NEED_REFRESH:
        refreshTree();
        break;
    case UITREEEVENT_SELECTED:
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
