/*
 * Drives the Lua bindings for meshes, polygons, vertices, vertex buffers, images, labels and
 * fonts, and checks counts, conversions, error texts and ownership. The mesh tests share a fixture
 * that builds one triangle before each test and deletes it afterwards; the others start a Lua
 * state of their own. Later scripts of a test use globals set by earlier ones, so their order
 * matters. Where Lua can't show enough, a test takes the pointer behind a global and reads the C++
 * object or the bytes directly.
 */
#include "KorvLuaTestState.h"
#include "KorvScriptBytes.h"
#include "KorvVertex.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using KorvTest::LuaTestState;

namespace {

// The single quotes are part of the text, so it can be joined into Lua source as a finished string
// literal. The font tests need a readable font at this path.
const char* const kDejaVu = "'/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'";

// A triangle (0,0,0) (2,0,0) (0,2,0) in a triangle mesh, deleted with the mesh.
class ScriptMesh : public testing::Test {
protected:
    // `first` keeps the handle of the vertex at the origin for later tests. A failed assertion
    // here is fatal, so the test body does not run on a half-built mesh.
    void SetUp() override
    {
        ASSERT_EQ(lua.run("mesh = K.Mesh(1); polygon = K.Polygon()\n"
                          "first = K.Polygon_addVertex(polygon, 0, 0, 0, 0, 0)\n"
                          "K.Polygon_addVertex(polygon, 2, 0, 0, 1, 0)\n"
                          "K.Polygon_addVertex(polygon, 0, 2, 0, 0, 1)\n"
                          "K.Mesh_addPolygon(mesh, polygon)"),
            "");
    }

    // Runs while `lua` is still alive. A test must leave the global `mesh` in place and not delete
    // it, and `polygon` is not deleted separately.
    void TearDown() override { EXPECT_EQ(lua.run("K.delete_Mesh(mesh)"), ""); }

