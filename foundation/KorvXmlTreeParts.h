#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace Korvid {

// Where the elements of an object tree's XML form stand. The parser walks up to the document
// from every node it builds, so a node costs it its level; the writer writes no element below
// DEEPEST_LEVEL, the root's being level 1. A table that would nest deeper is written as a part:
// its element stands at the top level of the document, after the root, and an empty element
// named for the part's place among the top-level elements ("korvpart:2", the root's place being
// 0) stands where its element would have been. Each part is read in the one place that names it.
class XmlTreeParts {
public:
    static constexpr int DEEPEST_LEVEL = 16;

    // The name of the element standing for the part at `place` among the top-level elements.
    static std::string referenceName(size_t place);

    // The root and the parts of a parsed document; it must outlast this.
    explicit XmlTreeParts(const TiXmlDocument& document);

    // The document's first element; null for none.
    const TiXmlElement* root() const { return topLevel.empty() ? nullptr : topLevel.front(); }

    // The element read in the place of `element`: the part it names, which is taken, or itself
    // when it names none; null when it names a part the document lacks or one taken before.
    const TiXmlElement* take(const TiXmlElement* element);
    // The element read in the place of `element` once every part it names was taken.
    const TiXmlElement* taken(const TiXmlElement* element) const;

private:
    // The place among the top-level elements that the element's name gives, when it names one.
    static std::optional<size_t> placeNamed(const TiXmlElement* element);

    std::vector<const TiXmlElement*> topLevel;
    std::vector<bool> takenAt;
};

} // namespace Korvid
