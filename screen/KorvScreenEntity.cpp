/*
 * Places 2D entities, tests points against their hit boxes and carries mouse and key input,
 * keyboard focus and dragging through a tree of them. The mouse entry points pack their arguments
 * into a MouseRoute and call routeMouse, which handles the entity's own hit or miss and then
 * recurses into the children; keys take the simpler routeKey. The routed point stays the same all
 * the way down, while parentAdjust gathers the half sizes of the top-left ancestors. Hooks and
 * listeners may delete the entity they run on, so no member may be touched after one until a
 * Watched pointer has been tested.
 */
#include "KorvScreenEntity.h"

#include "KorvCoreServices.h"
#include "KorvEntityFoldParents.h"
#include "KorvEntitySpread.h"
#include "KorvInputEvent.h"
#include "KorvListWalks.h"
#include "KorvLogger.h"
#include "KorvPolygon.h"
#include "KorvRenderer.h"
#include "KorvWatched.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korvid {

namespace {

constexpr int DOUBLE_CLICK_MS = 400;
constexpr double PI = 3.14159265;
constexpr double TWO_PI = 6.2831853;

// The signed-angle test over corners given in order.
bool pointInsideCorners(const Vector2* corners, unsigned int count, const Vector2& p)
{
    if (count == 0)
        return false;
    double sum = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const Vector2 a = corners[i] - p;
        const Vector2 b = corners[(i + 1) % count] - p;
        double d = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
        // The difference of two atan2 results can span almost a full turn either way, so it is
        // brought back to the short way round. From 170 to -170 degrees the raw difference is
        // -340, which becomes 20.
        while (d > PI)
            d -= TWO_PI;
        while (d < -PI)
            d += TWO_PI;
        sum += d;
    }
    // Round a point inside a simple outline the angles add up to a full turn, positive or negative
    // by the winding; outside they cancel to about 0. Half a turn as the threshold absorbs
    // rounding, and fabs makes the winding irrelevant.
    return std::fabs(sum) >= PI;
}

double snapped(double value)
{
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
    return std::floor(value + 0.5);
}

// The elapsed milliseconds between two time stamps, wrapping as 32-bit integers do.
int32_t millisecondsBetween(int32_t earlier, int32_t later)
{
    // The subtraction is done unsigned because signed overflow is undefined. From 2147483647 to
    // -2147483648 the result is 1.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// Every child of a screen entity is one: addEntity refuses others.
ScreenEntity* asScreenEntity(Entity* child)
{
    return static_cast<ScreenEntity*>(child);
}

const ScreenEntity* asScreenEntity(const Entity* child)
{
    return static_cast<const ScreenEntity*>(child);
}

bool isScreenEntity(const Entity* entity)
{
    return dynamic_cast<const ScreenEntity*>(entity) != nullptr;
}

} // namespace

enum class MouseAction { Down, Up, Move, WheelUp, WheelDown };

// What every entity on the way down is told alike. The button is 0 for moves and wheel turns.
struct ScreenEntity::MouseRoute {
    MouseAction action;
    int mouseButton;
    int timestamp;
};

bool isPointInsidePolygon2D(Polygon* polygon, const Vector2& p)
{
    std::vector<Vector2> corners;
    corners.reserve(polygon->getVertexCount());
    for (unsigned int i = 0; i < polygon->getVertexCount(); ++i) {
        const Vertex* vertex = polygon->getVertex(i);
        corners.emplace_back(vertex->x, vertex->y);
    }
    return pointInsideCorners(corners.data(), static_cast<unsigned int>(corners.size()), p);
}

ScreenEntity::ScreenEntity()
{
    depthWrite = false;
    depthTest = false;
    backfaceCulled = false;
    // Matches the default width and height of 1, centred on the origin as setWidth and setHeight
    // keep it.
    hitbox.setRect(-0.5, -0.5, 1, 1);
}

ScreenEntity::~ScreenEntity()
{
    announceEnd();
    CoreServices* services = CoreServices::getInstance();
    // Otherwise the next focusChild would call onLoseFocus on a deleted entity.
    if (services->focusedChild == this)
        services->focusedChild = nullptr;
}

