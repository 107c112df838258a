/*
 * Writes, reads and damages save.xml in a temporary working folder to pin down how a save_file
 * record survives the trip to disk. The fixture makes that folder current, since save() and load()
 * are given no path, and returns to the previous one afterwards. Tests store a record through
 * saveRecord() or place raw XML in the folder, then read it back into a new record with loaded(),
 * so no value can carry over in memory.
 */
#include "KorvStrictXml.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"
#include "save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

// A fresh working folder for the save file, with the archive search path up.
class SaveFileTest : public ::testing::Test {
protected:
    SaveFileTest()
        : previousFolder(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path());
    }
    // The destructor's body runs before its members are destroyed, so the process has already left
    // the temporary folder when folder goes.
    ~SaveFileTest() override { std::filesystem::current_path(previousFolder); }

    // Saves a record of those values; the save must succeed.
    static void saveRecord(int priority, const std::string& file)
    {
        save_file record;
        record.priority = priority;
        record.file = file;
        // A fatal assertion returns only from this helper: the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(record.save());
    }

    save_file loaded() const
    {
        save_file record;
        record.load();
        return record;
    }

    KorvTest::TempDir folder;
    KorvTest::ArchiveSearchPath archives;
    std::filesystem::path previousFolder;
};

TEST_F(SaveFileTest, WithoutAFileTheRecordIsEmpty)
{
    const save_file record = loaded();
    EXPECT_EQ(record.priority, 0);
    EXPECT_EQ(record.file, "");
}

TEST_F(SaveFileTest, WrittenRecordIsReadBackWithItsListIntact)
{
    const std::string list = "media/a.svg,media/b.xml\nmedia/c & \"d\" <e>";
    saveRecord(3, list);

    const save_file again = loaded();
    EXPECT_EQ(again.priority, 3);
    EXPECT_EQ(again.file, list);
    const std::string text = KorvTest::readFile(folder.file("save.xml"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>", 0), 0u) << text;
    EXPECT_NE(text.find("<marrowby_save priority=\"3\""), std::string::npos) << text;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("")))
        EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "save.xml")
            << "left beside it: " << entry.path();
}

// A room's file list of any bytes makes a record that is one XML document, also to readers of
// namespaces, and reads back equal.
TEST_F(SaveFileTest, ARecordOfAnyListIsOneXmlDocumentAndReadsBackEqual)
{
    // The length of 10 keeps the NUL inside "zero\0byte" and, as the literal has 9 characters,
    // takes in its terminating NUL too. "007" and "true" would come back changed if read as a
    // number or a boolean, and "&#x41;" would turn into "A" if its ampersand were not escaped.
    const std::string lists[] = {
        "",
        "media/a b.svg,media/c.svg",
        "<a href=\"x\">&amp;</a>",
        "tab\tbell\007 escape\033[0m",
        std::string("zero\0byte", 10),
        "\xFF\xFE no UTF-8",
        "caf\xC3\xA9",
        "007",
        "true",
        "  padded  ",
        "&#x41;",
    };
    for (const std::string& list : lists) {
        SCOPED_TRACE(list);
        saveRecord(7, list);
        const std::string text = KorvTest::readFile(folder.file("save.xml"));
        EXPECT_TRUE(KorvTest::isOneXmlDocument(text)) << text;
        EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text)) << text;
        const save_file again = loaded();
        EXPECT_EQ(again.priority, 7);
        EXPECT_EQ(again.file, list);
    }
}

TEST_F(SaveFileTest, AttributesMayAlsoBeChildElementsAndEitherMayBeMissing)
{
    folder.write("save.xml", "<marrowby_save><priority>5</priority></marrowby_save>");
    save_file record = loaded();
    EXPECT_EQ(record.priority, 5);
    EXPECT_EQ(record.file, "");

    folder.write("save.xml", "<marrowby_save file=\"media/x.svg\"/>");
    record = loaded();
    EXPECT_EQ(record.priority, 0);
    EXPECT_EQ(record.file, "media/x.svg");
}

TEST_F(SaveFileTest, ACopyOnTheSearchPathNeitherHidesNorBlocksTheWorkingFolderFile)
{
    folder.write("mod/save.xml", "<marrowby_save priority=\"9\" file=\"stale\"/>");
    ASSERT_TRUE(archives.mount(folder.file("mod")));
    folder.write("save.xml", "<marrowby_save priority=\"2\" file=\"fresh\"/>");
    EXPECT_EQ(loaded().file, "fresh");

    saveRecord(4, "newer");
    EXPECT_EQ(loaded().file, "newer");
    EXPECT_NE(KorvTest::readFile(folder.file("mod/save.xml")).find("stale"), std::string::npos);
}

TEST_F(SaveFileTest, AFailedWriteKeepsThePreviousRecord)
{
    saveRecord(1, "first");
    save_file record;
    record.priority = 2;
    record.file = "second";
    {
        // With the signal ignored, a write past the limit returns an error that save() can report
        // instead of ending the process. The block ends the limit's lifetime before the record is
        // read back.
        const KorvTest::FileSizeLimit full(8, SIG_IGN);
        EXPECT_FALSE(record.save()) << "a full disk";
    }

    const save_file again = loaded();
    EXPECT_EQ(again.priority, 1);
    EXPECT_EQ(again.file, "first");
}

TEST_F(SaveFileTest, CorruptFilesAreReadSafelyAndCutFilesChangeNothing)
{
    saveRecord(7, "media/room.svg");
    const KorvTest::Bytes bytes = KorvTest::readFile(folder.file("save.xml"));
    const std::size_t elementEnd = bytes.find("/>") + 2;
    KorvTest::forEachCorruption(bytes, 200, [&](const KorvTest::Bytes& corrupt) {
        folder.write("save.xml", corrupt);
        save_file record;
        // These values match neither an empty record nor the saved one, so a reset or a
        // half-finished read would show.
        record.priority = -1;
        record.file = "untouched";
        record.load();
        // True only for an unaltered beginning of the file that stops before the element closes.
        // Losing just what follows "/>" leaves a complete element, so that does not count; for
        // other corruptions the test asks only that load() returns.
        const bool cutShort = corrupt.size() < elementEnd && bytes.compare(0, corrupt.size(), corrupt) == 0;
        if (cutShort) {
            EXPECT_EQ(record.priority, -1) << corrupt;
            EXPECT_EQ(record.file, "untouched") << corrupt;
        }
    });
}

} // namespace
