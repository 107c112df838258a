/*
 * Scans an XML text by TinyXML's reading rules without building nodes, and refuses one that is
 * UTF-16, declares entities or markup in its DOCTYPE, nests too deep or would take too much work.
 * The constructor runs the whole scan: node() picks a reader for the piece at an index, and the
 * reader gives the index after it, or end() to give up. The names of open elements stand on a
 * stack in place of recursion, and build() sums the estimated work. Malformed text ends the scan
 * without setting a refusal.
 */
#include "KorvXmlTextCheck.h"

namespace Korvid {

namespace {

// The parser's own character rules, which it keeps to itself and its node classes.
class TinyXmlRules : public TiXmlBase {
public:
    using TiXmlBase::ConvertUTF32ToUTF8;
    using TiXmlBase::IsAlpha;
    using TiXmlBase::IsAlphaNum;
    using TiXmlBase::IsWhiteSpace;
    using TiXmlBase::ToLower;
};

// A ':' may continue a name but not begin one, as readName() tests the first byte on its own.
bool continuesName(char byte, TiXmlEncoding encoding)
{
    return TinyXmlRules::IsAlphaNum(static_cast<unsigned char>(byte), encoding) || byte == '_' || byte == '-'
        || byte == '.' || byte == ':';
}

// The value of a digit of a character reference, or -1 for another byte.
int digitValue(char byte, bool hexadecimal)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (hexadecimal && byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (hexadecimal && byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

// The encoding the parser reads the rest of a document in after a declaration naming
// `named`: only the value's start counts, in any case.
TiXmlEncoding namedEncoding(const std::string& named)
{
    // Going through c_str() ends the value at a NUL, which a reference such as "&#0;" can decode
    // to.
    const std::string_view value(named.c_str());
    for (const std::string_view utf8 : {"UTF-8", "UTF8"}) {
        // Only a prefix has to match, so "utf-8x" counts as UTF-8 too; the size test keeps
        // value[i] in range.
        bool same = value.size() >= utf8.size();
        for (size_t i = 0; same && i < utf8.size(); ++i)
            same = TinyXmlRules::ToLower(value[i], TIXML_ENCODING_UNKNOWN)
                == TinyXmlRules::ToLower(utf8[i], TIXML_ENCODING_UNKNOWN);
        if (same)
            return TIXML_ENCODING_UTF8;
    }
    // An empty value, as from a declaration that names no encoding, counts as UTF-8; any other,
    // such as "ISO-8859-1", as legacy.
    return value.empty() ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
}

struct NamedEntity {
    std::string_view text;
    char character;
};

constexpr NamedEntity NAMED_ENTITIES[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

} // namespace

// The text is cut at its first NUL, where a C string ends. UTF-16 without a byte order mark shows
// by that cut: "<?" in little-endian order is '<', NUL, '?', NUL, so source has 1 byte while text
// has 4. A text of one byte is scanned as it is.
XmlTextCheck::XmlTextCheck(std::string_view text, int depthLimit, TiXmlEncoding encoding)
    : source(text.substr(0, text.find('\0')))
    , limit(depthLimit)
    , encoding(encoding)
{
    const bool byteOrderMark = startsWith(0, "\xFF\xFE") || startsWith(0, "\xFE\xFF");
    if (byteOrderMark || (text.size() >= 2 && source.size() < 2))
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
    case XmlTextRefusal::tooCostly:
        return "too much deep nesting or too many attributes on one element to read quickly";
    case XmlTextRefusal::none:
        break;
    }
    return std::string();
}

// The source holds no NUL, so '\0' from here means that the index is at or past the end. The
// scanning loops rely on this instead of checking bounds.
char XmlTextCheck::at(size_t index)
{
    ++examined;
    return index < source.size() ? source[index] : '\0';
}

bool XmlTextCheck::startsWith(size_t index, std::string_view marker, bool ignoringCase)
{
    for (size_t i = 0; i < marker.size(); ++i) {
        const char byte = at(index + i);
        const bool same = ignoringCase
            ? TinyXmlRules::ToLower(byte, encoding) == TinyXmlRules::ToLower(marker[i], encoding)
            : byte == marker[i];
        if (!same)
            return false;
    }
    return true;
}

// Gives the index after the marker: from 4 in "<!--a-->" it finds "-->" at 5 and gives 8. Without
// the marker it gives the text's end, which stops the scan.
size_t XmlTextCheck::past(size_t index, std::string_view marker)
{
    for (char byte = at(index); byte != '\0'; byte = at(++index)) {
        if (byte == marker[0] && startsWith(index + 1, marker.substr(1)))
            return index + marker.size();
    }
    return index;
}

void XmlTextCheck::build(size_t pieceWork)
{
    work += pieceWork;
    ++pieces;
    // The budget grows with each piece, so a long document of cheap pieces passes, while pieces
    // costing more than WORK_PER_PIECE on average use up the fixed allowance. A refusal found
    // earlier is kept.
    if (work > WORK_ALLOWANCE + WORK_PER_PIECE * pieces && found == XmlTextRefusal::none)
        found = XmlTextRefusal::tooCostly;
}

void XmlTextCheck::scan()
{
    // This has to come before the first skipWhiteSpace(), which passes over the three bytes of the
    // mark only once the encoding is UTF-8.
    if (encoding == TIXML_ENCODING_UNKNOWN && startsWith(0, "\xEF\xBB\xBF"))
        encoding = TIXML_ENCODING_UTF8;
    size_t index = skipWhiteSpace(0);
    while (at(index) != '\0' && found == XmlTextRefusal::none)
        index = skipWhiteSpace(node(index));
}

size_t XmlTextCheck::skipWhiteSpace(size_t index)
{
    for (char byte = at(index); byte != '\0'; byte = at(index)) {
        // Both sides of the comparison with '\xEF' are plain char, so it holds whether char is
        // signed or not.
        const bool zeroWidth = encoding == TIXML_ENCODING_UTF8 && byte == '\xEF'
            && (startsWith(index + 1, "\xBB\xBF") || startsWith(index + 1, "\xBF\xBE")
                || startsWith(index + 1, "\xBF\xBF"));
        if (zeroWidth)
            index += 3;
        else if (TinyXmlRules::IsWhiteSpace(byte))
            ++index;
        else
            return index;
    }
    return end();
}

// Gives end() and leaves *name untouched when no name begins here. The name is a view into the
// text, not a copy, so the text has to outlive the names kept in open and attributeNames.
size_t XmlTextCheck::readName(size_t index, std::string_view* name)
{
    const char first = at(index);
    if (!TinyXmlRules::IsAlpha(static_cast<unsigned char>(first), encoding) && first != '_')
        return end();
    size_t after = index + 1;
    while (continuesName(at(after), encoding))
        ++after;
    if (name)
        *name = source.substr(index, after - index);
    return after;
}

size_t XmlTextCheck::getChar(size_t index, std::string* decoded)
{
    const char byte = at(index);
    const int length = encoding == TIXML_ENCODING_UTF8 ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(byte)] : 1;
    if (length == 1 && byte == '&')
        return getEntity(index, decoded);
    // A lead byte takes its followers whatever they are, the text's end among them.
    for (int i = 0; decoded && i < length && at(index + i) != '\0'; ++i)
        decoded->push_back(at(index + i));
    // This may lie past the end when a character is cut short: 0xE2 as the last byte in UTF-8
    // gives index + 3, which at() reads as '\0'.
    return index + static_cast<size_t>(length);
}

// For "&#x41;" at 0, digits is 3 and semicolon 5; reading back, '1' adds 1 and '4' adds 16 * 4, so
// code is 65, 'A', and the index given is 6. A reference with no ';' or with a wrong digit gives
// end().
size_t XmlTextCheck::getEntity(size_t index, std::string* decoded)
{
    if (at(index + 1) == '#' && at(index + 2) != '\0') {
        // A character reference runs to the next ';', wherever that is, and its digits are
        // read back from there to the last 'x' (or '#').
        const bool hexadecimal = at(index + 2) == 'x';
        const size_t digits = index + (hexadecimal ? 3 : 2);
        size_t semicolon = digits;
        for (char byte = at(semicolon); byte != ';'; byte = at(++semicolon)) {
            if (byte == '\0')
                return end();
        }
        unsigned long code = 0;
        unsigned multiplier = 1;
        // The 'x' or '#' just before digits stops the walk back, even when there are no digits at
        // all.
        for (size_t digit = semicolon - 1; at(digit) != (hexadecimal ? 'x' : '#'); --digit) {
            const int value = digitValue(at(digit), hexadecimal);
            if (value < 0)
                return end();
            // Unsigned arithmetic wraps, so a very long reference stays defined: with a 32-bit
            // unsigned, hex digits beyond the last eight add nothing.
            code += multiplier * static_cast<unsigned>(value);
            multiplier *= hexadecimal ? 16 : 10;
        }
        if (decoded && encoding == TIXML_ENCODING_UTF8) {
            char bytes[4];
            int length = 0;
            TinyXmlRules::ConvertUTF32ToUTF8(code, bytes, &length);
            decoded->append(bytes, static_cast<size_t>(length));
        } else if (decoded) {
            // Outside UTF-8 a reference becomes a single byte: "&#233;" gives 0xE9, and bits above
            // the low eight are lost.
            decoded->push_back(static_cast<char>(code));
        }
        return semicolon + 1;
    }
    for (const NamedEntity& entity : NAMED_ENTITIES) {
        if (startsWith(index, entity.text)) {
            if (decoded)
                decoded->push_back(entity.character);
            return index + entity.text.size();
        }
    }
    // An '&' of nothing known is dropped.
    return index + 1;
}

size_t XmlTextCheck::readText(size_t index, std::string_view endMarker, std::string* decoded)
{
    // The marker is looked for in the raw text, before decoding, so a "&quot;" inside a quoted
    // value does not end it.
    while (at(index) != '\0' && !startsWith(index, endMarker))
        index = getChar(index, decoded);
    return at(index) == '\0' ? end() : index + endMarker.size();
}

size_t XmlTextCheck::attribute(size_t index, std::string_view* name, std::string* decoded)
{
    index = skipWhiteSpace(readName(skipWhiteSpace(index), name));
    if (at(index) != '=')
        return end();
    index = skipWhiteSpace(index + 1);
    const char quote = at(index);
    // The marker passed on is a view of the local quote, which lives until readText() returns.
    if (quote == '"' || quote == '\'')
        return readText(index + 1, std::string_view(&quote, 1), decoded);
    // Unquoted, the value runs to white space or the tag's end; a quote in it is an error.
    for (char byte = quote; byte != '\0' && byte != '/' && byte != '>' && !TinyXmlRules::IsWhiteSpace(byte);
         byte = at(++index)) {
        if (byte == '"' || byte == '\'')
            return end();
        if (decoded)
            decoded->push_back(byte);
    }
    return index;
}

// Only the first few characters decide: "<?xml-stylesheet" counts as a declaration, "<?php" as
// unknown.
XmlTextCheck::Node XmlTextCheck::identify(size_t index)
{
    const char next = at(index + 1);
    if (next == '?' && startsWith(index + 2, "xml", true))
        return Node::declaration;
    if (next == '!') {
        if (startsWith(index + 2, "--"))
            return Node::comment;
        if (startsWith(index + 2, "[CDATA["))
            return Node::cdata;
        return Node::unknown;
    }
    if (TinyXmlRules::IsAlpha(static_cast<unsigned char>(next), encoding) || next == '_')
        return Node::element;
    return Node::unknown;
}

size_t XmlTextCheck::node(size_t index)
{
    const bool inElement = !open.empty();
    // Text is read only inside an element; outside, anything but a '<' ends the scan.
    if (at(index) != '<')
        return inElement ? text(index) : end();
    if (inElement && at(index + 1) == '/')
        return endTag(index);
    const Node kind = identify(index);
    if (kind == Node::element)
        return startTag(index);
    // Elements are counted in startTag(), after its depth check, and texts in text(); end tags add
    // no work. The offsets below step over the opening marks: 4 for "<!--", 9 for "<![CDATA[" and
    // for "<!DOCTYPE".
    build(nodeWork(open.size() + 1));
    switch (kind) {
    case Node::declaration:
        return declaration(index);
    case Node::comment:
        return past(index + 4, "-->");
    case Node::cdata:
        return past(index + 9, "]]>");
    case Node::unknown:
        return startsWith(index + 1, "!DOCTYPE") ? doctype(index + 9) : past(index + 1, ">");
    case Node::element:
        break;
    }
    return end();
}

size_t XmlTextCheck::startTag(size_t index)
{
    const size_t level = open.size() + 1;
    // The limit itself is still allowed: with a limit of 2, "<a><b>" passes and an element inside
    // b is refused.
    if (level > static_cast<size_t>(limit)) {
        found = XmlTextRefusal::tooDeep;
        return end();
    }
    build(nodeWork(level));
    std::string_view name;
    index = readName(skipWhiteSpace(index + 1), &name);
    startAttributes();
    while (at(index) != '\0' && found == XmlTextRefusal::none) {
        index = skipWhiteSpace(index);
        const char byte = at(index);
        // An element closed by "/>" is not pushed, since no end tag will pop it.
        if (byte == '/')
            return at(index + 1) == '>' ? index + 2 : end();
        if (byte == '>') {
            open.push_back(name);
            return index + 1;
        }
        std::string_view attributeName;
        index = attribute(index, &attributeName, nullptr);
        // A repeated attribute name ends the scan with no refusal set, like other malformed text.
        if (at(index) == '\0' || !compareAttribute(attributeName))
            return end();
    }
    return end();
}

void XmlTextCheck::startAttributes()
{
    // The index and the length counts are filled only for an element with more than FEW_ATTRIBUTES
    // names, so after smaller ones there is nothing to empty. The size has to be read before the
    // names are cleared.
    if (attributeNames.size() > FEW_ATTRIBUTES) {
        attributeIndex = {};
        attributeLengths = {};
    }
    attributeNames.clear();
}

// Counts the earlier attributes whose names are as long as this one, or gives nullopt when the
// name itself came before: after "id", "x" and "no", the name "to" gives 2 and "id" gives nullopt.
// A few names are searched one by one, more of them through the index.
std::optional<size_t> XmlTextCheck::earlierOfLength(std::string_view name)
{
    size_t sameLength = 0;
    if (attributeNames.size() < FEW_ATTRIBUTES) {
        for (const std::string_view earlier : attributeNames) {
            if (earlier == name)
                return std::nullopt;
            sameLength += earlier.size() == name.size();
        }
        return sameLength;
    }
    // Reached once per element, as the next name is about to pass the limit: the names so far move
    // into the index, so that the lookups below know them too.
    if (attributeNames.size() == FEW_ATTRIBUTES) {
        for (const std::string_view earlier : attributeNames) {
            attributeIndex.insert(earlier);
            ++attributeLengths[earlier.size()];
        }
    }
    if (!attributeIndex.insert(name).second)
        return std::nullopt;
    // The count from before this name is returned, and the name is then counted for those that
    // follow.
    return attributeLengths[name.size()]++;
}

bool XmlTextCheck::compareAttribute(std::string_view name)
{
    const std::optional<size_t> sameLength = earlierOfLength(name);
    if (!sameLength)
        return false;
    // The work is taken before the name joins the list, so it covers only the attributes before
    // it.
    build(attributeWork(attributeNames.size(), *sameLength, name.size()));
    attributeNames.push_back(name);
    return true;
}

// Needs an open element, which node() checks before calling. The name must match in full: for an
// open "a", "</ab>" passes the first test but then meets 'b' instead of '>'.
size_t XmlTextCheck::endTag(size_t index)
{
    const std::string_view name = open.back();
    if (!startsWith(index + 2, name))
        return end();
    index = skipWhiteSpace(index + 2 + name.size());
    if (at(index) != '>')
        return end();
    open.pop_back();
    return index + 1;
}

size_t XmlTextCheck::text(size_t index)
{
    build(nodeWork(open.size() + 1));
    // getChar() takes a reference whole, so one with no ';' after it carries the index to the end.
    for (char byte = at(index); byte != '\0' && byte != '<'; byte = at(index))
        index = getChar(index, nullptr);
    return index;
}

size_t XmlTextCheck::declaration(size_t index)
{
    // The value of the encoding named, read as the parser reads it.
    std::string named;
    index += 5;
    for (char byte = at(index); byte != '\0'; byte = at(index)) {
        if (byte == '>') {
            // An encoding already settled, by the caller, a byte order mark or an earlier
            // declaration, stays; a declaration inside an element changes nothing.
            if (open.empty() && encoding == TIXML_ENCODING_UNKNOWN)
                encoding = namedEncoding(named);
            return index + 1;
        }
        index = skipWhiteSpace(index);
        if (startsWith(index, "version", true) || startsWith(index, "standalone", true)) {
            index = attribute(index, nullptr, nullptr);
        } else if (startsWith(index, "encoding", true)) {
            // Decoding appends, so without this a second encoding would be joined to the first;
            // the last one counts.
            named.clear();
            index = attribute(index, nullptr, &named);
        } else {
            // Other words, such as the closing '?', are passed over. At a '>' the index stays put,
            // and the next round ends the declaration.
            for (byte = at(index); byte != '\0' && byte != '>' && !TinyXmlRules::IsWhiteSpace(byte);
                 byte = at(++index)) {}
        }
    }
    return end();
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
        // The refusal already stands; this search only finds the more exact reason. The index
        // returned no longer matters, as scan() stops at a refusal.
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
