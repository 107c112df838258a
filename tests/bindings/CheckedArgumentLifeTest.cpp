// An entry reads its object at argument 1 and then checks and reads the later arguments and
// pushes its result. A finalizer that deletes that object may run at any step of the collector,
// which any allocation can start: checking or reading a later argument starts none, so the entry
// runs on the live object; a result that was being pushed when the finalizer deleted its object
// (or the object it lies in) is null, as is each such element of a list, and so is a result whose
// object the finalizer deleted as the entry handed an argument over.

#include "KorvLuaTestState.h"
#include "KorvScriptProbe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Step {
    const char* name;
    // Makes the global `victim`, and what the call takes, before the finalizer is armed.
    const char* setup;
    // Deletes `victim` (and what it leaves behind), run by the finalizer.
    const char* deletion;
    // The entry and its arguments, as pcall takes them.
    const char* call;
    // An entry that then reads the result (the global `message`), or null.
    const char* useResult = nullptr;
};

void PrintTo(const Step& row, std::ostream* out)
{
    *out << row.name;
}

// Arms a finalizer that deletes `victim` at the first collector step, which the collector then
// takes at its first allocation (every step is a whole cycle), and calls the entry: nothing but
// the call itself allocates in between.
std::string armedCall(const Step& row)
{
    return std::string(row.setup)
        + "\ncollectgarbage('collect')\n"
          "local armed = newproxy(true)\n"
          "getmetatable(armed).__gc = function()\n"
          "    "
        + row.deletion
        + "; deleted = true\n"
          "    collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)\n"
          "end\n"
          "collectgarbage('setpause', 0); collectgarbage('setstepmul', 0); collectgarbage('collect')\n"
          "armed = nil\n"
          "ok, message = pcall("
        + row.call + ")\n" + (row.useResult ? std::string("pcall(") + row.useResult + ", message)\n" : "");
}

class CheckedArgumentLife : public testing::TestWithParam<Step> {
protected:
    void SetUp() override { KorvTest::openProbeModule(lua.L); }

    KorvTest::LuaTestState lua;
};

TEST_P(CheckedArgumentLife, TheEntryRunsOnItsLiveObjectAndTheFinalizerDeletesIt)
{
    ASSERT_EQ(lua.run("K = Korvcore; P = Project"), "");
    ASSERT_EQ(lua.run(armedCall(GetParam())), "");
    EXPECT_EQ(lua.compare("ok and 'ran' or message", "'ran'"), "ok");
    ASSERT_EQ(lua.run("collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)\n"
                      "collectgarbage('collect')"),
        "");
    EXPECT_EQ(lua.compare("deleted", "true"), "ok");
}

const Step steps[] = {
    {"ScriptObjectForAnObjectParameter", "victim = K.Vector3(1, 2, 3); other = {__ptr = K.Vector3(4, 5, 6)}",
        "K.delete_Vector3(victim)", "K.Vector3_dot, victim, other"},
    {"ScriptObjectForAnObjectField", "victim = K.Entity(); place = {__ptr = K.Vector3(1, 2, 3)}",
        "K.delete_Entity(victim)", "K.Entity_set_position, victim, place"},
    {"ScriptObjectForBytesOfAHandWrittenEntry",
        "victim = K.String('abc'); source = K.String('xyz'); bytes = {__ptr = K.String_c_str(source)}",
        "K.delete_String(victim)", "K.String_setDataWithEncoding, victim, bytes, 0"},
    {"NumberForATextField", "victim = K.Entity()", "K.delete_Entity(victim)", "K.Entity_set_custEntityType, victim, 5"},
    {"NumberForAnOptionalTextParameter", "victim = P.type_automaton()", "P.delete_type_automaton(victim)",
        "P.type_automaton_fill, victim, 0, 0, 4, 4, 7"},
    {"TextFieldResult", "victim = K.Entity(); K.Entity_set_custEntityType(victim, string.rep('type', 20))",
        "K.delete_Entity(victim)", "K.Entity_get_custEntityType, victim"},
    {"ViewOfAFieldResult", "victim = K.Entity()", "K.delete_Entity(victim)", "K.Entity_get_position, victim",
        "K.Vector3_get_x"},
    {"ObjectResult", "victim = K.Entity(); child = K.Entity(); K.Entity_setParentEntity(child, victim)",
        "K.delete_Entity(victim); K.delete_Entity(child)", "K.Entity_getParentEntity, child",
        "K.Entity_getNumChildren"},
    // Deleting the parent deletes the children it holds, the elements of the list.
    {"ObjectsOfAListResult",
        "victim = K.Entity(); K.Entity_set_ownsChildren(victim, true); first = K.Entity(); second = K.Entity()\n"
        "for _, child in ipairs({first, second}) do\n"
        "    K.Entity_addChild(victim, child); K.Entity_addTag(child, 'mark')\n"
        "end",
        "K.delete_Entity(victim)", "K.Entity_getEntitiesByTag, victim, 'mark', false",
        "function(list) return K.Entity_getNumChildren(list[1]) + K.Entity_getNumChildren(list[2]) end"},
    // Handing the argument over makes the table of the borrowed handle it becomes (first used
    // here), before the result is pushed.
    {"ObjectResultAfterAHandOver", "victim = Probe.Probe(); given = Probe.Probe()", "Probe.delete_Probe(victim)",
        "Probe.Probe_adopt, victim, given", "Probe.Probe_kind"},
};

INSTANTIATE_TEST_SUITE_P(Steps, CheckedArgumentLife, testing::ValuesIn(steps),
    [](const testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

} // namespace
