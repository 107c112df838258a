// The module Project's character grid, its editor and pixel buffers, driven from scripts.
#include "KorvLuaTestState.h"
#include "KorvTestCore.h"
#include "dos.h"
#include "gfxcontainer.h"
#include "program.h"
#include "type_automaton.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using KorvTest::LuaTestState;

namespace {

// An interpreter with `P` the module, a grid `g` and two pixel buffers: `a` of the default size
// and `s`, 20 x 10 with column c holding the value c + 1.
class ProjectGrid : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with these globals in a fresh interpreter. The fill call takes the
        // value, then column, row, width and height, so the loop paints 20 strips one pixel wide
        // and 10 high. An error here is fatal and keeps the test body from running on half-made
        // buffers.
        ASSERT_EQ(lua.run("P = Project; g = P.type_automaton(); a = P.gfxcontainer()\n"
                          "s = P.gfxcontainer(20, 10)\n"
                          "for c = 0, 19 do P.gfxcontainer_pxfill(s, c + 1, c, 0, 1, 10) end"),
            "");
    }
    // The collection runs while both members still exist, so finalizers of dropped handles meet a
    // live interpreter and core.
    void TearDown() override { lua.run("collectgarbage()"); }

    // Members are destroyed in reverse order, so declaring the core first keeps it alive until the
    // interpreter has closed.
    KorvTest::TestCore core;
    LuaTestState lua;
};

// A grid's scene may end in a script's hands: listed in a manager of its own that the script
// deletes, or deleted. The grid hands out no scene from then on, draws and ends without it.
TEST_F(ProjectGrid, AGridLetsGoOfTheSceneAScriptEnded)
{
    // Both snippets work on the global `grid`, which the loop below creates anew for each pairing
    // of kind and ending.
    const char* const endings[] = {
        "m = K.SceneManager(); K.SceneManager_addScene(m, P.type_automaton_displayScene(grid))\n"
        "K.delete_SceneManager(m)",
        "K.delete_Scene(P.type_automaton_displayScene(grid))",
    };
    for (const char* kind : {"type_automaton", "freetype_automaton"}) {
        for (const char* ending : endings) {
            const std::string situation = std::string(kind) + ": " + ending;
            ASSERT_EQ(lua.run(std::string("grid = P.") + kind + "(); P.type_automaton_insert(grid)\n" + ending), "")
                << situation;
            EXPECT_EQ(lua.compare("P.type_automaton_displayScene(grid)", "nil"), "ok") << situation;
            // An update with the grid alive and its scene gone must get through without touching
            // the ended scene.
            core.updateCore();
            // Writing a cell comes before the delete, so the grid has to take a change as well as
            // its own end without a scene. The type_automaton functions accept both kinds, but
            // each kind is deleted by its own function.
            EXPECT_EQ(
                lua.run(std::string("P.type_automaton_set(grid, 0, 0, 'A', false); P.delete_") + kind + "(grid)"), "")
                << situation;
        }
    }
}

TEST_F(ProjectGrid, PixelBuffersReadAndWritePixelsInsideOnly)
{
    // Column 300 lies past the default width of 280, so that write is dropped without a script
    // error.
    ASSERT_EQ(lua.run("P.gfxcontainer_pxset(a, 3, 4, true); P.gfxcontainer_pxset(a, 5, 4, false)\n"
                      "P.gfxcontainer_pxset(a, 300, 4, true)\n"
                      "P.gfxcontainer_pxfill(a, 0xFF0000FF, 0, 0, 1, 1)"),
        "");
    // The last valid pixel is (279, 191), since coordinates count from 0. Reading outside gives 0
    // and not an error. A buffer made with a width alone keeps the default height of 192.
    lua.expectAll({
        {"P.gfxcontainer_get_w(a) .. 'x' .. P.gfxcontainer_get_h(a)", "'280x192'"},
        {"P.gfxcontainer_get_w(P.gfxcontainer(100)) .. 'x' .. P.gfxcontainer_get_h(P.gfxcontainer(100))", "'100x192'"},
        {"P.gfxcontainer_pxhas(a, 3, 4)", "true"},
        {"P.gfxcontainer_pxhas(a, 5, 4)", "false"},
        {"P.gfxcontainer_within(a, 279, 191)", "true"},
        {"P.gfxcontainer_within(a, 280, 0)", "false"},
        {"P.gfxcontainer_px(a, -1, 0)", "0"},
        {"P.gfxcontainer_px(a, 1000000, 1000000)", "0"},
        {"K.Color_get_r(P.gfxcontainer_pxc(a, 0, 0))", "1"},
        {"K.Color_get_g(P.gfxcontainer_pxc(a, 0, 0))", "0"},
        {"debug.getmetatable(P.gfxcontainer_pxc(a, 0, 0))", "debug.getregistry()['Korvcore.Color']"},
        {"P.gfxcontainer_get_gfx_dirty(a)", "true"},
    });
}

