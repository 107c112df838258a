#include "KorvObject.h"
#include "KorvXmlDocument.h"
#include "KorvXmlTextCheck.h"
#include "KorvXmlTreeParts.h"
#include "OSBasics.h"

#include "KorvStrictXml.h"
#include "KorvTestObjects.h"
#include "KorvTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvid;
using KorvTest::Tree;

namespace {

// The nesting that took the recursive walks past the stack before it was bounded.
constexpr int DEEP = 20000;
// Deep enough for the XML parser's own recursion to overflow a small stack; the parser
// takes time growing with the square of the depth, so not deeper.
constexpr int DEEP_XML = 5000;

// Elements `levels` deep, the innermost with an attribute: a tree of levels + 1 entries.
std::string nestedXml(int levels)
{
    std::string text;
    for (int i = 1; i < levels; ++i)
        text += "<n>";
    text += "<leaf v=\"1\"/>";
    for (int i = 1; i < levels; ++i)
        text += "</n>";
    return text;
}

// A packed file of one name whose records each hold the next; `levels` records in all.
std::string nestedPacked(int levels)
{
    const std::string header("KBOF\x01\x00\x00\x00\x01\x00n\x00\x00\x00\x00", 15);
    const std::string container("\x00\x00\x05\x00\x00\x00\x00\x01\x00\x00\x00", 11);
    const std::string leaf("\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00", 11);
    std::string packed = header;
    for (int i = 1; i < levels; ++i)
        packed += container;
    return packed + leaf;
}

void buildChain(ObjectEntry& root, int levels)
{
    root.name = "n";
    root.type = ENTRY_CONTAINER;
    ObjectEntry* entry = &root;
    for (int i = 1; i < levels; ++i)
        entry = KorvTest::addEntry(*entry, "n", ENTRY_CONTAINER);
}

// A chain of `levels` containers, each holding besides the next `fields` numbers under names of
// one length and a list of `items` numbers (none for none): what the writer makes most work of at
// every level.
void buildLadenChain(ObjectEntry& root, int levels, int fields, int items)
{
    buildChain(root, levels);
    std::vector<ObjectEntry*> chain{&root};
    while (!chain.back()->children.empty())
        chain.push_back(chain.back()->children.front());
    for (ObjectEntry* entry : chain) {
        for (int field = 0; field < fields; ++field)
            KorvTest::addEntry(*entry, ("f" + std::to_string(1000 + field)).c_str(), ENTRY_NUMBER)->NumberVal = field;
        ObjectEntry* list = items > 0 ? KorvTest::addEntry(*entry, "list", ENTRY_ARRAY) : nullptr;
        for (int item = 0; item < items; ++item)
            KorvTest::addEntry(*list, "", ENTRY_INT)->intVal = item;
    }
}

int32_t entryCount(const ObjectEntry& entry)
{
    int32_t count = 1;
    for (const ObjectEntry* child : entry.children)
        count += entryCount(*child);
    return count;
}

// Runs `work` on a thread whose stack is as small as a worker thread's may be.
void onSmallStack(const std::function<void()>& work)
{
    constexpr size_t STACK_BYTES = 256 * 1024;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, STACK_BYTES), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

struct Loader {
    const char* name;
    bool (*load)(Tree& tree, const KorvTest::TempDir& dir, const std::string& bytes);
};

const Loader LOADERS[] = {
    {"xml string",
        [](Tree& tree, const KorvTest::TempDir&, const std::string& xml) { return tree.loadFromXMLString(xml); }},
    {"xml file",
        [](Tree& tree, const KorvTest::TempDir& dir, const std::string& xml) {
            dir.write("deep.xml", xml);
            return tree.loadFromXML(dir.file("deep.xml"));
        }},
};

// Loads the text with the loader, expecting a refusal that names the limit and leaves the tree.
void expectRefused(const Loader& loader, const KorvTest::TempDir& dir, const std::string& xml)
{
    Tree tree;
    tree.root.addChild("kept", 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool loaded = loader.load(tree, dir, xml);
    std::string log = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_NE(log.find("nested deeper than 1000 levels\n"), std::string::npos) << log;
    ASSERT_EQ(tree.root.children.size(), 1u);
    EXPECT_EQ(tree.root.children[0]->name, "kept");
    EXPECT_EQ(tree.root.type, ENTRY_UNSET);
}

TEST(ObjectNesting, XmlLoadersTakeTheLimitAndRefuseDeeperLeavingTheTree)
{
    KorvTest::TempDir dir;
    for (const Loader& loader : LOADERS) {
        SCOPED_TRACE(loader.name);
        Tree atLimit;
        ASSERT_TRUE(loader.load(atLimit, dir, nestedXml(Object::MAX_DEPTH - 1)));
        EXPECT_EQ(atLimit.root.depth(), Object::MAX_DEPTH);
        expectRefused(loader, dir, nestedXml(Object::MAX_DEPTH));
        expectRefused(loader, dir, nestedXml(OSBasics::MAX_XML_DEPTH + 1));
    }
}

TEST(ObjectNesting, DeepXmlIsRefusedWithoutExhaustingASmallStack)
{
    KorvTest::TempDir dir;
    for (const Loader& loader : LOADERS) {
        SCOPED_TRACE(loader.name);
        onSmallStack([&] { expectRefused(loader, dir, nestedXml(DEEP_XML)); });
    }
}

TEST(ObjectNesting, PackedLoaderTakesTheLimitAndRefusesDeeperLeavingTheTree)
{
    KorvTest::TempDir dir;
    dir.write("limit.kbo", nestedPacked(Object::MAX_DEPTH));
    Tree atLimit;
    ASSERT_TRUE(atLimit.loadFromBinary(dir.file("limit.kbo")));
    EXPECT_EQ(atLimit.root.depth(), Object::MAX_DEPTH);

    for (int levels : {Object::MAX_DEPTH + 1, DEEP}) {
        dir.write("deep.kbo", nestedPacked(levels));
        Tree tree;
        tree.root.addChild("kept", 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(tree.loadFromBinary(dir.file("deep.kbo")));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error reading binary object file " + dir.file("deep.kbo") + ": entries nested deeper than 1000 levels\n");
        ASSERT_EQ(tree.root.children.size(), 1u);
        EXPECT_EQ(tree.root.type, ENTRY_UNSET);
    }
}

// Whatever a tree holds at whatever depth the writer keeps, what the writer makes of it is one XML
// document, also to readers of namespaces, with no element deeper than the parts' level, for which the XML check counts
// no more work than it allows its pieces, and it reads back whole.
TEST(ObjectNesting, WrittenTreesAreOneShallowDocumentPassingTheXmlCheckOnTheirPiecesAllowanceAndReadBackWhole)
{
    const struct {
        const char* name;
        int levels;
        int fields;
        int items;
    } cases[] = {
        {"a bare chain at the limit", Object::MAX_DEPTH, 0, 0},
        {"a chain laden at every level", Object::MAX_DEPTH - 2, 50, 20},
        {"one wide level", 1, 20000, 20000},
        {"a chain as deep as the deepest level", XmlTreeParts::DEEPEST_LEVEL, 0, 0},
    };
    KorvTest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree written;
        buildLadenChain(written.root, c.levels, c.fields, c.items);
        ASSERT_TRUE(written.saveToXML(dir.file("laden.xml")));
        const std::string text = KorvTest::readFile(dir.file("laden.xml"));
        EXPECT_TRUE(KorvTest::isOneXmlDocument(text));
        EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text));
        XmlDocument document;
        ASSERT_TRUE(OSBasics::parseXMLText(document, text, TIXML_ENCODING_UTF8));
        EXPECT_LE(document.elementLevels(), XmlTreeParts::DEEPEST_LEVEL);
        const XmlTextCheck check(text, OSBasics::MAX_XML_DEPTH);
        EXPECT_EQ(check.refusal(), XmlTextRefusal::none);
        EXPECT_LE(check.workCounted(), check.workAllowed() - XmlTextCheck::WORK_ALLOWANCE);
        Tree back;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(back.loadFromXML(dir.file("laden.xml")));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(back.root.depth(), written.root.depth());
        EXPECT_EQ(entryCount(back.root), entryCount(written.root));
    }
}

