#pragma once

#include "KorvObject.h"
#include "KorvObjectLife.h"
#include "KorvString.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Korvid {

class OSFILE;

// Writes an object tree as a packed file: "KBOF", the table of distinct entry names,
// the entry count, then the entries in pre-order, each naming itself by its index
// into the table. Integers are little-endian.
class BinaryObjectWriter : public ObjectLife {
public:
    explicit BinaryObjectWriter(Object* object);

    // Adds the names of the entry and its subtree to the key table, in pre-order.
    void parseKeysFromObjectEntry(const ObjectEntry* entry);
    unsigned int addKey(const String& key);
    // The index of the key; 0 when the table lacks it.
    unsigned int getKeyIndex(const String& key) const;

    // False, with a line naming the file and the reason in the game's log, when the tree does
    // not fit the format (a name missing from the key table or too long, too many names,
    // nesting beyond Object::MAX_DEPTH) or the file was not put in place whole (see
    // ReplacingFile); an existing file is then left as it was.
    bool writeToFile(const String& fileName);
    // Appends the entry's record and its subtree's to the file's bytes.
    bool writeEntryToFile(const ObjectEntry* entry);

    uint32_t entryCount = 0;
    // Grows through addKey, which keeps the index of each name beside it.
    std::vector<String> keys;
    Object* object;

private:
    bool findKey(const String& key, unsigned int& index) const;
    bool packHeader();
    bool packRecordHead(const ObjectEntry* entry);

    std::unordered_map<std::string, unsigned int> keyIndices;
    std::string packed;
    String failure;
};

// Reads a packed file into an object tree, all in its constructor. A file that cannot
// be opened, is truncated, is corrupt or nests deeper than Object::MAX_DEPTH leaves
// `success` false and the tree untouched.
class BinaryObjectReader : public ObjectLife {
public:
    BinaryObjectReader(const String& fileName, Object* object);

    bool readFile();
    // Reads one record with its subtree into the entry.
    bool parseEntryFromFile(ObjectEntry* entry);
    // The key at the index, or "nil" past the end of the table.
    String getKeyByIndex(unsigned int index) const;

    bool success = false;
    OSFILE* inFile = nullptr;
    std::vector<String> keys;
    Object* object;

private:
    bool readWholeFile();
    bool readKeys();
    bool readRecordHead(ObjectEntry* entry, uint32_t& childCount);
    bool readValue(ObjectEntry* entry);
    bool readBytes(size_t count, const char*& bytes);
    // A little-endian field of sizeof(Unsigned) bytes.
    template <typename Unsigned>
    bool readUnsigned(uint32_t& value);

    std::string bytes;
    size_t position = 0;
    String failure = "not a valid object file";
};

} // namespace Korvid
