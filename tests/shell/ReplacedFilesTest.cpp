// Every file the engine writes for a game replaces its target whole: the old file or the new
// one, never a part, whether the save ends normally, fails, or the process is killed in it. It
// replaces only what it should: the file keeps its mode and owner, a link stays and the file it
// names is replaced, a file the game may not write is refused, and a failure says why in one
// line of the game's log.
#include "BridgeLua.h"
#include "KorvBinaryObjects.h"
#include "KorvConfig.h"
#include "KorvData.h"
#include "KorvFileScene.h"
#include "KorvGameLog.h"
#include "KorvImage.h"
#include "KorvMesh.h"
#include "KorvObject.h"
#include "KorvSceneMesh.h"
#include "KorvTestSupport.h"
#include "ShellTestFixture.h"
#include "save_file.h"
#include "type_automaton.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using KorvTest::Bytes;
using KorvTest::GameLog;
using KorvTest::namesIn;
using KorvTest::readFile;
namespace fs = std::filesystem;

// A tree whose every value depends on the generation, large enough that writing it takes
// many writes.
void fillTree(Korvid::ObjectEntry& root, int generation)
{
    root.name = "saved";
    root.type = Korvid::ENTRY_CONTAINER;
    for (int i = 0; i < 4000; ++i)
        root.addChild("entry" + std::to_string(i), generation * 100000 + i);
}

bool saveTree(const std::string& path, int generation)
{
    Korvid::Object object;
    fillTree(object.root, generation);
    const bool saved = object.saveToXML(path);
    object.root.Clear();
    return saved;
}

bool saveConfig(const std::string& path, int generation)
{
    Korvid::Config config;
    for (int i = 0; i < 3000; ++i)
        config.setNumericValue("game", "key" + std::to_string(i), generation * 100000 + i);
    return config.saveConfig("game", path);
}

bool saveData(const std::string& path, int generation)
{
    Korvid::Data data;
    data.setFromString(KorvTest::repeated("generation " + std::to_string(generation) + "\n", 20000), 0);
    return data.saveToFile(path);
}

