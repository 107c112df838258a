/*
 * Exercises file access through OSBasics over two sources: zips and folders mounted on a search
 * path, and the native file system. The fixture builds both in a temporary directory, and each
 * test opens, reads, seeks, writes or lists paths and checks which source answered, mostly through
 * fileType. Reads and listings try the search path first, while writes go to the native file. The
 * two kinds of handle report seek and close results differently, so the tests must know the kind
 * before judging a result. The last tests need no mounts and cover splitting and joining entry
 * names and copying between bytes and 16-bit units.
 */
#include "OSBasics.h"

#include "KorvGameLog.h"
#include "KorvSpecialFiles.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

using namespace Korvid;

namespace {

// Sizes the buffer from fileLength, then cuts it to the count read. With an item size of 1 that
// count is in bytes, so a short read gives a shorter string instead of trailing zero bytes.
// fileLength leaves the position at the start, so the whole file is read wherever the handle
// stood.
std::string readAll(OSFILE* file)
{
    std::string bytes(OSBasics::fileLength(file), '\0');
    bytes.resize(OSBasics::read(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

// Marks folders with a trailing slash and sorts, so one comparison checks both names and kinds
// without depending on the order a listing returns.
std::vector<std::string> namesAndTypes(const std::vector<OSFileEntry>& entries)
{
    std::vector<std::string> listed;
    for (const OSFileEntry& entry : entries)
        listed.push_back(entry.name.getSTLString() + (entry.type == OS_ENTRY_FOLDER ? "/" : ""));
    std::sort(listed.begin(), listed.end());
    return listed;
}

// A zip mounted at the root and a folder mounted at "loose", beside a native folder.
class FileLayer : public testing::Test {
protected:
    // The zip and the folder must exist on disk before they are mounted. The zip's names already
    // start with "data/", so it needs no mount point, while the folder's files appear under
    // "loose/".
    void SetUp() override
    {
        KorvTest::writeStoredZip(native.file("content.zip"),
            {
                {"data/a.txt", "from zip"},
                {"data/ten.bin", "0123456789"},
                {"data/sub/b.txt", "b"},
                {"data/.hidden", "h"},
            });
        native.write("mounted/c.txt", "from folder");
        native.write("plain.txt", "native bytes");
        ASSERT_TRUE(searchPath.mount(native.file("content.zip")));
        ASSERT_TRUE(searchPath.mount(native.file("mounted"), "loose"));
    }

    // Members are destroyed in reverse order, so the search path goes before the directory that
    // holds its sources.
    KorvTest::TempDir native;
    KorvTest::ArchiveSearchPath searchPath;
};

TEST_F(FileLayer, ReadsSearchPathFilesFromArchivesAndFoldersAndOtherPathsNatively)
{
    struct Case {
        const char* path;
        const char* mode;
        int32_t kind;
        const char* bytes;
    };
    // "r+" counts as a read when the source is chosen, so the archive still answers it, although
    // archive handles take no writes.
    const Case cases[] = {
        {"data/a.txt", "rb", OS_FILE_ARCHIVE, "from zip"},
        {"data/a.txt", "r", OS_FILE_ARCHIVE, "from zip"},
        {"data/a.txt", "r+", OS_FILE_ARCHIVE, "from zip"},
        {"loose/c.txt", "rb", OS_FILE_ARCHIVE, "from folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.mode);
        OSFILE* file = OSBasics::open(c.path, c.mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileType, c.kind);
        EXPECT_EQ(readAll(file), c.bytes);
        // Closing an archive handle gives nonzero on success, while the native close below gives
        // 0. A caller that tests the raw result has to know the handle's kind.
        EXPECT_NE(OSBasics::close(file), 0);
    }

    OSFILE* file = OSBasics::open(native.file("plain.txt"), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileType, OS_FILE_NATIVE);
    EXPECT_EQ(readAll(file), "native bytes");
    EXPECT_EQ(OSBasics::close(file), 0);
}

TEST_F(FileLayer, FailedOpensGiveNullAndOnlyArchiveFailuresPrint)
{
    // Only one stdout capture can be active at a time, so each CaptureStdout needs its
    // GetCapturedStdout before the next one starts.
    testing::internal::CaptureStdout();
    // "data" is a folder on the search path, so it is tried natively, where it is missing.
    EXPECT_EQ(OSBasics::open("data", "rb"), nullptr);
    EXPECT_EQ(OSBasics::open(native.file("missing.txt"), "rb"), nullptr);
    // Folders open natively on this system; the layer refuses them.
    EXPECT_EQ(OSBasics::open(native.path(), "rb"), nullptr);
    EXPECT_EQ(OSBasics::open(native.file("mounted"), "r"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A pipe, a device or a socket in a file's place, native or in a folder on the search path, is
// not read: a pipe nothing writes into would hold the open or the read for ever, a device such as
// /dev/zero gives bytes without end. One line of the game's log names it.
TEST_F(FileLayer, OpensNothingButFilesAndSaysWhatElseAPathNamed)
{
    const KorvTest::HeldPipe nativePipe(native.file("pipe.xml"));
    const KorvTest::HeldPipe mountedPipe(native.file("mounted/pipe.xml"));
    const KorvTest::SocketFile socketFile(native.file("socket.xml"));
    // Stops here if a special file could not be made, since a case would then fail for a missing
    // path and not for the file's kind.
    ASSERT_TRUE(nativePipe.made() && mountedPipe.made() && socketFile.made());
    ASSERT_EQ(symlink("/dev/zero", native.file("zero.xml").c_str()), 0);
    ASSERT_EQ(symlink("/dev/urandom", native.file("random.xml").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", native.file("mounted/zero.xml").c_str()), 0);
    // A relative link target is resolved from the link's own folder, so "../pipe.xml" inside
    // "mounted" leads to the native pipe. This covers a link to a pipe as well as a pipe itself.
    ASSERT_EQ(symlink("../pipe.xml", native.file("mounted/linked-pipe.xml").c_str()), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    // Native refusals name the kind of file found, while refusals through the search path say only
    // that it is not a regular file.
    const Case cases[] = {
        {native.file("pipe.xml"), "a named pipe, not a regular file"},
        {native.file("zero.xml"), "a character device, not a regular file"},
        {native.file("random.xml"), "a character device, not a regular file"},
        {native.file("socket.xml"), "a socket, not a regular file"},
        {"loose/pipe.xml", "not a regular file"},
        {"loose/zero.xml", "not a regular file"},
        {"loose/linked-pipe.xml", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new log for each case lets the check below demand exactly one line.
        const KorvTest::GameLog log;
        OSFILE* file = OSBasics::open(c.path, "rb");
        EXPECT_EQ(file, nullptr);
        if (file)
            OSBasics::close(file);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Refused to read \"" + c.path + "\": " + c.reason});
    }
    const KorvTest::GameLog log;
    EXPECT_EQ(OSBasics::open(native.file("mounted"), "rb"), nullptr);
    EXPECT_TRUE(log.lines().empty()) << "a folder is no file, and the layer always said so by null alone";
}

// A link in a mounted folder is followed, as the system follows it for a native path: to a file,
// which reads; to a folder, which lists as one; to nothing, which is missing.
TEST_F(FileLayer, FollowsTheLinksOfAMountedFolder)
{
    native.write("shared/d.txt", "linked");
    ASSERT_EQ(symlink("../plain.txt", native.file("mounted/plain.txt").c_str()), 0);
    ASSERT_EQ(symlink("../shared", native.file("mounted/shared").c_str()), 0);
    // The target would be "mounted/nowhere", which is never created.
    ASSERT_EQ(symlink("nowhere", native.file("mounted/dangling.txt").c_str()), 0);
    const std::pair<const char*, const char*> files[] = {
        {"loose/plain.txt", "native bytes"},
        {"loose/shared/d.txt", "linked"},
    };
    for (const auto& [path, bytes] : files) {
        SCOPED_TRACE(path);
        OSFILE* file = OSBasics::open(path, "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileType, OS_FILE_ARCHIVE);
        EXPECT_EQ(readAll(file), bytes);
        OSBasics::close(file);
    }
    // A dangling link is still listed, without a slash and so not as a folder, though opening it
    // below gives null. A listed name is therefore no promise that the file opens.
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder("loose", false)),
        (std::vector<std::string>{"c.txt", "dangling.txt", "plain.txt", "shared/"}));
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder("loose/shared", false)), std::vector<std::string>{"d.txt"});
    // A failed open on the search path may print, so the output is captured and dropped to keep
    // the test's own output clear.
    testing::internal::CaptureStdout();
    EXPECT_EQ(OSBasics::open("loose/dangling.txt", "rb"), nullptr);
    testing::internal::GetCapturedStdout();
}

// A path that holds a zero byte names no file: the system would take the bytes before it, another
// file's name. Opening it, for reading or writing, and listing it are refused with one line.
TEST_F(FileLayer, RefusesAPathHoldingAZeroByteWithOneLine)
{
    using namespace std::string_literals;
    struct Case {
        std::string path;
        // The path as the line shows it.
        std::string shown;
        // The verb the log line uses. Listing a folder counts as "read", like opening a file for
        // reading.
        const char* action;
        std::function<bool(const String&)> refused;
    };
    // Builds a check for one open mode that answers true when the open gave null. A handle that
    // was opened by mistake is closed, so a failing case does not leak it.
    const auto opens = [](const char* mode) {
        return [mode](const String& path) {
            OSFILE* file = OSBasics::open(path, mode);
            if (file)
                OSBasics::close(file);
            return file == nullptr;
        };
    };
    // An empty list is also what a missing folder gives, so the log line checked below is what
    // proves a refusal. Both folders listed here hold entries, so a path cut at the zero byte
    // would give a list that is not empty.
    const auto lists = [](const String& path) { return OSBasics::parseFolder(path, false).empty(); };
    // The s suffix keeps the bytes after the zero: "plain.txt\0two.xml"s holds 17 bytes, while the
    // same literal taken as a char pointer would end after 9. The shown form writes the zero byte
    // as a backslash and a 0.
    const Case cases[] = {
        {native.file("plain.txt\0two.xml"s), native.file("plain.txt\\0two.xml"), "read", opens("rb")},
        {"data/a.txt\0two.xml"s, "data/a.txt\\0two.xml", "read", opens("rb")},
        {native.file("written.txt\0two.xml"s), native.file("written.txt\\0two.xml"), "write", opens("wb")},
        {"data\0two"s, "data\\0two", "read", lists},
        {native.file("mounted\0two"s), native.file("mounted\\0two"), "read", lists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const KorvTest::GameLog log;
        EXPECT_TRUE(c.refused(String(c.path)));
        const std::string line =
            "Refused to " + std::string(c.action) + " \"" + c.shown + "\": a file name cannot hold a zero byte";
        EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    }
    EXPECT_FALSE(std::ifstream(native.file("written.txt")).good()) << "no file was written under the name's start";
}

TEST_F(FileLayer, WritingAPathTheSearchPathHoldsGoesToTheNativeFile)
{
    // The archive holds the same path as a native folder, as a mounted copy of a
    // save folder would.
    KorvTest::TempDir saves;
    KorvTest::writeStoredZip(native.file("saves.zip"), {{"save.txt", "archived"}});
    ASSERT_TRUE(searchPath.mount(native.file("saves.zip"), saves.path()));
    String savePath = saves.file("save.txt");

    // The order matters: "wb" creates the file with "new", then "a" and "ab" each append three
    // bytes, giving "newnewnew". With "wb" last, only one "new" would remain.
    for (const char* mode : {"wb", "a", "ab"}) {
        SCOPED_TRACE(mode);
        OSFILE* file = OSBasics::open(savePath, mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileType, OS_FILE_NATIVE);
        EXPECT_EQ(OSBasics::write("new", 1, 3, file), 3u);
        EXPECT_TRUE(OSBasics::closeChecked(file));
    }
    EXPECT_EQ(KorvTest::readFile(savePath.getSTLString()), "newnewnew");

    // The native file now exists at this very path, yet a read still gets the archive's bytes.
    // What was just written cannot be read back through open while the mount covers it.
    OSFILE* archived = OSBasics::open(savePath, "rb");
    ASSERT_NE(archived, nullptr);
    EXPECT_EQ(archived->fileType, OS_FILE_ARCHIVE);
    EXPECT_EQ(readAll(archived), "archived");
    OSBasics::close(archived);
}

// Each digit in the file equals its offset, so a byte read also tells the position it came from.
TEST_F(FileLayer, ReadSeekAndTellReportAsEachKindDoes)
{
    native.write("ten.bin", "0123456789");
    for (const std::string& path : {std::string("data/ten.bin"), native.file("ten.bin")}) {
        SCOPED_TRACE(path);
        OSFILE* file = OSBasics::open(path, "rb");
        ASSERT_NE(file, nullptr);
        // Archive seeks answer nonzero on success, native seeks 0.
        const bool archive = file->fileType == OS_FILE_ARCHIVE;

        char items[12] = {};
        // Ten bytes hold two whole items of 4, with two bytes left over, so the count is 2 and not
        // 3.
        EXPECT_EQ(OSBasics::read(items, 4, 3, file), 2u) << "only whole items count";
        // One expectation serves both kinds: it wants nonzero from an archive and 0 from a native
        // file. From the end, 10 - 3 gives 7, then 7 - 2 gives 5.
        EXPECT_EQ(OSBasics::seek(file, -3, SEEK_END) != 0, archive);
        EXPECT_EQ(OSBasics::tell(file), 7);
        EXPECT_EQ(OSBasics::seek(file, -2, SEEK_CUR) != 0, archive);
        EXPECT_EQ(OSBasics::tell(file), 5);
        EXPECT_EQ(OSBasics::seek(file, 1, SEEK_SET) != 0, archive);
        EXPECT_EQ(OSBasics::read(items, 1, 1, file), 1u);
        EXPECT_EQ(items[0], '1');
        EXPECT_EQ(OSBasics::read(items, 0, 5, file), 0u);
        EXPECT_EQ(OSBasics::fileLength(file), 10);
        // The position was 2 after the one-byte read at offset 1, so fileLength has moved it back
        // to the start. A caller in the middle of a file must save and restore its own position.
        EXPECT_EQ(OSBasics::tell(file), 0);
        OSBasics::close(file);
    }
}

TEST_F(FileLayer, ArchiveSeekWithUnknownOriginOrBeforeStartDoesNotMove)
{
    OSFILE* file = OSBasics::open("data/ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    OSBasics::seek(file, 4, SEEK_SET);
    // Origin 3 is none of SEEK_SET, SEEK_CUR and SEEK_END, and the next seek would land at 4 - 5 =
    // -1. For an archive handle 0 means failure, and the position stays at 4.
    EXPECT_EQ(OSBasics::seek(file, 1, 3), 0);
    EXPECT_EQ(OSBasics::seek(file, -5, SEEK_CUR), 0);
    EXPECT_EQ(OSBasics::tell(file), 4);
    char byte = 0;
    EXPECT_EQ(OSBasics::write(&byte, 1, 1, file), 0u) << "archive files are read-only";
    OSBasics::close(file);
}

TEST_F(FileLayer, ListsSearchPathFoldersSkippingHiddenNamesOnRequest)
{
    std::vector<OSFileEntry> hiddenSkipped = OSBasics::parseFolder("data", false);
    EXPECT_EQ(namesAndTypes(hiddenSkipped), (std::vector<std::string>{"a.txt", "sub/", "ten.bin"}));
    for (const OSFileEntry& entry : hiddenSkipped) {
        EXPECT_EQ(entry.basePath, "data");
        EXPECT_EQ(entry.fullPath, "data/" + entry.name);
    }
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder("data", true)),
        (std::vector<std::string>{".hidden", "a.txt", "sub/", "ten.bin"}));
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder("loose", false)), (std::vector<std::string>{"c.txt"}));
    // A missing folder gives an empty list and no other sign, so a caller cannot tell it from an
    // empty folder by the result.
    EXPECT_TRUE(OSBasics::parseFolder("data/missing", false).empty());
}

TEST_F(FileLayer, ListsNativeFoldersWithoutChangingTheWorkingDirectory)
{
    native.write("tree/.profile", "");
    native.write("tree/file.txt", "");
    native.write("tree/inner/x", "");
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    String tree = native.file("tree");
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder(tree, false)), (std::vector<std::string>{"file.txt", "inner/"}));
    // Asking for hidden names in a native folder also brings the "." entry but not "..", while a
    // search path folder lists neither. Code that walks folders recursively has to skip "." or it
    // would visit the same folder again.
    EXPECT_EQ(namesAndTypes(OSBasics::parseFolder(tree, true)),
        (std::vector<std::string>{"./", ".profile", "file.txt", "inner/"}));
    EXPECT_TRUE(OSBasics::parseFolder(native.file("missing"), true).empty());

    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(FileLayer, RootAndLongPathsAreListedNatively)
{
    std::vector<OSFileEntry> root = OSBasics::parseFolder("/", false);
    std::vector<std::string> names = namesAndTypes(root);
    // Relies on the system having a real folder at "/tmp".
    EXPECT_NE(std::find(names.begin(), names.end(), "tmp/"), names.end());
    auto tmp = std::find_if(root.begin(), root.end(), [](const OSFileEntry& e) { return e.name == "tmp"; });
    ASSERT_NE(tmp, root.end());
    // Joining to the root adds no second slash, so the result is not "//tmp".
    EXPECT_EQ(tmp->fullPath, "/tmp");

    // A source already on the search path is not mounted again, so each mount gets its own.
    native.write("long127/x", "");
    native.write("long128/x", "");
    // The two mount points sit on either side of a length limit. The 127-byte path is found on the
    // search path and lists "x", while the 128-byte path is looked up only natively, where no such
    // folder exists.
    std::string longMount(127, 'm');
    ASSERT_TRUE(searchPath.mount(native.file("long127"), longMount));
    ASSERT_TRUE(searchPath.mount(native.file("long128"), longMount + "m"));
    EXPECT_EQ(OSBasics::parseFolder(longMount, false).size(), 1u);
    EXPECT_TRUE(OSBasics::parseFolder(longMount + "m", false).empty()) << "128 bytes: native only";
}

// Uses no fixture, so nothing is mounted and both the open and the listing must fall through to
// the native file system.
TEST(FileLayerWithoutArchives, EveryPathIsNative)
{
    KorvTest::TempDir native;
    native.write("a.txt", "x");
    OSFILE* file = OSBasics::open(native.file("a.txt"), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileType, OS_FILE_NATIVE);
    OSBasics::close(file);
    EXPECT_EQ(OSBasics::parseFolder(native.path(), false).size(), 1u);
}

TEST(OSFileEntry, SplitsNamesAtTheLastDot)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    // Only the last dot splits, and the dot itself goes to neither part. A leading dot counts too,
    // so ".profile" is all extension with an empty name, and a name without a dot has an empty
    // extension.
    const Case cases[] = {
        {"archive.tar.gz", "gz", "archive.tar"},
        {".profile", "profile", ""},
        {"README", "", "README"},
        {"trailing.", "", "trailing"},
    };
    for (const Case& c : cases) {
        OSFileEntry entry("base", c.name, OS_ENTRY_FILE);
        EXPECT_EQ(entry.extension, c.extension) << c.name;
        EXPECT_EQ(entry.nameWithoutExtension, c.withoutExtension) << c.name;
        EXPECT_EQ(entry.fullPath, String("base/") + c.name);
    }
    EXPECT_EQ(OSFileEntry("/", "etc", OS_ENTRY_FOLDER).fullPath, "/etc");
}

TEST(OSFileEntry, BuildsFromAFullPath)
{
    struct Case {
        const char* fullPath;
        const char* basePath;
        const char* name;
    };
    // The split is at the last slash, which neither part keeps. So "/b" gets an empty base path,
    // not "/", while fullPath stays as given.
    const Case cases[] = {{"/a/b", "/a", "b"}, {"a/b", "a", "b"}, {"/b", "", "b"}, {"x/y/z.png", "x/y", "z.png"}};
    for (const Case& c : cases) {
        OSFileEntry entry(String(c.fullPath), OS_ENTRY_FOLDER);
        EXPECT_EQ(entry.basePath, c.basePath) << c.fullPath;
        EXPECT_EQ(entry.name, c.name) << c.fullPath;
        EXPECT_EQ(entry.fullPath, c.fullPath);
        EXPECT_EQ(entry.type, OS_ENTRY_FOLDER);
    }
}

// The '#' fill shows where each copy stops: three units go into four bytes and two bytes into
// three units, and the '#' after them must survive because no terminator is written.
TEST(TextUnits, CopyBetweenBytesAndUnitsWithoutTerminator)
{
    char bytes[4] = {'#', '#', '#', '#'};
    wtoc(bytes, u"a\u0142c");
    // Each unit keeps only its low byte, so 0x0142 becomes 0x42. The expected literal is split
    // because "c" is a hex digit and would otherwise be taken into the escape.
    EXPECT_EQ(std::string(bytes, 4),
        std::string("a\x42"
                    "c#"));
    char16_t units[3] = {u'#', u'#', u'#'};
    ctow(units, "\xE9z");
    // The byte 0xE9 is negative as a signed char, and widening extends its sign to 0xFFE9 instead
    // of giving 0x00E9. Bytes below 0x80, such as 'z', keep their value.
    EXPECT_EQ(units[0], char16_t(0xFFE9));
    EXPECT_EQ(units[1], u'z');
    EXPECT_EQ(units[2], u'#');
}

} // namespace
