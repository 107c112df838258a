#pragma once

#include "KorvObjectLife.h"
#include "KorvString.h"

#include <cstdint>
#include <vector>

class TiXmlDocument;

namespace Korvid {

class XmlDocument;

// The kind of value an ObjectEntry holds; the XML form writes it as a type word.
enum ObjectEntryType : int32_t {
    ENTRY_UNSET = -1,
    ENTRY_NUMBER = 0,
    ENTRY_INT = 1,
    ENTRY_BOOL = 2,
    ENTRY_ARRAY = 3,
    ENTRY_STRING = 4,
    ENTRY_CONTAINER = 5,
};

// What an entry's name is to the table its parent becomes for a script.
enum class EntryKey : int32_t {
    // A string key in a container; in an array, the next position, whatever the name.
    nameOrPosition,
    // A string key in either.
    string,
    // The text of a number key.
    number,
};

// One node of a typed data tree. Children are heap entries linked into the list;
// destroying an entry does not delete them, Clear does. Copies share the children.
class ObjectEntry : public ObjectLife {
public:
    ObjectEntry() = default;
    ObjectEntry(const ObjectEntry&) = default;
    ObjectEntry& operator=(const ObjectEntry&) = default;
    virtual ~ObjectEntry();

    ObjectEntry* addChild(ObjectEntry* entry);
    ObjectEntry* addChild(const String& name, const String& value);
    ObjectEntry* addChild(const String& name, int value);

    // The first child of that name, or null.
    ObjectEntry* operator[](const String& name) const;

    // The name as the XML form writes it for an element in a container: "nil" for no name,
    // marked where it is no plain name or no string key, prefixed with the type word where the
    // value alone would not tell the type (see EntryText).
    String getTypedName() const;
    // Takes the name, key and type from a typed name; the values stay.
    void setTypedName(const String& typedName);

    // Stores a number, keeping its whole part in `intVal`.
    void setNumber(double value);
    // The whole part of a number clamped to 32 bits; 0 for NaN.
    static int32_t wholePart(double value);

    // Deletes every descendant; the entry's own type, name and values stay.
    void Clear();

    // The levels of the subtree, the entry itself being level 1; walked without recursion.
    int32_t depth() const;

    int32_t type = ENTRY_UNSET;
    String name;
    EntryKey key = EntryKey::nameOrPosition;
    double NumberVal = 0.0;
    int32_t intVal = 0;
    String stringVal;
    bool boolVal = false;
    int32_t length = 0;
    std::vector<ObjectEntry*> children;
};

// A typed data tree with its XML and packed file forms. Loading adds to the root;
// destroying the tree does not delete the entries (Clear the root first).
class Object : public ObjectLife {
public:
    // The deepest nesting of entries the loaders accept and the writers write, far beyond
    // any real content; deeper input is refused with a log line and the tree left as it
    // was, so the recursive walks between trees and XML stay well within the stack.
    static constexpr int32_t MAX_DEPTH = 1000;

    Object() = default;
    virtual ~Object() = default;

    // A failed load is logged with the file's name and the reason.
    bool loadFromXML(const String& fileName);
    // `source`, when given, names the file the text was read from in the log line of a failure.
    bool loadFromXMLString(const String& text, const String& source = String());
    // Puts the tree in place of the file (see ReplacingFile); false, with a line naming the file
    // and the reason in the game's log and the file as it was, when it is not all in place.
    bool saveToXML(const String& fileName) const;

    // Links the tree's elements into the document as one element: the root's, or the one holding
    // it and its parts (see XmlTreeParts), which declares the prefixes of the names written (see
    // XmlNamespaces), so that readers of namespaces take the document too; loading takes no
    // declaration for an entry. What it writes, loading reads back as the same script
    // values under the same keys. An element takes a scalar child as an attribute only while the
    // XML check counts little work for it, and no element stands deeper than the check counts
    // little work for, so the check never refuses what this writes and both directions take time
    // linear in the size. A scalar entry's children are not written.
    void writeElements(TiXmlDocument& document) const;

    bool loadFromBinary(const String& fileName);
    bool saveToBinary(const String& fileName);

    ObjectEntry root;

private:
    // Builds the tree from a parsed document; `source` ("file: t.xml", "string") names what
    // was parsed in the error line.
    bool loadFromXMLDocument(const XmlDocument& document, bool parsed, const std::string& source);
};

} // namespace Korvid