// A pixel word reaches scripts as a signed 32-bit integer, and a script's word, signed or
// not, fills the same pixel.
TEST_F(ProjectGrid, PixelWordsArriveAsSigned32BitIntegers)
{
    // 0xFF0000FF is 4278190335 unsigned; less 4294967296 that is -16776961, so pixels 2 and 3 are
    // given the same 32 bits in two spellings. Likewise 0xFFFFFFFF and -1.
    ASSERT_EQ(
        lua.run("P.gfxcontainer_pxset(a, 0, 0, true); P.gfxcontainer_pxset(a, 1, 0, false)\n"
                "P.gfxcontainer_pxfill(a, 0xFF0000FF, 2, 0, 1, 1); P.gfxcontainer_pxfill(a, -16776961, 3, 0, 1, 1)\n"
                "P.gfxcontainer_pxfill(a, 0xFFFFFFFF, 4, 0, 1, 1); P.gfxcontainer_pxfill(a, -1, 5, 0, 1, 1)"),
        "");
    // A set pixel has all 32 bits on and reads as -1. A cleared one reads as 16777215, or
    // 0x00FFFFFF: the low 24 bits stay on and only the top byte is 0.
    lua.expectAll({
        {"P.gfxcontainer_px(a, 0, 0)", "-1"},
        {"P.gfxcontainer_px(a, 1, 0)", "16777215"},
        {"P.gfxcontainer_px(a, 2, 0)", "-16776961"},
        {"P.gfxcontainer_px(a, 3, 0)", "-16776961"},
        {"P.gfxcontainer_px(a, 4, 0)", "-1"},
        {"P.gfxcontainer_px(a, 5, 0)", "-1"},
        {"K.Color_get_a(P.gfxcontainer_pxc(a, 5, 0))", "1"},
    });
}

// Saving a buffer is not provided: any full userdata is taken as the target and nothing
// happens, not even the buffer's change mark.
TEST_F(ProjectGrid, SavingAnImageTakesAnyFullUserdataAndDoesNothing)
{
    // The change mark is cleared last, after the pixel is drawn, so a true reading further down
    // could only come from the save calls.
    ASSERT_EQ(lua.run("P.gfxcontainer_pxset(a, 0, 0, true); P.gfxcontainer_set_gfx_dirty(a, false)"), "");
    // Each target is spliced in as Lua source. A table holding a userdata under `__ptr` passes
    // too, and so does the buffer itself.
    for (const char* target : {"io.stdout", "newproxy()", "K.Vector3(1, 2, 3)", "{__ptr = K.Vector3(1, 2, 3)}", "a"})
        EXPECT_EQ(lua.run(std::string("P.gfxcontainer_save_image(a, ") + target + ")"), "") << target;
    // The write to io.stdout shows that the file handle still works after being passed as a
    // target.
    lua.expectAll({
        {"P.gfxcontainer_get_gfx_dirty(a)", "false"},
        {"P.gfxcontainer_px(a, 0, 0)", "-1"},
        {"io.stdout:write('')", "true"},
    });
    EXPECT_EQ(lua.errorOf("P.gfxcontainer_save_image(a, 'picture.png')"),
        "bad argument #2 to 'gfxcontainer_save_image' (userdata expected, got string)");
    EXPECT_EQ(lua.errorOf("P.gfxcontainer_save_image(a)"),
        "bad argument #2 to 'gfxcontainer_save_image' (userdata expected, got no value)");
}

TEST_F(ProjectGrid, CopiesClipAgainstBothBuffers)
{
    // dst columns 0..9 of `d` from the source corner and width shown; -1 for an untouched pixel.
    ASSERT_EQ(lua.run("function row(...) local d = P.gfxcontainer(10, 2); P.gfxcontainer_pxfill(d, -1)\n"
                      "  P.gfxcontainer_pxcopy(d, s, ...)\n"
                      "  local t = {} for c = 0, 9 do t[#t + 1] = P.gfxcontainer_px(d, c, 0) end\n"
                      "  return table.concat(t, ' ') end"),
        "");
    // With a destination column of -5 the copy starts at source column 5, value 6, and still fills
    // all ten columns. With a source column of -5 the width of 10 shrinks to 5, and the values
    // land from destination column 0. From destination column 8 only two columns remain. `fix`
    // answers false for source column 30, as `s` has just 20.
    lua.expectAll({
        {"row()", "'1 2 3 4 5 6 7 8 9 10'"},
        {"row(-5, 0, 0, 0, 10)", "'6 7 8 9 10 11 12 13 14 15'"},
        {"row(0, 0, -5, 0, 10)", "'1 2 3 4 5 -1 -1 -1 -1 -1'"},
        {"row(8, 0, 0, 0)", "'-1 -1 -1 -1 -1 -1 -1 -1 1 2'"},
        {"P.gfxcontainer_fix(a, s, 0, 0, 0, 0, -1, -1)", "true"},
        {"P.gfxcontainer_fix(a, s, 0, 0, 30, 0, 5, 5)", "false"},
    });
}