void ScreenEntity::onMouseDown(double, double) {}

void ScreenEntity::onMouseUp(double, double) {}

void ScreenEntity::onMouseMove(double, double) {}

void ScreenEntity::onMouseWheelUp(double, double) {}

void ScreenEntity::onMouseWheelDown(double, double) {}

void ScreenEntity::onKeyDown(KorvKEY, char16_t) {}

void ScreenEntity::onKeyUp(KorvKEY, char16_t) {}

void ScreenEntity::onGainFocus() {}

void ScreenEntity::onLoseFocus() {}

void ScreenEntity::addEntity(Entity* child)
{
    // A null child passes this test and is left to canAdopt.
    if (child && !isScreenEntity(child)) {
        Logger::log("ScreenEntity: refused a child that is not a screen entity\n");
        return;
    }
    if (!canAdopt(child))
        return;
    // Spread only once canAdopt has agreed, so a refused child keeps its own setting.
    asScreenEntity(child)->setDefaultScreenOptions(snapToPixels);
    adopt(child);
}

Matrix4 ScreenEntity::buildPositionMatrix()
{
    Vector3 translation;
    // The entity's own origin is its centre, so the top-left mode adds half the scaled size. Width
    // 5, scale 2 and position 10 give 2 * 2 + 10 = 14. A mode that is neither of the two ignores
    // the position.
    if (positionMode == POSITION_TOPLEFT) {
        translation.set(std::floor(width * 0.5) * scale.x + position.x, std::floor(height * 0.5) * scale.y + position.y,
            position.z);
    } else if (positionMode == POSITION_CENTER) {
        translation = position;
    }
    // z is rounded too: depths 0.2 and 0.4 both become 0 while snapping is on.
    if (snapToPixels)
        translation.set(snapped(translation.x), snapped(translation.y), snapped(translation.z));
    Matrix4 matrix;
    matrix.setPosition(translation.x, translation.y, translation.z);
    return matrix;
}

void ScreenEntity::adjustMatrixForChildren()
{
    if (positionMode != POSITION_TOPLEFT || !renderer)
        return;
    // Width 5 moves by -2 when snapping, the same floored half that buildPositionMatrix uses, and
    // by -2.5 otherwise.
    if (snapToPixels)
        renderer->translate2D(-std::floor(width / 2), -std::floor(height / 2));
    else
        renderer->translate2D(-width / 2, -height / 2);
}

void ScreenEntity::setPosition(double x, double y)
{
    setPosition(x, y, position.z);
}

void ScreenEntity::setPosition(const Vector2& newPosition)
{
    setPosition(newPosition.x, newPosition.y);
}

void ScreenEntity::setScale(double x, double y)
{
    setScale(x, y, scale.z);
}

void ScreenEntity::setScale(const Vector2& newScale)
{
    setScale(newScale.x, newScale.y);
}

// Overwrites the horizontal part of a hit box set earlier, so a custom setHitbox has to come after
// the size. Writing the public width field instead leaves the hit box alone.
void ScreenEntity::setWidth(double w)
{
    width = w;
    hitbox.w = w;
    hitbox.x = -w / 2;
}

void ScreenEntity::setHeight(double h)
{
    height = h;
    hitbox.h = h;
    hitbox.y = -h / 2;
}

void ScreenEntity::setHitbox(double w, double h)
{
    hitbox.setRect(-w / 2, -h / 2, w, h);
}

void ScreenEntity::setHitbox(double w, double h, double left, double top)
{
    hitbox.setRect(left, top, w, h);
}

void ScreenEntity::setDefaultScreenOptions(bool snap)
{
    // The first function tells whether a node already holds the value, the second gives it the
    // value.
    spreadDown(
        Spread::SnapToPixels, [snap](const Entity* node) { return asScreenEntity(node)->snapToPixels == snap; },
        [snap](Entity* node) { asScreenEntity(node)->snapToPixels = snap; });
}

