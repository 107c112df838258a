#include "KorvEntryText.h"

#include "KorvObject.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Korvid {

namespace {

struct TypeWord {
    const char* word;
    int32_t type;
};

constexpr char FLOAT_WORD[] = "korvfloat";
constexpr char BYTES_WORD[] = "korvbytes";
constexpr char STRING_WORD[] = "korvstring";
constexpr char ARRAY_WORD[] = "korvarray";

constexpr TypeWord TYPE_WORDS[] = {
    {FLOAT_WORD, ENTRY_NUMBER},
    {"korvint", ENTRY_INT},
    {"korvbool", ENTRY_BOOL},
    {ARRAY_WORD, ENTRY_ARRAY},
    {STRING_WORD, ENTRY_STRING},
    {"korvcontainer", ENTRY_CONTAINER},
    {BYTES_WORD, ENTRY_STRING},
};

// The marks of a key's text, each a prefix of its own or after a type word and '.' in one.
struct KeyMark {
    std::string_view word;
    EntryKey key;
};

constexpr KeyMark KEY_MARKS[] = {
    {"korvkey", EntryKey::string},
    {"korvnum", EntryKey::number},
};

// The key's text of the empty key, which has no byte to begin with.
constexpr std::string_view EMPTY_KEY = "_";

// What a value's text reads as: the entry's type and values, the flag set only where it has
// always been (element text, and the words "true" and "false").
struct Reading {
    int32_t type = ENTRY_STRING;
    int32_t intVal = 0;
    double number = 0.0;
    bool setsFlag = false;
    bool flag = false;
};

bool fitsInt32(long value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

int32_t clampToInt32(long value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void setNumber(Reading& reading, double number)
{
    reading.number = number;
    reading.intVal = ObjectEntry::wholePart(number);
}

// Reads the text as the XML form always has, except that a text wholly a number reads as that
// number.
Reading classify(const char* text, TextPlace place)
{
    Reading reading;
    if (place == TextPlace::element && *text == '\0') {
        // An element without text holds no value.
        reading.type = ENTRY_CONTAINER;
        return reading;
    }
    char* integerEnd = nullptr;
    const long integer = std::strtol(text, &integerEnd, 10);
    char* numberEnd = nullptr;
    const double number = std::strtod(text, &numberEnd);
    const bool inElement = place == TextPlace::element;
    if (integerEnd != text && *integerEnd == '\0' && fitsInt32(integer)) {
        reading.type = ENTRY_INT;
        reading.intVal = static_cast<int32_t>(integer);
        reading.number = reading.intVal;
        reading.setsFlag = inElement;
        reading.flag = integer != 0;
    } else if (numberEnd != text && *numberEnd == '\0') {
        reading.type = ENTRY_NUMBER;
        setNumber(reading, number);
        reading.setsFlag = inElement;
        reading.flag = number != 0;
    } else if (inElement) {
        // Not a number: a string with the values of its leading number.
        setNumber(reading, number);
        reading.setsFlag = true;
        reading.flag = number != 0;
    } else if (std::strchr(text, '.') == nullptr && integerEnd != text) {
        reading.type = ENTRY_INT;
        reading.intVal = clampToInt32(integer);
        reading.number = reading.intVal;
    } else if (numberEnd != text) {
        reading.type = ENTRY_NUMBER;
        setNumber(reading, number);
    }
    const bool isTrue = std::strcmp(text, "true") == 0;
    if (isTrue || std::strcmp(text, "false") == 0) {
        reading.type = ENTRY_BOOL;
        reading.setsFlag = true;
        reading.flag = isTrue;
        if (!inElement) {
            reading.intVal = isTrue ? 1 : 0;
            reading.number = reading.intVal;
        }
    }
    return reading;
}

bool isNumberType(int32_t type)
{
    return type == ENTRY_NUMBER || type == ENTRY_INT;
}

bool sameBits(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the text reads back as the entry's script value: the same number to the bit, the
// same boolean, or a string (the text itself).
bool readsAsValueOf(const Reading& reading, const ObjectEntry& entry)
{
    if (isNumberType(entry.type) && isNumberType(reading.type)) {
        const double written = entry.type == ENTRY_INT ? entry.intVal : entry.NumberVal;
        return sameBits(reading.type == ENTRY_INT ? reading.intVal : reading.number, written);
    }
    if (entry.type == ENTRY_BOOL)
        return reading.type == ENTRY_BOOL && reading.flag == entry.boolVal;
    return entry.type == ENTRY_STRING && reading.type == ENTRY_STRING;
}

bool keptInKey(unsigned char byte)
{
    const char character = static_cast<char>(byte);
    return XmlText::isAsciiLetter(character) || XmlText::isAsciiDigit(character) || byte == '-' || byte == '.';
}

bool keptFirstInKey(unsigned char byte)
{
    return XmlText::isAsciiLetter(static_cast<char>(byte));
}

// A name written as it is: an XML name of ASCII letters, digits, '_', '-' and '.' that the
// reader takes for nothing else, nor readers of namespaces for a declaration.
bool isPlainName(std::string_view name)
{
    return name != "nil" && name != "xmlns" && XmlText::isAsciiName(name);
}

const KeyMark* markOf(EntryKey key)
{
    for (const KeyMark& known : KEY_MARKS) {
        if (known.key == key)
            return &known;
    }
    return nullptr;
}

// The mark the entry's name stands under in that place, as typedName describes it; null for a
// plain name written as it is, and for "nil".
const KeyMark* keyMarkIn(const ObjectEntry& entry, NamePlace place, bool plain)
{
    switch (entry.key) {
    case EntryKey::number:
        return markOf(EntryKey::number);
    case EntryKey::string:
        return place != NamePlace::inArray && plain ? nullptr : markOf(EntryKey::string);
    case EntryKey::nameOrPosition:
        break;
    }
    const bool unnamed = place == NamePlace::inArray || (place == NamePlace::alone && entry.name.size() == 0);
    return plain || unnamed ? nullptr : markOf(EntryKey::string);
}

// Appends a key's text under its mark, a name as readers of namespaces take one.
void appendMarkedKey(std::string& name, std::string_view key)
{
    if (key.empty()) {
        name += EMPTY_KEY;
        return;
    }
    XmlText::appendEscaped(name, key.substr(0, 1), '_', keptFirstInKey);
    XmlText::appendEscaped(name, key.substr(1), '_', keptInKey);
}

const KeyMark* keyMarkNamed(std::string_view word)
{
    for (const KeyMark& known : KEY_MARKS) {
        if (word == known.word)
            return &known;
    }
    return nullptr;
}

const TypeWord* typeWordNamed(std::string_view word)
{
    for (const TypeWord& known : TYPE_WORDS) {
        if (word == known.word)
            return &known;
    }
    return nullptr;
}

// The type word that says the type; the first of the words for it.
const char* wordOf(int32_t type)
{
    for (const TypeWord& known : TYPE_WORDS) {
        if (known.type == type)
            return known.word;
    }
    return nullptr;
}

std::string scalarText(const ObjectEntry& entry)
{
    switch (entry.type) {
    case ENTRY_BOOL:
        return entry.boolVal ? "true" : "false";
    case ENTRY_INT:
        return std::to_string(entry.intVal);
    case ENTRY_NUMBER:
        return EntryText::numberText(entry.NumberVal);
    default:
        return entry.stringVal.getSTLString();
    }
}

} // namespace

void EntryText::read(ObjectEntry& entry, const char* text, TextPlace place)
{
    const Reading reading = classify(text, place);
    entry.stringVal = text;
    if (reading.type != ENTRY_CONTAINER) {
        entry.type = reading.type;
        entry.intVal = reading.intVal;
        entry.NumberVal = reading.number;
    }
    if (reading.setsFlag)
        entry.boolVal = reading.flag;
}

bool EntryText::write(const ObjectEntry& entry, TextPlace place, std::string& text, const char*& typeWord)
{
    const int32_t type = entry.type;
    text.clear();
    typeWord = type == ENTRY_ARRAY ? ARRAY_WORD : nullptr;
    if (!isNumberType(type) && type != ENTRY_BOOL && type != ENTRY_STRING)
        return false;
    text = scalarText(entry);
    if (type == ENTRY_STRING && !XmlText::keptAsWritten(text, place)) {
        text = XmlText::escapedBytes(text);
        typeWord = BYTES_WORD;
    } else if (!readsAsValueOf(classify(text.c_str(), place), entry)) {
        typeWord = wordOf(type);
    }
    return true;
}

std::string EntryText::typedName(const ObjectEntry& entry, const char* typeWord, NamePlace place)
{
    const std::string_view key = entry.name.getSTLString();
    const bool plain = isPlainName(key);
    const KeyMark* mark = keyMarkIn(entry, place, plain);
    std::string name;
    if (typeWord)
        name += typeWord;
    if (typeWord && mark)
        name += '.';
    if (mark)
        name += mark->word;
    if (!name.empty())
        name += ':';
    if (mark)
        appendMarkedKey(name, key);
    else
        name += plain ? key : std::string_view("nil");
    return name;
}

const char* EntryText::readTypedName(ObjectEntry& entry, std::string_view typedName)
{
    std::string_view rest = typedName;
    const char* word = nullptr;
    const KeyMark* mark = nullptr;
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
        // "word", "mark" or "word.mark" before the colon.
        std::string_view prefix = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
        const size_t dot = prefix.find('.');
        mark = keyMarkNamed(dot == std::string_view::npos ? prefix : prefix.substr(dot + 1));
        if (mark)
            prefix = dot == std::string_view::npos ? std::string_view() : prefix.substr(0, dot);
        if (const TypeWord* known = typeWordNamed(prefix)) {
            entry.type = known->type;
            word = known->word;
        }
        // Earlier builds wrote a type word and a mark each before a colon of its own.
        const size_t second = mark ? std::string_view::npos : rest.find(':');
        if (second != std::string_view::npos && (mark = keyMarkNamed(rest.substr(0, second))))
            rest.remove_prefix(second + 1);
    }
    entry.key = mark ? mark->key : EntryKey::nameOrPosition;
    if (mark)
        entry.name = rest == EMPTY_KEY ? std::string() : XmlText::unescaped(rest, '_');
    else
        entry.name = rest == "nil" ? std::string() : std::string(rest);
    return word;
}

void EntryText::applyTypeWord(ObjectEntry& entry, const char* typeWord)
{
    if (typeWord == FLOAT_WORD)
        entry.setNumber(std::strtod(entry.stringVal.c_str(), nullptr));
    else if (typeWord == BYTES_WORD)
        entry.stringVal = XmlText::unescapedBytes(entry.stringVal.getSTLString());
}

std::string EntryText::numberText(double value)
{
    constexpr double EXACT_INTEGERS = 9007199254740992.0;
    char text[64];
    const bool plainInteger = std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < EXACT_INTEGERS
        && !(value == 0 && std::signbit(value));
    const std::to_chars_result written = plainInteger
        ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
        : std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

bool EntryText::keyNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && !std::isnan(value);
}

} // namespace Korvid
