// Tables saved and loaded back through the bridge's entries: what comes back, what older files
// give, loads that would take the interpreter too long, and errors the interpreter raises in
// the middle of a conversion.
#include "BridgeLua.h"
#include "CraftedNames.h"
#include "KorvStrictXml.h"
#include "KorvTestSupport.h"
#include "RaisingFinalizer.h"
#include "ShellTestFixture.h"
#include "TableCases.h"
#include "dos.h"
#include "loadmeter.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using KorvTest::BridgeLua;

// Each way a table is written and read, as a Lua function of the table giving what came back.
const struct Way {
    const char* name;
    const char* roundTrip;
} kWays[] = {
    {"file",
        "function(t) bridge:saveTableIntoFile('t.xml', 'saved', t) return bridge:loadTableFromFile('t.xml', true) end"},
    {"xml", "function(t) return bridge:loadTableFromXml(bridge:saveTableIntoXml('saved', t)) end"},
    {"object",
        "function(t) local e = {__ptr = K.ObjectEntry()} bridge:saveTableIntoObject(e, t) "
        "local back = bridge:loadTableFromObject(e) K.delete_ObjectEntry(e.__ptr) return back end"},
};

// Random tables of every kind of key and value, from math.random as the script seeds it.
const char* const kRandomTables = R"lua(
local tricky = {'007', 'true', 'nan', ' x', 'x ', 'a  b', '&#x41;', 'korvkey:a', 'nil', '', '1e5', '\0'}
local function bytes(count)
	local t = {}
	for i = 1, count do t[i] = string.char(math.random(0, 255)) end
	return table.concat(t)
