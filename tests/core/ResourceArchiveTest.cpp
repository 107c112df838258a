/*
 * Checks that archives and folders mounted through ResourceManager can be read through the file
 * layer, and that resources registered from them are found by type and name. The fixture writes a
 * small zip to a temporary folder and creates a new manager. Tests mount it, optionally register
 * its contents, and read files back by path. The manager and the file layer share one search path,
 * so mounting, removing or destroying the manager shows in what OSBasics can open. Failures are
 * judged by the text written to stderr.
 */
#include "KorvResourceManager.h"
#include "KorvSpecialFiles.h"
#include "KorvTestArchive.h"
#include "KorvTestSupport.h"
#include "OSBasics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace Korvid;

namespace {

// The whole content of a file, read through the file layer; empty when it cannot be opened.
std::string readThroughFileLayer(const String& path)
{
    OSFILE* file = OSBasics::open(path, "rb");
    if (!file) {
        return "";
    }
    // A single read of at most 256 bytes, which covers the short contents used here; a longer file
    // would come back cut off.
    char buffer[256];
    const size_t count = OSBasics::read(buffer, 1, sizeof buffer, file);
    OSBasics::close(file);
    // A failed archive read reports (size_t)-1.
    return count <= sizeof buffer ? std::string(buffer, count) : "";
}

int32_t typeOfExtension(const String& extension)
{
    if (extension == String("png")) {
        return Resource::RESOURCE_TEXTURE;
    }
    if (extension == String("mat")) {
        return Resource::RESOURCE_MATERIAL;
    }
    // Whatever is neither png nor mat counts as a shader, which is how glow.vert gets its type.
    return Resource::RESOURCE_SHADER;
}

class ResourceArchiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Four entries: two textures, one material and one shader. One of the textures is
        // default/default.png, the name that texture lookups fall back to.
        KorvTest::writeStoredZip(zipPath,
            {
                {"default/default.png", "default pixels"},
                {"media/stone.png", "stone pixels"},
                {"media/stone.mat", "<materials/>"},
                {"media/glow.vert", "void main() {}"},
            });
    }

    // Registers every file below the folder of the search path, named by its path.
    void registerFolder(const String& folder)
    {
        for (const OSFileEntry& entry : OSBasics::parseFolder(folder, false)) {
            if (entry.type == OS_ENTRY_FOLDER) {
                // Subfolders are walked by this recursion, and the folder itself does not become a
                // resource.
                registerFolder(entry.fullPath);
                continue;
            }
            Resource* resource = new Resource(typeOfExtension(entry.extension));
            resource->setResourceName(entry.fullPath);
            resource->setResourcePath(entry.fullPath);
            manager->addResource(resource);
        }
    }

    bool mount(const std::string& path, std::string* log)
    {
        // The capture spans just the addArchive call, so the log holds what that call wrote and
        // nothing from the calls around it.
        testing::internal::CaptureStderr();
        const bool mounted = manager->addArchive(path);
        *log = testing::internal::GetCapturedStderr();
        return mounted;
    }

    // The order of these members matters. zipPath is built from dir, so dir must come first;
    // members are destroyed in reverse, so the manager goes before the folder that holds its
    // archive.
    KorvTest::TempDir dir;
    const std::string zipPath = dir.file("content.zip");
    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
};

} // namespace

TEST_F(ResourceArchiveTest, FindsResourcesOfAMountedZipByTypeAndName)
{
    std::string log;
    ASSERT_TRUE(mount(zipPath, &log));
    EXPECT_EQ(log, "Added archive: " + zipPath + "\n");
    registerFolder("default");
    registerFolder("media");
    // One resource per zip entry; the folders themselves add none.
    ASSERT_EQ(manager->resources.size(), 4u);

    Resource* texture = manager->getResource(Resource::RESOURCE_TEXTURE, "media/stone.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getResourceType(), Resource::RESOURCE_TEXTURE);
    EXPECT_EQ(readThroughFileLayer(texture->getResourcePath()), "stone pixels");

    Resource* material = manager->getResource(Resource::RESOURCE_MATERIAL, "media/stone.mat");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(readThroughFileLayer(material->getResourcePath()), "<materials/>");

    Resource* shader = manager->getResource(Resource::RESOURCE_SHADER, "media/glow.vert");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(readThroughFileLayer(shader->getResourcePath()), "void main() {}");

    // No brick.png exists, so the texture lookup answers with the default texture instead of null.
    Resource* fallback = manager->getResource(Resource::RESOURCE_TEXTURE, "media/brick.png");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getResourceName(), String("default/default.png"));
    EXPECT_EQ(readThroughFileLayer(fallback->getResourcePath()), "default pixels");

    // The name is registered, but as a texture. A material lookup does not match it and has no
    // fallback, so the result is null.
    EXPECT_EQ(manager->getResource(Resource::RESOURCE_MATERIAL, "media/stone.png"), nullptr);
    EXPECT_EQ(manager->getResources(Resource::RESOURCE_TEXTURE).size(), 2u);
}

TEST_F(ResourceArchiveTest, FoldersMountLikeArchivesAndLaterEntriesComeSecond)
{
    dir.write("override.txt", "from folder");
    KorvTest::TempDir other;
    other.write("override.txt", "from second folder");
    std::string log;
    ASSERT_TRUE(mount(dir.path(), &log));
    ASSERT_TRUE(mount(other.path(), &log));
    // Both folders hold the same file name, and the one mounted first wins. Removing it uncovers
    // the file of the second.
    EXPECT_EQ(readThroughFileLayer("override.txt"), "from folder");

    EXPECT_TRUE(manager->removeArchive(dir.path().c_str()));
    EXPECT_EQ(readThroughFileLayer("override.txt"), "from second folder");
}