TEST(ObjectNesting, WritersRoundTripTheLimitAndRefuseDeeperTrees)
{
    KorvTest::TempDir dir;
    Tree atLimit;
    buildChain(atLimit.root, Object::MAX_DEPTH);
    ASSERT_TRUE(atLimit.saveToXML(dir.file("limit.xml")));
    ASSERT_TRUE(atLimit.saveToBinary(dir.file("limit.kbo")));
    Tree fromXml;
    Tree fromPacked;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(fromXml.loadFromXML(dir.file("limit.xml")));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fromPacked.loadFromBinary(dir.file("limit.kbo")));
    EXPECT_EQ(fromXml.root.depth(), Object::MAX_DEPTH);
    EXPECT_EQ(fromPacked.root.depth(), Object::MAX_DEPTH);

    Tree deep;
    buildChain(deep.root, DEEP);
    dir.write("deep.xml", "kept");
    dir.write("deep.kbo", "kept");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(deep.saveToXML(dir.file("deep.xml")));
    EXPECT_FALSE(deep.saveToBinary(dir.file("deep.kbo")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Error saving xml file: " + dir.file("deep.xml") + ": entries nested deeper than 1000 levels\n"
            + "Error writing binary object file " + dir.file("deep.kbo")
            + ": entries nested deeper than 1000 levels\n");
    EXPECT_EQ(KorvTest::readFile(dir.file("deep.xml")), "kept");
    EXPECT_EQ(KorvTest::readFile(dir.file("deep.kbo")), "kept");
}

} // namespace
