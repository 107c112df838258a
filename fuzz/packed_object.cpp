/*
 * Seeds a binary object file from a tree filled by buildEveryType, and loads each input into an
 * empty tree, then clears it.
 */
#include "KorvFuzz.h"
#include "KorvTestObjects.h"

using namespace Korvid;

std::vector<KorvFuzz::Bytes> KorvFuzz::seeds()
{
    Object tree;
    KorvTest::buildEveryType(tree.root);
    Bytes packed = writtenBy([&](const std::string& path) { return tree.saveToBinary(path); });
    tree.root.Clear();
    return {packed};
}

void KorvFuzz::read(const Bytes& input)
{
    Object tree;
    tree.loadFromBinary(inputFile(input));
    tree.root.Clear();
}
