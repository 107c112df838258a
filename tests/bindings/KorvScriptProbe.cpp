/*
 * Binds small test classes and a few engine classes as one script module, so that tests can try
 * the binding rules on known results. The ScriptClassOf specializations describe the classes, the
 * rows pair entry names with binding templates, and openProbeModule hands rows and handle tables
 * to openScriptModule. The specializations must stay above the rows and tables, whose templates
 * use them.
 */
#include "KorvScriptProbe.h"

#include "KorvEvent.h"
#include "KorvInputEvent.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvVertex.h"
#include "KorvcoreClasses.h"

#include <iterator>

namespace Korvid::Script {

template <>
struct ScriptClassOf<KorvTest::Probe> {
    static constexpr char name[] = "Probe";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Base links this class to Probe, so its rows add just what is its own. Its kind returns 2 where
// Probe's returns 1, which shows whether a call through Probe_kind reaches the override.
template <>
struct ScriptClassOf<KorvTest::DerivedProbe> {
    static constexpr char name[] = "DerivedProbe";
    using Base = KorvTest::Probe;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Shares no script base with Probe, although both derive from ObjectLife in C++. It has a
// constructor row but no delete row.
template <>
struct ScriptClassOf<KorvTest::Stranger> {
    static constexpr char name[] = "Stranger";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

} // namespace Korvid::Script

namespace KorvTest {

// Both constructors raise this and the destructor lowers it, so the copy that twin returns counts
// too: one probe and its twin make 2. It is shared by the whole process.
int Probe::alive = 0;

namespace {

using namespace Korvid::Script;

// Positions count from 0 and leave out the probe itself. With both defaults in use, pick(1) gives
// 1 * 100 + 7 * 10 + 9 = 179.
constexpr auto pickDefaults = defaults(optional<1>(7), optional<2>(9));
// The default belongs to the first parameter, while the second, excitement, has none.
constexpr auto greetDefaults = defaults(optional<0>("world"));
constexpr auto describeDefaults = defaults(optional<0>(true));
constexpr auto keepDefaults = defaults(optional<0>(nullptr));
// Two rules in one set: parameter 1, the path, is marked as a file name and also has a default.
constexpr auto optionalPathDefaults = defaults(namesFile<1>, optional<1>("abc"));

// An entry that the rules do not give, written from the same conversions.
int probeLabelled(lua_State* L)
{
    // Both checks come before the guarded part, so no String built there is alive if a check
    // raises. Stack index 1 is the probe and 2 the text.
    checkArgument<Probe*>(L, 1);
    checkArgument<const Korvid::String&>(L, 2);
    return guarded(L, [](lua_State* L) {
        // The text "n" gives "n1" for a Probe and "n2" for a DerivedProbe.
        Probe* probe = argument<Probe*>(L, 1);
        return pushResult(L, argument<Korvid::String>(L, 2) + Korvid::String::IntToString(probe->kind()));
    });
}

// Some methods are bound twice under different rules, such as measure and withZero through method
// and wholeTextMethod, to compare the results. The null row must stay last, because probeGroups
// holds bare pointers without row counts.
const luaL_Reg probeRows[] = {
    {"Probe", construct<Probe>},
    {"Probe_get_position", get<&Probe::position>},
    {"Probe_set_position", set<&Probe::position>},
    {"Probe_get_weight", get<&Probe::weight>},
    {"Probe_set_weight", set<&Probe::weight>},
    {"Probe_get_count", get<&Probe::count>},
    {"Probe_set_count", set<&Probe::count>},
    {"Probe_get_flag", get<&Probe::flag>},
    {"Probe_set_flag", set<&Probe::flag>},
    {"Probe_get_ratio", get<&Probe::ratio>},
    {"Probe_set_ratio", set<&Probe::ratio>},
    {"Probe_get_label", get<&Probe::label>},
    {"Probe_set_label", set<&Probe::label>},
    {"Probe_kind", method<&Probe::kind>},
    {"Probe_scaled", method<&Probe::scaled>},
    {"Probe_pick", method<&Probe::pick, pickDefaults>},
    {"Probe_describe", method<&Probe::describe, describeDefaults>},
    {"Probe_greet", method<&Probe::greet, greetDefaults>},
    {"Probe_measure", method<&Probe::measure>},
    {"Probe_measurePath", method<&Probe::measurePath, namesFile<0>>},
    {"Probe_measureLabelledPath", method<&Probe::measureLabelledPath, namesFile<1>>},
    {"Probe_measureOptionalPath", method<&Probe::measureLabelledPath, optionalPathDefaults>},
    {"Probe_withZero", method<&Probe::withZero>},
    {"Probe_measureWhole", wholeTextMethod<&Probe::measure>},
    {"Probe_withZeroWhole", wholeTextMethod<&Probe::withZero>},
    {"Probe_allBits", method<&Probe::allBits>},
    {"Probe_low", method<&Probe::low>},
    {"Probe_nothing", method<&Probe::nothing>},
    {"Probe_self", method<&Probe::self>},
    {"Probe_none", method<&Probe::none>},
    {"Probe_withNull", method<&Probe::withNull>},
    {"Probe_numbers", method<&Probe::numbers>},
    {"Probe_fail", method<&Probe::fail>},
    {"Probe_xOf", method<&Probe::xOf>},
    {"Probe_twin", method<&Probe::twin>},
    {"Probe_keep", method<&Probe::keep, keepDefaults>},
    {"Probe_scribble", method<&Probe::scribble>},
    {"Probe_setFlag", method<&Probe::setFlag>},
    {"Probe_adopt", method<&Probe::adopt>},
    {"Probe_labelled", probeLabelled},
    {"delete_Probe", destroy<Probe>},
    {"DerivedProbe", construct<DerivedProbe>},
    {"DerivedProbe_extra", method<&DerivedProbe::extra>},
    {"delete_DerivedProbe", destroy<DerivedProbe>},
    {"Stranger", construct<Stranger>},
    {"Vertex", construct<Korvid::Vertex, double, double, double>},
    {"delete_Vertex", destroy<Korvid::Vertex>},
    {"Event_getEventCode", method<&Korvid::Event::getEventCode>},
    {"InputEvent_get_key", get<&Korvid::InputEvent::key>},
    {nullptr, nullptr},
};

const luaL_Reg* const probeGroups[] = {probeRows};

const HandleTable probeTables[] = {
    table<Probe>(),
    table<DerivedProbe>(),
    table<Stranger>(),
    table<Korvid::Vertex>(),
    table<Korvid::InputEvent>(),
};

} // namespace

void openProbeModule(lua_State* L)
{
    // The first size counts groups, here 1, not the rows in them.
    openScriptModule(L, {"Probe", probeGroups, std::size(probeGroups), probeTables, std::size(probeTables)});
    lua_pop(L, 1);
}

} // namespace KorvTest
