/*
 * Puts each input through both of Object's XML loading paths, from a string and from a file, each
 * into a tree of its own. The seeds are written by saveToXML from trees built in memory, so they
 * follow the format as it is saved now.
 */
#include "KorvFuzz.h"
#include "KorvTestObjects.h"

using namespace Korvid;

namespace {

// An array with a list and keys of every kind, and values that need a type word or escapes.
void buildMarked(ObjectEntry& root)
{
    root.name = "saved";
    root.type = ENTRY_ARRAY;
    root.addChild("", String("  padded  "));
    // The length is given because a plain C string would end at the zero byte, after the a.
    root.addChild("", String("a\0b", 3));
    ObjectEntry* keyed = root.addChild("my key", String("007"));
    keyed->key = EntryKey::string;
    ObjectEntry* numbered = KorvTest::addEntry(root, "1e+300", ENTRY_NUMBER);
    numbered->key = EntryKey::number;
    numbered->NumberVal = -0.0;
}

} // namespace

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    std::vector<Bytes> made;
    for (void (*build)(ObjectEntry&) : {KorvTest::buildEveryType, buildMarked}) {
        Object tree;
        build(tree.root);
        made.push_back(writtenBy([&](const std::string& path) { return tree.saveToXML(path); }));
        tree.root.Clear();
    }
    return made;
}

void KorvFuzz::read(const Bytes& input)
{
    Object fromString;
    fromString.loadFromXMLString(String(input.data(), input.size()));
    fromString.root.Clear();
    Object fromFile;
    fromFile.loadFromXML(inputFile(input));
    fromFile.root.Clear();
}
