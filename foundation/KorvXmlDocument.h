#pragma once

#include <string>

#include <tinyxml.h>

namespace Korvid {

// A document read through the file layer (OSBasics). Besides the parser's own error it
// tells why the layer refused a text before the parser saw it.
class XmlDocument : public TiXmlDocument {
public:
    // Why the text was refused before parsing ("encoded in UTF-16; ..."); empty when it was not.
    std::string refusal;

    // The refusal when there is one, else the parser's own error description.
    const char* errorDescription() const { return refusal.empty() ? ErrorDesc() : refusal.c_str(); }
};

} // namespace Korvid
