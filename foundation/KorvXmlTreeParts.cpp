/*
 * Splits an object tree's XML form into a root and numbered parts for writing, and puts the parts
 * back in place for reading. On the way out, lay hands the elements to the document, which owns
 * them from then on. On the way in, the constructor lists the root and the parts in order, so an
 * element's index in that list is its place. A reader resolves each element through take, which
 * marks the place as used; taken repeats the lookup later and relies on that earlier take having
 * succeeded.
 */
#include "KorvXmlTreeParts.h"

#include <charconv>
#include <limits>
#include <string_view>

#include <tinyxml.h>

namespace Korvid {

namespace {

constexpr std::string_view REFERENCE_MARK = "korvpart:";
// Before the place's digits, so that the name after the mark is a name ("korvpart:p2"); earlier
// builds wrote the digits alone.
constexpr char PLACE_LETTER = 'p';
// No name the writer gives an entry: no type word is "korvparts".
constexpr char HOLDER_NAME[] = "korvparts:tree";

} // namespace

std::string XmlTreeParts::referenceName(size_t place)
{
    return std::string(REFERENCE_MARK) + PLACE_LETTER + std::to_string(place);
}

TiXmlElement& XmlTreeParts::lay(
    TiXmlDocument& document, std::unique_ptr<TiXmlElement> root, std::vector<std::unique_ptr<TiXmlElement>> parts)
{
    std::unique_ptr<TiXmlElement> top = std::move(root);
    if (!parts.empty()) {
        auto holder = std::make_unique<TiXmlElement>(HOLDER_NAME);
        // The root goes in first, because a part's place is its position among the holder's
        // children and the root's is 0.
        holder->LinkEndChild(top.release());
        for (std::unique_ptr<TiXmlElement>& part : parts)
            holder->LinkEndChild(part.release());
        top = std::move(holder);
    }
    // The reference is bound before release empties the pointer; it stays good for as long as the
    // document keeps the element.
    TiXmlElement& element = *top;
    document.LinkEndChild(top.release());
    return element;
}

XmlTreeParts::XmlTreeParts(const TiXmlDocument& document)
{
    const TiXmlElement* first = document.FirstChildElement();
    const bool held = first && first->ValueStr() == HOLDER_NAME;
    const TiXmlNode& top = held ? static_cast<const TiXmlNode&>(*first) : document;
    for (const TiXmlElement* element = top.FirstChildElement(); element; element = element->NextSiblingElement())
        placed.push_back(element);
    takenAt.assign(placed.size(), false);
}

std::optional<size_t> XmlTreeParts::placeNamed(const TiXmlElement* element)
{
    const std::string_view name = element->ValueStr();
    // A name shorter than the mark compares unequal too, so the substr below never starts past the
    // end.
    if (name.compare(0, REFERENCE_MARK.size(), REFERENCE_MARK) != 0)
        return std::nullopt;
    // Digits alone; past the largest place, a place no document has.
    std::string_view digits = name.substr(REFERENCE_MARK.size());
    if (!digits.empty() && digits.front() == PLACE_LETTER)
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    size_t place = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), place);
    // Anything after the digits makes it an ordinary name, as in "korvpart:2x". Digits too large
    // for size_t are still consumed whole, so they pass here and become the largest place, which
    // take refuses.
    if (end != digits.data() + digits.size())
        return std::nullopt;
    return error == std::errc() ? place : std::numeric_limits<size_t>::max();
}

const TiXmlElement* XmlTreeParts::take(const TiXmlElement* element)
{
    const std::optional<size_t> place = placeNamed(element);
    if (!place)
        return element;
    // The root can't stand inside the tree, and a part already taken is refused, so a part that
    // names itself or one around it can't lead a reader in a circle.
    if (*place == 0 || *place >= placed.size() || takenAt[*place])
        return nullptr;
    takenAt[*place] = true;
    return placed[*place];
}

const TiXmlElement* XmlTreeParts::taken(const TiXmlElement* element) const
{
    const std::optional<size_t> place = placeNamed(element);
    return place ? placed[*place] : element;
}

} // namespace Korvid
