/*
 * Offers scripts the character grid, the editor automaton built on it and the pixel buffer, as
 * three lists of Lua entries. Where a C++ member is overloaded, its row picks one version by
 * writing out the signature. Trailing arguments come from the default sets ahead of the lists,
 * whose positions start at 0 and leave out the object itself. saveImage is written by hand because
 * its target is raw userdata and not a bound type.
 */
#include "KorvColor.h"
#include "KorvScriptOwnership.h"
#include "ProjectClasses.h"
#include "ProjectRows.h"
#include "freetype_automaton.h"
#include "gfxcontainer.h"
#include "type_automaton.h"
#include "typescene.h"

namespace Korvid::Project {

using namespace Script;

namespace {

// set("…") style calls with three arguments gain a fourth: set(5, 2, "A") runs as set(5, 2, "A",
// false).
constexpr auto setDefaults = defaults(optional<3>(false));
// The first four arguments are required; with no more given, the two flags become true and false,
// in that order.
constexpr auto centeredDefaults = defaults(optional<4>(true), optional<5>(false));
// All six arguments may be omitted: fill() runs as fill(0, 0, 40, 24, "", false). The defaults do
// not depend on each other, so fill(2, 3) still passes 40 and 24 and not smaller numbers.
constexpr auto fillDefaults =
    defaults(optional<0>(0), optional<1>(0), optional<2>(40), optional<3>(24), optional<4>(""), optional<5>(false));
// A buffer made without arguments gets 280 and 192; one made with a single argument keeps 192 as
// the second.
constexpr auto sizeDefaults = defaults(optional<0>(280), optional<1>(192));
// pxfill(7) runs as pxfill(7, 0, 0, -1, -1). The -1 values are handed on unchanged, so their
// meaning is up to pxfill.
constexpr auto pxfillDefaults = defaults(optional<1>(0), optional<2>(0), optional<3>(-1), optional<4>(-1));
// Shared by pxcopy, its invert, xor and blend forms, and pxswap, so an edit here changes all five.
// Given one argument `b`, each receives (b, 0, 0, 0, 0, -1, -1).
constexpr auto copyDefaults =
    defaults(optional<1>(0), optional<2>(0), optional<3>(0), optional<4>(0), optional<5>(-1), optional<6>(-1));
// pxcopy_threshold has one more required argument, which moves each default of copyDefaults up by
// one position.
constexpr auto thresholdDefaults =
    defaults(optional<2>(0), optional<3>(0), optional<4>(0), optional<5>(0), optional<6>(-1), optional<7>(-1));
// The path is at position 0 here, as this set serves a member; the bridge's wrappers count their
// object and mark position 1.
constexpr auto imageDefaults = defaults(namesFile<0>, optional<1>(true));

// Saving a buffer is not provided: the target may be any full userdata (or a script object
// holding a handle), and nothing is written.
int saveImage(lua_State* L)
{
    // Checked before the target, so a call that is wrong in both arguments reports the buffer.
    const gfxcontainer* buffer = fromWord<gfxcontainer>(checkHandle(L, 1, &scriptClass<gfxcontainer>)->word);
    // lua_type gives light userdata a type of its own, so it does not pass the first test and must
    // count as a handle to be accepted.
    if (lua_type(L, 2) != LUA_TUSERDATA && !toHandle(L, 2))
        luaL_typerror(L, 2, "userdata");
    // lua_touserdata returns null for a table, so a script object that is a table passes the check
    // above and still yields a null target.
    const auto* target = static_cast<const char*>(lua_touserdata(L, 2));
    // Both pointers are captured by value, which leaves the lambda no need to read the Lua stack
    // again.
    return guarded(L, [buffer, target](lua_State*) {
        buffer->save_image(target);
        return 0;
    });
}

} // namespace

// load_text marks its path at position 0 so that it is read as a file name, while save_text goes
// through saveMethod instead. singleton is bound with `function`, as it is called without an
// object.
const luaL_Reg gridRows[] = {
    {"type_automaton", construct<type_automaton>},
    {"delete_type_automaton", destroy<type_automaton>},
    {"type_automaton_singleton", function<&type_automaton::singleton>},
    {"type_automaton_insert", method<&type_automaton::insert>},
    {"type_automaton_BackOut", method<&type_automaton::BackOut>},
    {"type_automaton_toGfx", viewMethod<&type_automaton::toGfx>},
    {"type_automaton_displayScene", method<&type_automaton::displayScene>},
    {"type_automaton_clear", method<&type_automaton::clear>},
    {"type_automaton_get", method<&type_automaton::get>},
    {"type_automaton_set", method<overload<void(int, int, const String&, bool)>(&type_automaton::set), setDefaults>},
    {"type_automaton_set_centered",
        method<overload<void(int, int, int, const String&, bool, bool)>(&type_automaton::set_centered),
            centeredDefaults>},
    {"type_automaton_fill",
        method<overload<void(int, int, int, int, const String&, bool)>(&type_automaton::fill), fillDefaults>},
    {"type_automaton_scroll", method<&type_automaton::scroll>},
    {"type_automaton_rscroll", method<&type_automaton::rscroll>},
    {"type_automaton_load_text", method<overload<void(const String&)>(&type_automaton::load_text), namesFile<0>>},
    {"type_automaton_save_text", saveMethod<overload<bool(const String&)>(&type_automaton::save_text)>},
    {"type_automaton_dump", method<&type_automaton::dump>},
    {"type_automaton_apply_offset", method<&type_automaton::apply_offset>},
    {"type_automaton_rinse_offset", method<&type_automaton::rinse_offset>},
    {"type_automaton_factor", method<&type_automaton::factor>},
    {"type_automaton_get_screen_dirty", get<&type_automaton::screen_dirty>},
    {"type_automaton_set_screen_dirty", set<&type_automaton::screen_dirty>},
    {"type_automaton_get_offset_dirty", get<&type_automaton::offset_dirty>},
    {"type_automaton_set_offset_dirty", set<&type_automaton::offset_dirty>},
    {"type_automaton_get_offx", get<&type_automaton::offx>},
    {"type_automaton_set_offx", set<&type_automaton::offx>},
    {"type_automaton_get_offy", get<&type_automaton::offy>},
    {"type_automaton_set_offy", set<&type_automaton::offy>},
    {nullptr, nullptr},
};

// Holds only what freetype_automaton adds to the grid; set, fill, scroll and the other grid
// operations stay in gridRows under type_automaton.
const luaL_Reg editorRows[] = {
    {"freetype_automaton", construct<freetype_automaton>},
    {"delete_freetype_automaton", destroy<freetype_automaton>},
    {"freetype_automaton_next", method<&freetype_automaton::next>},
    {"freetype_automaton_get_x", get<&freetype_automaton::x>},
    {"freetype_automaton_set_x", set<&freetype_automaton::x>},
    {"freetype_automaton_get_y", get<&freetype_automaton::y>},
    {"freetype_automaton_set_y", set<&freetype_automaton::y>},
    {"freetype_automaton_get_autoinv", get<&freetype_automaton::autoinv>},
    {"freetype_automaton_set_autoinv", set<&freetype_automaton::autoinv>},
    {"freetype_automaton_get_cursor", get<&freetype_automaton::cursor>},
    {"freetype_automaton_set_cursor", set<&freetype_automaton::cursor>},
    {"freetype_automaton_get_lctrl", get<&freetype_automaton::lctrl>},
    {"freetype_automaton_set_lctrl", set<&freetype_automaton::lctrl>},
    {"freetype_automaton_get_rctrl", get<&freetype_automaton::rctrl>},
    {"freetype_automaton_set_rctrl", set<&freetype_automaton::rctrl>},
    {nullptr, nullptr},
};

// px is bound to its const version, which returns a number, so scripts change pixels through pxset
// and the other operations and not through px. The constructor row names its default set before
// the parameter types, unlike the method rows, where the set comes last.
const luaL_Reg pixelRows[] = {
    {"gfxcontainer", constructWith<gfxcontainer, sizeDefaults, int, int>},
    {"delete_gfxcontainer", destroy<gfxcontainer>},
    {"gfxcontainer_init", method<&gfxcontainer::init>},
    {"gfxcontainer_get_w", get<&gfxcontainer::w>},
    {"gfxcontainer_set_w", set<&gfxcontainer::w>},
    {"gfxcontainer_get_h", get<&gfxcontainer::h>},
    {"gfxcontainer_set_h", set<&gfxcontainer::h>},
    {"gfxcontainer_get_gfx_dirty", get<&gfxcontainer::gfx_dirty>},
    {"gfxcontainer_set_gfx_dirty", set<&gfxcontainer::gfx_dirty>},
    {"gfxcontainer_within", method<&gfxcontainer::within>},
    {"gfxcontainer_px", method<overload<uint32_t(int, int) const>(&gfxcontainer::px)>},
    {"gfxcontainer_pxhas", method<&gfxcontainer::pxhas>},
    {"gfxcontainer_pxc", method<&gfxcontainer::pxc>},
    {"gfxcontainer_pxset", method<&gfxcontainer::pxset>},
    {"gfxcontainer_pxclear", method<&gfxcontainer::pxclear>},
    {"gfxcontainer_pxfill", method<&gfxcontainer::pxfill, pxfillDefaults>},
    {"gfxcontainer_fix", method<&gfxcontainer::fix>},
    {"gfxcontainer_pxcopy", method<&gfxcontainer::pxcopy, copyDefaults>},
    {"gfxcontainer_pxcopy_invert", method<&gfxcontainer::pxcopy_invert, copyDefaults>},
    {"gfxcontainer_pxcopy_xor", method<&gfxcontainer::pxcopy_xor, copyDefaults>},
    {"gfxcontainer_pxcopy_blend", method<&gfxcontainer::pxcopy_blend, copyDefaults>},
    {"gfxcontainer_pxcopy_threshold", method<&gfxcontainer::pxcopy_threshold, thresholdDefaults>},
    {"gfxcontainer_pxswap", method<&gfxcontainer::pxswap, copyDefaults>},
    {"gfxcontainer_load_image", method<overload<void(const String&, bool)>(&gfxcontainer::load_image), imageDefaults>},
    {"gfxcontainer_save_image", saveImage},
    {nullptr, nullptr},
};

} // namespace Korvid::Project
