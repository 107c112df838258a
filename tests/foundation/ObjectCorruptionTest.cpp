/*
 * Feeds damaged copies of valid files to the packed and XML loaders and checks that each load
 * returns and that a failed one leaves nothing in the tree. Each test saves a tree built by
 * buildEveryType, reads the bytes back and hands them to loadEveryCorruption with a callback that
 * runs one loader. Damaged bytes go through a file on disk, even for the string loader, so all
 * callbacks take a path.
 */
#include "KorvConfig.h"
#include "KorvObject.h"

#include "KorvTestObjects.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Korvid;
using KorvTest::Tree;

namespace {

constexpr int MUTATIONS = 300;

// Loads every corruption of the valid file; each load must return, and a failed one
// must leave the tree empty.
void loadEveryCorruption(const std::string& valid, const std::function<bool(Tree&, const std::string&)>& load)
{
    KorvTest::TempDir native;
    std::string path = native.file("corrupt");
    int loaded = 0;
    int failed = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    KorvTest::forEachCorruption(valid, MUTATIONS, [&](const KorvTest::Bytes& bytes) {
        native.write("corrupt", bytes);
        // A fresh tree for each load, so entries from an earlier success cannot hide what a
        // failure leaves behind.
        Tree tree;
        if (load(tree, path)) {
            ++loaded;
        } else {
            ++failed;
            EXPECT_TRUE(tree.root.children.empty());
            EXPECT_EQ(tree.root.type, ENTRY_UNSET);
        }
    });
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // Some damage may still load, such as a changed digit in a value, so only at least one failure
    // is required.
    EXPECT_GT(failed, 0);
    // One load for each byte of the valid file's size and one for each mutation: 1000 bytes give
    // 1300 loads.
    EXPECT_EQ(loaded + failed, static_cast<int>(valid.size()) + MUTATIONS);
}

TEST(ObjectCorruption, PackedLoaderFailsCleanlyOnTruncatedAndMutatedFiles)
{
    KorvTest::TempDir native;
    Tree tree;
    KorvTest::buildEveryType(tree.root);
    ASSERT_TRUE(tree.saveToBinary(native.file("valid.kbo")));
    loadEveryCorruption(KorvTest::readFile(native.file("valid.kbo")),
        [](Tree& loaded, const std::string& path) { return loaded.loadFromBinary(path); });
}

TEST(ObjectCorruption, XmlLoadersFailCleanlyOnTruncatedAndMutatedFiles)
{
    KorvTest::TempDir native;
    Tree tree;
    KorvTest::buildEveryType(tree.root);
    ASSERT_TRUE(tree.saveToXML(native.file("valid.xml")));
    std::string valid = KorvTest::readFile(native.file("valid.xml"));
    loadEveryCorruption(valid, [](Tree& loaded, const std::string& path) { return loaded.loadFromXML(path); });
    loadEveryCorruption(valid,
        [](Tree& loaded, const std::string& path) { return loaded.loadFromXMLString(KorvTest::readFile(path)); });
    // The config does its own loading and the tree stays untouched, so here the point is that each
    // load returns.
    loadEveryCorruption(valid, [](Tree&, const std::string& path) {
        Config config;
        return config.loadConfig("n", path);
    });
}

} // namespace