end
local function randomString()
	local kind = math.random(5)
	if kind == 1 then return bytes(math.random(0, 8)) end
	if kind == 2 then return tricky[math.random(#tricky)] end
	if kind == 3 then return tostring(math.random(-1000, 1000)) end
	if kind == 4 then return string.rep(string.char(math.random(97, 122)), math.random(1, 6)) end
	return string.rep(string.char(math.random(32, 126)), math.random(30, 70)) .. bytes(2)
end
local specials = {tonumber('0'), -tonumber('0'), 1 / 0, -1 / 0, 0 / 0, 2 ^ 53, 2 ^ 53 + 2, -2 ^ 31, 2 ^ 31, 5e-324, 1e308}
local function randomNumber()
	local kind = math.random(4)
	if kind == 1 then return specials[math.random(#specials)] end
	if kind == 2 then return math.random(-100000, 100000) end
	if kind == 3 then return (math.random() - 0.5) * 10 ^ math.random(-300, 300) end
	return math.random(1, 20) + 0.5
end
local function randomKey()
	if math.random(2) == 1 then return randomString() end
	local n = randomNumber()
	return n == n and n or 1
end
local function randomTable(depth)
	local t = {}
	if math.random(2) == 1 then
		for i = 1, math.random(0, 6) do t[i] = randomValue(depth + 1) end
	end
	for i = 1, math.random(0, 6) do t[randomKey()] = randomValue(depth + 1) end
	return t
end
function randomValue(depth)
	local kind = math.random(depth > 3 and 3 or 4)
	if kind == 1 then return randomString() end
	if kind == 2 then return randomNumber() end
	if kind == 3 then return math.random(2) == 1 end
	return randomTable(depth)
end
function randomRoot(seed)
	math.randomseed(seed)
	return randomTable(1)
end
)lua";

// The settings trees of the bridge read from a text while it lives, as at start-up.
class SettingsFromText {
public:
    explicit SettingsFromText(const std::string& xml)
    {
        EXPECT_TRUE(userSettingsObject.loadFromXMLString(xml));
        EXPECT_TRUE(debugSettingsObject.loadFromXMLString(xml));
        userSettings = &userSettingsObject.root;
        debugSettings = &debugSettingsObject.root;
    }
    ~SettingsFromText()
    {
        for (SettingsTree* tree : {&userSettingsObject, &debugSettingsObject}) {
            tree->root.Clear();
            tree->root = Korvid::ObjectEntry();
        }
        userSettings = nullptr;
        debugSettings = nullptr;
    }
    SettingsFromText(const SettingsFromText&) = delete;
    SettingsFromText& operator=(const SettingsFromText&) = delete;
};

class LuaTableRoundTrip : public KorvTest::ShellFixture {
protected:
    LuaTableRoundTrip()
    {
        EXPECT_EQ(lua.run(KorvTest::kDeepCompare), "");
        EXPECT_EQ(lua.run(KorvTest::kTrickyTable), "");
    }

    BridgeLua lua;
};

TEST_F(LuaTableRoundTrip, ATableComesBackEqualEveryWayItIsWrittenAndRead)
{
    for (const Way& way : kWays) {
        ASSERT_EQ(lua.run(std::string("roundTrip = ") + way.roundTrip), "");
        EXPECT_EQ(lua.eval("differs(tricky(), roundTrip(tricky()))"), "nil") << way.name;
        EXPECT_EQ(lua.eval("differs({10, 20, 30, x = 1, y = 'two'}, roundTrip({10, 20, 30, x = 1, y = 'two'}))"), "nil")
            << way.name;
        EXPECT_EQ(lua.eval("type(roundTrip({s = '007'}).s) .. type(roundTrip({'123'})[1])"), "stringstring")
            << way.name;
    }
}

TEST_F(LuaTableRoundTrip, GeneratedTablesComeBackEqualEveryWay)
{
    ASSERT_EQ(lua.run(kRandomTables), "");
    for (const Way& way : kWays) {
        ASSERT_EQ(lua.run(std::string("roundTrip = ") + way.roundTrip), "");
        for (int seed = 1; seed <= 200; ++seed) {
            const std::string root = "randomRoot(" + std::to_string(seed) + ")";
            ASSERT_EQ(lua.eval("differs(" + root + ", roundTrip(" + root + "))"), "nil")
                << way.name << ", seed " << seed;
        }
    }
}

// Whatever bytes and numbers a table holds, the writer writes it as one well-formed XML document, to
// a file and as text, that readers of namespaces take too.
TEST_F(LuaTableRoundTrip, GeneratedTablesAreWrittenAsOneWellFormedXmlDocument)
{
    ASSERT_EQ(lua.run(kRandomTables), "");
    std::vector<std::string> tables{"tricky()"};
    for (int seed = 1; seed <= 200; ++seed)
        tables.push_back("randomRoot(" + std::to_string(seed) + ")");
    for (const std::string& table : tables) {
        ASSERT_EQ(lua.run("saved = " + table
                      + "\nassert(bridge:saveTableIntoFile('t.xml', 'saved', saved))\n"
                        "text = bridge:saveTableIntoXml('saved', saved)"),
            "")
            << table;
        for (const std::string& text : {KorvTest::readFile(folder.file("t.xml")), lua.eval("text")}) {
            EXPECT_TRUE(KorvTest::isOneXmlDocument(text)) << table;
            EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text)) << table;
        }
    }
}

TEST_F(LuaTableRoundTrip, ManyFieldsAndLongNamesComeBackWhole)
{
    ASSERT_EQ(lua.run(std::string("roundTrip = ") + kWays[0].roundTrip), "");
    EXPECT_EQ(lua.eval("(function() local t = {} for i = 1, 6000 do t['k' .. i] = i end "
                       "return differs(t, roundTrip(t)) end)()"),
        "nil");
    EXPECT_EQ(lua.eval("(function() local t = {} for x = 1, 50 do for y = 1, 50 do t[x .. ',' .. y] = x * y end end "
                       "return differs(t, roundTrip(t)) end)()"),
        "nil");
    EXPECT_EQ(
        lua.eval("(function() local t = {} for i = 1, 300 do t[string.rep('n', 2000) .. string.format('%04d', i)] "
                 "= i end return differs(t, roundTrip(t)) end)()"),
        "nil");
}

// Files as the engine wrote them before, and as people write them: each loads as it always did,
// but for a number with an exponent or beyond 32 bits, which now reads as the number it writes.
TEST_F(LuaTableRoundTrip, OlderFilesLoadAsTheyDid)
{
    const struct {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<save level=\"3\" name=\"x\" ratio=\"0.5\" on=\"true\" off=\"false\" korvstring:blank=\"\" "
         "big=\"1.23457e+06\"/>",
            "{level = 3, name = 'x', ratio = 0.5, on = true, off = false, blank = '', big = 1234570}"},
        {"<save code=\"007\" weight=\"3.5kg\" count=\"12abc\" word=\"x1.2\" zero=\"-0\"/>",
            "{code = 7, weight = 3.5, count = 12, word = 'x1.2', zero = 0}"},
        {"<save><korvarray:list><nil>1</nil><nil>two</nil><nil>3.5</nil><nil>true</nil></korvarray:list></save>",
            "{list = {1, 'two', 3.5, true}}"},
        {"<save><korvarray:list><nil a=\"1\"/><nil><b>x</b></nil><korvstring:nil /></korvarray:list></save>",
            "{list = {{a = 1}, {b = 'x'}, ''}}"},
        {"<save><korvarray:none /><item>1</item></save>", "{none = {}, item = 1}"},
        {"<items><item>1</item><item>2</item><item>  spaced   out </item></items>", "{1, 2, 'spaced out'}"},
        {"<save><inner><deep x=\"1\"><deeper/></deep></inner><text>a &lt; b</text></save>",
            "{inner = {deep = {x = 1, deeper = {}}}, text = 'a < b'}"},
        {"<save a:b=\"5\" korvfloat:f=\"7\" korvint:i=\"2.5\"><korvbool:b2>1</korvbool:b2><nil>x</nil></save>",
            "{b = 5, f = 7, i = 2, [''] = 'x', b2 = true}"},
        {"<save><n>42</n><f>2.5</f><h>0x10</h><s>3.5kg</s><b>false</b></save>",
            "{n = 42, f = 2.5, h = 16, s = '3.5kg', b = false}"},
        {"<save big=\"3e+09\" tiny=\"1e-07\" wide=\"99999999999\"><e>1e300</e><w>-99999999999</w></save>",
            "{big = 3e9, tiny = 1e-7, wide = 99999999999, e = 1e300, w = -99999999999}"},
        {"<save korvstring:korvkey:my_20key=\"007\" korvnum:-1=\"minus\" korvkey:=\"empty\" korvkey:1st=\"x\">"
         "<korvarray:korvnum:2><nil>1</nil><nil>2</nil></korvarray:korvnum:2></save>",
            "{['my key'] = '007', [-1] = 'minus', [''] = 'empty', ['1st'] = 'x', [2] = {1, 2}}"},
    };
    for (const auto& c : cases) {
        const std::string xml = c.xml;
        EXPECT_EQ(
            lua.eval("differs(" + std::string(c.expected) + ", bridge:loadTableFromXml([==[" + xml + "]==]))"), "nil")
            << xml;
    }
}

