/*
 * Checks the packed binary form of an object tree, from exact bytes through round trips to refused
 * input. A file holds the mark KBOF, a table of distinct names, a record count and then the
 * entries, parents before children, each naming itself by an index into the table. The writer
 * collects names when it is constructed and looks them up when it writes, so a tree changed in
 * between needs addKey first. Failed loads must leave the target tree alone, and a write refused
 * for a missing name must leave an existing file alone.
 */
#include "KorvBinaryObjects.h"

#include "KorvTestArchive.h"
#include "KorvTestObjects.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;
using KorvTest::addEntry;
using KorvTest::Tree;

namespace {

// Takes ints so that values such as 255 can be listed without a cast. Zero bytes are kept, because
// the string is built by push_back and not from a C string.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out.push_back(static_cast<char>(value));
    return out;
}

class PackedFile : public testing::Test {
protected:
    std::string file(const char* name) const { return native.file(name); }
    KorvTest::TempDir native;
};

TEST_F(PackedFile, WritesKeyTableCountAndRecordsInPreOrder)
{
    Tree tree;
    tree.root.name = "config";
    tree.root.type = ENTRY_CONTAINER;
    tree.root.addChild("item", 7);
    tree.root.addChild("item", String("ab"));
    ASSERT_TRUE(tree.saveToBinary(file("c.kbo")));
    // Numbers are little-endian. The key count 2 is followed by each name behind a two-byte
    // length, then the record count 3. A record has a two-byte key index, a type byte, the value
    // and a four-byte child count. Both children use index 1, as "item" is stored once, and the
    // string value carries its own four-byte length.
    EXPECT_EQ(KorvTest::readFile(file("c.kbo")),
        std::string("KBOF") + bytes({2, 0, 0, 0, 6, 0}) + "config" + bytes({4, 0}) + "item" + bytes({3, 0, 0, 0})
            + bytes({0, 0, 5, 0, 0, 0, 0, 2, 0, 0, 0}) + bytes({1, 0, 1, 7, 0, 0, 0, 0, 0, 0, 0})
            + bytes({1, 0, 4, 2, 0, 0, 0}) + "ab" + bytes({0, 0, 0, 0}));
}