// Pixels that do not compress away, different in each generation.
Korvid::Image noise(int generation)
{
    std::vector<unsigned char> pixels(160 * 160 * 4);
    unsigned int state = static_cast<unsigned int>(generation) * 2654435761u;
    for (unsigned char& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return Korvid::Image(pixels.data(), 160, 160, Korvid::Image::IMAGE_RGBA);
}

bool savePng(const std::string& path, int generation)
{
    return noise(generation).savePNG(path);
}

bool saveImage(const std::string& path, int generation)
{
    return noise(generation).saveImage(path);
}

bool saveMesh(const std::string& path, int generation)
{
    Korvid::Mesh mesh(Korvid::MESH_QUADS);
    mesh.createSphere(generation, 40, 40);
    return mesh.saveToFile(path);
}

bool savePacked(const std::string& path, int generation)
{
    Korvid::Object object;
    fillTree(object.root, generation);
    Korvid::BinaryObjectWriter writer(&object);
    writer.parseKeysFromObjectEntry(&object.root);
    const bool saved = writer.writeToFile(path);
    object.root.Clear();
    return saved;
}

bool saveRecord(const std::string&, int generation)
{
    save_file record;
    record.priority = generation;
    record.file = KorvTest::repeated("media/level" + std::to_string(generation) + ".svg,", 8000);
    return record.save();
}

bool saveScene(const std::string& path, int generation)
{
    KorvTest::FileScene scene;
    auto* sphere = new Korvid::SceneMesh(Korvid::MESH_QUADS);
    sphere->getMesh()->createSphere(generation, 40, 40);
    scene.addStatic(sphere);
    return scene.saveScene(path);
}

bool saveGrid(const std::string& path, int generation)
{
    type_automaton grid;
    grid.cells.fill(static_cast<unsigned char>('0' + generation));
    return grid.save_text(path);
}

bool saveTable(const std::string& path, int generation)
{
    KorvTest::BridgeLua lua;
    const std::string saved =
        lua.eval("bridge:saveTableIntoFile('" + path + "', 'saved', (function() local t = {} for i = 1, 4000 do t[i] = "
            + std::to_string(generation) + " * 100000 + i end return t end)())");
    EXPECT_TRUE(saved == "true" || saved == "false") << saved;
    return saved == "true";
}

struct Writer {
    const char* name;
    // Writes generation `generation` to the path, relative to the working folder; whether the
    // call reported success.
    bool (*save)(const std::string& path, int generation);
    // The one path the writer writes, when it takes none.
    const char* fixedPath = nullptr;
};

const Writer kWriters[] = {
    {"Object::saveToXML", saveTree},
    {"Config::saveConfig", saveConfig},
    {"Data::saveToFile", saveData},
    {"Image::savePNG", savePng},
    {"Image::saveImage", saveImage},
    {"Mesh::saveToFile", saveMesh},
    {"Scene::saveScene", saveScene},
    {"BinaryObjectWriter::writeToFile", savePacked},
    {"type_automaton::save_text", saveGrid},
    {"saveTableIntoFile", saveTable},
    {"save_file::save", saveRecord, save_file::PATH},
};

// The working folder holds the writer's old file, written by the writer itself, and a hard
// link to it: a rename leaves the link's inode as it was, a write into the target changes it.
class ReplacedFiles : public KorvTest::ShellFixture {
protected:
    std::string target(const Writer& writer) const { return writer.fixedPath ? writer.fixedPath : "target"; }

    // Writes the old file and links it; its bytes.
    Bytes writeOld(const Writer& writer)
    {
        EXPECT_TRUE(writer.save(target(writer), 1)) << writer.name;
        fs::remove("old-link");
        fs::create_hard_link(target(writer), "old-link");
        return readFile(folder.file(target(writer)));
    }

    // The new file's bytes, written apart and then put back to the old.
    Bytes newBytes(const Writer& writer)
    {
        EXPECT_TRUE(writer.save(target(writer), 2)) << writer.name;
        return readFile(folder.file(target(writer)));
    }
};

// Killed as the write that would pass the limit is made: at exactly that many bytes of the file.
void killSelf(int)
{
    kill(getpid(), SIGKILL);
}

TEST_F(ReplacedFiles, ASaveReplacesTheFileWithoutWritingIntoTheOldOneAndLeavesNoOtherFile)
{
    const mode_t previousMask = umask(027);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const Bytes fresh = newBytes(writer);
        const Bytes old = writeOld(writer);
        const std::set<std::string> before = namesIn(folder.path());

        EXPECT_TRUE(writer.save(target(writer), 2));
        EXPECT_EQ(readFile(folder.file(target(writer))), fresh);
        EXPECT_EQ(readFile(folder.file("old-link")), old) << "the old file was written into";
        EXPECT_EQ(namesIn(folder.path()), before);
        struct stat status;
        ASSERT_EQ(stat(target(writer).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u) << "the old file's: 0666 less the umask it was made under";
        fs::remove(target(writer));
        fs::remove("old-link");
    }
    umask(previousMask);
}

TEST_F(ReplacedFiles, AProcessKilledAtAnyByteOfASaveLeavesTheOldFileOrTheNewWhole)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const Bytes fresh = newBytes(writer);
        ASSERT_GT(fresh.size(), 2u);
        for (size_t killedAt : {size_t{0}, size_t{1}, fresh.size() / 3, fresh.size() * 2 / 3, fresh.size() - 1}) {
            SCOPED_TRACE("killed at byte " + std::to_string(killedAt));
            const Bytes old = writeOld(writer);
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const KorvTest::FileSizeLimit limit(killedAt, killSelf);
                writer.save(target(writer), 2);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed in the save";
            const Bytes left = readFile(folder.file(target(writer)));
            EXPECT_TRUE(left == old || left == fresh)
                << left.size() << " bytes left of " << old.size() << " old, " << fresh.size() << " new";
            EXPECT_EQ(readFile(folder.file("old-link")), old) << "the old file was written into";
        }
    }
}

// The save, run by `save`, fails and says so in one line of the game's log naming the path
// and the reason.
void expectFailureLine(const std::string& path, const char* reason, const std::function<bool()>& save)
{
    SCOPED_TRACE(reason);
    const GameLog log;
    EXPECT_FALSE(save());
    ASSERT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(reason), std::string::npos) << log.lines()[0];
}

// Each way a save fails: the disk is full (a file-size limit below the new file's size, whose
// writes then fail), the target is a folder, a file the game may not write or a link that
// leads to itself, its folder is missing.
TEST_F(ReplacedFiles, ASaveThatFailsSaysWhyInOneLineOfTheGamesLogAndKeepsTheOldFile)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string path = target(writer);
        const Bytes fresh = newBytes(writer);
        const Bytes old = writeOld(writer);
        const std::set<std::string> before = namesIn(folder.path());
        expectFailureLine(path, "File too large", [&] {
            const KorvTest::FileSizeLimit full(fresh.size() / 2, SIG_IGN);
            return writer.save(path, 2);
        });
        EXPECT_EQ(readFile(folder.file(path)), old);
        EXPECT_EQ(readFile(folder.file("old-link")), old) << "the old file was written into";
        EXPECT_EQ(namesIn(folder.path()), before);

        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        expectFailureLine(path, "Permission denied", [&] {
            const KorvTest::WithoutFileOverride asAnyUser;
            return writer.save(path, 2);
        });
        EXPECT_EQ(readFile(folder.file(path)), old);
        EXPECT_EQ(namesIn(folder.path()), before);

        fs::remove(path);
        fs::create_directory(path);
        folder.write(path + "/inside", "kept");
        expectFailureLine(path, "Is a directory", [&] { return writer.save(path, 2); });
        EXPECT_EQ(readFile(folder.file(path + "/inside")), "kept");
        EXPECT_EQ(namesIn(folder.path()), before);
        fs::remove_all(path);

        fs::create_symlink(path, path);
        expectFailureLine(path, "Too many levels of symbolic links", [&] { return writer.save(path, 2); });
        EXPECT_EQ(namesIn(folder.path()), before);
        fs::remove(path);
        fs::remove("old-link");

        if (!writer.fixedPath) {
            expectFailureLine(
                "missing/target", "No such file or directory", [&] { return writer.save("missing/target", 2); });
            EXPECT_FALSE(fs::exists("missing"));
        }
    }
}

