#include "KorvFuzz.h"
#include "KorvTestObjects.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    Object tree;
    KorvTest::buildEveryType(tree.root);
    Bytes xml = writtenBy([&](const std::string& path) { return tree.saveToXML(path); });
    tree.root.Clear();
    return {xml};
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