void ScreenEntity::setSnapToPixels(bool snap)
{
    snapToPixels = snap;
    // This subtree may no longer hold one single value, so the next spread from above must not
    // pass over it.
    unsettle(Spread::SnapToPixels);
}

// Mouse routing starts at the end of the list, so a child moved up is offered events sooner than
// the sibling it passes. The last child and an entity that is not in the list change nothing.
void ScreenEntity::moveChildUp(ScreenEntity* child)
{
    auto place = std::find(children.begin(), children.end(), child);
    if (place != children.end() && place + 1 != children.end())
        std::iter_swap(place, place + 1);
}

void ScreenEntity::moveChildDown(ScreenEntity* child)
{
    if (children.empty())
        return;
    // The search starts at the second child: the first cannot go lower, and place - 1 stays inside
    // the list. The empty list has to be turned away first, since begin() + 1 would not exist.
    auto place = std::find(children.begin() + 1, children.end(), child);
    if (place != children.end())
        std::iter_swap(place, place - 1);
}

void ScreenEntity::moveChildTop(ScreenEntity* child)
{
    auto place = std::find(children.begin(), children.end(), child);
    // A rotation keeps the order of the others, which a swap with the last would not: B moved to
    // the top of A B C D gives A C D B.
    if (place != children.end() && place + 1 != children.end())
        std::rotate(place, place + 1, children.end());
}

void ScreenEntity::moveChildBottom(ScreenEntity* child)
{
    if (children.empty())
        return;
    auto place = std::find(children.begin() + 1, children.end(), child);
    // C moved to the bottom of A B C D gives C A B D.
    if (place != children.end())
        std::rotate(children.begin(), place, place + 1);
}

Vector2 ScreenEntity::getScreenPosition() const
{
    // isScreenEntity limits the fold to screen entities, which the static casts rely on. An entity
    // at (10, 5) under a parent at (100, 50) gives (110, 55), whatever the parent's scale or
    // rotation.
    return foldParents(
        static_cast<const Entity*>(this),
        [](const Entity* node) { return static_cast<const ScreenEntity*>(node)->getPosition2D(); },
        [](const Vector2& own, const Vector2& above) { return own + above; }, isScreenEntity);
}

Matrix4 ScreenEntity::getScreenConcatenatedMatrix() const
{
    // Translation sits in row 3 of these matrices, so the entity's own matrix stands on the left
    // and the ancestors' on the right. Swapping them would apply the parent's rotation and scale
    // first.
    return foldParents(
        static_cast<const Entity*>(this),
        [](const Entity* node) { return static_cast<const ScreenEntity*>(node)->screenMatrix(); },
        [](const Matrix4& own, const Matrix4& above) { return own * above; }, isScreenEntity);
}

Matrix4 ScreenEntity::screenMatrix() const
{
    Matrix4 matrix = transformMatrix;
    if (positionMode == POSITION_TOPLEFT) {
        matrix.m[3][0] += width / 2;
        matrix.m[3][1] += height / 2;
        matrix.m[3][2] = 0;
    }
    return matrix;
}

bool ScreenEntity::hitTest(double x, double y)
{
    const Matrix4 world = getConcatenatedMatrix();
    // The corners must follow the rectangle's edge in order, as the angle test walks from each one
    // to the next; crossing two of them would give a different outline. Mapping all four, and not
    // just two, keeps the test right for rotated entities.
    const Vector3 corners3[4] = {
        world * Vector3(hitbox.x, hitbox.y, 0),
        world * Vector3(hitbox.x + hitbox.w, hitbox.y, 0),
        world * Vector3(hitbox.x + hitbox.w, hitbox.y + hitbox.h, 0),
        world * Vector3(hitbox.x, hitbox.y + hitbox.h, 0),
    };
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i].set(corners3[i].x, corners3[i].y);
    return pointInsideCorners(corners, 4, Vector2(x, y));
}

