// Script values and object trees: the conversions and the bridge's table operations.
#include "luatable.h"
#include "BridgeLua.h"
#include "KorvObject.h"
#include "KorvTestSupport.h"
#include "ShellTestFixture.h"
#include "bridge.h"
#include "dos.h"
#include "loadmeter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using KorvTest::BridgeLua;

// The entries of a tree go with it.
struct Tree {
    Korvid::Object object;
    ~Tree() { object.root.Clear(); }
};

class LuaTables : public KorvTest::ShellFixture {
protected:
    // The value of the Lua expression converted into a fresh entry of `tree`.
    Korvid::ObjectEntry& convert(const std::string& expression, Tree& tree)
    {
        EXPECT_EQ(lua.run("value = " + expression), "");
        lua_getglobal(lua.L, "value");
        EXPECT_EQ(pop_objectEntry(lua.L, &tree.object.root), 0);
        EXPECT_EQ(lua_gettop(lua.L), 0) << "the value is popped";
        return tree.object.root;
    }

    BridgeLua lua;
};

TEST_F(LuaTables, ScalarsBecomeTypedEntriesAndOtherValuesEmptyContainers)
{
    struct Case {
        const char* expression;
        int type;
    };
    const Case cases[] = {
        {"true", Korvid::ENTRY_BOOL},
        {"2.5", Korvid::ENTRY_NUMBER},
        {"'text'", Korvid::ENTRY_STRING},
        {"nil", Korvid::ENTRY_CONTAINER},
        {"print", Korvid::ENTRY_CONTAINER},
        {"{}", Korvid::ENTRY_CONTAINER},
    };
    for (const Case& c : cases) {
        Tree tree;
        tree.object.root.intVal = 77;
        const Korvid::ObjectEntry& entry = convert(c.expression, tree);
        EXPECT_EQ(entry.type, c.type) << c.expression;
        EXPECT_TRUE(entry.children.empty()) << c.expression;
        EXPECT_EQ(entry.intVal, 77) << "fields not named stay";
    }
    Tree tree;
    EXPECT_EQ(convert("2.5", tree).NumberVal, 2.5);
    EXPECT_TRUE(convert("true", tree).boolVal);
    EXPECT_EQ(convert("'a\\0b'", tree).stringVal, Korvid::String("a\0b", 3));
}

TEST_F(LuaTables, TablesWithAFirstItemAreArraysOfTheirListThenTheirKeysAndOthersContainers)
{
    Tree fields;
    const Korvid::ObjectEntry& container = convert("{level = 3, name = 'x', inner = {on = false}}", fields);
    EXPECT_EQ(container.type, Korvid::ENTRY_CONTAINER);
    ASSERT_EQ(container.length, 3);
    const Korvid::ObjectEntry* inner = container[Korvid::String("inner")];
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->type, Korvid::ENTRY_CONTAINER);
    EXPECT_EQ(inner->key, Korvid::EntryKey::string);
    EXPECT_EQ(inner->children.at(0)->type, Korvid::ENTRY_BOOL);

    Tree list;
    const Korvid::ObjectEntry& array = convert("{'a', 'b', nil, 'd', x = 'e'}", list);
    EXPECT_EQ(array.type, Korvid::ENTRY_ARRAY);
    ASSERT_EQ(array.length, 4);
    EXPECT_EQ(array.children[0]->name, Korvid::String());
    EXPECT_EQ(array.children[0]->key, Korvid::EntryKey::nameOrPosition);
    EXPECT_EQ(array.children[1]->stringVal, "b");
    const Korvid::ObjectEntry* afterHole = array[Korvid::String("4")];
    ASSERT_NE(afterHole, nullptr) << "the list ends at the first nil; what follows is keyed";
    EXPECT_EQ(afterHole->key, Korvid::EntryKey::number);
    EXPECT_EQ(afterHole->stringVal, "d");
    ASSERT_NE(array[Korvid::String("x")], nullptr);
    EXPECT_EQ(array[Korvid::String("x")]->key, Korvid::EntryKey::string);

    Tree sparse;
    const Korvid::ObjectEntry& numbered = convert("{a = 1, [2] = 'b', [true] = 'left out'}", sparse);
    EXPECT_EQ(numbered.type, Korvid::ENTRY_CONTAINER);
    ASSERT_EQ(numbered.length, 2);
    ASSERT_NE(numbered[Korvid::String("2")], nullptr);
    EXPECT_EQ(numbered[Korvid::String("2")]->key, Korvid::EntryKey::number);
}