// An undo history as deep as the writer keeps tables: it comes back equal every way, and its file
// grows with what it holds, no more than the same steps side by side in a list.
TEST_F(LuaTableRoundTrip, ADeepHistoryComesBackEqualEveryWayFromAFileOfItsContentsSize)
{
    ASSERT_EQ(lua.run(KorvTest::kHistory), "");
    ASSERT_EQ(lua.run("deep = history(900, 50)"), "");
    for (const Way& way : kWays) {
        ASSERT_EQ(lua.run(std::string("roundTrip = ") + way.roundTrip), "");
        EXPECT_EQ(lua.eval("differs(deep, roundTrip(deep))"), "nil") << way.name;
    }
    ASSERT_EQ(
        lua.run("local flat = {} local step = deep\n"
                "while step do local copy = {} for k, v in pairs(step) do if k ~= 'previous' then copy[k] = v end end "
                "flat[#flat + 1] = copy step = step.previous end\n"
                "assert(bridge:saveTableIntoFile('deep.xml', 'history', deep))\n"
                "assert(bridge:saveTableIntoFile('flat.xml', 'history', flat))"),
        "");
    const auto deepSize = std::filesystem::file_size(folder.file("deep.xml"));
    const auto flatSize = std::filesystem::file_size(folder.file("flat.xml"));
    EXPECT_LT(deepSize, 2 * flatSize) << deepSize << " bytes nested, " << flatSize << " side by side";
}

// The opening tag of one step of the history as the engine wrote it before, with the list it
// holds: every scalar an attribute, each element on a line indented by its level.
std::string olderStepOpening(int step, int fields, const std::string& name, const std::string& indent)
{
    std::string opening = indent + "<" + name;
    for (int field = 1; field <= fields; ++field) {
        const int kind = field % 3;
        const std::string value = kind == 0 ? std::to_string(step * field) + ".5"
            : kind == 1                     ? "value " + std::to_string(step) + "/" + std::to_string(field)
                                            : ((step + field) % 2 == 0 ? "true" : "false");
        opening += " field" + std::to_string(field) + "=\"" + value + "\"";
    }
    opening += ">\n" + indent + "    <korvarray:selection>\n";
    for (int item = step; item <= step + 2; ++item)
        opening += indent + "        <nil>" + std::to_string(item) + "</nil>\n";
    return opening + indent + "    </korvarray:selection>\n";
}

// The history as the engine wrote it before. With `partSteps`, as it wrote parts: the steps past
// each `partSteps` stand at the top level after the root's element, as a part that an empty
// element in the last step before them names by its place; without, nested whole.
std::string olderHistoryXml(int steps, int fields, int partSteps = 0)
{
    const int perPart = partSteps > 0 ? partSteps : steps;
    std::string text = "<?xml version=\"1.0\" ?>\n";
    for (int top = steps, place = 1; top >= 1; top -= perPart, ++place) {
        const int bottom = std::max(top - perPart + 1, 1);
        std::string opening;
        std::string closing;
        for (int step = top; step >= bottom; --step) {
            const std::string indent(static_cast<size_t>(4 * (top - step)), ' ');
            const std::string name = step == steps ? "history" : "previous";
            opening += olderStepOpening(step, fields, name, indent);
            closing = indent + "</" + name + ">\n" + closing;
        }
        if (bottom > 1)
            opening += std::string(static_cast<size_t>(4 * (top - bottom + 1)), ' ')
                + "<korvpart:" + std::to_string(place) + " />\n";
        text += opening + closing;
    }
    return text;
}

