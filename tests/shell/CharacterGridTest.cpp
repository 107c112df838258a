// The character grid's cells, placement, lifecycle and its scene's rebuilding.
#include "KorvMesh.h"
#include "ShellTestFixture.h"
#include "dos.h"
#include "type_automaton.h"
#include "typescene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row's 40 cells as text.
std::string rowText(const type_automaton& grid, int row)
{
    // Cells are stored row after row in one array, so a row starts at row * 40. The length is
    // passed explicitly because a cell may hold zero, which would otherwise end the text early.
    return std::string(
        reinterpret_cast<const char*>(grid.cells.data()) + row * type_automaton::columns, type_automaton::columns);
}

using CharacterGrid = KorvTest::ShellFixture;

TEST_F(CharacterGrid, StartsBlankWithBothDirtyMarks)
{
    type_automaton grid;
    EXPECT_TRUE(grid.screen_dirty);
    EXPECT_TRUE(grid.offset_dirty);
    // The pixel size follows from the cells: 40 columns of 7 pixels and 24 rows of 8.
    EXPECT_EQ(grid.w, 280);
    EXPECT_EQ(grid.h, 192);
    EXPECT_EQ(grid.toGfx(), static_cast<gfxcontainer*>(&grid));
    EXPECT_EQ(grid.displayScene(), nullptr);
    for (int row = 0; row < type_automaton::rows; ++row)
        EXPECT_EQ(rowText(grid, row), std::string(40, ' ')) << row;
    EXPECT_EQ(grid.get(5, 5), Korvid::String(" "));
    // The cast picks the overload that takes a raw cell value; a bare 0 could also be read as a
    // null text pointer.
    grid.set(0, 0, static_cast<unsigned char>(0), false);
    EXPECT_EQ(grid.get(0, 0).size(), 0u) << "a zero cell reads as the empty text";
}

TEST_F(CharacterGrid, ANewGridShowsAndSavesBlankCells)
{
    auto* grid = new type_automaton();
    grid->insert();
    grid->displayScene()->Render(nullptr);
    EXPECT_EQ(grid->displayScene()->glyphMesh->getPolygonCount(), 0u) << "a blank grid draws no glyph";
    grid->save_text("new.obj");
    // The file is the 40 * 24 = 960 cells as raw bytes, with no line ends between rows.
    EXPECT_EQ(KorvTest::readFile(folder.file("new.obj")), KorvTest::Bytes(960, ' '));
}

TEST_F(CharacterGrid, SetWritesInsideTheGridAndAlwaysMarksTheCells)
{
    type_automaton grid;
    grid.set(3, 2, 'A', false);
    grid.set(4, 2, 'B', true);
    // Inverse text is marked by the high bit, so 0xC1 is an inverse 'A' (0x41 | 0x80). A raw cell
    // value is stored as given.
    grid.set(5, 2, static_cast<unsigned char>(0xC1), false);
    EXPECT_EQ(grid.get(3, 2), Korvid::String("A"));
    EXPECT_EQ(grid.cells[2 * 40 + 4], 'B' | 0x80);
    EXPECT_EQ(grid.cells[2 * 40 + 5], 0xC1);

    const auto before = grid.cells;
    // One step beyond each of the four edges. The write is dropped, but the mark is raised all the
    // same, so a caller can't take the mark as proof that a cell changed.
    for (auto [col, row] : {std::pair{40, 0}, {0, 24}, {-1, 0}, {0, -1}}) {
        grid.screen_dirty = false;
        grid.set(col, row, 'X', false);
        EXPECT_TRUE(grid.screen_dirty);
        EXPECT_EQ(grid.get(col, row).size(), 0u) << "reads outside the grid are empty";
    }
    EXPECT_EQ(grid.cells, before);

    grid.set(38, 0, "HELLO", false);
    EXPECT_EQ(rowText(grid, 0), std::string(38, ' ') + "HE") << "stops after column 39";
    // The text begins two columns left of the grid: 'a' and 'b' fall outside, and 'c' lands in
    // column 0.
    grid.set(-2, 1, Korvid::String("abcd"), true);
    const std::string shifted{char('c' | 0x80), char('d' | 0x80)};
    EXPECT_EQ(rowText(grid, 1).substr(0, 3), shifted + ' ') << "cells before 0 are skipped";
}

