#pragma once

#include "KorvEntity.h"
#include "KorvKeys.h"
#include "KorvRectangle.h"
#include "KorvVector2.h"

#include <memory>

namespace Korvid {

class Polygon;

// Where a screen entity's position lies on it.
enum PositionMode : int { POSITION_TOPLEFT = 0, POSITION_CENTER = 1 };

// What one mouse routing call found: whether this entity or a descendant was hit, and
// whether a hit entity with blockMouseInput stopped the routing.
struct MouseEventResult {
    bool hit = false;
    bool blocked = false;
};

// The 2D entity: a size, a hit rectangle, a position mode and the routing that carries
// mouse and key input down a tree of screen entities. Every child of a screen entity
// is a screen entity. Mouse routing offers an event to an entity before its children
// and to the children last first; key routing reaches every entity of the tree.
class ScreenEntity : public Entity {
public:
    ScreenEntity();
    // Announces its end and clears the process's keyboard focus when this entity holds it,
    // without onLoseFocus.
    ~ScreenEntity() override;

    // The child's subtree takes this entity's snapToPixels, then the child is added. Every
    // child of a screen entity is one: any other entity is refused with a log line.
    void addEntity(Entity* child) override;
    // The translation by position mode: the top-left mode shifts by the floored half size.
    Matrix4 buildPositionMatrix() override;
    // In the top-left mode, moves the renderer's matrix to the entity's top-left corner;
    // nothing without a renderer.
    void adjustMatrixForChildren() override;

    // Input hooks, in local coordinates; nothing for a plain screen entity.
    virtual void onMouseDown(double x, double y);
    virtual void onMouseUp(double x, double y);
    virtual void onMouseMove(double x, double y);
    virtual void onMouseWheelUp(double x, double y);
    virtual void onMouseWheelDown(double x, double y);
    virtual void onKeyDown(KorvKEY key, char16_t charCode);
    virtual void onKeyUp(KorvKEY key, char16_t charCode);
    virtual void onGainFocus();
    virtual void onLoseFocus();

    using Entity::setPosition;
    using Entity::setScale;
    // x and y only; z stays.
    void setPosition(double x, double y);
    void setPosition(const Vector2& position);
    void setScale(double x, double y);
    void setScale(const Vector2& scale);
    Vector2 getPosition2D() const { return Vector2(position.x, position.y); }
    Vector2 getScale2D() const { return Vector2(scale.x, scale.y); }
    // The roll, in degrees.
    void setRotation(double degrees) { setRoll(degrees); }
    double getRotation() const { return getRoll(); }

    double getWidth() const { return width; }
    double getHeight() const { return height; }
    // Also sizes the hit box to the width, centred.
    void setWidth(double w);
    // Also sizes the hit box to the height, centred.
    void setHeight(double h);
    Rectangle getHitbox() const { return hitbox; }
    // A hit box of that size centred on the origin.
    void setHitbox(double w, double h);
    // Note the order: size first, then the top-left corner.
    void setHitbox(double w, double h, double left, double top);
    void setPositionMode(int mode) { positionMode = mode; }
    int getPositionMode() const { return positionMode; }
    // Sets snapToPixels on this entity and every descendant.
    void setDefaultScreenOptions(bool snapToPixels);
    // Sets snapToPixels on this entity alone. An entity in a tree is switched through this (as
    // the script setter does), never by writing the field: a later setDefaultScreenOptions from
    // above passes over subtrees it knows to hold its value.
    void setSnapToPixels(bool snap);

    // Move the child one place up or down the list, or to its end or front.
    void moveChildUp(ScreenEntity* child);
    void moveChildDown(ScreenEntity* child);
    void moveChildTop(ScreenEntity* child);
    void moveChildBottom(ScreenEntity* child);

    // Position plus the ancestors' screen positions: translations only.
    Vector2 getScreenPosition() const;
    // The local matrix as it stands, moved to the centre in the top-left mode, times the
    // parent's screen matrix.
    Matrix4 getScreenConcatenatedMatrix() const;
    // Whether the point lies inside the hit box mapped through the world matrix.
    bool hitTest(double x, double y);

    // Mouse routing from a screen: parentAdjust is (0, 0) at the root.
    MouseEventResult _onMouseDown(double x, double y, int mouseButton, int timestamp, Vector2 parentAdjust);
    MouseEventResult _onMouseUp(double x, double y, int mouseButton, int timestamp, Vector2 parentAdjust);
    MouseEventResult _onMouseMove(double x, double y, int timestamp, Vector2 parentAdjust);
    MouseEventResult _onMouseWheelUp(double x, double y, int timestamp, Vector2 parentAdjust);
    MouseEventResult _onMouseWheelDown(double x, double y, int timestamp, Vector2 parentAdjust);
    // Key routing to this entity and its whole subtree, parent first.
    void _onKeyDown(KorvKEY key, char16_t charCode);
    void _onKeyUp(KorvKEY key, char16_t charCode);

    // Moves the process's keyboard focus to the entity; null leaves no entity focused.
    void focusChild(ScreenEntity* child);
    // Gives the focus to the next focusable direct child after the focused one, cyclically.
    void focusNextChild();
    bool isFocusable() const { return focusable; }

    void startDrag(double offsetX, double offsetY);
    void stopDrag() { dragging = false; }
    // Clamps the dragged position to the rectangle.
    void setDragLimits(Rectangle limits) { dragLimits = std::make_unique<Rectangle>(limits); }
    void clearDragLimits() { dragLimits.reset(); }

    // Copies the source's entity and screen-entity state into this one, children listed beside
    // the source's (see Entity::copyEntityState); the class and its own parent stay.
    void copyScreenEntityState(const ScreenEntity& source);

    bool hasFocus = false;
    bool blockMouseInput = false;
    bool snapToPixels = false;
    bool processInputEvents = false;
    double width = 1;
    double height = 1;

protected:
    bool focusable = false;
    bool dragging = false;
    bool mouseOver = false;
    int positionMode = POSITION_TOPLEFT;
    int lastClickTime = 0;
    Vector2 dragOffset;
    Rectangle hitbox;
    // Made only for an entity whose drag is limited, as few are.
    std::unique_ptr<Rectangle> dragLimits;

private:
    // A screen's root entity is part of the screen.
    friend class Screen;
    struct MouseRoute;

    // The local matrix as it stands, moved to the centre in the top-left mode.
    Matrix4 screenMatrix() const;

    // One routing step for every kind of mouse event: dragging, the entity's own hit or
    // miss, then the children from the last to the first.
    MouseEventResult routeMouse(const MouseRoute& route, double x, double y, Vector2 parentAdjust);
    void followMouse(double x, double y, Vector2 parentAdjust);
    // Both tell whether the entity is still there once its hooks and listeners ran.
    bool handleHit(const MouseRoute& route, double x, double y, Vector2 parentAdjust);
    bool handleMiss(const MouseRoute& route, double x, double y, Vector2 parentAdjust);
    // The routed point in the entity's own coordinates.
    Vector2 localPoint(double x, double y, Vector2 parentAdjust);
    void dispatchInput(int eventCode, Vector2 position, const MouseRoute& route);
    // Calls the hook on this entity and on every descendant, parent first.
    void routeKey(void (ScreenEntity::*hook)(KorvKEY, char16_t), KorvKEY key, char16_t charCode);
};

// Whether p lies inside the polygon, by the sum of signed angles in x and y; a polygon
// without vertices contains nothing.
bool isPointInsidePolygon2D(Polygon* polygon, const Vector2& p);

} // namespace Korvid