// Files of a deep history in the layouts the engine wrote before load, and saved again come back
// equal from one XML document.
TEST_F(LuaTableRoundTrip, AnOlderFileOfADeepHistoryLoadsAndSavedAgainComesBackEqual)
{
    const struct {
        const char* name;
        int partSteps;
    } layouts[] = {
        {"nested whole", 0},
        {"in parts after the root", 14},
    };
    ASSERT_EQ(lua.run(KorvTest::kHistory), "");
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        folder.write("older.xml", olderHistoryXml(900, 50, layout.partSteps));
        EXPECT_EQ(lua.eval("differs(history(900, 50), bridge:loadTableFromFile('older.xml', true))"), "nil");
        ASSERT_EQ(
            lua.run("bridge:saveTableIntoFile('again.xml', 'history', bridge:loadTableFromFile('older.xml', true))"),
            "");
        EXPECT_EQ(lua.eval("differs(history(900, 50), bridge:loadTableFromFile('again.xml', true))"), "nil");
        EXPECT_TRUE(KorvTest::isOneXmlDocument(KorvTest::readFile(folder.file("again.xml"))));
        EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(KorvTest::readFile(folder.file("again.xml"))));
    }
}

// Tables as deep as the writer keeps them, with tables of every kind of key and value deep in their
// parts, are written as one XML document, to a file and as text, that readers of namespaces take
// too, and come back equal from either.
TEST_F(LuaTableRoundTrip, DeepTablesAreWrittenAsOneXmlDocumentAndComeBackEqual)
{
    ASSERT_EQ(lua.run(std::string(KorvTest::kHistory) + KorvTest::kChain
                  + "function trickyAt(level) local t = chain(level) local link = t "
                    "for i = 2, level - 1 do link = link.next end link.next = tricky() return t end"),
        "");
    for (const char* deep : {"history(900, 50)", "chain(1000)", "trickyAt(40)"}) {
        SCOPED_TRACE(deep);
        ASSERT_EQ(lua.run(std::string("deep = ") + deep
                      + "\nassert(bridge:saveTableIntoFile('deep.xml', 'deep', deep))\n"
                        "text = bridge:saveTableIntoXml('deep', deep)"),
            "");
        for (const std::string& text : {KorvTest::readFile(folder.file("deep.xml")), lua.eval("text")}) {
            EXPECT_TRUE(KorvTest::isOneXmlDocument(text));
            EXPECT_TRUE(KorvTest::isOneNamespacedXmlDocument(text));
        }
        EXPECT_EQ(lua.eval("differs(deep, bridge:loadTableFromFile('deep.xml', true))"), "nil");
        EXPECT_EQ(lua.eval("differs(deep, bridge:loadTableFromXml(text))"), "nil");
    }
}

// Names of one shape as games make them: paths and journal lines that differ only in a counter.
// Lua's hash of a name of 32 to 63 bytes reads every other byte, so names that differ only in
// the others share chains of the interpreter; the game paid for that as it made them, and
// reading them back costs as much again.
const struct Shape {
    const char* name;
    // Fills the table `t`.
    const char* fill;
} kShapes[] = {
    {"40,000 keys of region files",
        "for i = 1, 40000 do t[string.format('saves/profile_1/worlds/world_%05d/region.dat', i)] = true end"},
    {"15,000 level images keyed by their paths",
        "for w = 0, 14 do for s = 0, 999 do "
        "local path = string.format('media/levels/world_%02d/stage_%03d/background.png', w, s) "
        "t[path] = {file = path, stage = s} end end"},
    {"a list of 30,000 journal lines a millisecond apart",
        "for i = 1, 30000 do "
        "t[i] = string.format('2026-12-17 21:%02d:%02d.%03d checkpoint reached by player one', "
        "math.floor(i / 60000) % 60, math.floor(i / 1000) % 60, i % 1000) end"},
    {"100,000 keys of region files of six digits",
        "for i = 1, 100000 do t[string.format('saves/profile_1/worlds/world_%06d/region.dat', i)] = i end"},
    {"20,000 keys of terrain layers",
        "for i = 1, 20000 do t[string.format('saves/profile_1/worlds/world_%05d/regions/terrain_layer.dat', i)] = "
        "i / 4 end"},
    {"30,000 keys of inventory slots",
        "for i = 1, 30000 do t[string.format('inventory/slot_%05d/item_count.txt', i)] = i % 7 end"},
    {"20,000 records naming their region file",
        "for i = 1, 20000 do "
        "t[i] = {path = string.format('saves/profile_1/worlds/world_%05d/region.dat', i), visited = i % 3 == 0} end"},
};