TEST_F(CharacterGrid, CentredTextIsCutToTheFieldKeepingAClosingBracket)
{
    type_automaton grid;
    // The text has 11 characters for a field of 10. It is cut to fit and its last place given to
    // the bracket, so 'I' is lost and the button still looks closed.
    grid.set_centered(0, 0, 10, "[ABCDEFGHI]", false, false);
    EXPECT_EQ(rowText(grid, 0).substr(0, 11), "[ABCDEFGH] ");
    // The dots show how far the blanking reaches: columns 0 to 9 are cleared and column 10 keeps
    // its dot.
    grid.fill(0, 1, 40, 1, '.', false);
    // The spare room is 10 - 3 = 7 columns; half of it, rounded down, goes to the left, and the
    // remaining 4 to the right.
    grid.set_centered(0, 1, 10, "abc", true, false);
    EXPECT_EQ(rowText(grid, 1).substr(0, 11), "   abc    .") << "three columns in, the field blanked";
    grid.set_centered(5, 2, 0, "xyz]", false, false);
    EXPECT_EQ(rowText(grid, 2), std::string(40, ' ')) << "a field 0 wide writes nothing";
    grid.set_centered(2, 3, 1, "abc", false, true);
    EXPECT_EQ(rowText(grid, 3).substr(0, 4), std::string("  ") + char('a' | 0x80) + ' ');
}

TEST_F(CharacterGrid, FillClearAndScrollMoveWholeRows)
{
    type_automaton grid;
    grid.fill(1, 1, 3, 2, '#', false);
    EXPECT_EQ(rowText(grid, 1).substr(0, 5), " ### ");
    EXPECT_EQ(rowText(grid, 2).substr(0, 5), " ### ");
    grid.fill(0, 3, 2, 1, Korvid::String(), true);
    EXPECT_EQ(grid.cells[3 * 40], ' ' | 0x80) << "an empty text fills spaces";
    // A longer text fills with its first character.
    grid.fill(0, 4, 1, 1, Korvid::String("zq"), false);
    EXPECT_EQ(grid.get(0, 4), Korvid::String("z"));

    grid.clear();
    EXPECT_EQ(rowText(grid, 23), std::string(40, ' '));
    grid.set(0, 0, "top", false);
    grid.set(0, 23, "bottom", false);
    grid.screen_dirty = false;
    // Rows move up by one: "top" drops out, "bottom" goes from row 23 to 22 and a blank row comes
    // in below. The rscroll further down reverses the direction, so "bottom" returns to row 23.
    grid.scroll();
    EXPECT_TRUE(grid.screen_dirty);
    EXPECT_EQ(rowText(grid, 22).substr(0, 6), "bottom");
    EXPECT_EQ(rowText(grid, 23), std::string(40, ' '));
    grid.set(0, 0, "next", false);
    grid.rscroll();
    EXPECT_EQ(rowText(grid, 0), std::string(40, ' '));
    EXPECT_EQ(rowText(grid, 1).substr(0, 4), "next");
    EXPECT_EQ(rowText(grid, 23).substr(0, 6), "bottom");
}