    // googletest builds a new fixture object for each test, so no globals carry over from one test
    // to the next.
    LuaTestState lua;
};

TEST_F(ScriptMesh, PolygonsBuiltByScriptAreCountedAndReachable)
{
    // Indexes below 0 or past the end give nil. The bounds are 2 wide because x runs from 0 to 2.
    // The face list holds a handle of its own, so == with `polygon` is false although the mesh has
    // only that one polygon.
    lua.expectAll({
        {"K.Mesh_getPolygonCount(mesh)", "1"},
        {"K.Mesh_getVertexCount(mesh)", "3"},
        {"K.Mesh_getPolygon(mesh, 0) ~= nil", "true"},
        {"K.Mesh_getPolygon(mesh, 1)", "nil"},
        {"K.Mesh_getPolygon(mesh, -1)", "nil"},
        {"K.Polygon_getVertex(polygon, 3)", "nil"},
        {"K.Vector3_get_x(K.Polygon_getVertex(polygon, 1))", "2"},
        {"K.Vector2_get_x(K.Vertex_getTexCoord(K.Polygon_getVertex(polygon, 1)))", "1"},
        {"K.Rectangle_get_w(K.Polygon_getBounds2D(polygon))", "2"},
        {"#K.Mesh_getConnectedFaces(mesh, first)", "1"},
        {"K.Mesh_getConnectedFaces(mesh, first)[1] == polygon", "false"},
        {"K.Polygon_getVertexCount(K.Mesh_getConnectedFaces(mesh, first)[1])", "3"},
    });
    // After the polygon come five numbers: the position and two texture coordinates. With four
    // given, argument 6 is the one missing.
    EXPECT_EQ(lua.errorOf("K.Polygon_addVertex(polygon, 1, 2, 3, 4)"),
        "bad argument #6 to 'Polygon_addVertex' (number expected, got no value)");
    // Reading past the end gives nil, but removing past the end is an error.
    EXPECT_NE(lua.errorOf("K.Polygon_removeVertex(polygon, 3)").find("no vertex at that index"), std::string::npos);
    // The mesh's count follows its polygon, from 3 down to 2. The removed vertex is the one
    // `first` was made for, so `first` is not used after this.
    ASSERT_EQ(lua.run("K.Polygon_removeVertex(polygon, 0)"), "");
    EXPECT_EQ(lua.compare("K.Mesh_getVertexCount(mesh)", "2"), "ok");
}

// A vertex handle holds the vertex's Vector3 part: the vector functions reach its position,
// and the vertex functions reach the vertex itself.
TEST_F(ScriptMesh, VertexHandleServesAsItsVectorAndAsItself)
{
    ASSERT_EQ(lua.run("K.Vector3_set_x(first, 7); K.Vertex_setNormal(first, 0, 0, 1)"), "");
    // The casts go one base at a time, from the stored KorvBase pointer to Vector3 and then to
    // Vertex, so that the compiler can adjust the address at each step. Casting the word straight
    // to Vertex would skip that.
    auto* vertex = static_cast<Korvid::Vertex*>(
        static_cast<Korvid::Vector3*>(static_cast<Korvid::KorvBase*>(lua.wordOf("first"))));
    EXPECT_EQ(vertex->x, 7);
    EXPECT_EQ(vertex->normal.z, 1);
    lua.expectAll({
        {"K.Vector3_get_z(K.Vertex_get_normal(first))", "1"},
        {"K.Vertex_getNumBoneAssignments(first)", "0"},
    });

    // `source` is changed to 9 only after it was set as the tangent, so a tangent x that is still
    // 1 can't share its storage. The normal is changed through its handle and must show 5 in the
    // vertex.
    ASSERT_EQ(lua.run("normal = K.Vertex_get_normal(first); K.Vector3_set_x(normal, 5)\n"
                      "source = K.Vector3(1, 2, 3); K.Vertex_set_tangent(first, source); K.Vector3_set_x(source, 9)"),
        "");
    EXPECT_EQ(vertex->normal.x, 5) << "a field handle points into the vertex";
    EXPECT_EQ(vertex->tangent.x, 1) << "a setter copies";

    // This vertex belongs to no mesh, so deleting the fixture's mesh would not free it and the
    // test deletes it itself.
    ASSERT_EQ(lua.run("loose = K.Vertex(); K.Vector3_set_y(loose, 4)\n"
                      "K.Vertex_setTexCoord(loose, 0.25, 0.5)"),
        "");
    lua.expectAll({
        {"K.Vector3_get_y(loose)", "4"},
        {"K.Vector2_get_y(K.Vertex_get_texCoord(loose))", "0.5"},
    });
    ASSERT_EQ(lua.run("K.delete_Vertex(loose)"), "");
}

TEST_F(ScriptMesh, OptionalArgumentsTakeTheirDefaults)
{
    // The last argument decides whether the cylinder gets its end caps. `capped` leaves it out and
    // must have more polygons than `open`, so the default is to add them.
    ASSERT_EQ(lua.run("open = K.Mesh(1); K.Mesh_createCylinder(open, 2, 1, 8, false)\n"
                      "capped = K.Mesh(1); K.Mesh_createCylinder(capped, 2, 1, 8)"),
        "");
    EXPECT_GT(lua.number("K.Mesh_getPolygonCount(capped)"), lua.number("K.Mesh_getPolygonCount(open)"));

    // The triangle lies in the plane z = 0. Its edges from the first vertex are (2, 0, 0) and (0,
    // 2, 0); their cross product is (0, 0, 4), which has the unit normal (0, 0, 1).
    ASSERT_EQ(lua.run("K.Mesh_calculateNormals(mesh)"), "");
    EXPECT_EQ(lua.compare("K.Vector3_get_z(K.Vertex_get_normal(first))", "1"), "ok");
    // A string is a true value in Lua, so 'yes' is accepted for a flag. Only the absence of an
    // error is checked here.
    ASSERT_EQ(lua.run("K.Mesh_calculateNormals(mesh, 'yes', 45)"), "");
    ASSERT_EQ(lua.run("K.delete_Mesh(open); K.delete_Mesh(capped)"), "");
}

TEST(ScriptFont, FontsAndLabelsRenderText)
{
    LuaTestState lua;
    // A font file that can't be found raises no error: the script still gets a font object, with
    // its loaded field false.
    ASSERT_EQ(lua.run(std::string("font = K.Font(") + kDejaVu
                  + ")\n"
                    "missing = K.Font('no/such/font.ttf')\n"
                    "label = K.Label(font, 'Hello', 20, 0)"),
        "");
    // The label is passed to Image_getWidth as it is, so a label's handle must also pass as an
    // image. The longer string is measured without changing the label's own text.
    lua.expectAll({
        {"K.Font_get_loaded(font)", "true"},
        {"K.Font_isValid(font)", "true"},
        {"K.Font_get_loaded(missing)", "false"},
        {"K.Label_getText(label)", "'Hello'"},
        {"K.Label_getSize(label)", "20"},
        {"K.Label_getFont(label) ~= nil", "true"},
        {"K.Image_getWidth(label) > 20", "true"},
        {"K.Label_getTextWidthForString(label, 'Hello Hello') > K.Label_getTextWidthForString(label, 'Hello')", "true"},
    });
    ASSERT_EQ(lua.run("K.Font_set_loaded(missing, 1)"), "");
    EXPECT_EQ(lua.compare("K.Font_get_loaded(missing)", "true"), "ok") << "a field setter takes the truth of any value";
    // nil is accepted as a value and counts as false, which undoes the setting above.
    ASSERT_EQ(lua.run("K.Font_set_loaded(missing, nil); K.Label_setText(label, 'Hi')"), "");
    EXPECT_EQ(lua.compare("K.Font_get_loaded(missing)", "false"), "ok");
    EXPECT_EQ(lua.compare("K.Label_getText(label)", "'Hi'"), "ok");
    // The fourth argument of Label has no default, so leaving it out is an error.
    EXPECT_EQ(lua.errorOf("K.Label(font, 'x', 20)"), "bad argument #4 to 'Label' (number expected, got no value)");
}

TEST(ScriptImage, ImagesDrawAndHandOverOwnedBuffers)
{
    LuaTestState lua;
    // A picture that can't be loaded still gives an image object, without pixels. createEmpty
    // below makes that same object usable.
    ASSERT_EQ(lua.run("image = K.Image('no/such/picture.png')"), "");
    lua.expectAll({
        {"K.Image_isLoaded(image)", "false"},
        {"K.Image_getType(image)", "1"},
        {"K.Image_getPixels(image)", "nil"},
    });
    // The 2 by 2 source is pasted at (4, 4) and so covers 4 to 5 on both axes. The two nils stand
    // for optional arguments, which lets the colour be given after them. `kernel` is not deleted
    // by hand and is left to the collector.
    ASSERT_EQ(lua.run("K.Image_createEmpty(image, 8, 8); K.Image_setPixel(image, 1, 1, 1, 0, 0, 1)\n"
                      "source = K.Image('none'); K.Image_createEmpty(source, 2, 2); K.Image_fill(source, 0, 0, 1, 1)\n"
                      "K.Image_pasteImage(image, source, 4, 4, nil, nil, K.Color(1, 1, 1, 1))\n"
                      "kernel = K.Image_createKernel(image, 2, 1)\n"
                      "rect = K.Image_getPixelsInRect(image, 0, 0, 2, 2)"),
        "");
    // (5, 5) is the far corner of the pasted blue square. (0, 0) was touched by neither setPixel
    // nor the paste, so it keeps the zero alpha of an empty image.
    lua.expectAll({
        {"K.Color_get_r(K.Image_getPixel(image, 1, 1))", "1"},
        {"K.Color_get_b(K.Image_getPixel(image, 5, 5))", "1"},
        {"K.Color_get_a(K.Image_getPixel(image, 0, 0))", "0"},
        {"K.Image_getPixels(image) ~= nil", "true"},
    });
    // Arguments 5 and 6 may be missing, so the first complaint is about 7, the colour, which has
    // no default.
    EXPECT_EQ(lua.errorOf("K.Image_pasteImage(image, source, 4, 4)"),
        "bad argument #7 to 'Image_pasteImage' (userdata expected, got no value)");
    // The buffers belong to their handles: deleting them twice deletes once, and the
    // collector frees those left (the leak checker sees the rest).
    ASSERT_EQ(lua.run("K.delete_ScriptBytes(rect); K.delete_ScriptBytes(rect)\n"
                      "K.delete_Image(source); K.delete_Image(image)"),
        "");
}

TEST_F(ScriptMesh, VertexBuffersBoneAssignmentsAndFilesByHandle)
{
    // 'x' is no number, so the setter stores 0 and raises no error.
    ASSERT_EQ(lua.run("buffer = K.VertexBuffer(); K.VertexBuffer_set_meshType(buffer, 4)\n"
                      "K.VertexBuffer_set_verticesPerFace(buffer, 'x')"),
        "");
    lua.expectAll({
        {"K.VertexBuffer_getVertexCount(buffer)", "0"},
        {"K.VertexBuffer_get_meshType(buffer)", "4"},
        {"K.VertexBuffer_get_verticesPerFace(buffer)", "0"},
        {"K.Mesh_getVertexBuffer(mesh)", "nil"},
        {"K.Mesh_hasVertexBuffer(mesh)", "false"},
    });
    // The mesh takes the buffer over: the owned handle gives up its word, and the mesh's own
    // buffer, reached through its getter, cannot be handed over again; the mesh keeps it.
    ASSERT_EQ(lua.run("K.Mesh_setVertexBuffer(mesh, buffer)"), "");
    EXPECT_EQ(lua.errorOf("K.Mesh_setVertexBuffer(mesh, K.Mesh_getVertexBuffer(mesh))"),
        "bad argument #2 to 'Mesh_setVertexBuffer' (the object belongs to another owner)");
    // This collects the handle that gave up its buffer. The buffer must survive, which the mesh
    // type of 4, read through the mesh, confirms.
    ASSERT_EQ(lua.run("buffer = nil; collectgarbage()"), "");
    lua.expectAll({
        {"K.Mesh_hasVertexBuffer(mesh)", "true"},
        {"K.VertexBuffer_get_meshType(K.Mesh_getVertexBuffer(mesh))", "4"},
    });

    // The vertex keeps the assignment, so the getter returns a borrowed handle that the collector
    // must not delete. With one assignment added, index 1 is nil.
    ASSERT_EQ(lua.run("K.Vertex_addBoneAssignment(first, 3, 0.5)"), "");
    lua.expectAll({
        {"K.Vertex_getBoneAssignment(first, 0) ~= nil", "true"},
        {"borrowed(K.Vertex_getBoneAssignment(first, 0))", "true"},
        {"K.Vertex_getBoneAssignment(first, 1)", "nil"},
    });
    // A file has to come as an OSFILE handle. Another kind of object is refused by its type before
    // it could be used as a file.
    EXPECT_NE(lua.errorOf("K.Mesh_loadFromFile(mesh, K.Vector3(0, 0, 0))").find("OSFILE expected"), std::string::npos);
}

TEST(ScriptFont, GlyphDataLaysOutTextAndBoxesNeedRoomForFourPositions)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run(std::string("font = K.Font(") + kDejaVu
                  + ")\n"
                    "label = K.Label(font, 'Hello', 20, 0)\n"
                    "glyphs = K.GlyphData()"),
        "");
    // New glyph data starts with no glyphs and no advance. The face stays with its font, so its
    // handle is borrowed.
    lua.expectAll({
        {"K.GlyphData_get_num_glyphs(glyphs)", "0"},
        {"K.GlyphData_get_trailingAdvance(glyphs)", "0"},
        {"type(K.Font_getFace(font))", "'userdata'"},
        {"borrowed(K.Font_getFace(font))", "true"},
    });
    // precacheGlyphs must come first, because the next calls work on the glyphs it stores. The
    // image is used only as a source of raw bytes: 8 pixels of 4 bytes make the 32 bytes that the
    // box needs.
    ASSERT_EQ(lua.run("K.Label_precacheGlyphs(label, 'Hi ', glyphs)\n"
                      "box = K.Image_getPixelsInRect(label, 0, 0, 8, 1)\n"
                      "K.Label_computeStringBbox(label, glyphs, box)\n"
                      "K.Label_renderGlyphs(label, glyphs)"),
        "");
    // The space counts as a glyph, so 'Hi ' gives three, and the space at the end leaves a
    // trailing advance above 0.
    lua.expectAll({
        {"K.GlyphData_get_num_glyphs(glyphs)", "3"},
        {"K.GlyphData_get_trailingAdvance(glyphs) > 0", "true"},
    });
    // The buffer is plain bytes, so the box is copied out with memcpy instead of being read
    // through a cast pointer, which would depend on alignment and break C++ aliasing rules.
    FT_BBox box;
    std::memcpy(&box, static_cast<Korvid::Script::ScriptBytes*>(lua.wordOf("box"))->data(), sizeof box);
    EXPECT_GT(box.xMax, box.xMin + 10) << "two letters and a trailing space";
    EXPECT_GT(box.yMax, box.yMin);
    // One pixel gives 4 bytes, too few for four positions of 8 bytes each.
    EXPECT_NE(lua.errorOf("K.Label_computeStringBbox(label, glyphs, K.Image_getPixelsInRect(label, 0, 0, 1, 1))")
                  .find("32 bytes needed, the buffer holds 4"),
        std::string::npos);
    EXPECT_NE(
        lua.errorOf("K.Label_drawGlyphBitmap(label, label, 0, 0, K.Color(1, 1, 1, 1))").find("FT_Bitmap expected"),
        std::string::npos);

    // A table has no number value, so the setter stores 0, which agrees with the data that was
    // just cleared.
    ASSERT_EQ(lua.run("K.GlyphData_clearData(glyphs); K.GlyphData_set_num_glyphs(glyphs, {})"), "");
    EXPECT_EQ(lua.compare("K.GlyphData_get_num_glyphs(glyphs)", "0"), "ok");
}