TEST_F(ResourceArchiveTest, RemovingAnArchiveTakesItsFilesOffTheSearchPath)
{
    std::string log;
    ASSERT_TRUE(mount(zipPath, &log));
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "stone pixels");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(manager->removeArchive(zipPath.c_str()));
    // The archive is already gone, so the second removal returns false, without a message.
    EXPECT_FALSE(manager->removeArchive(zipPath.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "");
}

TEST_F(ResourceArchiveTest, AnArchiveThatCannotBeMountedIsReported)
{
    std::string log;
    EXPECT_FALSE(mount(dir.file("missing.zip"), &log));
    // rfind with position 0 matches at the very start only, so this tests that the log begins with
    // the prefix.
    EXPECT_EQ(log.rfind("Error adding archive to resource manager... ", 0), 0u) << log;
    // Longer than the prefix plus its line end, so some reason must stand between them.
    EXPECT_GT(log.size(), std::string("Error adding archive to resource manager... \n").size());
    EXPECT_EQ(log.back(), '\n');

    // Starts with the letters of a zip signature but has no archive structure behind them.
    dir.write("not-a-zip.zip", "PK but not really an archive");
    EXPECT_FALSE(mount(dir.file("not-a-zip.zip"), &log));
    EXPECT_EQ(log.rfind("Error adding archive to resource manager... ", 0), 0u) << log;
}

// The archive layer would open whatever the path names (a pipe would hold the open for ever):
// what is neither a folder nor a file, and a path holding a zero byte (which would name the file
// before it), are refused first, each with a line naming the path.
TEST_F(ResourceArchiveTest, WhatIsNeitherAFolderNorAFileIsRefusedBeforeItIsOpened)
{
    using namespace std::string_literals;
    const KorvTest::SocketFile socketFile(dir.file("socket.zip"));
    ASSERT_TRUE(socketFile.made());
    struct Case {
        std::string path;
        std::string line;
    };
    // The s suffix makes a std::string that keeps the zero byte and what follows; a plain literal
    // would end there. In the expected line the byte is written visibly as a backslash and a 0.
    const Case cases[] = {
        {dir.file("socket.zip"), "Refused to read \"" + dir.file("socket.zip") + "\": a socket, not a regular file\n"},
        {zipPath + "\0two.zip"s,
            "Refused to read \"" + zipPath + "\\0two.zip\": a file name cannot hold a zero byte\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string log;
        EXPECT_FALSE(mount(c.path, &log));
        EXPECT_EQ(log.rfind(c.line, 0), 0u) << log;
        // One line for the refusal and one for the mount that failed because of it.
        EXPECT_EQ(KorvTest::occurrences(log, "\n"), 2) << "the refusal, then the failed mount\n" << log;
    }
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "") << "nothing was mounted";
}

// A name holding a zero byte takes nothing off the search path, nor registers a folder's
// resources: the bytes before it name another archive or folder.
TEST_F(ResourceArchiveTest, NoArchiveOrFolderIsNamedByAPathHoldingAZeroByte)
{
    using namespace std::string_literals;
    std::string log;
    ASSERT_TRUE(mount(zipPath, &log));
    dir.write("plain/notes.txt", "");
    testing::internal::CaptureStderr();
    // Cut at the zero byte, this path would name the mounted zip, and the one below would name the
    // existing folder "plain".
    EXPECT_FALSE(manager->removeArchive(zipPath + "\0two.zip"s));
    manager->addDirResource(dir.file("plain\0two"s));
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
        "Refused to unmount \"" + zipPath + "\\0two.zip\": a file name cannot hold a zero byte\n" + "Refused to read \""
            + dir.file("plain\\0two") + "\": a file name cannot hold a zero byte\n");
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "stone pixels") << "the archive is still mounted";
}

TEST_F(ResourceArchiveTest, DestroyingTheManagerUnmountsEverything)
{
    std::string log;
    ASSERT_TRUE(mount(zipPath, &log));
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "stone pixels");

    testing::internal::CaptureStdout();
    // Destroys the manager early; the fixture then holds an empty pointer, which is harmless to
    // destroy again. Text printed to stdout meanwhile is swallowed.
    manager.reset();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readThroughFileLayer("media/stone.png"), "");
}

TEST_F(ResourceArchiveTest, CorruptArchivesFailToMountOrReadCleanly)
{
    std::ifstream zipFile(zipPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string valid((std::istreambuf_iterator<char>(zipFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(valid.empty());
    const std::string corruptPath = dir.file("corrupt.zip");

    // A damaged zip has two accepted outcomes: the mount fails with the usual report, or it
    // succeeds and the archive can be read and unmounted without a crash.
    KorvTest::forEachCorruption(valid, 200, [&](const KorvTest::Bytes& bytes) {
        dir.write("corrupt.zip", bytes);
        std::string log;
        if (!mount(corruptPath, &log)) {
            EXPECT_EQ(log.rfind("Error adding archive to resource manager... ", 0), 0u) << log;
            // Leaves the lambda for this variant; the remaining corruptions still run.
            return;
        }
        testing::internal::CaptureStdout();
        // The result is ignored, since damaged content may differ or be unreadable.
        readThroughFileLayer("media/stone.png");
        readThroughFileLayer("default/default.png");
        testing::internal::GetCapturedStdout();
        // Unmounting lets the next variant, written to the same path, be mounted anew.
        EXPECT_TRUE(manager->removeArchive(corruptPath.c_str()));
    });
}
