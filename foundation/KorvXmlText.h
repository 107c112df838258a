#pragma once

#include <string>
#include <string_view>

namespace Korvid {

// Where a text stands in an XML document. The parser keeps an attribute's value byte for byte; it
// drops the white space at the ends of an element's text, condenses runs of it, and reads no text
// at all in an element holding only white space.
enum class TextPlace { attribute, element };

// What the XML documents the engine writes hold of a game's bytes: the names that are written as
// they are, the texts the parser gives back byte for byte, and an escaped form for any bytes.
class XmlText {
public:
    // Whether the name is an XML name that also readers of namespaces take as one (no ':'), of
    // ASCII letters, digits, '_', '-' and '.', beginning with a letter or '_'.
    static bool isAsciiName(std::string_view name);

    // Whether the parser gives the text back byte for byte in that place, as the library writes
    // it, in a well-formed document: well-formed UTF-8 of characters XML has.
    static bool keptAsWritten(std::string_view text, TextPlace place);

    // Appends the bytes to the text, each one that `keeps` refuses as `mark` and two hex digits.
    static void appendEscaped(std::string& text, std::string_view bytes, char mark, bool (*keeps)(unsigned char byte));
    // The bytes `appendEscaped` wrote; a mark without two hex digits after it stands for itself.
    static std::string unescaped(std::string_view text, char mark);

    // The bytes as a text kept as written in either place: printable ASCII but the space, '%' and
    // '&' as they are, every other byte as %XX.
    static std::string escapedBytes(std::string_view bytes);
    static std::string unescapedBytes(std::string_view text) { return unescaped(text, '%'); }

    static bool isAsciiLetter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
    static bool isAsciiDigit(char byte) { return byte >= '0' && byte <= '9'; }
};

} // namespace Korvid