TEST_F(ProjectGrid, BufferSizesAreCappedAndTheGridsPixelLayerIsNeverFreedThroughItsHandle)
{
    // Deleting `layer` must leave the pixel layer standing, because it belongs to the grid and the
    // handle merely borrows it. The write at column 999999 follows a width set by hand, and has to
    // pass without an error.
    ASSERT_EQ(lua.run("big = P.gfxcontainer(100000, 3); P.gfxcontainer_init(a, 5000, 5000)\n"
                      "P.gfxcontainer_set_w(a, 1000000); P.gfxcontainer_pxset(a, 999999, 0, true)\n"
                      "layer = P.type_automaton_toGfx(g); P.delete_gfxcontainer(layer)"),
        "");
    // The expected sizes come from `max_side`, and hold while that limit lies between 3 and 5000.
    lua.expectAll({
        {"P.gfxcontainer_get_w(big)", std::to_string(gfxcontainer::max_side)},
        {"P.gfxcontainer_get_h(big)", "3"},
        {"P.gfxcontainer_get_h(a)", std::to_string(gfxcontainer::max_side)},
        {"P.gfxcontainer_get_w(P.type_automaton_toGfx(g))", "280"},
        {"borrowed(layer)", "true"},
    });
    // A grid handle is not a pixel buffer: its pixel layer lies elsewhere in the object.
    EXPECT_NE(lua.errorOf("P.gfxcontainer_pxset(g, 0, 0, true)").find("gfxcontainer expected"), std::string::npos);
}

TEST_F(ProjectGrid, GridCellsTakeTextInsideTheGridOnly)
{
    lua.expectAll({{"P.type_automaton_get(g, 5, 5)", "' '"}});
    // The '#' fill covers every cell and hides the earlier writes. The '.' fill ends at
    // -2147483647 + 2147483647 = 0, which is exclusive, so it touches no cell and '#' must
    // survive. `line` joins the 40 cells of a row and is used again below.
    ASSERT_EQ(lua.run("P.type_automaton_fill(g)\n"
                      "P.type_automaton_set(g, 38, 0, 'abc')\n"
                      "P.type_automaton_set_centered(g, 0, 1, 4, 'abcde]')\n"
                      "P.type_automaton_set_centered(g, 10, 2, 6, 'hi')\n"
                      "P.type_automaton_fill(g, 0, 3, 3, 1, 'xy', true)\n"
                      "P.type_automaton_fill(g, 0, 0, 2147483647, 2147483647, '#')\n"
                      "P.type_automaton_fill(g, -2147483647, -2147483647, 2147483647, 2147483647, '.')\n"
                      "P.type_automaton_set(g, 2147483647, 2147483647, 'far')\n"
                      "function line(r) local t = {} for c = 0, 39 do t[#t + 1] = P.type_automaton_get(g, c, r) end\n"
                      "  return table.concat(t) end"),
        "");
    // Outside the grid a read gives an empty string, which a script can tell from the space of a
    // blank cell.
    lua.expectAll({
        {"P.type_automaton_get(g, 38, 0) .. P.type_automaton_get(g, 39, 0)", "'##'"},
        {"P.type_automaton_get(g, 40, 0)", "''"},
        {"P.type_automaton_get(g, 0, -1)", "''"},
        {"P.type_automaton_get_screen_dirty(g)", "true"},
        {"P.automaton_get_done(g)", "false"},
    });
    // The same writes are repeated on a cleared grid, this time with nothing painted over them.
    ASSERT_EQ(lua.run("P.type_automaton_clear(g)\n"
                      "P.type_automaton_set(g, 38, 0, 'abc')\n"
                      "P.type_automaton_set_centered(g, 0, 1, 4, 'abcde]')\n"
                      "P.type_automaton_set_centered(g, 10, 2, 6, 'hi')\n"
                      "P.type_automaton_fill(g, 0, 3, 3, 1, 'xy', true)"),
        "");
    // Lua strings count from 1, so sub(37) starts at column 36. 'abc' at column 38 loses its 'c'
    // at the edge. Six characters centred in four columns become 'abc]', and 'hi' in six gets (6 -
    // 2) / 2 = 2 spaces on each side. The flag `true` adds 128 to the character's byte, and column
    // 3 lies just past the three filled.
    lua.expectAll({
        {"line(0):sub(37)", "'  ab'"},
        {"line(1):sub(1, 5)", "'abc] '"},
        {"line(2):sub(11, 16)", "'  hi  '"},
        {"line(3):byte(1)", "string.byte('x') + 128"},
        {"line(3):byte(4)", "32"},
    });
}

