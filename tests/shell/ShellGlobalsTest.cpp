/*
 * Checks the shell's free helpers for text, settings lookup and file reading. The text cases go
 * through one table-driven helper that edits a copy of each input. The lookup tests share a
 * fixture whose small settings tree has one child of each type used, built by hand without parsing
 * XML. The file tests write into a temporary folder and read back in three ways: through the
 * mounted search path, by native path, and from a stream that is already open.
 */
#include "KorvObject.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"
#include "dos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Korvid::ObjectEntry;

using InPlaceCases = std::vector<std::pair<std::string, std::string>>;

// Applies the in-place edit to each input and compares with the expected text.
void expectEdits(void (*edit)(std::string&), const InPlaceCases& cases)
{
    for (const auto& [input, expected] : cases) {
        std::string text = input;
        edit(text);
        EXPECT_EQ(text, expected) << "from \"" << input << "\"";
    }
}

TEST(ShellText, StripWhitespaceRemovesOnlyTheOuterRuns)
{
    expectEdits(
        strip_whitespace, {{"  room.svg\r\n", "room.svg"}, {"\ta b\t", "a b"}, {" \t\r\n ", ""}, {"", ""}, {"x", "x"}});
}

TEST(ShellText, BaseNameKeepsTheLastElementWithoutItsExtension)
{
    // Only the last extension goes, so "a.b.c" keeps "a.b", and a name that is all extension, like
    // ".x", becomes empty. Trailing slashes do not count as an empty last element: "dir/sub/"
    // gives "sub".
    expectEdits(getBaseName,
        {{"media/room.svg", "room"}, {"a.b.c", "a.b"}, {".x", ""}, {"dir/sub/", "sub"}, {"plain", "plain"}, {"///", ""},
            {"", ""}});
}

TEST(ShellText, EndsWithNeedsTheWholeSuffix)
{
    EXPECT_TRUE(endsWith("room.svg", ".svg"));
    EXPECT_TRUE(endsWith("svg", "svg"));
    EXPECT_TRUE(endsWith("any", ""));
    EXPECT_FALSE(endsWith("vg", ".svg"));
    EXPECT_FALSE(endsWith("room.svgz", ".svg"));
}

class SettingsLookup : public ::testing::Test {
protected:
    SettingsLookup()
    {
        // The order matters: objCheck's test expects "count" at children[1]. The numeric fields of
        // "text" and "group" are 0, so a getter that read them despite their type would return 0
        // and not the fallback.
        add("real", Korvid::ENTRY_NUMBER, 2.75, 2, "2.75");
        add("count", Korvid::ENTRY_INT, 7, 7, "7");
        add("flag", Korvid::ENTRY_BOOL, 1, 1, "true");
        add("text", Korvid::ENTRY_STRING, 0, 0, "nine");
        add("group", Korvid::ENTRY_CONTAINER, 0, 0, "");
    }
    ~SettingsLookup() override { root.Clear(); }

    void add(const char* name, Korvid::ObjectEntryType type, double number, int integer, const char* text)
    {
        auto* entry = new ObjectEntry();
        entry->name = name;
        entry->type = type;
        entry->NumberVal = number;
        entry->intVal = integer;
        entry->stringVal = text;
        root.addChild(entry);
    }

    ObjectEntry root;
};

TEST_F(SettingsLookup, ObjCheckFindsTheChildOrTheEntryItself)
{
    EXPECT_EQ(objCheck(&root, ""), &root);
    EXPECT_EQ(objCheck(nullptr, "count"), nullptr);
    EXPECT_EQ(objCheck(&root, "count"), root.children[1]);
    EXPECT_EQ(objCheck(&root, "missing"), nullptr);
}

TEST_F(SettingsLookup, GettersReadTheTypesTheyAcceptAndFallBackOtherwise)
{
    struct Row {
        const char* key;
        int intCheck, intCheckPure;
        double numCheck;
        const char* strCheck;
    };
    // The fallbacks -1 and -0.5 match no stored value, so a fallback cannot pass for a read. For
    // "real", intCheck cuts 2.75 to 2 while intCheckPure refuses the type and gives -1. A
    // container and a missing key both read as empty text.
    const Row rows[] = {
        {"real", 2, -1, 2.75, "2.75"},
        {"count", 7, 7, 7.0, "7"},
        {"flag", 1, 1, 1.0, "true"},
        {"text", -1, -1, -0.5, "nine"},
        {"group", -1, -1, -0.5, ""},
        {"missing", -1, -1, -0.5, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(intCheck(&root, row.key, -1), row.intCheck);
        EXPECT_EQ(intCheckPure(&root, row.key, -1), row.intCheckPure);
        EXPECT_DOUBLE_EQ(numCheck(&root, row.key, -0.5), row.numCheck);
        EXPECT_EQ(strCheck(&root, row.key), row.strCheck);
    }
    EXPECT_EQ(intCheck(nullptr, "count", 4), 4) << "no settings read";
}

// The letters repeat every 26 characters, which does not divide 1024: the second block of 1024
// starts at 1024 % 26 = 10, the letter 'k'. A block that is dropped, repeated or swapped therefore
// changes the text.
std::string textOfSize(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(ShellFiles, FiledumpReadsWholeFilesOfTheSearchPathAcrossBlockBoundaries)
{
    KorvTest::TempDir folder;
    KorvTest::ArchiveSearchPath archives;
    ASSERT_TRUE(archives.mount(folder.path()));
    // These sizes cover an empty file, one byte, both sides of a 1024-byte boundary and a file of
    // several blocks. The same file is overwritten each time, so a stale read fails too.
    for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 3000u}) {
        const std::string text = textOfSize(size);
        folder.write("list.txt", text);
        EXPECT_EQ(filedump("list.txt"), text) << size << " bytes";
    }
    EXPECT_EQ(filedump("absent.txt"), "");
}

TEST(ShellFiles, FiledumpExternalReadsTheWorkingFolderNatively)
{
    KorvTest::TempDir folder;
    const std::string text = textOfSize(2048);
    folder.write("settings.xml", text);
    EXPECT_EQ(filedump_external(folder.file("settings.xml")), text);
    EXPECT_EQ(filedump_external(folder.file("absent.xml")), "");
    EXPECT_EQ(filedrain(nullptr), "");
}

TEST(ShellFiles, FiledrainReadsTheRestOfAnOpenStream)
{
    KorvTest::TempDir folder;
    folder.write("rest.txt", "skip|keep");
    FILE* stream = std::fopen(folder.file("rest.txt").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    // Offset 5 is just past "skip|", so only what follows the current position may come back.
    std::fseek(stream, 5, SEEK_SET);
    EXPECT_EQ(filedrain(stream), "keep");
}

} // namespace
