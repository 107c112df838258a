// Every file the engine writes for a game replaces its target whole: the old file or the new
// one, never a part, whether the save ends normally, fails, or the process is killed in it.
#include "BridgeLua.h"
#include "KorvBinaryObjects.h"
#include "KorvConfig.h"
#include "KorvData.h"
#include "KorvFileScene.h"
#include "KorvImage.h"
#include "KorvLogCapture.h"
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
#include <vector>

namespace {

using KorvTest::Bytes;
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

// Writers that return nothing report a failure by a log line naming the file.
bool withoutLogLineNaming(const std::string& path, const std::function<void()>& write)
{
    const Korvid::LogCapture capture;
    write();
    for (const std::string& line : capture.lines()) {
        if (line.find(path) != std::string::npos)
            return false;
    }
    return true;
}

bool saveScene(const std::string& path, int generation)
{
    return withoutLogLineNaming(path, [&] {
        KorvTest::FileScene scene;
        auto* sphere = new Korvid::SceneMesh(Korvid::MESH_QUADS);
        sphere->getMesh()->createSphere(generation, 40, 40);
        scene.addStatic(sphere);
        scene.saveScene(path);
    });
}

bool saveGrid(const std::string& path, int generation)
{
    return withoutLogLineNaming(path, [&] {
        type_automaton grid;
        grid.cells.fill(static_cast<unsigned char>('0' + generation));
        grid.save_text(path);
    });
}

bool saveTable(const std::string& path, int generation)
{
    return withoutLogLineNaming(path, [&] {
        KorvTest::BridgeLua lua;
        const std::string saved = lua.run("local t = {} for i = 1, 4000 do t[i] = " + std::to_string(generation)
            + " * 100000 + i end bridge:saveTableIntoFile('" + path + "', 'saved', t)");
        EXPECT_EQ(saved, "");
    });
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

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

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
        EXPECT_EQ(status.st_mode & 07777, 0640u) << "0666 less the umask, as any created file";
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

// Each way a save fails: the target is a folder, its folder is missing, the disk is full (a
// file-size limit below the new file's size, whose writes then fail).
TEST_F(ReplacedFiles, ASaveThatFailsSaysSoAndKeepsTheOldFile)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const Bytes fresh = newBytes(writer);
        const Bytes old = writeOld(writer);
        const std::set<std::string> before = namesIn(folder.path());
        {
            const KorvTest::FileSizeLimit full(fresh.size() / 2, SIG_IGN);
            EXPECT_FALSE(writer.save(target(writer), 2)) << "a full disk";
        }
        EXPECT_EQ(readFile(folder.file(target(writer))), old);
        EXPECT_EQ(readFile(folder.file("old-link")), old) << "the old file was written into";
        EXPECT_EQ(namesIn(folder.path()), before);

        fs::remove(target(writer));
        fs::create_directory(target(writer));
        folder.write(target(writer) + "/inside", "kept");
        EXPECT_FALSE(writer.save(target(writer), 2)) << "a folder where the file should be";
        EXPECT_EQ(readFile(folder.file(target(writer) + "/inside")), "kept");
        EXPECT_EQ(namesIn(folder.path()), before);
        fs::remove_all(target(writer));
        fs::remove("old-link");

        if (!writer.fixedPath) {
            EXPECT_FALSE(writer.save("missing/target", 2)) << "a missing folder";
            EXPECT_FALSE(fs::exists("missing"));
        }
    }
}

} // namespace
