#include "KorvFuzz.h"

#include "KorvXmlDocument.h"
#include "KorvXmlTextCheck.h"

#include <cstdio>
#include <cstdlib>

using namespace Korvid;

// The check before parsing against the parser itself, at a depth limit a short input can
// pass: the check refuses an input for its depth exactly when the parser builds deeper.
namespace {

constexpr int LIMIT = 4;

} // namespace

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    return {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg k=\"&#x41;\"><g><g>&#65;<g><!-- c --><g/></g></g></g></svg>",
        "<svg><g>&#x</g>x41;<g>&#x</g>x41;<g>&#x</g>x41;<g>&#x</g>x41;<g><rect/></h></g></g></g></g></svg>",
        "<?xml version=\"><!--\"?><svg><g><g><g><g><![CDATA[<h>]]></g></g></g></g></svg>",
        "\xEF\xBB\xBF<svg><g>x\xF0<!--<g>x\xF0<!--<g>x\xF0<!--<g>x\xF0<!--</g></svg>",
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
    }
}