TEST_F(LuaTables, ATableThatContainsItselfStopsWithALogLine)
{
    testing::internal::CaptureStderr();
    Tree tree;
    const Korvid::ObjectEntry& root =
        convert("(function() local t = {name = 'loop'} t.self = t t.list = {t} return t end)()", tree);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("contains itself"), std::string::npos);
    const Korvid::ObjectEntry* self = root[Korvid::String("self")];
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->type, Korvid::ENTRY_CONTAINER);
    EXPECT_TRUE(self->children.empty());

    Tree shared;
    EXPECT_EQ(lua.run("local s = {1} value = {a = s, b = s}"), "");
    lua_getglobal(lua.L, "value");
    EXPECT_EQ(pop_objectEntry(lua.L, &shared.object.root), 0);
    EXPECT_EQ(shared.object.root[Korvid::String("b")]->length, 1) << "a table met twice side by side is no loop";
}

TEST_F(LuaTables, NestingBeyondTheTreeLimitIsCutWithALogLine)
{
    testing::internal::CaptureStderr();
    Tree tree;
    convert("(function() local t = {} for i = 1, 5000 do t = {t} end return t end)()", tree);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nested deeper"), std::string::npos);
    EXPECT_LE(tree.object.root.depth(), Korvid::Object::MAX_DEPTH);
}

TEST_F(LuaTables, EntriesBecomeScriptValues)
{
    Tree tree;
    Korvid::ObjectEntry& root = tree.object.root;
    root.type = Korvid::ENTRY_CONTAINER;
    auto add = [&](Korvid::ObjectEntry& parent, const char* name, int type) {
        auto* child = new Korvid::ObjectEntry();
        child->name = name;
        child->type = type;
        parent.addChild(child);
        return child;
    };
    add(root, "n", Korvid::ENTRY_NUMBER)->NumberVal = 1.5;
    add(root, "i", Korvid::ENTRY_INT)->intVal = 7;
    add(root, "b", Korvid::ENTRY_BOOL)->boolVal = true;
    add(root, "s", Korvid::ENTRY_STRING)->stringVal = "txt";
    add(root, "u", Korvid::ENTRY_UNSET);
    add(root, "s", Korvid::ENTRY_STRING)->stringVal = "later";
    Korvid::ObjectEntry* list = add(root, "list", Korvid::ENTRY_ARRAY);
    add(*list, "", Korvid::ENTRY_INT)->intVal = 10;
    add(*list, "", Korvid::ENTRY_INT)->intVal = 20;
    list->length = 5;

    LoadMeter meter;
    ASSERT_EQ(push_objectentry(lua.L, &root, &meter), 0);
    lua_setglobal(lua.L, "value");
    EXPECT_EQ(lua.eval("value.n"), "1.5");
    EXPECT_EQ(lua.eval("value.i"), "7");
    EXPECT_EQ(lua.eval("value.b"), "true");
    EXPECT_EQ(lua.eval("value.s"), "later") << "a later child of the same name wins";
    EXPECT_EQ(lua.eval("value.u"), "nil");
    EXPECT_EQ(lua.eval("#value.list .. ':' .. value.list[1] + value.list[2]"), "2:30")
        << "a length beyond the children reads only the children";

    ASSERT_EQ(push_objectentry(lua.L, nullptr, &meter), 0);
    EXPECT_TRUE(lua_isnil(lua.L, -1));
    lua_pop(lua.L, 1);
}

TEST_F(LuaTables, SavedXmlIsOneLineThatLoadsBack)
{
    EXPECT_EQ(lua.run("xml = bridge:saveTableIntoXml('save', {level = 3, name = 'x'})"), "");
    const std::string xml = lua.eval("xml");
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" ?><save ", 0), 0u) << xml;
    EXPECT_NE(xml.find("level=\"3\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"x\""), std::string::npos);

    EXPECT_EQ(lua.run("back = bridge:loadTableFromXml(xml)"), "");
    EXPECT_EQ(lua.eval("back.level + 1"), "4");
    EXPECT_EQ(lua.eval("back.name"), "x");

    EXPECT_EQ(lua.run("seq = bridge:loadTableFromXml(bridge:saveTableIntoXml('r', {list = {'a', 'b'}}))"), "");
    EXPECT_EQ(lua.eval("seq.list[1] .. seq.list[2] .. #seq.list"), "ab2");
}