Vector2 ScreenEntity::localPoint(double x, double y, Vector2 parentAdjust)
{
    // parentAdjust goes in twice here, and the callers take it away once for the position they
    // give to listeners. For an entity that is only translated by T, listeners get x + 2A - T - A
    // = x + A - T, which is the point hitTest examined. At the root A is (0, 0) and nothing
    // changes.
    const Vector3 local =
        getConcatenatedMatrix().inverse() * Vector3(x + 2 * parentAdjust.x, y + 2 * parentAdjust.y, 0);
    Vector2 point(local.x, local.y);
    // Moves the zero point from the centre to the corner of a centred hit box: with a box 40 wide,
    // its middle reads 20 and not 0.
    if (positionMode == POSITION_TOPLEFT)
        point += Vector2(hitbox.w / 2, hitbox.h / 2);
    return point;
}

void ScreenEntity::dispatchInput(int eventCode, Vector2 position, const MouseRoute& route)
{
    auto* event = new InputEvent(position, route.timestamp);
    event->mouseButton = route.mouseButton;
    dispatchEvent(event, eventCode);
}

void ScreenEntity::followMouse(double x, double y, Vector2 parentAdjust)
{
    Vector3 point(x + 2 * parentAdjust.x, y + 2 * parentAdjust.y, 0);
    // position is relative to the parent, so the mouse point is first taken back through the
    // parent's screen matrix.
    if (const ScreenEntity* parent = dynamic_cast<const ScreenEntity*>(parentEntity))
        point = parent->getScreenConcatenatedMatrix().inverse() * point;
    // Keeps the grabbed spot under the mouse: with offset (5, 5) and the point at (105, 55), the
    // entity goes to (100, 50).
    position.x = point.x - dragOffset.x;
    position.y = point.y - dragOffset.y;
    if (dragLimits) {
        // The limits hold the position itself, not the entity's edges. With x 0 and w 100, a
        // position of 120 becomes 100 and one of -5 becomes 0.
        position.x = std::min(std::max(position.x, dragLimits->x), dragLimits->x + dragLimits->w);
        position.y = std::min(std::max(position.y, dragLimits->y), dragLimits->y + dragLimits->h);
    }
    // position was written directly, so the matrix has to be marked for rebuilding by hand.
    matrixDirty = true;
}

// Runs the entity's own hook first and then dispatches the matching event, testing in between that
// the entity survived. Hooks receive the local point, listeners the same point less parentAdjust.
bool ScreenEntity::handleHit(const MouseRoute& route, double x, double y, Vector2 parentAdjust)
{
    const Watched<EventDispatcher> self(this);
    const Vector2 local = localPoint(x, y, parentAdjust);
    const Vector2 eventPosition = local - parentAdjust;
    switch (route.action) {
    case MouseAction::Down: {
        // Compared and stored before the hook, which may delete the entity. Each press becomes the
        // reference for the next, so presses at 1000, 1300 and 1600 make two double clicks; a gap
        // of exactly 400 makes none.
        const bool doubleClick = millisecondsBetween(lastClickTime, route.timestamp) < DOUBLE_CLICK_MS;
        lastClickTime = route.timestamp;
        onMouseDown(local.x, local.y);
        if (!self)
            return false;
        dispatchInput(EVENT_MOUSEDOWN, eventPosition, route);
        // Comes after the plain press event, and carries the point as it was routed instead of the
        // local one.
        if (doubleClick && self)
            dispatchInput(EVENT_DOUBLECLICK, Vector2(x, y), route);
        break;
    }
    case MouseAction::Up:
        onMouseUp(local.x, local.y);
        if (self)
            dispatchInput(EVENT_MOUSEUP, eventPosition, route);
        break;
    case MouseAction::Move: {
        // Remembered before the flag is set, since the over event goes out only on the first move
        // inside and after the move event itself. The hook already sees mouseOver as true.
        const bool entering = !mouseOver;
        mouseOver = true;
        onMouseMove(local.x, local.y);
        if (self)
            dispatchInput(EVENT_MOUSEMOVE, eventPosition, route);
        if (entering && self)
            dispatchInput(EVENT_MOUSEOVER, eventPosition, route);
        break;
    }
    case MouseAction::WheelUp:
        onMouseWheelUp(local.x, local.y);
        if (self)
            dispatchInput(EVENT_MOUSEWHEEL_UP, eventPosition, route);
        break;
    case MouseAction::WheelDown:
        onMouseWheelDown(local.x, local.y);
        if (self)
            dispatchInput(EVENT_MOUSEWHEEL_DOWN, eventPosition, route);
        break;
    }
    return self != nullptr;
}