TEST(ScriptFont, FontManagerRegistersFindsAndRemovesFonts)
{
    LuaTestState lua;
    // The second manager stays empty to show a lookup with nothing registered. Registering a font
    // file that does not exist raises no error but adds no entry, so the count below is 1 and not
    // 2.
    ASSERT_EQ(lua.run(std::string("path = ") + kDejaVu
                  + "\n"
                    "fonts = K.FontManager(); empty = K.FontManager()\n"
                    "K.FontManager_registerFont(fonts, 'sans', path)\n"
                    "K.FontManager_registerFont(fonts, 'none', 'no/such/font.ttf')"),
        "");
    lua.expectAll({
        {"K.FontManager_getNumFonts(fonts)", "1"},
        {"K.Font_getFontPath(K.FontManager_getFontByName(fonts, 'sans'))", "path"},
        {"K.FontManager_getFontByName(empty, 'sans')", "nil"},
        {"K.FontManager_getFontEntryByIndex(fonts, 1)", "nil"},
        {"K.FontManager_getFontEntryByFontPath(fonts, 'elsewhere.ttf')", "nil"},
        {"borrowed(K.FontManager_getFontEntryByIndex(fonts, 0))", "true"},
    });
    // The entry is looked up and passed on in one expression, so no global is left holding a
    // handle to an entry that has been removed.
    ASSERT_EQ(
        lua.run("K.FontManager_removeFontEntry(fonts, K.FontManager_getFontEntryByFontPath(fonts, path), true)"), "");
    EXPECT_EQ(lua.compare("K.FontManager_getNumFonts(fonts)", "0"), "ok");
}

} // namespace
