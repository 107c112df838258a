#include "KorvXmlTextCheck.h"

#include <algorithm>

namespace Korvid {

namespace {

// A byte that begins an element's name, as the parser tells it: an ASCII letter, '_', or
// any byte from 127 up (a piece of a multi-byte character).
bool beginsName(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') || value == '_' || value >= 127;
}

} // namespace

XmlTextCheck::XmlTextCheck(std::string_view text, int depthLimit)
    : text(text)
    , limit(depthLimit)
{
    const bool byteOrderMark = startsWith(0, "\xFF\xFE") || startsWith(0, "\xFE\xFF");
    if (byteOrderMark || (text.size() >= 2 && (at(0) == '\0' || at(1) == '\0')))
        found = XmlTextRefusal::utf16;
    else
        scan();
}

std::string XmlTextCheck::describe(XmlTextRefusal refusal, int depthLimit)
{
    switch (refusal) {
    case XmlTextRefusal::utf16:
        return "encoded in UTF-16; only UTF-8 is read";
    case XmlTextRefusal::declaredEntities:
        return "its DOCTYPE declares entities, which are not read";
    case XmlTextRefusal::declarations:
        return "its DOCTYPE declares markup, which is not read";
    case XmlTextRefusal::tooDeep:
        return "elements nested deeper than " + std::to_string(depthLimit) + " levels";
    case XmlTextRefusal::none:
        break;
    }
    return std::string();
}

char XmlTextCheck::at(size_t index)
{
    ++examined;
    return index < text.size() ? text[index] : '\0';
}

bool XmlTextCheck::startsWith(size_t index, std::string_view marker)
{
    for (size_t i = 0; i < marker.size(); ++i) {
        if (at(index + i) != marker[i])
            return false;
    }
    return true;
}

size_t XmlTextCheck::past(size_t index, std::string_view marker)
{
    for (char byte = at(index); byte != '\0'; byte = at(++index)) {
        if (byte == marker[0] && startsWith(index + 1, marker.substr(1)))
            return index + marker.size();
    }
    return index;
}

void XmlTextCheck::scan()
{
    size_t index = 0;
    for (char byte = at(index); byte != '\0' && found == XmlTextRefusal::none; byte = at(index))
        index = byte == '<' ? markup(index) : index + 1;
}

size_t XmlTextCheck::markup(size_t index)
{
    const char next = at(index + 1);
    if (next == '/') {
        depth = std::max(depth - 1, 0);
        return past(index + 2, ">");
    }
    if (beginsName(next))
        return startTag(index + 1);
    if (next == '!') {
        if (startsWith(index + 2, "--"))
            return past(index + 4, "-->");
        if (startsWith(index + 2, "[CDATA["))
            return past(index + 9, "]]>");
        if (startsWith(index + 2, "DOCTYPE"))
            return doctype(index + 9);
    }
    // "<?" instructions, other "<!" markup and a stray '<' end at the next '>', as the
    // parser reads them.
    return past(index + 1, ">");
}

size_t XmlTextCheck::startTag(size_t nameIndex)
{
    const int level = depth + 1;
    if (level > limit) {
        found = XmlTextRefusal::tooDeep;
        return nameIndex;
    }
    size_t index = nameIndex;
    for (char byte = at(index); byte != '\0'; byte = at(index)) {
        if (byte == '"' || byte == '\'') {
            index = past(index + 1, std::string_view(&byte, 1));
        } else if (byte == '/' && at(index + 1) == '>') {
            return index + 2;
        } else if (byte == '>') {
            depth = level;
            return index + 1;
        } else {
            ++index;
        }
    }
    return index;
}

size_t XmlTextCheck::doctype(size_t index)
{
    for (char byte = at(index); byte != '\0'; byte = at(++index)) {
        if (byte == '>')
            return index + 1;
        if (byte != '[')
            continue;
        // An internal subset, which the parser cannot read: it would end the DOCTYPE at the
        // first '>' inside it.
        found = XmlTextRefusal::declarations;
        for (byte = at(++index); byte != '\0' && byte != ']'; byte = at(++index)) {
            if (startsWith(index, "<!ENTITY")) {
                found = XmlTextRefusal::declaredEntities;
                break;
            }
        }
        return index;
    }
    return index;
}

} // namespace Korvid