TEST_F(LuaTableRoundTrip, NamesOfOneShapeComeBackEqualFromTheirFile)
{
    ASSERT_EQ(lua.run(std::string("roundTrip = ") + kWays[0].roundTrip), "");
    for (const Shape& shape : kShapes) {
        ASSERT_EQ(lua.run(std::string("shaped = {} local t = shaped ") + shape.fill), "") << shape.name;
        EXPECT_EQ(lua.eval("differs(shaped, roundTrip(shaped))"), "nil") << shape.name;
    }
}

TEST_F(LuaTableRoundTrip, NamesOfOneShapeComeBackEqualEveryOtherWayAndAsSettings)
{
    ASSERT_EQ(lua.run(std::string("shaped = {} local t = shaped ") + kShapes[0].fill), "");
    for (const Way& way : kWays) {
        ASSERT_EQ(lua.run(std::string("roundTrip = ") + way.roundTrip), "");
        EXPECT_EQ(lua.eval("differs(shaped, roundTrip(shaped))"), "nil") << way.name;
    }
    const SettingsFromText settings(lua.eval("bridge:saveTableIntoXml('settings', shaped)"));
    EXPECT_EQ(lua.eval("differs(shaped, bridge:userSettings())"), "nil");
    EXPECT_EQ(lua.eval("differs(shaped, bridge:debugSettings())"), "nil");
}

// Names of every shape games make: of 1 to 300 bytes, with counters of 1 to 8 digits at their
// start, in their middle or at their end, dates, times and ids, 100,000 where the shape allows.
const Shape kEveryShape[] = {
    {"100,000 short keys", "for i = 1, 100000 do t['k' .. i] = i end"},
    {"every name of one and of two bytes",
        "for i = 1, 255 do t[string.char(i)] = i end "
        "for i = 0, 65535 do t[string.char(i % 256, math.floor(i / 256))] = -i end"},
    {"100,000 ids of eight digits", "for i = 1, 100000 do t[string.format('%08d', i)] = i end"},
    {"100,000 ids of 31 bytes",
        "for i = 1, 100000 do t[string.format('%08x-4a1b-9c2d-%012x', i * 2654435761 % 4294967296, i)] = i end"},
    {"6,000 names of 300 bytes with an eight-digit counter at their start",
        "for i = 1, 6000 do t[string.format('%08d', i) .. string.rep('_', 292)] = i end"},
    {"3,000 names of 300 bytes with an eight-digit counter in their middle",
        "for i = 1, 3000 do t[string.rep('_', 146) .. string.format('%08d', i) .. string.rep('_', 146)] = i end"},
    {"6,000 names of 300 bytes with an eight-digit counter at their end",
        "for i = 1, 6000 do t[string.rep('_', 292) .. string.format('%08d', i)] = i end"},
    {"30,000 names of 101 to 105 bytes ending in a counter of 1 to 5 digits",
        "for i = 1, 30000 do t[string.rep('p', 100) .. i] = i end"},
    {"a list of 50,000 lines of 41 to 45 bytes beginning with a counter",
        "for i = 1, 50000 do t[i] = i .. string.rep('.', 40) end"},
    {"a list of 10,000 lines of 201 to 205 bytes ending in a counter",
        "for i = 1, 10000 do t[i] = string.rep('v', 200) .. i end"},
    {"100,000 paths of 64 bytes with a six-digit counter",
        "for i = 1, 100000 do t[string.format('media/levels/world_01/stage_%06d/background_layer_far_away.png', i)] "
        "= i end"},
    {"100,000 paths of 73 bytes with an eight-digit counter",
        "for i = 1, 100000 do "
        "t[string.format('levels/procedural/seed_%08d/generated/terrain_heights_and_normals.raw', i)] = i end"},
    {"100,000 asset paths of 81 bytes whose hash reads two digits of the counter, one of them always 0",
        "for i = 1, 100000 do "
        "t[string.format('media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png', i)] = i "
        "end"},
    {"100,000 save names with a date and a time",
        "for i = 1, 100000 do t[os.date('!save_%Y-%m-%d_%H-%M-%S.dat', 1700000000 + 37 * i)] = i end"},
    {"a list of 100,000 times a millisecond apart",
        "for i = 1, 100000 do t[i] = string.format('2026-12-17T21:%02d:%02d.%03dZ', "
        "math.floor(i / 60000) % 60, math.floor(i / 1000) % 60, i % 1000) end"},
    {"a list of 100,000 journal lines of 131 bytes whose hash reads one digit of their counter",
        "for i = 1, 100000 do t[i] = string.format('[day 1 at the harbour] the caravan from the eastern hills "
        "arrived, entry #%06d of the merchant guild ledger, every crate counted.', i) end"},
    {"30,000 records keyed by their names",
        "for i = 1, 30000 do t['entity_' .. i] = {x = i, y = -i, name = 'entity_' .. i} end"},
};

