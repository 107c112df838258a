/*
 * Backs the engine's text value with UTF-8 bytes in `contents`, which nearly every operation reads
 * or changes directly. Wide input is turned into bytes on the way in, and only
 * getWDataWithEncoding() goes the other way, refilling `w_contents`. Searches, cuts and case
 * changes work on bytes, not characters. Null text counts as empty, and an unsupported encoding
 * gives null or zero instead of converted data.
 */
#include "KorvString.h"

#include <cstdint>
#include <cstdio>

namespace Korvid {

namespace {

constexpr char16_t REPLACEMENT_UNIT = 0xFFFD;

// Decodes byte by byte; a broken sequence becomes U+FFFD, except one cut short
// by a new lead byte, which is dropped without trace.
std::u16string utf8ToWide(const std::string& bytes)
{
    // Each unit pushed uses up at least one input byte, so the byte count is always enough room.
    std::u16string units;
    units.reserve(bytes.size());
    // `pending` counts the continuation bytes still due, and `accumulator` gathers their bits. E2
    // 82 AC runs through 0x2, 0x82 and 0x20AC, and the unit is pushed when `pending` reaches 0.
    int pending = 0;
    std::uint16_t accumulator = 0;
    for (char signedByte : bytes) {
        const unsigned byte = static_cast<unsigned char>(signedByte);
        if (byte < 0x80) {
            // An ASCII byte cuts an open sequence short: the broken part gives one replacement,
            // and the byte itself is kept.
            if (pending > 0)
                units.push_back(REPLACEMENT_UNIT);
            units.push_back(static_cast<char16_t>(byte));
            pending = 0;
        } else if (byte < 0xC0) {
            // A continuation byte with no lead before it is replaced on its own.
            if (pending == 0) {
                units.push_back(REPLACEMENT_UNIT);
                continue;
            }
            accumulator = static_cast<std::uint16_t>((accumulator << 6) | (byte & 0x3F));
            if (--pending == 0)
                units.push_back(static_cast<char16_t>(accumulator));
        } else if (byte < 0xE0) {
            accumulator = static_cast<std::uint16_t>(byte & 0x1F);
            pending = 1;
        } else if (byte < 0xF0) {
            accumulator = static_cast<std::uint16_t>(byte & 0x0F);
            pending = 2;
        } else if (byte < 0xF8) {
            // The accumulator has 16 bits, so the top bits of a four-byte sequence are shifted
            // out: F0 9F 98 80 gives 0xF600.
            accumulator = static_cast<std::uint16_t>(byte & 0x07);
            pending = 3;
        } else {
            units.push_back(REPLACEMENT_UNIT);
            pending = 0;
        }
    }
    // The text ended in the middle of a sequence.
    if (pending > 0)
        units.push_back(REPLACEMENT_UNIT);
    return units;
}

// Writes one to three bytes depending on the size of the unit: 0x41 stays 41, 0xE9 becomes C3 A9
// and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& bytes, char16_t unit)
{
    const unsigned u = unit;
    if (u < 0x80) {
        bytes.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        bytes.push_back(static_cast<char>(0xC0 | ((u >> 6) & 0x1F)));
        bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        bytes.push_back(static_cast<char>(0xE0 | (u >> 12)));
        bytes.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// Goes by the count, so zero units inside the text are kept.
std::string wideToUtf8(const char16_t* units, std::size_t count)
{
    std::string bytes;
    bytes.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        appendUtf8(bytes, units[i]);
    return bytes;
}

// Needs non-null text that ends in a zero unit; the calling constructor checks for null first.
std::size_t wideLength(const char16_t* text)
{
    std::size_t count = 0;
    while (text[count] != 0)
        ++count;
    return count;
}

// Changes a copy byte by byte, so the length stays the same. The case maps touch ASCII letters
// only, which leaves the bytes of multi-byte characters as they are.
template <typename Map>
String mapBytes(const std::string& bytes, Map map)
{
    String result(bytes);
    for (char& byte : result.contents)
        byte = map(byte);
    return result;
}

template <typename... Args>
String formatted(const char* format, Args... args)
{
    // The first pass only measures. For 2.5 with "%.2f" it answers 4, so the buffer gets 5 bytes
    // to hold the terminator, and the resize then cuts that off to leave "2.50".
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return String();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return String(text);
}

} // namespace

// A std::string must not be built from a null pointer, hence the empty text in its place.
String::String(const char* text)
    : contents(text ? text : "")
{
}

String::String(const char* bytes, std::size_t count)
{
    if (bytes)
        contents.assign(bytes, count);
}

String::String(const std::string& text)
    : contents(text)
{
}

String::String(const std::u16string& text)
    : contents(wideToUtf8(text.data(), text.size()))
{
}

String::String(const char16_t* text)
{
    if (text)
        contents = wideToUtf8(text, wideLength(text));
}

String::String(char16_t unit)
{
    appendUtf8(contents, unit);
}

// Returns a copy, not a reference, so changing the result leaves this string alone.
String String::operator=(const String& other)
{
    contents = other.contents;
    return *this;
}

String String::operator+=(const String& other)
{
    contents += other.contents;
    return *this;
}

// The pointer leads into `contents` and holds only until the text is next changed.
const char* String::getDataWithEncoding(StringEncoding encoding) const
{
    return encoding == ENCODING_UTF8 ? contents.c_str() : nullptr;
}

std::size_t String::getDataSizeWithEncoding(StringEncoding encoding) const
{
    return encoding == ENCODING_UTF8 ? contents.size() : 0;
}

// Reads up to the first zero byte. With any other encoding the old text stays.
void String::setDataWithEncoding(const char* bytes, StringEncoding encoding)
{
    if (encoding == ENCODING_UTF8)
        contents = bytes ? bytes : "";
}

const char16_t* String::getWDataWithEncoding(StringEncoding encoding)
{
    if (encoding != ENCODING_UTF8)
        return nullptr;
    w_contents = utf8ToWide(contents);
    return w_contents.c_str();
}

String String::substr(std::size_t start, std::size_t count) const
{
    // std::string::substr throws for a start past the end, so that case is answered here. A start
    // equal to the size is allowed and gives empty text.
    if (start > contents.size())
        return String();
    return String(contents.substr(start, count));
}

std::size_t String::find(const String& text, std::size_t start) const
{
    return contents.find(text.contents, start);
}

// Finds the last occurrence that begins at or before `position`.
std::size_t String::rfind(const String& text, std::size_t position) const
{
    return contents.rfind(text.contents, position);
}

// Matches any single byte of the set, so a multi-byte character in it matches on each of its bytes
// separately.
std::size_t String::find_first_of(const String& bytes, std::size_t start) const
{
    return contents.find_first_of(bytes.contents, start);
}

std::size_t String::find_last_of(const String& bytes, std::size_t position) const
{
    return contents.find_last_of(bytes.contents, position);
}

String String::operator+(const String& other) const
{
    return String(contents + other.contents);
}

String String::operator+(const char* text) const
{
    return text ? String(contents + text) : *this;
}

String operator+(const char* text, const String& string)
{
    return text ? String(text + string.contents) : String(string.contents);
}

String String::toLowerCase() const
{
    return mapBytes(
        contents, [](char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; });
}

String String::toUpperCase() const
{
    return mapBytes(
        contents, [](char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte; });
}

String String::replace(const String& what, const String& with) const
{
    std::string result = contents;
    // Empty text is found at every position, so the loop below would never end.
    if (what.contents.empty())
        return String(result);
    std::size_t position = 0;
    while ((position = result.find(what.contents, position)) != npos) {
        result.replace(position, what.contents.size(), with.contents);
        // Steps over the inserted text; otherwise replacing "a" with "aa" would go on forever.
        // With "aa" replaced by "b", "aaa" becomes "ba".
        position += with.contents.size();
    }
    return String(result);
}

std::vector<String> String::split(const String& delimiters) const
{
    if (delimiters.contents.empty())
        return {String(contents)};
    std::vector<String> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t delimiter = contents.find_first_of(delimiters.contents, start);
        // The rest after the last delimiter is always a piece, even when empty. "a,,b" split at
        // "," gives "a", "" and "b", and empty text gives one empty piece.
        if (delimiter == npos) {
            pieces.emplace_back(contents.substr(start));
            return pieces;
        }
        pieces.emplace_back(contents.substr(start, delimiter - start));
        start = delimiter + 1;
    }
}

String String::IntToString(int value)
{
    return formatted("%d", value);
}

String String::NumberToString(double value)
{
    return formatted("%.2f", value);
}

} // namespace Korvid
