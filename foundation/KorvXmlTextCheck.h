#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
};

// One forward pass over an XML text, made before the parser sees it. The markup is
// told apart as the parser tells it (comments, CDATA, "<!" and "<?" markup, start, end
// and empty tags), up to the first zero byte, where the parser's text ends. The pass
// looks at each byte a bounded number of times and stops at the first refusal, so a
// nesting of any depth costs time linear in the text's size.
class XmlTextCheck {
public:
    XmlTextCheck(std::string_view text, int depthLimit);

    XmlTextRefusal refusal() const { return found; }
    // The refusal's reason for a message ("elements nested deeper than 1000 levels");
    // empty for none.
    std::string reason() const { return describe(found, limit); }
    static std::string describe(XmlTextRefusal refusal, int depthLimit);
    // How many bytes the pass looked at, each look counted.
    size_t bytesExamined() const { return examined; }

private:
    // The byte at `index`, zero past the end; every look goes through here.
    char at(size_t index);
    bool startsWith(size_t index, std::string_view marker);
    // The index just after the next `marker` from `index`, or the end.
    size_t past(size_t index, std::string_view marker);
    // Each reads the markup that begins at `index` and answers the index after it.
    size_t markup(size_t index);
    size_t startTag(size_t nameIndex);
    size_t doctype(size_t index);
    void scan();

    std::string_view text;
    int limit;
    int depth = 0;
    XmlTextRefusal found = XmlTextRefusal::none;
    size_t examined = 0;
};

} // namespace Korvid