// A suite of its own, which CTest runs beside the others: the names of the shapes whose hash reads
// one or two digits of their counters take the interpreter seconds to make and to read back.
class ShapedNames : public LuaTableRoundTrip {};

TEST_F(ShapedNames, NamesOfEveryShapeComeBackEqualFromTheirFile)
{
    ASSERT_EQ(lua.run(std::string("roundTrip = ") + kWays[0].roundTrip), "");
    for (const Shape& shape : kEveryShape) {
        ASSERT_EQ(lua.run(std::string("shaped = {} local t = shaped ") + shape.fill), "") << shape.name;
        EXPECT_EQ(lua.eval("differs(shaped, roundTrip(shaped))"), "nil") << shape.name;
    }
}

// Names the game made and dropped, which its interpreter still holds until it collects them, cost a
// load's names walking past them nothing that stops it.
TEST_F(LuaTableRoundTrip, NamesOfTheShapeOfNamesTheGameDroppedAreSavedAndComeBackEqual)
{
    ASSERT_EQ(
        lua.run("local format = 'media/levels/world_01/chapter_two/stage_assets/background_layers/layer_%06d.png'\n"
                "collectgarbage('stop')\n"
                "local dropped = {}\n"
                "for i = 1, 60000 do dropped[string.format(format, 100000 + i)] = i end\n"
                "dropped = nil\n"
                "paths = {}\n"
                "for i = 1, 40000 do paths[string.format(format, i)] = i end"),
        "");
    EXPECT_EQ(lua.eval("bridge:saveTableIntoFile('paths.xml', 'paths', paths)"), "true");
    EXPECT_EQ(lua.eval("differs(paths, bridge:loadTableFromFile('paths.xml', true))"), "nil");
    lua.run("collectgarbage('restart')");
}