TEST_F(LuaTables, LoadingShortOrMalformedXmlGivesNil)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(lua.eval("bridge:loadTableFromXml('')"), "nil");
    EXPECT_EQ(lua.eval("bridge:loadTableFromXml('<')"), "nil");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "too short to parse: no log line";
    testing::internal::CaptureStderr();
    EXPECT_EQ(lua.eval("bridge:loadTableFromXml('<a><b></a>')"), "nil");
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(lua.run("bridge:loadTableFromXml(12)").find("bad argument"), std::string::npos);
    EXPECT_NE(lua.run("bridge:saveTableIntoXml('r', 5)").find("bad argument"), std::string::npos);
}

TEST_F(LuaTables, TableFilesAreWrittenInsideTheWorkingFolderOnly)
{
    EXPECT_EQ(lua.eval("bridge:saveTableIntoFile('table.xml', 'root', {score = 12})"), "true");
    EXPECT_NE(KorvTest::readFile(folder.file("table.xml")).find("score=\"12\""), std::string::npos);
    EXPECT_EQ(lua.eval("bridge:loadTableFromFile('table.xml', true).score"), "12");
    EXPECT_EQ(lua.eval("select('#', bridge:loadTableFromFile('', true))"), "0");
    EXPECT_EQ(lua.eval("bridge:loadTableFromFile('missing.xml', true)"), "nil");

    writeContent("archived.xml", "<root kind=\"packed\"/>");
    EXPECT_EQ(lua.eval("bridge:loadTableFromFile('archived.xml', false).kind"), "packed");

    for (const char* path : {"", "../outside.xml", "/tmp/outside.xml", "a/../../outside.xml"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(lua.eval(std::string("bridge:saveTableIntoFile('") + path + "', 'root', {})"), "false");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Refused to write"), std::string::npos) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("../outside.xml")));
}

TEST_F(LuaTables, ObjectEntriesConvertBothWays)
{
    EXPECT_EQ(lua.run("entry = {__ptr = K.ObjectEntry()}"), "");
    EXPECT_EQ(lua.run("bridge:saveTableIntoObject(entry, {a = 1, b = {2, 3}})"), "");
    EXPECT_EQ(lua.eval("bridge:loadTableFromObject(entry).b[2]"), "3");
    EXPECT_EQ(lua.run("bridge:saveTableIntoObject(entry, 42)"), "");
    EXPECT_EQ(lua.eval("bridge:loadTableFromObject(entry)"), "42") << "a number entry without children";
    EXPECT_NE(lua.run("bridge:loadTableFromObject({__ptr = K.Vector3()})").find("bad argument"), std::string::npos);
    EXPECT_NE(lua.run("bridge:saveTableIntoObject(5, {})").find("bad argument"), std::string::npos);
}

// An entry a script made takes what was saved into it along, whether the script deletes it or
// drops it (the leak checker watches); an entry its tree lists is the tree's to free: deleting
// it through the handle a getter gave only lets that handle go.
TEST_F(LuaTables, AnEntryTheScriptMadeGoesWithItsChildren)
{
    ASSERT_EQ(lua.run("dropped = {__ptr = K.ObjectEntry()}\n"
                      "bridge:saveTableIntoObject(dropped, {a = 1, b = {2, 3}})\n"
                      "deleted = K.ObjectEntry()\n"
                      "bridge:saveTableIntoObject({__ptr = deleted}, {c = {d = {4}}})\n"
                      "child = K.ObjectEntry_addChild(deleted, 'e')"),
        "");
    ASSERT_EQ(lua.run("K.delete_ObjectEntry(child)"), "");
    EXPECT_NE(lua.run("K.ObjectEntry_get_name(child)").find("got null handle"), std::string::npos);
    EXPECT_EQ(lua.eval("bridge:loadTableFromObject({__ptr = deleted}).e ~= nil"), "true");
    ASSERT_EQ(lua.run("K.delete_ObjectEntry(deleted); dropped = nil; collectgarbage()"), "");
    EXPECT_NE(lua.run("K.ObjectEntry_get_name(child)").find("got null handle"), std::string::npos);
}

TEST_F(LuaTables, SettingsTreesReadAsTablesOrNil)
{
    EXPECT_EQ(lua.eval("bridge:userSettings()"), "nil");
    ASSERT_TRUE(userSettingsObject.loadFromXMLString("<settings width=\"640\" fullscreen=\"false\"/>"));
    userSettings = &userSettingsObject.root;
    EXPECT_EQ(lua.eval("bridge:userSettings().width"), "640");
    EXPECT_EQ(lua.eval("bridge:userSettings().fullscreen"), "false");
    userSettingsObject.root.Clear();
    userSettingsObject.root = Korvid::ObjectEntry();
    userSettings = nullptr;
    EXPECT_EQ(lua.eval("bridge:debugSettings()"), "nil");
}

} // namespace