TEST_F(PackedFile, EmptyTreeRoundTripsAsTypeByte255)
{
    Tree empty;
    ASSERT_TRUE(empty.saveToBinary(file("e.kbo")));
    // Even an empty tree has one key, the empty name, and one record for the root.
    EXPECT_EQ(KorvTest::readFile(file("e.kbo")),
        std::string("KBOF") + bytes({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
    Tree tree;
    ASSERT_TRUE(tree.loadFromBinary(file("e.kbo")));
    EXPECT_EQ(tree.root.type, 255);
    EXPECT_EQ(tree.root.name, "");
}

TEST_F(PackedFile, RoundTripKeepsEveryEntryType)
{
    Tree written;
    written.root.name = "root";
    written.root.type = ENTRY_CONTAINER;
    addEntry(written.root, "number", ENTRY_NUMBER)->NumberVal = 0.1;
    addEntry(written.root, "negative", ENTRY_NUMBER)->NumberVal = -2.75;
    written.root.addChild("integer", -123456);
    addEntry(written.root, "yes", ENTRY_BOOL)->boolVal = true;
    addEntry(written.root, "no", ENTRY_BOOL)->boolVal = false;
    // The explicit length 8 keeps the zero byte and the text after it in the string that is
    // written.
    written.root.addChild("text", String("zero\0cut", 8));
    ObjectEntry* array = addEntry(written.root, "array", ENTRY_ARRAY);
    array->addChild("", 1);
    array->addChild("", 2);
    addEntry(*addEntry(written.root, "inner", ENTRY_CONTAINER), "unset", ENTRY_UNSET);
    ASSERT_TRUE(written.saveToBinary(file("all.kbo")));

    Tree tree;
    ASSERT_TRUE(tree.loadFromBinary(file("all.kbo")));
    ObjectEntry& root = tree.root;
    EXPECT_EQ(root.name, "root");
    EXPECT_EQ(root.type, ENTRY_CONTAINER);
    ASSERT_EQ(root.length, 8);
    EXPECT_EQ(root["number"]->type, ENTRY_NUMBER);
    // Numbers are stored in single precision, so 0.1 returns as the nearest float. A value such as
    // -2.75 fits a float exactly and survives unchanged.
    EXPECT_EQ(root["number"]->NumberVal, static_cast<double>(0.1f));
    EXPECT_EQ(root["negative"]->NumberVal, -2.75);
    // Loading fills the other numeric fields as well: the integer view of -2.75 is cut toward
    // zero, and true reads as 1.
    EXPECT_EQ(root["negative"]->intVal, -2);
    EXPECT_EQ(root["integer"]->intVal, -123456);
    EXPECT_EQ(root["integer"]->NumberVal, -123456);
    EXPECT_TRUE(root["yes"]->boolVal);
    EXPECT_EQ(root["yes"]->intVal, 1);
    EXPECT_EQ(root["yes"]->NumberVal, 1);
    EXPECT_EQ(root["no"]->type, ENTRY_BOOL);
    EXPECT_FALSE(root["no"]->boolVal);
    EXPECT_EQ(root["text"]->stringVal, "zero") << "cut at the zero byte";
    EXPECT_EQ(root["array"]->type, ENTRY_ARRAY);
    ASSERT_EQ(root["array"]->length, 2);
    EXPECT_EQ(root["array"]->children[1]->intVal, 2);
    EXPECT_EQ(root["array"]->children[1]->name, "");
    EXPECT_EQ((*root["inner"])["unset"]->type, 255);
}

TEST_F(PackedFile, LoadingAddsToTheTreeAndReadsFromArchives)
{
    Tree written;
    written.root.addChild("a", 1);
    ASSERT_TRUE(written.saveToBinary(file("a.kbo")));
    KorvTest::writeStoredZip(file("x.zip"), {{"entities/a.kbo", KorvTest::readFile(file("a.kbo"))}});
    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(file("x.zip")));

    Tree tree;
    // The first load finds the file through the mounted archive, the second directly on disk.
    ASSERT_TRUE(tree.loadFromBinary("entities/a.kbo"));
    ASSERT_TRUE(tree.loadFromBinary(file("a.kbo")));
    // Both loads add a child named "a". Neither replaces what the other left.
    EXPECT_EQ(tree.root.children.size(), 2u);
    EXPECT_EQ(tree.root.length, 2);
}

TEST_F(PackedFile, BadFilesFailAndLeaveTheTreeAsItWas)
{
    Tree written;
    written.root.name = "r";
    written.root.addChild("a", 1)->addChild("b", String("text"));
    ASSERT_TRUE(written.saveToBinary(file("good.kbo")));
    std::string good = KorvTest::readFile(file("good.kbo"));
    KorvTest::TempDir bad;
    bad.write("magic.kbo", "XBOF" + good.substr(4));
    // Only the last byte is gone, so the reader fails after parsing nearly the whole tree. None of
    // that may show in the target.
    bad.write("truncated.kbo", good.substr(0, good.size() - 1));
    std::string hugeKeyCount = good;
    // Offset 7 is the high byte of the key count, which turns 3 keys into 2130706435.
    hugeKeyCount[7] = '\x7f';
    bad.write("keys.kbo", hugeKeyCount);

    // Besides the damaged files, a missing file and a directory must fail in the same way.
    const std::string paths[] = {
        bad.file("magic.kbo"), bad.file("truncated.kbo"), bad.file("keys.kbo"), bad.file("missing.kbo"), bad.path()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Tree tree;
        tree.root.name = "before";
        tree.root.addChild("kept", 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(tree.loadFromBinary(path));
        EXPECT_NE(
            testing::internal::GetCapturedStderr().find("Error reading binary object file " + path), std::string::npos);
        EXPECT_EQ(tree.root.name, "before");
        EXPECT_EQ(tree.root.children.size(), 1u);
    }
}

TEST_F(PackedFile, KeyIndexBeyondTheTableReadsAsNil)
{
    // The table has one key, but the child record names index 9. The record is kept with its value
    // 4 and only its name is replaced.
    std::string file = std::string("KBOF") + bytes({1, 0, 0, 0, 1, 0}) + "k" + bytes({2, 0, 0, 0})
        + bytes({0, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0}) + bytes({9, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0});
    native.write("nil.kbo", file);
    Tree tree;
    Object* object = &tree;
    // The constructor does the reading, so success can be checked straight away.
    BinaryObjectReader reader(native.file("nil.kbo"), object);
    ASSERT_TRUE(reader.success);
    EXPECT_EQ(reader.getKeyByIndex(0), "k");
    EXPECT_EQ(reader.getKeyByIndex(1), "nil");
    ASSERT_EQ(tree.root.children.size(), 1u);
    EXPECT_EQ(tree.root.children[0]->name, "nil");
    EXPECT_EQ(tree.root.children[0]->intVal, 4);
}

TEST_F(PackedFile, WriterRefusesNamesMissingFromItsKeyTable)
{
    Tree tree;
    tree.root.name = "r";
    tree.root.addChild("known", 1);
    BinaryObjectWriter writer(&tree);
    EXPECT_EQ(writer.keys, (std::vector<String>{"r", "known"}));
    EXPECT_EQ(writer.getKeyIndex("known"), 1u);
    // An unknown name also gives 0, the index of the root's name. The result alone cannot tell the
    // two apart, so writing needs its own check for missing names.
    EXPECT_EQ(writer.getKeyIndex("later"), 0u);
    EXPECT_EQ(writer.addKey("known"), 1u);

    native.write("kept.kbo", "previous");
    // Added after the writer took its names, so the table does not know this one.
    tree.root.addChild("later", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.writeToFile(file("kept.kbo")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("later"), std::string::npos);
    EXPECT_EQ(KorvTest::readFile(file("kept.kbo")), "previous");

    EXPECT_EQ(writer.addKey("later"), 2u);
    EXPECT_TRUE(writer.writeToFile(file("kept.kbo")));
    // A second write from the same writer must give identical bytes, so writing may not alter the
    // key table.
    EXPECT_TRUE(writer.writeToFile(file("again.kbo")));
    EXPECT_EQ(KorvTest::readFile(file("kept.kbo")), KorvTest::readFile(file("again.kbo")));
}

TEST_F(PackedFile, WriterRefusesTreesBeyondTheFormat)
{
    Tree longName;
    // Name lengths take two bytes, so 65535 is the longest that fits and this one is 65536.
    longName.root.name = std::string(0x10000, 'n');
    testing::internal::CaptureStderr();
    EXPECT_FALSE(longName.saveToBinary(file("long.kbo")));
    EXPECT_FALSE(std::ifstream(file("long.kbo")).good());

    Tree manyNames;
    // Key indexes also take two bytes. The 65536 distinct child names and the root's empty name
    // are more than they can address.
    for (int i = 0; i < 0x10000; ++i)
        manyNames.root.addChild(String::IntToString(i), i);
    EXPECT_FALSE(manyNames.saveToBinary(file("many.kbo"))) << "65537 names with the root's";
    EXPECT_FALSE(manyNames.saveToBinary(native.path()));
    testing::internal::GetCapturedStderr();
}

TEST_F(PackedFile, CountsAreBoundedByTheFile)
{
    const std::string header = std::string("KBOF") + bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string leaf = bytes({0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0});
    // The root claims 4294967295 children while a single leaf follows. The reader has to fail at
    // the end of the data.
    native.write("claims.kbo", header + bytes({0, 0, 5, 0, 0, 0, 0, 255, 255, 255, 255}) + leaf);
    // Here a string claims 4294967295 bytes with only four left in the file.
    native.write("string.kbo", header + bytes({0, 0, 4, 255, 255, 255, 255, 0, 0, 0, 0}));

    testing::internal::CaptureStderr();
    Tree bad;
    EXPECT_FALSE(bad.loadFromBinary(file("claims.kbo")));
    EXPECT_FALSE(bad.loadFromBinary(file("string.kbo")));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bad.root.children.empty());
}

} // namespace
