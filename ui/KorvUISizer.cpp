/*
 * Keeps two panes, a divider and a wider grab strip laid out around one split position.
 * updateSizer derives that position from mainSize and places the parts by it; new panes, drags and
 * resizes to a new size lead there. Helpers such as place and sizeShape turn lengths along the
 * axis into x or y, so the layout code serves both orientations. In a drag the strip begins and
 * ends the gesture while the mouse moves come from the shared input state, and handleEvent tells
 * the two sources apart by dispatcher.
 */
#include "KorvUISizer.h"

#include "KorvCore.h"
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvInputEvent.h"
#include "KorvScreenShape.h"

#include <cmath>

namespace Korvid {

namespace {
constexpr double STRIP_SIZE = 8;
constexpr int NORMAL_CURSOR = 0;
constexpr int HORIZONTAL_RESIZE_CURSOR = 4;
constexpr int VERTICAL_RESIZE_CURSOR = 5;

void setCursor(int kind)
{
    CoreServices::getInstance()->getCore()->setCursor(kind);
}

CoreInput* coreInputNow()
{
    return CoreServices::getInstance()->getCore()->getInput();
}

// Lengths that lay out alike: equal, or both no number.
bool sameLength(double a, double b)
{
    // NaN is unequal to itself, so without the second test a sizer of NaN size would be laid out
    // again at every Resize.
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

UISizer::UISizer(Axis axis, double sizerWidth, double sizerHeight, double mainSize, bool mainFirst)
    : mainSize(mainSize)
    , mainFirst(mainFirst)
    , axis(axis)
{
    width = sizerWidth;
    height = sizerHeight;
    const bool horizontal = axis == Axis::Horizontal;

    divider = new ScreenShape(SHAPE_RECT, horizontal ? 1 : width, horizontal ? height : 1);
    divider->setPositionMode(POSITION_TOPLEFT);
    divider->setColor(Color(0.0, 0.0, 0.0, 1.0));
    addChild(divider);

    paneHolder = new ScreenEntity();
    paneHolder->processInputEvents = true;
    addChild(paneHolder);

    grabStrip = new ScreenShape(SHAPE_RECT, horizontal ? STRIP_SIZE : width, horizontal ? height : STRIP_SIZE);
    grabStrip->setPositionMode(POSITION_TOPLEFT);
    grabStrip->blockMouseInput = true;
    addChild(grabStrip);
    for (int code :
        {EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEUP_OUTSIDE, EVENT_MOUSEOVER, EVENT_MOUSEOUT, EVENT_MOUSEMOVE})
        grabStrip->addEventListener(this, code);
    grabStrip->visible = false;

    coreInput = coreInputNow();

    grabStrip->processInputEvents = true;
    updateSizer();
}

// Each part takes itself out of the child list as it goes.
UISizer::~UISizer()
{
    announceEnd();
}

void UISizer::leaveHoldersAtEnd()
{
    // The flag is copied at the last moment, ahead of the base step, so the value ownsChildren has
    // at the end also decides for the panes.
    if (paneHolder)
        paneHolder->ownsChildren = ownsChildren;
    UIElement::leaveHoldersAtEnd();
}

double UISizer::along(Vector2 point) const
{
    return axis == Axis::Horizontal ? point.x : point.y;
}

double UISizer::length() const
{
    return axis == Axis::Horizontal ? width : height;
}

double UISizer::breadth() const
{
    return axis == Axis::Horizontal ? height : width;
}

void UISizer::place(ScreenEntity* entity, double offset) const
{
    if (!entity)
        return;
    if (axis == Axis::Horizontal)
        entity->setPosition(offset, 0);
    else
        entity->setPosition(0, offset);
}

void UISizer::sizeShape(ScreenShape* shape, double size) const
{
    if (!shape)
        return;
    const bool horizontal = axis == Axis::Horizontal;
    const double shapeWidth = horizontal ? size : breadth();
    const double shapeHeight = horizontal ? breadth() : size;
    // Rebuilding the shape is most of a layout's work; across the axis the size rarely changes.
    if (!sameLength(shape->getWidth(), shapeWidth) || !sameLength(shape->getHeight(), shapeHeight))
        shape->setShapeSize(shapeWidth, shapeHeight);
}

void UISizer::layPane(Watched<UIElement>& pane, double offset, double size)
{
    if (pane && pane->getParentEntity() != paneHolder)
        pane.reset();
    if (!pane)
        return;
    place(pane, offset);
    if (axis == Axis::Horizontal)
        pane->Resize(size, breadth());
    else
        pane->Resize(breadth(), size);
}

void UISizer::updateSizer()
{
    laidWidth = width;
    laidHeight = height;
    // With length 200 and mainSize 50 the split is 50 when the main pane is first: the panes take
    // 0 to 50 and 51 to 200, and the strip spans 46 to 54. When it is second the split is 150 and
    // the pane gets 49, since the divider's pixel comes out of the second pane.
    const double split = mainFirst ? mainSize : length() - mainSize;
    layPane(firstPane, 0, split);
    layPane(secondPane, split + 1, length() - split - 1);
    place(divider, split);
    sizeShape(divider, 1);
    place(grabStrip, split - STRIP_SIZE / 2);
    sizeShape(grabStrip, STRIP_SIZE);
}

void UISizer::Resize(double newWidth, double newHeight)
{
    width = newWidth;
    height = newHeight;
    dirtyMatrix(true);
    if (!sameLength(newWidth, laidWidth) || !sameLength(newHeight, laidHeight))
        updateSizer();
}

void UISizer::setPane(Watched<UIElement>& pane, UIElement* element)
{
    if (!paneHolder)
        return;
    const bool listed = element && element->getParentEntity() == paneHolder;
    if (!listed && !moveIntoHolder(element))
        return;
    // A widget going from one pane to the other is already listed, so it skips the move; without
    // the reset both panes would lay it out.
    Watched<UIElement>& otherPane = &pane == &firstPane ? secondPane : firstPane;
    if (element && otherPane == element)
        otherPane.reset();
    pane = element;
    updateSizer();
}

bool UISizer::moveIntoHolder(UIElement* element)
{
    // The former parent must be read before addChild, which repoints the link. The old list is
    // left after the add, so a refused widget has lost nothing.
    Entity* former = element ? element->getParentEntity() : nullptr;
    paneHolder->addChild(element);
    // The holder refuses the sizer itself or one of its ancestors (with a log line).
    if (element && element->getParentEntity() != paneHolder)
        return false;
    if (former)
        former->removeChild(element);
    return true;
}

void UISizer::setMainSize(double size)
{
    mainSize = size;
    updateSizer();
}

void UISizer::handleEvent(Event* event)
{
    const int code = event->getEventCode();
    if (event->getDispatcher() == grabStrip) {
        switch (code) {
        case EVENT_MOUSEDOWN:
            startDrag();
            break;
        case EVENT_MOUSEUP:
        case EVENT_MOUSEUP_OUTSIDE:
            endDrag();
            break;
        case EVENT_MOUSEMOVE:
        case EVENT_MOUSEOVER:
            setCursor(axis == Axis::Horizontal ? HORIZONTAL_RESIZE_CURSOR : VERTICAL_RESIZE_CURSOR);
            break;
        case EVENT_MOUSEOUT:
            setCursor(NORMAL_CURSOR);
            break;
        default:
            break;
        }
        return;
    }
    const InputEvent* input = InputEvent::of(event);
    if (!dragging || event->getDispatcher() != coreInput || code != EVENT_MOUSEMOVE || !input)
        return;
    // The size is worked out from the start of the drag, not from the last event, so small errors
    // do not add up. From size 50, a move of 30 gives 80 for a main pane in front and 20 for one
    // behind.
    const double moved = along(input->getMousePosition()) - dragStartMouse;
    setMainSize(mainFirst ? dragStartMainSize + moved : dragStartMainSize - moved);
}

void UISizer::startDrag()
{
    CoreInput* input = coreInputNow();
    // A second press during a drag adds no second listener but does restart the measurement from
    // the current mouse position and size.
    if (!dragging)
        input->addEventListener(this, EVENT_MOUSEMOVE);
    dragging = true;
    dragStartMouse = along(input->getMousePosition());
    dragStartMainSize = mainSize;
}

void UISizer::endDrag()
{
    if (dragging)
        coreInputNow()->removeEventListener(this, EVENT_MOUSEMOVE);
    dragging = false;
}

} // namespace Korvid
