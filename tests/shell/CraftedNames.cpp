/*
 * Builds names and number keys that collide in Lua's hash tables, and wraps such data as the XML
 * of a saved table. hashedBytes repeats the stride of Lua 5.1's string hash, and namesOfOneShape
 * uses it to choose where its names may differ.
 */
#include "CraftedNames.h"

#include "KorvEntryText.h"
#include "KorvObject.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>

namespace KorvTest {

std::vector<size_t> hashedBytes(size_t length, bool read)
{
    std::vector<bool> isRead(length, false);
    // The stride grows with the length: 32 bytes give 2, so bytes 31, 29 down to 1 are read and 16
    // are skipped. Below 32 it is 1 and nothing is skipped.
    const size_t step = (length >> 5) + 1;
    for (size_t left = length; left >= step; left -= step)
        isRead[left - 1] = true;
    std::vector<size_t> bytes;
    for (size_t at = 0; at < length; ++at) {
        if (isRead[at] == read)
            bytes.push_back(at);
    }
    return bytes;
}

std::vector<std::string> namesOfOneShape(size_t count, size_t length, bool late, char fill, bool spread)
{
    const std::vector<size_t> bytes = hashedBytes(length, spread);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        std::string name(length, fill);
        size_t rest = i;
        // Four base-26 digits, lowest first: i = 27 writes "bbaa". Names repeat from 26^4 = 456976
        // on.
        for (size_t digit = 0; digit < 4; ++digit, rest /= 26)
            name[late ? bytes[bytes.size() - 1 - digit] : bytes[digit]] = static_cast<char>('a' + rest % 26);
        names.push_back(name);
    }
    return names;
}

std::string listXml(const std::vector<std::string>& texts)
{
    std::string xml = "<saved><korvarray:list>";
    for (const std::string& text : texts)
        xml += "<nil>" + text + "</nil>";
    return xml + "</korvarray:list></saved>";
}

std::string numberKeysOfOneSlot(size_t count)
{
    constexpr uint32_t kSum = 0x40000000;
    Korvid::Object tree;
    tree.root.name = "saved";
    tree.root.type = Korvid::ENTRY_CONTAINER;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t high = 0x3FF00000 + i;
        // The low half makes up what the high half lacks: for i = 0, 0x3FF00000 + 0x00100000 =
        // 0x40000000. Lua 5.1 hashes a double by adding its halves, so every key gets the same
        // sum.
        const uint64_t bits = high << 32 | static_cast<uint32_t>(kSum - high);
        double key;
        std::memcpy(&key, &bits, sizeof key);
        auto* child = new Korvid::ObjectEntry();
        child->key = Korvid::EntryKey::number;
        child->name = Korvid::EntryText::numberText(key);
        child->type = Korvid::ENTRY_BOOL;
        child->boolVal = true;
        tree.root.addChild(child);
    }
    TiXmlDocument document;
    tree.writeElements(document);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    tree.root.Clear();
    return printer.Str();
}

} // namespace KorvTest
