/*
 * Turns drawing elements into physics bodies: addChild hands elements that get no body to
 * roomloader, reads the body settings of the others from their attributes, and creates the body
 * through the screen that physics() returns. What the screen logs meanwhile is reported again
 * against the element.
 */
#include "physics_svgloader.h"

#include "KorvLogCapture.h"
#include "KorvPhysicsScreen.h"

#include <string>
#include <vector>

namespace {

// The body shape of an element kind: box, circle or polygon; 0 for none.
int bodyShape(svgtype kind)
{
    switch (kind) {
    case svgtype::rect:
        return 1;
    case svgtype::arc:
        return 2;
    case svgtype::path:
        return 3;
    default:
        return 0;
    }
}

} // namespace

physics_svgloader::physics_svgloader(room_auto* room, Korvid::Object* overlay, Korvid::Screen* target)
    : roomloader(room, overlay, target)
{
}

Korvid::Screen* physics_svgloader::createScreen()
{
    return new Korvid::PhysicsScreen();
}

Korvid::PhysicsScreen* physics_svgloader::physics()
{
    return dynamic_cast<Korvid::PhysicsScreen*>(screen());
}

bool physics_svgloader::addChild(
    Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform)
{
    // From here on a floater counts as a text whatever its kind, which sends it through the base
    // loader.
    if (korvidInt(element, "isFloater", 0) != 0)
        kind = svgtype::text;
    Korvid::PhysicsScreen* world = physics();
    if (kind == svgtype::text || !world)
        return roomloader::addChild(entity, element, kind, transform);
    const int shape = bodyShape(kind);
    // Other kinds are refused before anything is added to the screen.
    if (shape == 0)
        return false;
    const bool isStatic = korvidInt(element, "isStatic", 1) != 0;
    const double friction = korvidNumber(element, "friction", 0.25);
    const double density = korvidNumber(element, "density", 1.0);
    const double restitution = korvidNumber(element, "restitution", 0.25);
    const bool fixedRotation = korvidInt(element, "fixedRotation", 0) != 0;
    const bool isSensor = korvidInt(element, "isSensor", 0) != 0;
    // What the physics screen says of the body is said of the element.
    std::vector<std::string> said;
    {
        // The block ends the capture before reportElement runs, so those reports are not captured
        // themselves; the lines are copied out first.
        const Korvid::LogCapture capture;
        world->addPhysicsChild(entity, shape, isStatic, friction, density, restitution, isSensor, fixedRotation, 0);
        said = capture.lines();
    }
    for (const std::string& line : said)
        reportElement(element, line);
    localAddChild(entity, element, kind, transform);
    return true;
}
