#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tinyxml.h>

namespace Korvid {

// What the XML reader refuses in a text before the parser builds anything of it.
enum class XmlTextRefusal {
    none,
    // A UTF-16 byte order mark, or a zero byte among the first two bytes.
    utf16,
    // A DOCTYPE whose internal subset declares entities.
    declaredEntities,
    // A DOCTYPE with an internal subset of other declarations.
    declarations,
    // Elements nested deeper than the limit.
    tooDeep,
    // More work than the parser can do quickly: it walks up to the document from every
    // node it builds and compares each attribute's name with the element's earlier ones.
    tooCostly,
};

// One forward pass over an XML text, made before the parser sees it. It reads the text
// step for step as TinyXML's parser does, with the parser's own character rules: the
// markup of each node, character references (which run to the next ';', past any '<'),
// quoted values in the XML declaration, multi-byte characters once the encoding is UTF-8
// (a lead byte takes the next bytes with it, '<' among them), the encoding a declaration
// names, and the parse ending at the first error or at the text's first zero byte. So
// the nesting it counts is the nesting the parser builds. The pass looks at each byte a
// bounded number of times and stops at the first refusal, so a text of any shape costs
// time linear in its size.
class XmlTextCheck {
public:
    XmlTextCheck(std::string_view text, int depthLimit, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

    XmlTextRefusal refusal() const { return found; }
    // The refusal's reason for a message ("elements nested deeper than 1000 levels");
    // empty for none.
    std::string reason() const { return describe(found, limit); }
    static std::string describe(XmlTextRefusal refusal, int depthLimit);
    // How many bytes the pass looked at, each look counted.
    size_t bytesExamined() const { return examined; }
    // The parser's extra work counted up to where the pass stopped, and the work allowed
    // for what it read.
    size_t workCounted() const { return work; }
    size_t workAllowed() const { return WORK_ALLOWANCE + WORK_PER_PIECE * pieces; }

    // The parser's extra work allowed for any text, and for each node or attribute it
    // builds, counted in steps up a parent link, steps along an element's attributes and
    // bytes its name comparisons read: within the allowance the parse ends well under a
    // second.
    static constexpr size_t WORK_ALLOWANCE = size_t(1) << 24;
    static constexpr size_t WORK_PER_PIECE = 64;

    // The parser's extra work for a node at `level`, the root element's being 1: a step up each
    // parent link to the document. A writer that keeps each node within WORK_PER_PIECE writes
    // nothing this check refuses for its nesting.
    static constexpr size_t nodeWork(size_t level) { return level; }

    // The parser's extra work for one attribute of an element: a step to each of the element's
    // earlier attributes, and a comparison with each earlier name of the same length, which
    // reads up to the names' first difference. A writer that keeps each attribute within
    // WORK_PER_PIECE writes nothing this check refuses for its attributes.
    static constexpr size_t attributeWork(size_t earlier, size_t earlierOfSameLength, size_t nameLength)
    {
        return earlier + earlierOfSameLength * nameLength;
    }

private:
    enum class Node { declaration, comment, cdata, unknown, element };

    // The byte at `index`, zero past the end; every look goes through here.
    char at(size_t index);
    bool startsWith(size_t index, std::string_view marker, bool ignoringCase = false);
    // The index just after the next `marker` from `index`, or the end.
    size_t past(size_t index, std::string_view marker);
    // The end of the text, where the parser stops; each step below answers it when the
    // parser would stop with an error.
    size_t end() const { return source.size(); }

    // Each reads as the parser's function of the same name and answers the index after
    // what it read.
    size_t skipWhiteSpace(size_t index);
    size_t readName(size_t index, std::string_view* name);
    size_t getChar(size_t index, std::string* decoded);
    size_t getEntity(size_t index, std::string* decoded);
    size_t readText(size_t index, std::string_view endMarker, std::string* decoded);
    size_t attribute(size_t index, std::string_view* name, std::string* decoded);
    Node identify(size_t index);
    size_t node(size_t index);
    size_t startTag(size_t index);
    size_t endTag(size_t index);
    size_t text(size_t index);
    size_t declaration(size_t index);
    size_t doctype(size_t index);
    void scan();

    // Counts the parser's extra work for one more node or attribute.
    void build(size_t work);
    // The work of comparing an attribute's name with the element's earlier ones, which
    // the parser does by length first and then byte by byte; false for a repeated name.
    bool compareAttribute(std::string_view name);
    // How many of the element's earlier names have the name's length, through the index
    // past the first few; nothing for a repeated name.
    std::optional<size_t> earlierOfLength(std::string_view name);
    void startAttributes();

    std::string_view source;
    int limit;
    TiXmlEncoding encoding;
    // The names of the open elements, outermost first.
    std::vector<std::string_view> open;
    // The names of the element's attributes read so far. Past the first few they are also
    // indexed, with how many have each length, so that each name costs a bounded number of
    // steps; the index of one element is dropped whole at the next, so that what it grew to
    // is never cleared again.
    static constexpr size_t FEW_ATTRIBUTES = 16;
    std::vector<std::string_view> attributeNames;
    std::unordered_set<std::string_view> attributeIndex;
    std::unordered_map<size_t, size_t> attributeLengths;
    size_t work = 0;
    size_t pieces = 0;
    XmlTextRefusal found = XmlTextRefusal::none;
    size_t examined = 0;
};

} // namespace Korvid
