#pragma once

#include "KorvXmlText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvid {

class ObjectEntry;

// Where an entry stands: alone (a document's root), or a child of a container or an array.
enum class NamePlace { alone, inContainer, inArray };

// The texts of an entry's value and name in the XML form, read and written by one set of rules:
// what the writer writes, the reader gives back as the same script value under the same key.
//
// A value's text reads as the most specific type it holds. A text that is wholly a number reads
// as that number: an integer within 32 bits as ENTRY_INT, anything else as ENTRY_NUMBER with the
// double the text writes. Other texts keep the rules files were always read by: an attribute
// takes its leading number ("3.5kg" is 3.5, "12abc" 12), "true" and "false" are booleans, and
// the rest strings. The writer adds the type word to the name where the plain text would read
// as another value ("korvstring:" for "007"), and writes a string that the parser would not
// give back byte for byte, or that holds a character XML has none for, under "korvbytes:", its
// bytes escaped as %XX.
//
// A name is the key of the entry in its parent's table. A string key that is a plain XML name
// is written as it is, any other under "korvkey:" with its bytes outside letters, digits, '-'
// and '.' escaped as _xx ("korvkey:my_20key"), and a number key under "korvnum:" with its
// number's text escaped alike; a first byte that is no letter is escaped too ("korvnum:_342"),
// and the empty key is "korvkey:_". A type word goes before either mark in one prefix
// ("korvstring.korvkey:my_20key"). So every name is one that readers of namespaces take once its
// prefix is declared (see XmlNamespaces): one ':' at most, a name on either side.
class EntryText {
public:
    // Gives the entry the value its text reads as in that place: its type, stringVal (the text),
    // and the other values each type has always been read with.
    static void read(ObjectEntry& entry, const char* text, TextPlace place);

    // The text of a scalar entry's value for that place, and the type word its name must carry
    // for the text to read back as the same script value (null for none); false for an entry
    // of another type, with no text (and the type word of an array).
    static bool write(const ObjectEntry& entry, TextPlace place, std::string& text, const char*& typeWord);

    // The entry's name as the XML form writes it in that place, with the type word given (null
    // for none). An entry of an array that is not keyed by a string or number is at the next
    // position, whatever its name ("nil" for none); an entry alone without a name is "nil".
    static std::string typedName(const ObjectEntry& entry, const char* typeWord, NamePlace place);

    // Reads a name as typedName writes it into the entry's name, key and type; names as earlier
    // builds wrote them read as they did (a type word and a mark each before a ':' of its own,
    // "korvkey:" for the empty key, "nil" for no name, an unknown prefix before ':' dropped).
    // Answers the type word found, or null.
    static const char* readTypedName(ObjectEntry& entry, std::string_view typedName);

    // After the whole entry is read: sets the value its type word says from the text where the
    // word changes it (a korvfloat: number, korvbytes: bytes).
    static void applyTypeWord(ObjectEntry& entry, const char* typeWord);

    // The shortest text that reads back as the same double (integers without an exponent).
    static std::string numberText(double value);

    // The double a number key's text writes; false when it writes none or NaN.
    static bool keyNumber(const std::string& text, double& value);
};

} // namespace Korvid