TEST_F(CharacterGrid, PlacementCentresTheLargestWholeScaleInTheWindow)
{
    struct Case {
        int width, height, offx, offy;
        int factor, xo, yo;
    };
    // The factor is the smaller of width / 280 and height / 192 in whole numbers, and half the
    // leftover goes before the grid. At 1280 by 800 it is 4, leaving (1280 - 1120) / 2 = 80 and
    // (800 - 768) / 2 = 16. The given offsets are then added. A window smaller than the grid has
    // factor 0, so its origin is the window's middle, as with 279 / 2 = 139.
    const Case cases[] = {
        {1280, 800, 0, 0, 4, 80, 16},
        {1920, 1080, 0, 0, 5, 260, 60},
        {1920, 1080, -10, 7, 5, 250, 67},
        {279, 600, 0, 0, 0, 139, 300},
        {800, 191, 0, 0, 0, 400, 95},
    };
    for (const Case& c : cases) {
        type_automaton grid;
        surface_width = c.width;
        surface_height = c.height;
        grid.apply_offset(c.offx, c.offy);
        // Asking for the factor is what works out the placement, writes the two shared origin
        // values and clears the mark, so it has to come before they are read.
        EXPECT_EQ(grid.factor(), c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(col40xo, c.xo);
        EXPECT_EQ(col40yo, c.yo);
        EXPECT_FALSE(grid.offset_dirty);
    }

    type_automaton grid;
    surface_width = 1280;
    surface_height = 800;
    grid.factor();
    surface_width = 560;
    // The new width alone would give 560 / 280 = 2. The earlier call cleared the mark, so the
    // stored 4 is returned: code that resizes the window must also mark the offset.
    EXPECT_EQ(grid.factor(), 4) << "kept until the offset is marked again";
}

TEST_F(CharacterGrid, TheGridInsertedLastIsTheSingletonUntilDeleted)
{
    EXPECT_EQ(type_automaton::singleton(), nullptr);
    auto* first = new type_automaton();
    EXPECT_EQ(type_automaton::singleton(), nullptr) << "made but not inserted";
    first->insert();
    ASSERT_NE(first->displayScene(), nullptr);
    EXPECT_EQ(first->displayScene()->owner, first);
    EXPECT_EQ(type_automaton::singleton(), first);
    auto* second = new type_automaton();
    second->insert();
    EXPECT_EQ(type_automaton::singleton(), second);
    // Deleting a grid that is no longer the current one must leave the current one in place.
    delete first;
    EXPECT_EQ(type_automaton::singleton(), second);
    delete second;
    EXPECT_EQ(type_automaton::singleton(), nullptr);
}

TEST_F(CharacterGrid, SceneRebuildsGlyphsAndPixelTextureOnlyWhenMarked)
{
    // This window size gives scale 4 with the origin at (80, 16), the numbers behind the positions
    // expected below.
    surface_width = 1280;
    surface_height = 800;
    auto* grid = new type_automaton();
    grid->insert();
    TypeScene* scene = grid->displayScene();
    grid->clear();
    grid->set(0, 0, "AB", false);
    // 160 is a space with the high bit set. Unlike a plain space it shows as a solid block, so it
    // needs a glyph; with 'A', 'B' and the zero cell that makes four.
    grid->set(39, 23, static_cast<unsigned char>(160), false);
    grid->set(1, 1, static_cast<unsigned char>(0), false);

    scene->Render(nullptr);
    ASSERT_EQ(scene->glyphMesh->getPolygonCount(), 4u) << "spaces are skipped, inverse spaces and zeros drawn";
    EXPECT_FALSE(grid->screen_dirty);
    EXPECT_FALSE(grid->gfx_dirty);
    ASSERT_EQ(renderer.textureRequests.size(), 1u);
    EXPECT_EQ(renderer.textureRequests[0].width, 280u);
    EXPECT_EQ(renderer.textureRequests[0].height, 192u);
    EXPECT_TRUE(renderer.textureRequests[0].clamp);

    // Glyphs follow cell order, so polygon 1 is the 'B' in column 1. It is 7 by 8 pixels, each
    // drawn 4 wide and 4 high.
    const Korvid::Polygon* glyph = scene->glyphMesh->getPolygon(1);
    EXPECT_EQ(glyph->getVertex(0)->x, 80 + 7 * 4);
    EXPECT_EQ(glyph->getVertex(0)->y, 16);
    EXPECT_EQ(glyph->getVertex(2)->x, 80 + 14 * 4);
    EXPECT_EQ(glyph->getVertex(2)->y, 16 + 32);
    // 'B' is 66 = 4 * 16 + 2, hence row 4 and column 2 of a 16 by 16 atlas. Texture v runs
    // upwards, so the row is counted from the bottom as 15 - 4. The glyph takes 7 of its cell's 8
    // pixels, which is 7/128 of the atlas width.
    EXPECT_DOUBLE_EQ(glyph->getVertex(0)->texCoord.x, 2 / 16.0) << "B is atlas column 2";
    EXPECT_DOUBLE_EQ(glyph->getVertex(0)->texCoord.y, (15 - 4) / 16.0 + 1 / 16.0) << "row 4 from the top";
    EXPECT_DOUBLE_EQ(glyph->getVertex(1)->texCoord.x, 2 / 16.0 + 7 / 128.0);

    const Korvid::Polygon* quad = scene->pixelMesh->getPolygon(0);
    EXPECT_EQ(quad->getVertex(0)->x, 80);
    EXPECT_EQ(quad->getVertex(2)->x, 80 + 280 * 4);
    EXPECT_EQ(quad->getVertex(2)->y, 16 + 192 * 4);

    // A cell change marks the text but not the pixels, so the next render rebuilds glyphs and
    // requests no texture. The second render finds nothing marked.
    grid->set(2, 0, ' ', false);
    scene->Render(nullptr);
    scene->Render(nullptr);
    EXPECT_EQ(renderer.textureRequests.size(), 1u) << "pixels unchanged: the texture stays";
    grid->pxset(0, 0, true);
    scene->Render(nullptr);
    EXPECT_EQ(renderer.textureRequests.size(), 2u);
    EXPECT_EQ(renderer.destroyed.size(), 1u) << "the old texture goes";

    // Unlike pxset, pxfill does not mark the pixels as changed, so the render keeps the texture it
    // has.
    grid->pxfill(gfxcontainer::opaque_white, 0, 0, 5, 5);
    scene->Render(nullptr);
    EXPECT_EQ(renderer.textureRequests.size(), 2u) << "a fill alone is not shown";
}

TEST_F(CharacterGrid, OnlyTheSingletonsSceneDraws)
{
    auto* older = new type_automaton();
    older->insert();
    auto* newer = new type_automaton();
    newer->insert();
    // The older scene stops before it rebuilds, so its mark stays up and its changes are not lost
    // should it draw later.
    older->displayScene()->Render(nullptr);
    EXPECT_TRUE(older->screen_dirty) << "not drawn, so not rebuilt";
    newer->displayScene()->Render(nullptr);
    EXPECT_FALSE(newer->screen_dirty);
}

} // namespace