// What a load costs is what stops it, not its names: names made to share a hash chain of the
// interpreter are saved like any others, as a file and as text.
TEST_F(LuaTableRoundTrip, ATableOfNamesSharingAHashChainIsSavedWhole)
{
    constexpr size_t kNames = 6000;
    const std::vector<std::string> names = KorvTest::namesOfOneShape(kNames, 2000, true);
    lua_createtable(lua.L, static_cast<int>(kNames), 0);
    for (size_t i = 0; i < kNames; ++i) {
        lua_pushlstring(lua.L, names[i].data(), names[i].size());
        lua_rawseti(lua.L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(lua.L, "sharing");
    EXPECT_EQ(lua.eval("bridge:saveTableIntoFile('names.xml', 'names', sharing)"), "true");
    const std::string listed = KorvTest::listXml(names);
    for (const std::string& text :
        {KorvTest::readFile(folder.file("names.xml")), lua.eval("bridge:saveTableIntoXml('names', sharing)")}) {
        EXPECT_EQ(KorvTest::occurrences(text, "<nil>"), static_cast<int>(kNames));
        EXPECT_NE(text.find(names.back()), std::string::npos);
    }
}

// The processor time of the calling thread, in seconds.
double processorSeconds()
{
    timespec time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Loads made to cost the interpreter far more than the meter allows, which the tests lower to a
// tenth of a second and once what reading and parsing cost, so that each is stopped soon.
class CraftedLoads : public LuaTableRoundTrip {
protected:
    CraftedLoads() { LoadMeter::setAllowance(100'000'000, 1); }
    ~CraftedLoads() override { LoadMeter::setAllowance(LoadMeter::ALLOWANCE, LoadMeter::LINEAR_MULTIPLE); }

    // Runs the load into the global `back`, which must be a table, or nil with the one line naming
    // `source` and saying what the load was allowed; either way it cost what it was allowed at most,
    // and a look of the meter besides. Answers whether it was refused.
    bool loadWithin(const std::string& load, const std::string& source)
    {
        testing::internal::CaptureStderr();
        const double began = processorSeconds();
        const std::string error = lua.run("back = " + load);
        const double cost = processorSeconds() - began;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "") << load;
        if (lua.eval("type(back)") == "table") {
            EXPECT_EQ(log, "") << load;
            return false;
        }
        const std::string opening = "Refused to read " + source + ": making its table took the interpreter more than ";
        EXPECT_EQ(log.rfind(opening, 0), 0u) << log;
        EXPECT_EQ(KorvTest::occurrences(log, "\n"), 1) << log;
        const double allowed = std::atof(log.c_str() + std::min(opening.size(), log.size()));
        EXPECT_GT(allowed, 0.0) << log;
        EXPECT_LT(cost, allowed + kLook) << load << ": " << log;
        return true;
    }

    // What the meter's last look may leave uncounted beside the load's table and the collection.
    static constexpr double kLook = 0.3;
};

// Each a text of a table whose names or keys make the interpreter walk one long chain.
const struct CraftedText {
    const char* name;
    std::string (*xml)();
} kCraftedTexts[] = {
    {"10,000 names of 40 bytes sharing one hash, each before a string of 300 to 3,000 bytes",
        [] {
            std::vector<std::string> texts;
            for (const std::string& name : KorvTest::namesOfOneShape(10000, 40, false)) {
                texts.push_back(name);
                texts.push_back(
                    std::string(300 + texts.size() * 277 % 2700, static_cast<char>('a' + texts.size() % 26)));
            }
            return KorvTest::listXml(texts);
        }},
    {"8,000 names of 2,000 bytes sharing one hash and all but their last bytes",
        [] { return KorvTest::listXml(KorvTest::namesOfOneShape(8000, 2000, true)); }},
    {"a string of 5,000 bytes, then 60,000 names of 32 bytes sharing one hash",
        [] {
            std::vector<std::string> texts{std::string(5000, 'f')};
            for (const std::string& name : KorvTest::namesOfOneShape(60000, 32, false))
                texts.push_back(name);
            return KorvTest::listXml(texts);
        }},
    {"40,000 number keys that share one place in a table", [] { return KorvTest::numberKeysOfOneSlot(40000); }},
};

TEST_F(CraftedLoads, ATableMadeToWalkOneChainIsStoppedOnceItCostsWhatItMayWithALineNamingIt)
{
    for (const CraftedText& crafted : kCraftedTexts) {
        SCOPED_TRACE(crafted.name);
        const std::string xml = crafted.xml();
        folder.write("crafted.xml", xml);
        writeContent("crafted.xml", xml);
        lua_pushlstring(lua.L, xml.data(), xml.size());
        lua_setglobal(lua.L, "crafted");
        EXPECT_TRUE(loadWithin("bridge:loadTableFromXml(crafted)", "an XML text"));
        EXPECT_TRUE(loadWithin("bridge:loadTableFromFile('crafted.xml', true)", "crafted.xml"));
        EXPECT_TRUE(loadWithin("bridge:loadTableFromFile('crafted.xml')", "crafted.xml"));
    }
    lua_pushnil(lua.L);
    lua_setglobal(lua.L, "crafted");
}

TEST_F(CraftedLoads, SettingsMadeToWalkOneChainAreStoppedWithALineNamingThem)
{
    const SettingsFromText settings(KorvTest::listXml(KorvTest::namesOfOneShape(60000, 32, false)));
    EXPECT_TRUE(loadWithin("bridge:userSettings()", "settings.xml"));
    EXPECT_TRUE(loadWithin("bridge:debugSettings()", "debug.xml"));
}

// A game that keeps what it reads, file after file of names made to share one chain with the names
// of the files before: each load is read whole or stopped within what it may cost, however many
// names the game keeps.
TEST_F(CraftedLoads, FileAfterFileOfNamesSharingAChainWithTheNamesTheGameKeepsEachCostsWhatItMayAtMost)
{
    constexpr size_t kFiles = 40;
    constexpr size_t kNames = 1000;
    const std::vector<std::string> names = KorvTest::namesOfOneShape(kFiles * kNames, 2000, true);
    ASSERT_EQ(lua.run("kept = {}"), "");
    size_t refused = 0;
    for (size_t file = 0; file < kFiles; ++file) {
        const std::string name = "names" + std::to_string(file + 1) + ".xml";
        const std::string& last = names[(file + 1) * kNames - 1];
        folder.write(name, KorvTest::listXml({names.begin() + file * kNames, names.begin() + (file + 1) * kNames}));
        if (loadWithin("bridge:loadTableFromFile('" + name + "', true)", name)) {
            ++refused;
            continue;
        }
        EXPECT_EQ(lua.eval("#back.list == " + std::to_string(kNames) + " and back.list[#back.list] == '" + last + "'"),
            "true")
            << name;
        ASSERT_EQ(lua.run("kept[#kept + 1] = back"), "");
    }
    EXPECT_GT(refused, 0u);
}

// Each entry that converts, with the arguments a game gives it besides the bridge.
const struct Entry {
    const char* name;
    const char* arguments;

    // The entry called from the script as a game calls it.
    std::string call() const { return std::string("bridge:") + name + "(" + arguments + ")"; }
    // The script's protected call of the entry.
    std::string protectedCall() const
    {
        return std::string("pcall(bridge.") + name + ", bridge" + (*arguments ? ", " : "") + arguments + ")";
    }
} kEntries[] = {
    {"loadTableFromXml", "xml"},
    {"loadTableFromFile", "'saved.xml', true"},
    {"loadTableFromObject", "entry"},
    {"userSettings", ""},
    {"debugSettings", ""},
    // Under another root than the text made before, which the interpreter holds already.
    {"saveTableIntoXml", "'entries', saved"},
    {"saveTableIntoFile", "'saved.xml', 'saved', saved"},
    {"saveTableIntoObject", "entry, saved"},
};

// What the entries convert: a table of every kind of value, nested deep enough that reading it
// grows the interpreter's stack, saved where the loads find it.
const char* const kSavedForEntries = "saved = tricky()\n"
                                     "for i = 1, 60 do saved.deep = {saved.deep} end\n"
                                     "xml = bridge:saveTableIntoXml('saved', saved)\n"
                                     "bridge:saveTableIntoFile('saved.xml', 'saved', saved)\n"
                                     "entry = {__ptr = K.ObjectEntry()}\n"
                                     "bridge:saveTableIntoObject(entry, saved)";

// A finalizer that raises an error once it runs inside the function `target` (strikingFinalizer).
const std::string kStrikingFinalizer = std::string(KorvTest::strikingFinalizer) + R"lua(
function strikeInside(target)
	strikeWhen(function() return runsInside(target) end, function() error('finalizer struck', 0) end)
end
)lua";

TEST_F(LuaTableRoundTrip, AFinalizerRaisingInsideAConversionReachesTheScriptAndTheGameGoesOn)
{
    ASSERT_EQ(lua.run(kStrikingFinalizer), "");
    ASSERT_EQ(lua.run(kSavedForEntries), "");
    const SettingsFromText settings(lua.eval("xml"));
    // Saving reads the table without allocating, so no finalizer runs there; saving into XML
    // makes the text.
    for (const Entry& entry : kEntries) {
        const std::string name = entry.name;
        if (name.rfind("save", 0) == 0 && name != "saveTableIntoXml")
            continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(lua.run("strikeInside(bridge." + name + ")"), "");
        EXPECT_EQ(lua.eval("select(2, " + entry.protectedCall() + ")"), "finalizer struck");
        EXPECT_EQ(lua.eval("armed"), "false") << "struck inside the entry";
        ASSERT_EQ(lua.run("calm()"), "");
        EXPECT_EQ(lua.eval("type(" + entry.call() + ")"), name == "saveTableIntoXml" ? "string" : "table");
    }
    EXPECT_EQ(lua.eval("differs(saved, bridge:loadTableFromXml(xml))"), "nil");
}

// An allocator that fails the allocation it is set to, counting from when it is set.
struct FailingAllocator {
    long failIn = -1;

    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize)
    {
        auto& allocator = *static_cast<FailingAllocator*>(self);
        if (newSize == 0) {
            std::free(block);
            return nullptr;
        }
        if (newSize > oldSize && allocator.failIn >= 0 && allocator.failIn-- == 0)
            return nullptr;
        return std::realloc(block, newSize);
    }
};

