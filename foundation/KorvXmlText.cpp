#include "KorvXmlText.h"

namespace Korvid {

namespace {

// The length of the well-formed UTF-8 character at the start of `text`; 0 for none.
size_t utf8Length(std::string_view text)
{
    const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const auto follows = [&byte](size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

// Whether the byte is a control character below the space that XML has no character for, not
// even as a character reference (the library writes "&#x01;", which strict readers refuse); tab,
// line feed and carriage return are characters.
bool isNoXmlCharacter(char byte)
{
    return static_cast<unsigned char>(byte) < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

bool keptInBytes(unsigned char byte)
{
    return byte > ' ' && byte < 0x7F && byte != '%' && byte != '&';
}

constexpr char HEX_DIGITS[] = "0123456789abcdef";

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

} // namespace

bool XmlText::isAsciiName(std::string_view name)
{
    if (name.empty() || !(isAsciiLetter(name[0]) || name[0] == '_'))
        return false;
    for (const char byte : name) {
        if (!(isAsciiLetter(byte) || isAsciiDigit(byte) || byte == '_' || byte == '-' || byte == '.'))
            return false;
    }
    return true;
}

bool XmlText::keptAsWritten(std::string_view text, TextPlace place)
{
    // The parser reads white space, in any encoding, at the start of a text as the
    // zero-width characters U+FEFF, U+FFFE and U+FFFF; some versions of the library's writer
    // pass a character reference ("&#x41;") through unescaped.
    for (const std::string_view lost : {"\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "&#"}) {
        if (text.find(lost) != std::string_view::npos)
            return false;
    }
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text.substr(i));
        if (length == 0 || isNoXmlCharacter(text[i]))
            return false;
        i += length;
    }
    if (place == TextPlace::attribute || text.empty())
        return true;
    // The parser drops an element's text that is all white space, even when written as
    // character references.
    const bool blank = text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
    return !blank && text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string_view::npos;
}

void XmlText::appendEscaped(std::string& text, std::string_view bytes, char mark, bool (*keeps)(unsigned char byte))
{
    text.reserve(text.size() + bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (keeps(code)) {
            text.push_back(byte);
        } else {
            text.push_back(mark);
            text.push_back(HEX_DIGITS[code >> 4]);
            text.push_back(HEX_DIGITS[code & 15]);
        }
    }
}

std::string XmlText::unescaped(std::string_view text, char mark)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == mark && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            result.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

std::string XmlText::escapedBytes(std::string_view bytes)
{
    std::string text;
    appendEscaped(text, bytes, '%', keptInBytes);
    return text;
}

} // namespace Korvid