TEST_F(ReplacedFiles, ASaveKeepsTheModeOfTheFileItReplacesAndAsRootItsOwner)
{
    const bool root = geteuid() == 0;
    constexpr uid_t OTHER_OWNER = 4321;
    constexpr gid_t OTHER_GROUP = 4322;
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string path = target(writer);
        ASSERT_TRUE(writer.save(path, 1));
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        if (root) {
            ASSERT_EQ(chown(path.c_str(), OTHER_OWNER, OTHER_GROUP), 0);
        }

        EXPECT_TRUE(writer.save(path, 2));
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(status.st_uid, OTHER_OWNER);
            EXPECT_EQ(status.st_gid, OTHER_GROUP);
        }
        fs::remove(path);
    }
}

// Symbolic links at the target, each as a path and what it names; a name starting with "/" is
// made absolute in the working folder.
struct LinkChain {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;
    // The file the chain names, and whether it is there before the save.
    const char* file;
    bool fileThere;
};

const LinkChain kLinkChains[] = {
    {"a link to a file", {{"", "saves/file"}}, "saves/file", true},
    {"a link to no file yet", {{"", "saves/file"}}, "saves/file", false},
    {"an absolute link to no file yet", {{"", "/saves/file"}}, "saves/file", false},
    {"a chain of links, each relative to its own folder", {{"", "saves/next"}, {"saves/next", "../data/file"}},
        "data/file", false},
};

TEST_F(ReplacedFiles, ASaveThroughALinkReplacesTheFileTheChainOfLinksNamesAndKeepsTheLinks)
{
    fs::create_directory("saves");
    fs::create_directory("data");
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const Bytes fresh = newBytes(writer);
        fs::remove(target(writer));
        for (const LinkChain& chain : kLinkChains) {
            SCOPED_TRACE(chain.name);
            if (chain.fileThere)
                folder.write(chain.file, "old");
            std::vector<std::pair<std::string, std::string>> links;
            for (const auto& [at, named] : chain.links)
                links.emplace_back(at.empty() ? target(writer) : at, named[0] == '/' ? folder.path() + named : named);
            for (const auto& [at, named] : links)
                fs::create_symlink(named, at);
            const std::set<std::string> before = namesIn(folder.path());

            EXPECT_TRUE(writer.save(target(writer), 2));
            EXPECT_EQ(readFile(folder.file(chain.file)), fresh);
            for (const auto& [at, named] : links) {
                EXPECT_TRUE(fs::is_symlink(at)) << at;
                EXPECT_EQ(fs::read_symlink(at), named) << at;
            }
            EXPECT_EQ(namesIn(folder.path()), before);
            for (const auto& [at, named] : links)
                fs::remove(at);
            fs::remove(chain.file);
            EXPECT_TRUE(fs::is_empty("saves") && fs::is_empty("data")) << "a file left beside the one saved";
        }
    }
}

// A game folder set up read-only with its save files writable: a save goes into the file as a
// plain write would, and one that would make a new file there is refused.
TEST_F(ReplacedFiles, ASaveInAFolderTheGameCannotWriteGoesIntoTheFileThere)
{
    fs::create_directory("locked");
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string path = writer.fixedPath ? writer.fixedPath : "locked/target";
        const std::string lockedFolder = writer.fixedPath ? folder.path() : "locked";
        const Bytes fresh = newBytes(writer);
        ASSERT_TRUE(writer.save(path, 1));
        const std::set<std::string> before = namesIn(lockedFolder);
        fs::permissions(lockedFolder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
            fs::perm_options::remove);
        {
            const KorvTest::WithoutFileOverride asAnyUser;
            EXPECT_TRUE(writer.save(path, 2));
        }
        EXPECT_EQ(readFile(folder.file(path)), fresh);
        EXPECT_EQ(namesIn(lockedFolder), before);

        fs::permissions(lockedFolder, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(path);
        fs::permissions(lockedFolder, fs::perms::owner_write, fs::perm_options::remove);
        expectFailureLine(path, "Permission denied", [&] {
            const KorvTest::WithoutFileOverride asAnyUser;
            return writer.save(path, 2);
        });
        fs::permissions(lockedFolder, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_FALSE(fs::exists(path));
    }
}

} // namespace
