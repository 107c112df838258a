/*
 * Gathers the distinct prefixes of names through note() and writes them as attributes with
 * declareOn(), which therefore has to come after the last note().
 */
#include "KorvXmlNamespaces.h"

#include <algorithm>

#include <tinyxml.h>

namespace Korvid {

namespace {

constexpr std::string_view DECLARATION = "xmlns:";
constexpr std::string_view NAMESPACE_BASE = "urn:korvid:";

} // namespace

void XmlNamespaces::note(std::string_view name)
{
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view prefix = name.substr(0, colon);
    // A prefix is kept once, in order of first use: "a:x", "b:y", "a:z" leave a and b.
    if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
        prefixes.emplace_back(prefix);
}

void XmlNamespaces::declareOn(TiXmlElement& element) const
{
    for (const std::string& prefix : prefixes)
        element.SetAttribute(std::string(DECLARATION) + prefix, std::string(NAMESPACE_BASE) + prefix);
}

bool XmlNamespaces::isDeclaration(std::string_view attributeName)
{
    return attributeName.substr(0, DECLARATION.size()) == DECLARATION;
}

} // namespace Korvid
