#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace Korvid {

// Where the elements of an object tree's XML form stand. The parser walks up to the document
// from every node it builds, so a node costs it its level; the writer writes no element below
// DEEPEST_LEVEL. A table that would nest deeper is written as a part: its element stands beside
// the root's, and an empty element named for the part's place ("korvpart:p2", the root's place
// being 0; earlier builds wrote "korvpart:2", which reads alike) stands where its element would
// have been. A document without parts is the root's
// element alone; one with parts is one element, the holder, whose children are the root's
// element and then the parts, so the root's and the parts' elements stand at ROOT_LEVEL. Files
// written before the holder stood the parts after the root at the top level; they read alike.
// Each part is read in the one place that names it.
class XmlTreeParts {
public:
    static constexpr int DEEPEST_LEVEL = 16;
    // The level of the root's and the parts' elements, below the holder's.
    static constexpr int ROOT_LEVEL = 2;

    // The name of the element standing for the part at `place` among the holder's children.
    static std::string referenceName(size_t place);

    // Links the root's element into the document, alone when there are no parts, else in the
    // holder before the parts (written at ROOT_LEVEL) in their places; answers the document's
    // element, the root's or the holder.
    static TiXmlElement& lay(
        TiXmlDocument& document, std::unique_ptr<TiXmlElement> root, std::vector<std::unique_ptr<TiXmlElement>> parts);

    // The root and the parts of a parsed document; it must outlast this.
    explicit XmlTreeParts(const TiXmlDocument& document);

    // The root's element; null for none.
    const TiXmlElement* root() const { return placed.empty() ? nullptr : placed.front(); }

    // The element read in the place of `element`: the part it names, which is taken, or itself
    // when it names none; null when it names a part the document lacks or one taken before.
    const TiXmlElement* take(const TiXmlElement* element);
    // The element read in the place of `element` once every part it names was taken.
    const TiXmlElement* taken(const TiXmlElement* element) const;

private:
    // The place among the root and the parts that the element's name gives, when it names one.
    static std::optional<size_t> placeNamed(const TiXmlElement* element);

    // The root's element and then the parts.
    std::vector<const TiXmlElement*> placed;
    std::vector<bool> takenAt;
};

} // namespace Korvid
