#include "KorvFuzz.h"

#include "KorvXmlDocument.h"
#include "KorvXmlTextCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Korvid;

// The check before parsing against the parser itself, at a depth limit a short input can
// pass: the check refuses an input for its depth exactly when the parser builds deeper, and
// counts at least the work the parser did on a document it read whole.
namespace {

constexpr int LIMIT = 4;

// The bytes the parser's comparison of two attribute names reads: none unless their lengths
// agree, then up to their first difference.
size_t comparedBytes(const std::string& name, const std::string& earlier)
{
    if (name.size() != earlier.size())
        return 0;
    size_t same = 0;
    while (same < name.size() && name[same] == earlier[same])
        ++same;
    return std::min(same + 1, name.size());
}

// The parser's work on the node at `depth` and those within it: a step up each parent link to
// the document, and a step to each earlier attribute of an element with the bytes compared.
size_t parserWork(const TiXmlNode& node, size_t depth)
{
    size_t work = depth;
    if (const TiXmlElement* element = node.ToElement()) {
        for (const TiXmlAttribute* name = element->FirstAttribute(); name; name = name->Next()) {
            for (const TiXmlAttribute* earlier = element->FirstAttribute(); earlier != name; earlier = earlier->Next())
                work += 1 + comparedBytes(name->NameTStr(), earlier->NameTStr());
        }
    }
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        work += parserWork(*child, depth + 1);
    return work;
}

} // namespace

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    return {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg k=\"&#x41;\"><g><g>&#65;<g><!-- c --><g/></g></g></g></svg>",
        "<svg><g>&#x</g>x41;<g>&#x</g>x41;<g>&#x</g>x41;<g>&#x</g>x41;<g><rect/></h></g></g></g></g></svg>",
        "<?xml version=\"><!--\"?><svg><g><g><g><g><![CDATA[<h>]]></g></g></g></g></svg>",
        "\xEF\xBB\xBF<svg><g>x\xF0<!--<g>x\xF0<!--<g>x\xF0<!--<g>x\xF0<!--</g></svg>",
        "<svg aaaa0=\"1\" aaaa1='2' abaa2=3 b=\"4\"><g x=\"1\" y=\"2\"/></svg>",
        "<svg a=1 b=1 c=1 d=1 e=1 f=1 g=1 h=1 i=1 j=1 k=1 l=1 m=1 n=1 o=1 p=1 q=1 r=1 aa=2 ab=2><g x=1 y=2/></svg>",
    };
}

void KorvFuzz::read(const Bytes& input)
{
    for (const TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8}) {
        const XmlTextCheck check(input, LIMIT, encoding);
        if (check.refusal() != XmlTextRefusal::none && check.refusal() != XmlTextRefusal::tooDeep)
            continue;
        XmlDocument document;
        // As the reader gives it: the text up to its first zero byte, zero bytes after it.
        document.Parse((input.substr(0, input.find('\0')) + std::string(4, '\0')).c_str(), nullptr, encoding);
        if ((check.refusal() == XmlTextRefusal::tooDeep) != (document.elementLevels() > LIMIT)) {
            std::fprintf(stderr, "The check and the parser disagree: %d levels built, check says \"%s\"\n",
                document.elementLevels(), check.reason().c_str());
            std::abort();
        }
        if (check.refusal() == XmlTextRefusal::none && !document.Error()
            && parserWork(document, 0) > check.workCounted()) {
            std::fprintf(stderr, "The parser did work %zu, the check counted %zu\n", parserWork(document, 0),
                check.workCounted());
            std::abort();
        }
    }
}
