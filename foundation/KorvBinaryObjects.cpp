/*
 * Turns an object tree into one packed byte string and back. The writer collects the distinct
 * names when it is constructed, packs header and records in memory, and touches the file only once
 * everything has fitted. The reader loads the whole file, then takes fields in the same order,
 * checking each count against the bytes left, and builds a scratch tree that joins the object only
 * when parsing succeeds. Records are in pre-order, and their child counts alone carry the nesting,
 * so both sides must visit entries in the same order.
 */
#include "KorvBinaryObjects.h"

#include "KorvLittleEndian.h"
#include "KorvLogger.h"
#include "KorvReplacingFile.h"
#include "OSBasics.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace Korvid {

namespace {

// An array of four characters without a closing zero, so sizeof gives exactly the bytes written
// and compared.
constexpr char MAGIC[4] = {'K', 'B', 'O', 'F'};
constexpr size_t MAX_KEY_BYTES = 0xFFFF;
// Records store a key index in 16 bits, so indices 0 to 0xFFFF allow 0x10000 names.
constexpr size_t MAX_KEY_COUNT = 0x10000;
// The smallest record: key index, type, value and child count.
constexpr size_t MIN_RECORD_BYTES = 2 + 1 + 4 + 4;
// An empty name still takes its two length bytes.
constexpr size_t MIN_KEY_BYTES = 2;

void packU8(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
}

void packU16(std::string& out, uint32_t value)
{
    packU8(out, value);
    packU8(out, value >> 8);
}

// Low half first: 0x12345678 becomes the bytes 78 56 34 12.
void packU32(std::string& out, uint32_t value)
{
    packU16(out, value & 0xFFFF);
    packU16(out, value >> 16);
}

// Overwrites four bytes already in place, so the positions of later bytes do not shift.
void patchU32(std::string& out, size_t at, uint32_t value)
{
    std::string field;
    packU32(field, value);
    out.replace(at, field.size(), field);
}

// The nearest float; beyond the float range the matching infinity.
float toFloat32(double value)
{
    // Converting a double outside the float range is undefined in C++, so 1e39 is caught here. NaN
    // fails both tests and goes through the cast.
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Text of the bytes up to the first zero byte.
String textUpToZero(const char* bytes, size_t count)
{
    const void* zero = std::memchr(bytes, 0, count);
    return String(bytes, zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count);
}

// Every type takes a four-byte value field, which lets the reader fetch it before looking at the
// type. For a string the field is the byte length and the text follows. Numbers are narrowed to 32
// bits, so 0.1 comes back as about 0.1000000015.
void packValue(std::string& out, const ObjectEntry* entry)
{
    switch (entry->type) {
    case ENTRY_NUMBER:
        packU32(out, floatBits(toFloat32(entry->NumberVal)));
        break;
    case ENTRY_INT:
        packU32(out, static_cast<uint32_t>(entry->intVal));
        break;
    case ENTRY_BOOL:
        packU32(out, entry->boolVal ? 1 : 0);
        break;
    case ENTRY_STRING:
        packU32(out, static_cast<uint32_t>(entry->stringVal.size()));
        out += entry->stringVal.getSTLString();
        break;
    default:
        packU32(out, 0);
        break;
    }
}

String nestingFailure()
{
    return "entries nested deeper than " + String::IntToString(Object::MAX_DEPTH) + " levels";
}

// Moves what was read into a tree's root: its name, type and values, and its
// children after the ones the root already has.
void mergeInto(ObjectEntry& root, ObjectEntry& read)
{
    root.type = read.type;
    root.name = read.name;
    root.NumberVal = read.NumberVal;
    root.intVal = read.intVal;
    root.boolVal = read.boolVal;
    root.stringVal = read.stringVal;
    for (ObjectEntry* child : read.children)
        root.addChild(child);
    // The children now hang under the root, so the scratch entry drops its pointers before
    // readFile clears it.
    read.children.clear();
}

} // namespace

// Names are gathered now; an entry given a new name later makes writeToFile fail unless
// parseKeysFromObjectEntry or addKey adds it first.
BinaryObjectWriter::BinaryObjectWriter(Object* object)
    : object(object)
{
    parseKeysFromObjectEntry(&object->root);
}

void BinaryObjectWriter::parseKeysFromObjectEntry(const ObjectEntry* entry)
{
    // Pre-order through a worklist, so a deep tree cannot exhaust the stack.
    std::vector<const ObjectEntry*> pending{entry};
    while (!pending.empty()) {
        const ObjectEntry* next = pending.back();
        pending.pop_back();
        addKey(next->name);
        // Pushed in reverse so that the first child is on top: for children B and C, B and its
        // whole subtree come out before C.
        pending.insert(pending.end(), next->children.rbegin(), next->children.rend());
    }
}

// Leaves `index` alone when the key is missing, which is how getKeyIndex keeps its 0.
bool BinaryObjectWriter::findKey(const String& key, unsigned int& index) const
{
    auto found = keyIndices.find(key.getSTLString());
    if (found == keyIndices.end())
        return false;
    index = found->second;
    return true;
}

unsigned int BinaryObjectWriter::addKey(const String& key)
{
    // The index offered is the place the name is about to take in `keys`. A name already known
    // keeps its old index and nothing is appended, so map and list stay in step.
    auto [found, added] = keyIndices.emplace(key.getSTLString(), static_cast<unsigned int>(keys.size()));
    if (added)
        keys.push_back(key);
    return found->second;
}

// 0 is also the index of the first name, so packRecordHead calls findKey to tell a missing name
// apart.
unsigned int BinaryObjectWriter::getKeyIndex(const String& key) const
{
    unsigned int index = 0;
    findKey(key, index);
    return index;
}

bool BinaryObjectWriter::writeToFile(const String& fileName)
{
    // Bytes and count restart on each call, so one writer can write repeatedly; the key table is
    // kept.
    packed.clear();
    entryCount = 0;
    bool packedWhole = packHeader();
    // The count is known only after the records are packed, so four zero bytes hold its place
    // until patchU32 fills them.
    size_t entryCountAt = packed.size();
    packU32(packed, 0);
    packedWhole = packedWhole && writeEntryToFile(&object->root);
    if (packedWhole) {
        patchU32(packed, entryCountAt, entryCount);
        if (ReplacingFile::replace(fileName, packed.data(), packed.size()))
            return true;
        // errno is read straight after the failed replace, before another call can change it.
        failure = std::strerror(errno);
    }
    Logger::logForGame("Error writing binary object file %s: %s\n", fileName.c_str(), failure.c_str());
    return false;
}

bool BinaryObjectWriter::packHeader()
{
    packed.append(MAGIC, sizeof MAGIC);
    // Checked before any record is packed, because the reader also refuses trees nested beyond
    // MAX_DEPTH.
    if (object->root.depth() > Object::MAX_DEPTH) {
        failure = nestingFailure();
        return false;
    }
    if (keys.size() > MAX_KEY_COUNT) {
        failure = "more distinct names than the key table can index";
        return false;
    }
    packU32(packed, static_cast<uint32_t>(keys.size()));
    for (const String& key : keys) {
        if (key.size() > MAX_KEY_BYTES) {
            failure = "a name longer than a key can hold";
            return false;
        }
        packU16(packed, static_cast<uint32_t>(key.size()));
        packed += key.getSTLString();
    }
    return true;
}

bool BinaryObjectWriter::packRecordHead(const ObjectEntry* entry)
{
    unsigned int keyIndex = 0;
    if (!findKey(entry->name, keyIndex)) {
        failure = "an entry name missing from the key table: " + entry->name;
        return false;
    }
    // Fits in 16 bits because packHeader has already refused a larger key table.
    packU16(packed, keyIndex);
    packU8(packed, static_cast<uint32_t>(entry->type) & 0xFF);
    packValue(packed, entry);
    packU32(packed, static_cast<uint32_t>(entry->children.size()));
    ++entryCount;
    return true;
}

bool BinaryObjectWriter::writeEntryToFile(const ObjectEntry* entry)
{
    std::vector<const ObjectEntry*> pending{entry};
    while (!pending.empty()) {
        const ObjectEntry* next = pending.back();
        pending.pop_back();
        if (!packRecordHead(next))
            return false;
        // A parent's record is followed directly by its first child's subtree, the order
        // parseEntryFromFile expects.
        pending.insert(pending.end(), next->children.rbegin(), next->children.rend());
    }
    return true;
}

BinaryObjectReader::BinaryObjectReader(const String& fileName, Object* object)
    : object(object)
{
    inFile = OSBasics::open(fileName, "rb");
    if (!inFile) {
        Logger::log("Error reading binary object file %s: %s\n", fileName.c_str(), "cannot open it");
        return;
    }
    success = readFile();
    OSBasics::close(inFile);
    inFile = nullptr;
    if (!success)
        Logger::log("Error reading binary object file %s: %s\n", fileName.c_str(), failure.c_str());
}

bool BinaryObjectReader::readFile()
{
    if (!readWholeFile())
        return false;
    const char* magic = nullptr;
    if (!readBytes(sizeof MAGIC, magic) || std::memcmp(magic, MAGIC, sizeof MAGIC) != 0)
        return false;
    // Read only to step past the field; the child counts decide how many records are taken.
    uint32_t ignoredEntryCount = 0;
    if (!readKeys() || !readUnsigned<uint32_t>(ignoredEntryCount))
        return false;

    // Records go into a scratch entry, so a file that breaks off halfway leaves the object's root
    // untouched.
    ObjectEntry read;
    bool parsed = parseEntryFromFile(&read);
    if (parsed)
        mergeInto(object->root, read);
    // After a failure this still holds the part of the tree read so far.
    read.Clear();
    return parsed;
}

bool BinaryObjectReader::readWholeFile()
{
    int32_t length = OSBasics::fileLength(inFile);
    if (length < 0)
        return false;
    bytes.assign(static_cast<size_t>(length), '\0');
    position = 0;
    // An empty file passes here and then fails on the magic bytes.
    return length == 0 || OSBasics::read(bytes.data(), 1, bytes.size(), inFile) == bytes.size();
}

bool BinaryObjectReader::readKeys()
{
    uint32_t keyCount = 0;
    // With ten bytes left at most five keys can follow, so an impossible count is refused before
    // the loop starts.
    if (!readUnsigned<uint32_t>(keyCount) || keyCount > (bytes.size() - position) / MIN_KEY_BYTES)
        return false;
    keys.clear();
    for (uint32_t i = 0; i < keyCount; ++i) {
        uint32_t keyLength = 0;
        const char* key = nullptr;
        if (!readUnsigned<uint16_t>(keyLength) || !readBytes(keyLength, key))
            return false;
        keys.push_back(textUpToZero(key, keyLength));
    }
    return true;
}

bool BinaryObjectReader::parseEntryFromFile(ObjectEntry* entry)
{
    // The worklist holds the path from the root to the entry being filled, each with the number of
    // children still to read. Its size is therefore the parent's level, the root being 1, and a
    // child at level MAX_DEPTH + 1 is refused.
    struct Pending {
        ObjectEntry* entry;
        uint32_t childrenLeft;
    };
    uint32_t childCount = 0;
    if (!readRecordHead(entry, childCount))
        return false;
    // A worklist rather than recursion: the nesting depth is bounded only by the file.
    std::vector<Pending> pending{{entry, childCount}};
    while (!pending.empty()) {
        Pending& parent = pending.back();
        if (parent.childrenLeft == 0) {
            pending.pop_back();
            continue;
        }
        // Must come before the push_back below, which may move the vector's elements and leave
        // `parent` dangling.
        --parent.childrenLeft;
        if (pending.size() >= static_cast<size_t>(Object::MAX_DEPTH)) {
            failure = nestingFailure();
            return false;
        }
        ObjectEntry* child = new ObjectEntry;
        child->type = ENTRY_CONTAINER;
        child->name = "nil";
        // Attached before its record is read, so that a failed read leaves it reachable from the
        // scratch root and not lost.
        parent.entry->addChild(child);
        if (!readRecordHead(child, childCount))
            return false;
        pending.push_back({child, childCount});
    }
    return true;
}

bool BinaryObjectReader::readRecordHead(ObjectEntry* entry, uint32_t& childCount)
{
    uint32_t keyIndex = 0;
    uint32_t type = 0;
    if (!readUnsigned<uint16_t>(keyIndex) || !readUnsigned<uint8_t>(type))
        return false;
    entry->name = getKeyByIndex(keyIndex);
    // Set before readValue, which decides by type how to take the value.
    entry->type = static_cast<int32_t>(type);
    if (!readValue(entry) || !readUnsigned<uint32_t>(childCount))
        return false;
    // Each child needs at least 11 bytes, so 22 bytes left allow two children; a larger count
    // fails before any child is created.
    return childCount <= (bytes.size() - position) / MIN_RECORD_BYTES;
}

bool BinaryObjectReader::readValue(ObjectEntry* entry)
{
    uint32_t value = 0;
    if (!readUnsigned<uint32_t>(value))
        return false;
    switch (entry->type) {
    case ENTRY_INT:
        entry->intVal = static_cast<int32_t>(value);
        // Ints and bools also fill the number field, so the entry reads the same value as either
        // kind.
        entry->NumberVal = entry->intVal;
        return true;
    case ENTRY_NUMBER:
        entry->setNumber(floatFromBits(value));
        return true;
    case ENTRY_BOOL:
        entry->boolVal = value != 0;
        entry->intVal = static_cast<int32_t>(value);
        entry->NumberVal = value;
        return true;
    case ENTRY_STRING: {
        const char* text = nullptr;
        // For a string the value just read is a length, and readBytes refuses one that runs past
        // the end.
        if (!readBytes(value, text))
            return false;
        entry->stringVal = textUpToZero(text, value);
        return true;
    }
    default:
        // Containers and unknown types have their four value bytes consumed and ignored, which
        // keeps the next field aligned.
        return true;
    }
}

String BinaryObjectReader::getKeyByIndex(unsigned int index) const
{
    return index < keys.size() ? keys[index] : String("nil");
}

bool BinaryObjectReader::readBytes(size_t count, const char*& field)
{
    // `position` never passes the end, so the subtraction cannot wrap, whereas position + count
    // could. A refused read leaves the position where it was.
    if (count > bytes.size() - position)
        return false;
    // Points into `bytes` without copying, so it holds only until that buffer is filled again.
    field = bytes.data() + position;
    position += count;
    return true;
}

// The template type sets the width in the file; the result is widened to 32 bits, so callers use
// one variable type for fields of 1, 2 or 4 bytes.
template <typename Unsigned>
bool BinaryObjectReader::readUnsigned(uint32_t& value)
{
    const char* field = nullptr;
    if (!readBytes(sizeof(Unsigned), field))
        return false;
    value = readLittleEndian<Unsigned>(reinterpret_cast<const unsigned char*>(field));
    return true;
}

} // namespace Korvid
