#pragma once

#include "room.h"
#include "svgloader.h"

#include <optional>
#include <string>

namespace Korvid {
class Object;
} // namespace Korvid

// The SVG loader of rooms: reads the korvid: script attributes of the drawing and its
// elements (falling back to the overlay's entity / id / name entries), names elements by
// id and applies "korvid:isVisible".
class roomloader : public svgloader {
public:
    // The overlay may be null.
    roomloader(room_auto* room, Korvid::Object* overlay, Korvid::Screen* target);

    bool addChild(
        Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform) override;
    void loadRootXml(TiXmlElement* svgElement, const svgtransform& root) override;
    // The room's share of an added entity: click and collision functions, names, visibility.
    virtual void localAddChild(
        Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform);
    // Compiles the element's script of that name into the map's entry for the entity;
    // true when a function was stored.
    virtual bool addStoredFunc(
        room_function_map& map, Korvid::ScreenEntity* entity, TiXmlElement* element, const char* name);

    // The element's "korvid:" + name attribute, else the overlay's entity / id / name text.
    std::optional<std::string> Attribute(TiXmlElement* element, const char* name) const;
    // Where the element's script of that name comes from, for its error messages: the
    // drawing's file, the element's id (or its line) and the name ("media/room.svg#bell
    // onClick"); the drawing's file and the name for the svg element's own scripts.
    std::string scriptSource(const TiXmlElement* element, const char* name) const;
    // The leading decimal integer of the element's own "korvid:" + name attribute, or
    // the fallback when it is absent or does not begin with one.
    static int korvidInt(const TiXmlElement* element, const char* name, int fallback);
    // The same for a decimal number.
    static double korvidNumber(const TiXmlElement* element, const char* name, double fallback);

    room_auto* room;
    Korvid::Object* overlay;

protected:
    // With the drawing's path, and also on the console, where the game maker looks in debug mode.
    void report(const std::string& line) override;
};
