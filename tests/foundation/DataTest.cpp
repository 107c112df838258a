/*
 * Checks a byte buffer that is filled from native files, archive members or text and written back
 * to files. Contents are compared by pointer and length, so zero bytes count, and failed transfers
 * are tested beside successful ones.
 */
#include "KorvData.h"

#include "KorvTestArchive.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;

namespace {

// Takes the length from dataSize, so bytes after a zero are kept. The stand-by literal avoids
// building a string from a null pointer, and relies on dataSize being 0 in that case.
std::string held(const Data& data)
{
    return std::string(data.getData() ? data.getData() : "", static_cast<size_t>(data.dataSize));
}

TEST(Data, LoadsWholeFilesNativelyAndFromArchives)
{
    KorvTest::TempDir native;
    native.write("bytes.bin", std::string("a\0b", 3));
    native.write("empty.bin", "");
    KorvTest::writeStoredZip(native.file("x.zip"), {{"in/zip.bin", "zipped"}});
    KorvTest::ArchiveSearchPath searchPath;
    ASSERT_TRUE(searchPath.mount(native.file("x.zip")));

    Data data;
    ASSERT_TRUE(data.loadFromFile(native.file("bytes.bin")));
    EXPECT_EQ(held(data), std::string("a\0b", 3));
    ASSERT_TRUE(data.loadFromFile("in/zip.bin"));
    EXPECT_EQ(held(data), "zipped");
    ASSERT_TRUE(data.loadFromFile(native.file("empty.bin")));
    EXPECT_EQ(data.dataSize, 0);
}

TEST(Data, FailedLoadKeepsTheHeldBytes)
{
    KorvTest::TempDir native;
    Data data;
    data.setFromString("kept", String::ENCODING_UTF8);
    EXPECT_FALSE(data.loadFromFile(native.file("missing.bin")));
    // A folder can sometimes be opened like a file and fail only when read, so this is a different
    // failure from a missing file.
    EXPECT_FALSE(data.loadFromFile(native.path()));
    EXPECT_EQ(held(data), "kept");
}

TEST(Data, ConvertsToAndFromText)
{
    Data data;
    EXPECT_EQ(data.getAsString(String::ENCODING_UTF8), "");
    data.setFromString("abc", String::ENCODING_UTF8);
    EXPECT_EQ(data.dataSize, 3);
    EXPECT_EQ(held(data), "abc");
    EXPECT_EQ(data.getAsString(String::ENCODING_UTF8), "abc");
    EXPECT_EQ(data.getAsString(1), "");

    // The buffer stores all five bytes, while the text read back ends at the zero.
    data.setFromString(String("ab\0cd", 5), String::ENCODING_UTF8);
    EXPECT_EQ(data.dataSize, 5);
    EXPECT_EQ(data.getAsString(String::ENCODING_UTF8), "ab");

    // An encoding that is not converted empties the buffer: the five bytes held before are gone,
    // not kept.
    data.setFromString("abc", 1);
    EXPECT_EQ(data.dataSize, 0);
    EXPECT_EQ(data.getAsString(String::ENCODING_UTF8), "");
}

TEST(Data, SavesExactlyItsBytesAndReportsFailure)
{
    KorvTest::TempDir native;
    Data data;
    data.setFromString("abc", String::ENCODING_UTF8);
    EXPECT_TRUE(data.saveToFile(native.file("out.bin")));
    EXPECT_EQ(KorvTest::readFile(native.file("out.bin")), "abc");
    EXPECT_FALSE(data.saveToFile(native.path()));
    EXPECT_FALSE(data.saveToFile(native.file("no/folder/out.bin")));

    Data empty;
    EXPECT_TRUE(empty.saveToFile(native.file("empty.bin")));
    EXPECT_EQ(KorvTest::readFile(native.file("empty.bin")), "");
}

TEST(Data, SaveThatRunsOutOfSpaceFails)
{
    Data data;
    data.setFromString("abc", String::ENCODING_UTF8);
    // On Linux this device opens normally and refuses writes for lack of space. Three bytes can
    // wait in a stream's buffer, so the failure may not appear before the flush or close, and the
    // result has to include it.
    EXPECT_FALSE(data.saveToFile("/dev/full"));
}

} // namespace