// A miss calls no hook. Releases are reported so that a control pressed earlier can let go, and a
// move is reported only when it ends a hover; presses and wheel turns outside pass silently.
bool ScreenEntity::handleMiss(const MouseRoute& route, double x, double y, Vector2 parentAdjust)
{
    const Watched<EventDispatcher> self(this);
    if (route.action == MouseAction::Up) {
        dispatchInput(EVENT_MOUSEUP_OUTSIDE, localPoint(x, y, parentAdjust) - parentAdjust, route);
    } else if (route.action == MouseAction::Move && mouseOver) {
        mouseOver = false;
        dispatchInput(EVENT_MOUSEOUT, localPoint(x, y, parentAdjust) - parentAdjust, route);
    }
    return self != nullptr;
}

MouseEventResult ScreenEntity::routeMouse(const MouseRoute& route, double x, double y, Vector2 parentAdjust)
{
    // Stands before the input test, so a dragged entity goes on following the mouse even when it
    // is disabled or takes no input, provided its parent still routes to it.
    if (route.action == MouseAction::Move && dragging)
        followMouse(x, y, parentAdjust);
    MouseEventResult result;
    // Returning here leaves out the children as well: an entity that takes no input switches off
    // its whole subtree.
    if (!processInputEvents || !enabled)
        return result;
    const bool hit = hitTest(x + parentAdjust.x, y + parentAdjust.y);
    result.hit = hit;
    // Blocking by the entity itself does not keep the event from its own children. It tells the
    // parent's loop to stop, so siblings earlier in the list do not get the event.
    result.blocked = hit && blockMouseInput;
    const bool stays = hit ? handleHit(route, x, y, parentAdjust) : handleMiss(route, x, y, parentAdjust);
    if (!stays)
        return result;

    Vector2 childAdjust = parentAdjust;
    // A top-left parent of 200 by 100 adds (100, 50) for everything below it.
    if (positionMode == POSITION_TOPLEFT)
        childAdjust += Vector2(width / 2, height / 2);
    // Hooks and listeners may change the children, or delete this entity: routing stops with it.
    const Watched<EventDispatcher> self(this);
    eachLastFirst(children, [&](Entity* entry) {
        ScreenEntity* child = asScreenEntity(entry);
        if (!child)
            return true;
        const MouseEventResult childResult = child->routeMouse(route, x, y, childAdjust);
        // The entity and its list are gone, so the walk ends; result is a local and can still be
        // returned.
        if (!self)
            return false;
        result.hit = result.hit || childResult.hit;
        result.blocked = result.blocked || childResult.blocked;
        return !childResult.blocked;
    });
    return result;
}

MouseEventResult ScreenEntity::_onMouseDown(double x, double y, int mouseButton, int timestamp, Vector2 parentAdjust)
{
    return routeMouse({MouseAction::Down, mouseButton, timestamp}, x, y, parentAdjust);
}

MouseEventResult ScreenEntity::_onMouseUp(double x, double y, int mouseButton, int timestamp, Vector2 parentAdjust)
{
    return routeMouse({MouseAction::Up, mouseButton, timestamp}, x, y, parentAdjust);
}

MouseEventResult ScreenEntity::_onMouseMove(double x, double y, int timestamp, Vector2 parentAdjust)
{
    return routeMouse({MouseAction::Move, 0, timestamp}, x, y, parentAdjust);
}

MouseEventResult ScreenEntity::_onMouseWheelUp(double x, double y, int timestamp, Vector2 parentAdjust)
{
    return routeMouse({MouseAction::WheelUp, 0, timestamp}, x, y, parentAdjust);
}

