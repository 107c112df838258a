#include "KorvXmlTreeParts.h"

#include <charconv>
#include <limits>
#include <string_view>

#include <tinyxml.h>

namespace Korvid {

namespace {

constexpr std::string_view REFERENCE_MARK = "korvpart:";

} // namespace

std::string XmlTreeParts::referenceName(size_t place)
{
    return std::string(REFERENCE_MARK) + std::to_string(place);
}

XmlTreeParts::XmlTreeParts(const TiXmlDocument& document)
{
    for (const TiXmlElement* element = document.FirstChildElement(); element; element = element->NextSiblingElement())
        topLevel.push_back(element);
    takenAt.assign(topLevel.size(), false);
}

std::optional<size_t> XmlTreeParts::placeNamed(const TiXmlElement* element)
{
    const std::string_view name = element->ValueStr();
    if (name.size() <= REFERENCE_MARK.size() || name.compare(0, REFERENCE_MARK.size(), REFERENCE_MARK) != 0)
        return std::nullopt;
    // Digits alone; past the largest place, a place no document has.
    const std::string_view digits = name.substr(REFERENCE_MARK.size());
    size_t place = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), place);
    if (end != digits.data() + digits.size())
        return std::nullopt;
    return error == std::errc() ? place : std::numeric_limits<size_t>::max();
}

const TiXmlElement* XmlTreeParts::take(const TiXmlElement* element)
{
    const std::optional<size_t> place = placeNamed(element);
    if (!place)
        return element;
    if (*place == 0 || *place >= topLevel.size() || takenAt[*place])
        return nullptr;
    takenAt[*place] = true;
    return topLevel[*place];
}

const TiXmlElement* XmlTreeParts::taken(const TiXmlElement* element) const
{
    const std::optional<size_t> place = placeNamed(element);
    return place ? topLevel[*place] : element;
}

} // namespace Korvid
