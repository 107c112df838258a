/*
 * Writes a small folder under the content root, loads it with loadFromTree and checks the names,
 * types and values of the resulting entries. A second test loads a path with nothing behind it and
 * then an empty path, so that both leave their mark, or none, on a bare entry.
 */
#include "foldertree.h"
#include "ShellTestFixture.h"

#include "KorvObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using FolderTree = KorvTest::ShellFixture;

// Returning a set makes the comparison independent of the order of the children; two children of
// one name would count once.
std::set<std::string> childNames(const Korvid::ObjectEntry& entry)
{
    std::set<std::string> names;
    for (const Korvid::ObjectEntry* child : entry.children)
        names.insert(child->name.getSTLString());
    return names;
}

TEST_F(FolderTree, FoldersBecomeContainersAndFilesWholeStringsNamedWithoutExtension)
{
    const std::string longText(3000, 'x');
    // The explicit length 3 is needed: without it the string would end at the zero byte and hold
    // just "a".
    const std::string withZero("a\0b", 3);
    writeContent("room/onLoad.lua", "debugPrint('hi')");
    writeContent("room/screen", "PhysicsScreen");
    writeContent("room/long.txt", longText);
    writeContent("room/zero.bin", withZero);
    writeContent("room/entity/door/onClick.lua", "open()");
    Korvid::Object tree;
    // The exact set of names expected below has no "stale", so loading must replace earlier
    // children, not add to them.
    tree.root.addChild("stale", "dropped");
    loadFromTree(tree, "room/");

    EXPECT_EQ(tree.root.name, "room");
    EXPECT_EQ(tree.root.type, Korvid::ENTRY_CONTAINER);
    EXPECT_EQ(childNames(tree.root), (std::set<std::string>{"entity", "long", "onLoad", "screen", "zero"}));
    EXPECT_EQ(tree.root["onLoad"]->type, Korvid::ENTRY_STRING);
    EXPECT_EQ(tree.root["onLoad"]->stringVal, "debugPrint('hi')");
    EXPECT_EQ(tree.root["long"]->stringVal.getSTLString(), longText) << "read past the first 1024-byte piece";
    EXPECT_EQ(tree.root["zero"]->stringVal.getSTLString(), withZero);
    const Korvid::ObjectEntry* door = (*tree.root["entity"])["door"];
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->type, Korvid::ENTRY_CONTAINER);
    EXPECT_EQ((*door)["onClick"]->stringVal, "open()");
    tree.root.Clear();
}

TEST_F(FolderTree, MissingPathGivesAnUnsetEntryAndAnEmptyPathNothing)
{
    Korvid::ObjectEntry missing;
    loadFromTree(missing, "media/nowhere.lua");
    EXPECT_EQ(missing.name, "nowhere");
    EXPECT_EQ(missing.type, Korvid::ENTRY_UNSET);
    EXPECT_TRUE(missing.children.empty());

    // Name and type start with values other than the defaults, so that any write by the empty path
    // would show.
    Korvid::ObjectEntry untouched;
    untouched.name = "kept";
    untouched.type = Korvid::ENTRY_INT;
    loadFromTree(untouched, "");
    EXPECT_EQ(untouched.name, "kept");
    EXPECT_EQ(untouched.type, Korvid::ENTRY_INT);
}

} // namespace