TEST_F(ProjectGrid, TheEditorsCursorWrapsAroundTheGrid)
{
    ASSERT_EQ(lua.run("e = P.freetype_automaton()\n"
                      "P.freetype_automaton_set_x(e, 39); P.freetype_automaton_set_y(e, 23)\n"
                      "P.freetype_automaton_next(e, 1, 0)"),
        "");
    // The rows run in order and share the cursor: the second steps back from 0,0 and the third
    // reads the row that step led to. `next` and `set` return nothing, so `or` goes on to the
    // getter.
    lua.expectAll({
        {"P.freetype_automaton_get_x(e) .. ',' .. P.freetype_automaton_get_y(e)", "'0,0'"},
        {"(P.freetype_automaton_next(e, -1, 0) or P.freetype_automaton_get_x(e))", "39"},
        {"P.freetype_automaton_get_y(e)", "23"},
        {"P.freetype_automaton_get_cursor(e)", "true"},
        {"(P.type_automaton_set(e, 0, 0, 'Q') or P.type_automaton_get(e, 0, 0))", "'Q'"},
        {"P.automaton_age(e)", "0"},
    });
    // A second delete of the same handle is accepted quietly.
    EXPECT_EQ(lua.run("P.delete_freetype_automaton(e); P.delete_freetype_automaton(e)"), "");
}

// Offsets as large as an int can hold, from a cursor a script put anywhere, still wrap.
TEST_F(ProjectGrid, TheEditorsCursorWrapsFromAnyOffset)
{
    ASSERT_EQ(lua.run("e = P.freetype_automaton(); P.freetype_automaton_set_y(e, 5)\n"
                      "function at() return P.freetype_automaton_get_x(e) .. ',' .. P.freetype_automaton_get_y(e) end"),
        "");
    // Wrapping goes to the opposite edge and is not a remainder: row 5 plus 2147483647 gives row
    // 0, where a modulo by 24 would give 12. The sums exceed an int, so they need a wider type or
    // a check beforehand.
    lua.expectAll({
        {"(P.freetype_automaton_next(e, 0, 2147483647) or at())", "'0,0'"},
        {"(P.freetype_automaton_next(e, 40, 2147483647) or at())", "'0,0'"},
        {"(P.freetype_automaton_set_x(e, -2147483648) or P.freetype_automaton_next(e, -1, -2147483648) or at())",
            "'39,23'"},
    });
    EXPECT_EQ(lua.run("P.delete_freetype_automaton(e)"), "");
}

// An offset at either end of an int places the grid as far as an int reaches, not wrapped round.
TEST_F(ProjectGrid, AnOffsetAtTheIntLimitsPlacesTheGridAsFarAsAnIntReaches)
{
    // The surface allows a whole scale of 4 (1280 / 280 and 800 / 192, rounded down). Centring
    // leaves (1280 - 1120) / 2 = 80 on the left and (800 - 768) / 2 = 16 on top, so an offset of 5
    // lands at 85 or 21. INT_MIN + 80 still fits an int, while INT_MAX + 80 has to stop at
    // INT_MAX.
    surface_width = 1280;
    surface_height = 800;
    const struct {
        const char* offset;
        int xo, yo;
    } cases[] = {
        {"2147483647, 5", INT_MAX, 21},
        {"5, 2147483647", 85, INT_MAX},
        {"-2147483648, -2147483648", INT_MIN + 80, INT_MIN + 16},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lua.run(std::string("P.type_automaton_apply_offset(g, ") + c.offset + ")"), "");
        EXPECT_EQ(lua.compare("P.type_automaton_factor(g)", "4"), "ok") << c.offset;
        EXPECT_EQ(col40xo, c.xo) << c.offset;
        EXPECT_EQ(col40yo, c.yo) << c.offset;
    }
    // The offset is now set through the plain field, with the dirty flag raised by hand. The last
    // case left `col40xo` at INT_MIN + 80, so INT_MAX must come from this new offset.
    ASSERT_EQ(lua.run("P.type_automaton_set_offx(g, 2147483647); P.type_automaton_set_offset_dirty(g, true)"), "");
    EXPECT_EQ(lua.compare("P.type_automaton_factor(g)", "4"), "ok");
    EXPECT_EQ(col40xo, INT_MAX);
}

} // namespace
