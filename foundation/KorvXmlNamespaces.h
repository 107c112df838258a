#pragma once

#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

namespace Korvid {

// The prefixes of the names a writer gives elements and attributes ("korvarray" of
// "korvarray:list"), declared on the document's first element so that readers of namespaces take
// the names; each prefix stands for a namespace of its own ("urn:korvid:korvarray"). The engine's
// readers take no declaration for an entry.
class XmlNamespaces {
public:
    // Notes the prefix of the name, when it has one.
    void note(std::string_view name);
    // Declares each prefix noted on the element.
    void declareOn(TiXmlElement& element) const;

    // Whether an attribute of that name declares a prefix ("xmlns:korvarray").
    static bool isDeclaration(std::string_view attributeName);

private:
    std::vector<std::string> prefixes;
};

} // namespace Korvid
