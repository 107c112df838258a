#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Korvid {

// Selects the byte form of a String's text; UTF-8 (0) is the only one.
using StringEncoding = int;

// The engine's text value: UTF-8 bytes, plus a wide (16-bit) copy rebuilt on request.
// Positions and lengths count bytes. Wide text has one unit per character; units
// are never paired, so a character beyond U+FFFF keeps only its low 16 bits.
class String {
public:
    static constexpr StringEncoding ENCODING_UTF8 = 0;
    // Answered by the searches when nothing is found.
    static constexpr std::size_t npos = std::string::npos;

    String() = default;
    String(const char* text);
    String(const char* bytes, std::size_t count);
    String(const std::string& text);
    String(const std::u16string& text);
    String(const char16_t* text);
    explicit String(char16_t unit);

    // Copies carry the wide copy along; assignment and += replace or extend the
    // bytes only and leave `w_contents` as it was.
    String(const String& other) = default;
    String(String&& other) noexcept = default;
    String operator=(const String& other);
    String operator+=(const String& other);

    const char* c_str() const { return contents.c_str(); }
    const std::string& getSTLString() const { return contents; }
    std::size_t size() const { return contents.size(); }
    std::size_t length() const { return contents.size(); }
    char operator[](std::size_t index) const { return contents[index]; }
    bool operator==(const String& other) const { return contents == other.contents; }
    bool operator!=(const String& other) const { return contents != other.contents; }
    bool operator<(const String& other) const { return contents < other.contents; }
    void append(char byte) { contents.push_back(byte); }

    const char* getDataWithEncoding(StringEncoding encoding) const;
    std::size_t getDataSizeWithEncoding(StringEncoding encoding) const;
    void setDataWithEncoding(const char* bytes, StringEncoding encoding);
    // Rebuilds `w_contents` from the bytes; the pointer lives until the next call.
    const char16_t* getWDataWithEncoding(StringEncoding encoding);

    // At most `count` bytes from `start`. A start past the end gives empty text
    // rather than an error; callers that must tell the cases apart compare with size().
    String substr(std::size_t start, std::size_t count = npos) const;
    std::size_t find(const String& text, std::size_t start = 0) const;
    std::size_t rfind(const String& text, std::size_t position = npos) const;
    std::size_t find_first_of(const String& bytes, std::size_t start = 0) const;
    std::size_t find_last_of(const String& bytes, std::size_t position = npos) const;

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    String toLowerCase() const;
    String toUpperCase() const;
    // Every occurrence of `what`, left to right; inserted text is never searched
    // again. An empty `what` leaves the text unchanged.
    String replace(const String& what, const String& with) const;
    // Each byte of `delimiters` ends a piece; empty pieces are kept, so the result
    // has one piece more than the delimiter bytes in the text.
    std::vector<String> split(const String& delimiters) const;

    static String IntToString(int value);
    static String NumberToString(double value);
    bool isNumber() const { return false; }

    std::string contents;
    std::u16string w_contents;
};

String operator+(const char* text, const String& string);

} // namespace Korvid