MouseEventResult ScreenEntity::_onMouseWheelDown(double x, double y, int timestamp, Vector2 parentAdjust)
{
    return routeMouse({MouseAction::WheelDown, 0, timestamp}, x, y, parentAdjust);
}

// Does not look at enabled, processInputEvents or hasFocus, so a widget that wants keys only while
// focused has to test that in its hook. The hooks are virtual, and the call through the member
// pointer reaches each entity's override.
void ScreenEntity::routeKey(void (ScreenEntity::*hook)(KorvKEY, char16_t), KorvKEY key, char16_t charCode)
{
    // A widget's key hook may dispatch events whose listeners delete this entity.
    const Watched<EventDispatcher> self(this);
    (this->*hook)(key, charCode);
    if (!self)
        return;
    eachInOrder(children, Appended::Waiting, [&](Entity* entry) {
        if (ScreenEntity* child = asScreenEntity(entry))
            child->routeKey(hook, key, charCode);
        return bool(self);
    });
}

void ScreenEntity::_onKeyDown(KorvKEY key, char16_t charCode)
{
    routeKey(&ScreenEntity::onKeyDown, key, charCode);
}

void ScreenEntity::_onKeyUp(KorvKEY key, char16_t charCode)
{
    routeKey(&ScreenEntity::onKeyUp, key, charCode);
}

void ScreenEntity::focusChild(ScreenEntity* child)
{
    CoreServices* services = CoreServices::getInstance();
    // A widget's focus hooks may run listeners that delete either entity.
    const Watched<ScreenEntity> next(child);
    if (ScreenEntity* previous = services->focusedChild) {
        const Watched<ScreenEntity> leaving(previous);
        // During this hook hasFocus is still true and focusedChild still names the entity losing
        // the focus.
        previous->onLoseFocus();
        if (leaving)
            previous->hasFocus = false;
    }
    // Reads as null when the hook above deleted the new entity, and then nothing is focused.
    // Otherwise pointer and flag are both set before onGainFocus, so the hook sees the finished
    // state.
    services->focusedChild = next;
    if (next) {
        next->hasFocus = true;
        next->onGainFocus();
    }
}

void ScreenEntity::focusNextChild()
{
    ScreenEntity* focused = CoreServices::getInstance()->focusedChild;
    if (!focused || children.empty())
        return;
    auto last = std::find(children.rbegin(), children.rend(), focused);
    // A focused entity that is not a direct child of this one leaves the focus where it is.
    if (last == children.rend())
        return;
    // Turns the reverse iterator into an index: with B focused in A B C, rend() - last is 2, so
    // start is 1.
    const size_t start = static_cast<size_t>(children.rend() - last) - 1;
    const size_t count = children.size();
    // Step 0 is the focused entity itself, which the test below skips. After C the walk wraps to
    // A, and when no other child is focusable the focus stays.
    for (size_t step = 0; step < count; ++step) {
        ScreenEntity* candidate = asScreenEntity(children[(start + step) % count]);
        if (candidate && candidate != focused && candidate->isFocusable()) {
            focusChild(candidate);
            return;
        }
    }
}

void ScreenEntity::startDrag(double offsetX, double offsetY)
{
    dragging = true;
    dragOffset.set(offsetX, offsetY);
}

void ScreenEntity::copyScreenEntityState(const ScreenEntity& source)
{
    copyEntityState(source);
    // Only the flag is copied; the process's focusedChild is not changed.
    hasFocus = source.hasFocus;
    blockMouseInput = source.blockMouseInput;
    snapToPixels = source.snapToPixels;
    processInputEvents = source.processInputEvents;
    width = source.width;
    height = source.height;
    focusable = source.focusable;
    dragging = source.dragging;
    dragOffset = source.dragOffset;
    mouseOver = source.mouseOver;
    hitbox = source.hitbox;
    positionMode = source.positionMode;
    // Each entity owns its rectangle, so the copy gets a new one, or none when the source has no
    // limits.
    dragLimits = source.dragLimits ? std::make_unique<Rectangle>(*source.dragLimits) : nullptr;
    lastClickTime = source.lastClickTime;
}

} // namespace Korvid
