/*
 * Gives a room its share of an SVG drawing: scripts, click and collision functions, entity names
 * and first visibility. The svg element's own scripts are handed to the room before the base
 * loader walks the drawing. That walk calls addChild for an entity it has made, which puts it on
 * the screen and then lets localAddChild read the element's attributes. Scripts of single elements
 * are compiled through the terminal singleton; without one they are not stored.
 */
#include "roomloader.h"

#include "storedfunc.h"
#include "svgvalues.h"
#include "terminal.h"

#include "KorvObject.h"
#include "KorvScreenEntity.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tinyxml.h>

namespace {

const char* const kPrefix = "korvid:";

// The element's own "korvid:" + name attribute, or null.
const char* korvidAttribute(const TiXmlElement* element, const char* name)
{
    return element->Attribute((std::string(kPrefix) + name).c_str());
}

// The text's leading decimal integer, clamped to the int range; false when none converts.
bool leadingInt(const char* text, int* value)
{
    if (!text)
        return false;
    char* end = nullptr;
    // Text after the digits is ignored, so "12px" gives 12, while "px" leaves `end` at the start
    // and fails. A number too large even for long long comes back saturated, so the clamp still
    // holds: "3000000000" gives 2147483647.
    const long long converted = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    *value = static_cast<int>(std::clamp<long long>(converted, INT_MIN, INT_MAX));
    return true;
}

} // namespace

roomloader::roomloader(room_auto* room, Korvid::Object* overlay, Korvid::Screen* target)
    : svgloader(target)
    , room(room)
    , overlay(overlay)
{
}

bool roomloader::addChild(
    Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform& transform)
{
    // The result is true whatever the base returns, because loadXml deletes an entity that is
    // refused, and by then the room may have stored functions and a name for this one.
    svgloader::addChild(entity, element, kind, transform);
    localAddChild(entity, element, kind, transform);
    return true;
}

void roomloader::loadRootXml(TiXmlElement* svgElement, const svgtransform& root)
{
    // These three read only the attribute itself; the overlay is not asked for scripts of the svg
    // element.
    if (const char* text = korvidAttribute(svgElement, "onLoad"))
        room->onLoadScripts.push_back({text, scriptSource(svgElement, "onLoad")});
    if (const char* text = korvidAttribute(svgElement, "onUpdate"))
        room->add_update_function({text, scriptSource(svgElement, "onUpdate")});
    if (const char* text = korvidAttribute(svgElement, "onClose"))
        room->onCloseScripts.push_back({text, scriptSource(svgElement, "onClose")});
    svgloader::loadRootXml(svgElement, root);
}

void roomloader::localAddChild(Korvid::ScreenEntity* entity, TiXmlElement* element, svgtype kind, const svgtransform&)
{
    addStoredFunc(room->onCollideFunctions, entity, element, "onCollide");
    if (addStoredFunc(room->onClickFunctions, entity, element, "onClick"))
        room->needClickHandler();
    // An absent isStatic counts as 1, so a rect passes true to register_name only with
    // isStatic="0"; a text does so whatever it says.
    const int isStatic = korvidInt(element, "isStatic", 1);
    if (const char* id = element->Attribute("id"))
        room->register_name(entity, id, isStatic == 0 || kind == svgtype::text);
    int visible = 0;
    // An absent or unreadable attribute leaves the entity's visibility as it was made; "0" hides
    // it and any other integer shows it.
    if (leadingInt(korvidAttribute(element, "isVisible"), &visible))
        entity->visible = visible != 0;
}

bool roomloader::addStoredFunc(
    room_function_map& map, Korvid::ScreenEntity* entity, TiXmlElement* element, const char* name)
{
    const std::optional<std::string> text = Attribute(element, name);
    terminal_auto* host = terminal_auto::singleton();
    if (!text || !host)
        return false;
    storedfunc* function = host->compile(*text, scriptSource(element, name));
    if (!function)
        return false;
    room->set_function(map, entity, function);
    return true;
}

std::optional<std::string> roomloader::Attribute(TiXmlElement* element, const char* name) const
{
    // An attribute that is present but empty still wins over the overlay.
    if (const char* text = korvidAttribute(element, name))
        return std::string(text);
    const char* id = element->Attribute("id");
    if (!overlay || !id)
        return std::nullopt;
    // Each lookup runs only when the one before it found an entry, so a gap at any level ends as
    // nullopt.
    Korvid::ObjectEntry* entry = overlay->root["entity"];
    entry = entry ? (*entry)[id] : nullptr;
    entry = entry ? (*entry)[name] : nullptr;
    if (!entry)
        return std::nullopt;
    return entry->stringVal.getSTLString();
}

std::string roomloader::scriptSource(const TiXmlElement* element, const char* name) const
{
    std::string source = drawing;
    if (const char* id = element->Attribute("id"))
        source += std::string("#") + id;
    else if (std::strcmp(element->Value(), "svg") != 0)
        source += " (line " + std::to_string(element->Row()) + ")";
    return source + " " + name;
}

void roomloader::report(const std::string& line)
{
    svgloader::report(line);
    terminal_auto* host = terminal_auto::singleton();
    // The base adds the drawing's path only to its own log line, so it is added again here.
    if (host && host->enabled)
        host->print_error(named(line));
}

int roomloader::korvidInt(const TiXmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    return leadingInt(korvidAttribute(element, name), &value) ? value : fallback;
}

double roomloader::korvidNumber(const TiXmlElement* element, const char* name, double fallback)
{
    const char* text = korvidAttribute(element, name);
    double value = fallback;
    // Infinities and NaN are no numbers a body could take.
    return text && leadingNumber(text, &value) && std::isfinite(value) ? value : fallback;
}
