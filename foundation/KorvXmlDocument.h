#pragma once

#include <string>

#include <tinyxml.h>

namespace Korvid {

// A document read through the file layer (OSBasics). Besides the parser's own error it
// tells why the layer refused a text before the parser saw it. It frees its nodes
// without recursion (the parser's own node destructor recurses once per level).
class XmlDocument : public TiXmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument() override { clear(); }

    // Why the text was refused before parsing ("encoded in UTF-16; ..."); empty when it was not.
    std::string refusal;

    // The refusal when there is one, else the parser's own error description.
    const char* errorDescription() const { return refusal.empty() ? ErrorDesc() : refusal.c_str(); }

    // The deepest element level, walked through the nodes' links; 0 without elements.
    int elementLevels() const;

    // Deletes every node, deepest first, each one childless when deleted.
    void clear();
};

} // namespace Korvid
