/*
 * Runs a text through an expat parser with no handlers set, so only the parser's verdict counts.
 * The two public checks differ just in the kind of parser they hand to parsesWhole, which owns and
 * frees it.
 */
#include "KorvStrictXml.h"

#include <expat.h>

#include <memory>

namespace KorvTest {

namespace {

// Whether the parser made takes the text whole.
testing::AssertionResult parsesWhole(XML_Parser made, const std::string& text)
{
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(made, XML_ParserFree);
    if (!parser)
        return testing::AssertionFailure() << "no XML reader could be made";
    // XML_TRUE marks this as the last piece of input, so an element still open at the end, or an
    // empty text, is an error instead of a wait for more.
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << XML_ErrorString(XML_GetErrorCode(parser.get())) << " at line "
                                       << XML_GetCurrentLineNumber(parser.get()) << ", column "
                                       << XML_GetCurrentColumnNumber(parser.get()) << " of " << text.size() << " bytes";
}

} // namespace

testing::AssertionResult isOneXmlDocument(const std::string& text)
{
    return parsesWhole(XML_ParserCreate(nullptr), text);
}

testing::AssertionResult isOneNamespacedXmlDocument(const std::string& text)
{
    // The separator would only join namespace and local name in names passed to handlers.
    return parsesWhole(XML_ParserCreateNS(nullptr, ' '), text);
}

} // namespace KorvTest