TEST_F(LuaTableRoundTrip, AFailedAllocationAnywhereInAConversionReachesTheScriptAndTheGameGoesOn)
{
    FailingAllocator allocator;
    BridgeLua failing(FailingAllocator::allocate, &allocator);
    ASSERT_EQ(failing.run(KorvTest::kDeepCompare), "");
    ASSERT_EQ(failing.run(KorvTest::kTrickyTable), "");
    ASSERT_EQ(failing.run(kSavedForEntries), "");
    const SettingsFromText settings(failing.eval("xml"));
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        // In a new coroutine, whose small stack reading the table grows.
        const std::string call = "local resumed, done, result = coroutine.resume(coroutine.create(function() return "
            + entry.protectedCall() + " end))\nif resumed then return done, result end\nreturn false, done";
        int failures = 0;
        for (long allocation = 0;; ++allocation) {
            ASSERT_EQ(luaL_loadstring(failing.L, call.c_str()), 0);
            allocator.failIn = allocation;
            const int status = lua_pcall(failing.L, 0, 2, 0);
            const bool failed = allocator.failIn < 0;
            allocator.failIn = -1;
            const std::string outcome = status == 0 && lua_toboolean(failing.L, -2) ? "done"
                : lua_isstring(failing.L, -1)                                       ? lua_tostring(failing.L, -1)
                                                                                    : "?";
            lua_settop(failing.L, 0);
            if (!failed) {
                EXPECT_EQ(outcome, "done");
                break;
            }
            ++failures;
            EXPECT_EQ(outcome, "not enough memory") << "allocation " << allocation;
        }
        EXPECT_GT(failures, 0) << "every entry allocates";
        // The game goes on: the entry does its work, and tables come back equal.
        EXPECT_EQ(failing.eval("(" + entry.protectedCall() + ")"), "true");
        EXPECT_EQ(
            failing.eval("differs(saved, bridge:loadTableFromXml(bridge:saveTableIntoXml('again', saved)))"), "nil");
    }
}

} // namespace
