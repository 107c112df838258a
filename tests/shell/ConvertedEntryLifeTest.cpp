// A finalizer that deletes or changes the object entry a conversion reads, run by the collection
// at each allocation of the conversion in turn: the script gets the value the entry had, or nil
// where an entry the conversion was reading was deleted, and never freed bytes.
#include "BridgeLua.h"
#include "KorvCountedAllocation.h"
#include "RaisingFinalizer.h"
#include "TableCases.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using KorvTest::BridgeLua;

// `value`: a text too long to lie inside its string object, a list and a nested table.
const char* const kValue = R"lua(
value = {text = string.rep('x', 100), list = {'a', string.rep('y', 40)}, inner = {on = true, [2.5] = 'half'}}
)lua";

// The entry `victim` that converts to `value`, made child by child so that the script holds each
// child's handle (`children`), and `changed(change)`, a copy of `value` that `change` changed.
const char* const kVictim = R"lua(
victim = K.ObjectEntry()
K.ObjectEntry_set_type(victim, 5)
children = {}
for _, name in ipairs({'text', 'list', 'inner'}) do
	children[name] = K.ObjectEntry_addChild(victim, name)
	bridge:saveTableIntoObject(children[name], value[name])
end
function changed(change)
	local copy = {}
	for k, v in pairs(value) do copy[k] = v end
	change(copy)
	return copy
end
)lua";

struct Strike {
    const char* name;
    // Makes `victim`, the entry the conversion reads.
    const char* setup;
    // What the finalizer does to the entries.
    const char* change;
    // The conversion, a Lua expression of the entry.
    const char* conversion;
    // A Lua expression true of `result` when it is a value the entry had, besides `value`.
    const char* otherWhole;
};

void PrintTo(const Strike& strike, std::ostream* out)
{
    *out << strike.name;
}

// Runs the finalizer at the first collection once the allocation counted to came (with
// `fromStart`, at the first one): every collection is a whole cycle meanwhile.
const char* const kArming = R"lua(
strikeWhen(function() return fromStart or reachedNth() end, function()
	strike()
	struck = true
end)
)lua";

// Strikes from the n-th allocation of the conversion in turn, in a new interpreter each time,
// until the conversion ends before its n-th allocation.
class ConvertedEntryLife : public testing::TestWithParam<Strike> {
protected:
    // Converts with the finalizer striking from the n-th allocation, or from the start for 0;
    // whether the conversion got that far.
    bool convertStrikingAt(int n)
    {
        BridgeLua lua;
        KorvTest::CountedAllocation allocation(lua.L);
        prepare(lua, allocation);
        lua_pushboolean(lua.L, n == 0);
        lua_setglobal(lua.L, "fromStart");
        lua_getglobal(lua.L, "pcall");
        lua_getglobal(lua.L, "convert");
        allocation.armNth(n);
        EXPECT_EQ(lua_pcall(lua.L, 1, 2, 0), 0);
        const bool reached = n == 0 || allocation.reachedNth();
        allocation.armNth(0);
        lua_setglobal(lua.L, "result");
        lua_setglobal(lua.L, "ok");
        EXPECT_EQ(lua.run("calm()"), "");
        const std::string got = outcome(lua);
        EXPECT_TRUE(got == "whole" || got == "nil") << "striking from allocation " << n << ": " << got;
        if (got == "nil") {
            EXPECT_EQ(lua.eval("struck"), "true") << "only a deletion makes the conversion give nil";
        }
        return reached;
    }

private:
    // Makes the row's entry, `strike()` of its change, `convert()` of its conversion and the
    // finalizer, which asks the allocation whether the one counted to came.
    void prepare(BridgeLua& lua, KorvTest::CountedAllocation& allocation)
    {
        lua_pushlightuserdata(lua.L, &allocation);
        lua_pushcclosure(lua.L, reachedNth, 1);
        lua_setglobal(lua.L, "reachedNth");
        EXPECT_EQ(lua.run(KorvTest::kDeepCompare), "");
        EXPECT_EQ(lua.run(kValue), "");
        EXPECT_EQ(lua.run(GetParam().setup), "");
        EXPECT_EQ(lua.run(std::string("function strike() ") + GetParam().change + " end"), "");
        EXPECT_EQ(lua.run(std::string("function convert() return ") + GetParam().conversion + " end"), "");
        EXPECT_EQ(lua.run(KorvTest::strikingFinalizer), "");
        EXPECT_EQ(lua.run(kArming), "");
    }

    // What the conversion gave (`ok`, `result`): "whole" for a value the entry had, "nil", or what
    // else.
    std::string outcome(BridgeLua& lua)
    {
        return lua.eval(std::string("not ok and 'error: ' .. tostring(result) or result == nil and 'nil' or "
                                    "(differs(value, result) == nil or ")
            + GetParam().otherWhole + ") and 'whole' or differs(value, result)");
    }

    static int reachedNth(lua_State* L)
    {
        const auto* allocation =
            static_cast<const KorvTest::CountedAllocation*>(lua_touserdata(L, lua_upvalueindex(1)));
        lua_pushboolean(L, allocation->reachedNth());
        return 1;
    }
};

TEST_P(ConvertedEntryLife, GivesTheValueTheEntryHadOrNilWhicheverAllocationTheFinalizerStrikesAt)
{
    constexpr int kMostAllocations = 500;
    int n = 0;
    while (n < kMostAllocations && convertStrikingAt(n) && !HasFailure())
        ++n;
    EXPECT_LT(n, kMostAllocations) << "the conversion ended";
    EXPECT_GT(n, 1) << "the conversion allocates";
}

const char* const kLoad = "bridge:loadTableFromObject(victim)";

const Strike kStrikes[] = {
    {"DeletingTheEntry", kVictim, "K.delete_ObjectEntry(victim)", kLoad, "false"},
    {"ClearingTheEntry", kVictim, "K.ObjectEntry_Clear(victim)", kLoad, "next(result) == nil"},
    {"ClearingAnInnerEntry", kVictim, "K.ObjectEntry_Clear(children.list)", kLoad,
        "differs(changed(function(t) t.list = {} end), result) == nil"},
    {"ReplacingAText", kVictim, "K.ObjectEntry_set_stringVal(children.text, 'short')", kLoad,
        "differs(changed(function(t) t.text = 'short' end), result) == nil"},
    {"RenamingAKey", kVictim, "K.ObjectEntry_set_name(children.text, string.rep('renamed', 4))", kLoad,
        "differs(changed(function(t) t[string.rep('renamed', 4)], t.text = t.text, nil end), result) == nil"},
    {"AddingChildren", kVictim, "for i = 1, 20 do K.ObjectEntry_addChild(victim, 'added' .. i) end", kLoad,
        "differs(changed(function(t) for i = 1, 20 do t['added' .. i] = {} end end), result) == nil"},
    // The first conversion of the interpreter: entering it makes what later ones find made.
    // Saving gives nothing: the value given back stands for it.
    {"DeletingTheEntrySavedInto", "victim = K.ObjectEntry()", "K.delete_ObjectEntry(victim)",
        "bridge:saveTableIntoObject(victim, value) or value", "false"},
};

INSTANTIATE_TEST_SUITE_P(Strikes, ConvertedEntryLife, testing::ValuesIn(kStrikes),
    [](const testing::TestParamInfo<Strike>& info) { return std::string(info.param.name); });

} // namespace
