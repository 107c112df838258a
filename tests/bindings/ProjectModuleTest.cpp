// The module Project: its entries, and the bridge to the game shell as scripts reach it.
#include "KorvLuaTestState.h"
#include "KorvModuleNames.h"
#include "KorvQuaternion.h"
#include "KorvTestCore.h"
#include "KorvVector3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using KorvTest::LuaTestState;

namespace {

TEST(ProjectModule, HoldsExactlyTheListedEntriesAndHandleTables)
{
    LuaTestState lua;
    KorvTest::expectModuleAsListed(lua.L, "Project");
}

// A script bridge `b` in an interpreter opened as the shell opens it, with `P` the module.
class ProjectBridge : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on with `P` or `b`
    // unset.
    void SetUp() override { ASSERT_EQ(lua.run("P = Project; b = P.project_bridge()"), ""); }

    // Members end in reverse order: the interpreter closes first, so finalizers that reach engine
    // objects still find the core in place.
    KorvTest::TestCore core;
    LuaTestState lua;
};

TEST_F(ProjectBridge, WithoutRoomConsoleOrGridEntriesAnswerNilZeroOrEmpty)
{
    // `e` is a global because the entries below are separate scripts that share it.
    ASSERT_EQ(lua.run("e = K.ScreenEntity()"), "");
    // Entries joined with `or` test a call without a result of interest together with what follows
    // it. Registering a room name gives nothing true, so `or` goes on to the lookup of 'e', whose
    // nil shows that nothing was registered. In the same way setLine and reset must both give nil
    // or false before 'quiet' comes out.
    lua.expectAll({
        {"P.project_bridge_room_screen(b)", "nil"},
        {"P.project_bridge_room_scene(b)", "nil"},
        {"P.project_bridge_room_id(b, 'ball')", "nil"},
        {"P.project_bridge_room_a(b)", "nil"},
        {"P.project_bridge_room_name(b, e)", "''"},
        {"(P.project_bridge_register_room_name(b, e, 'e') or P.project_bridge_room_id(b, 'e'))", "nil"},
        {"P.project_bridge_room_objs(b)", "nil"},
        {"P.project_bridge_standalone_screen(b, 'media/none.svg')", "nil"},
        {"P.project_bridge_col40(b)", "nil"},
        {"P.project_bridge_term_busy(b)", "false"},
        {"P.project_bridge_term_width(b)", "0"},
        {"P.project_bridge_term_height(b)", "0"},
        {"(P.project_bridge_term_setLine(b, 0, 'x') or P.project_bridge_term_reset(b) or 'quiet')", "'quiet'"},
        {"P.project_bridge_editor_dir(b)", "'mod/media'"},
        {"P.project_bridge_pwd(b)", "''"},
        {"P.project_bridge_help(b, 'no.such.topic')", "'No help found.'"},
        {"P.project_bridge_coreServices(b) ~= nil", "true"},
    });
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(e)"), "");
}

TEST_F(ProjectBridge, MathsAndValueResultsComeBackAsOwnedEngineValues)
{
    // Read as w, x, y, z, these two do not commute: by the usual product rules a * c has y = 0.5
    // while c * a has y = -0.5. Swapped operands in the binding would therefore show.
    const Korvid::Quaternion a(0.5, 0.5, 0.5, 0.5), c(0, 1, 0, 0);
    const Korvid::Quaternion product = a * c;
    ASSERT_EQ(lua.run("a = K.Quaternion(0.5, 0.5, 0.5, 0.5); c = K.Quaternion(0, 1, 0, 0)\n"
                      "ac = P.project_bridge_qmult(b, a, c)\n"
                      "e = K.ScreenEntity(); K.Entity_set_bBox(e, K.Vector3(3, 4, 5))\n"
                      "box = P.project_bridge_bBox(b, e)"),
        "");
    // The expected parts come from the engine's own operator, so these lines check how the binding
    // passes its operands, not the formula of the product.
    EXPECT_DOUBLE_EQ(lua.number("K.Quaternion_get_w(ac)"), product.w);
    EXPECT_DOUBLE_EQ(lua.number("K.Quaternion_get_x(ac)"), product.x);
    EXPECT_DOUBLE_EQ(lua.number("K.Quaternion_get_y(ac)"), product.y);
    EXPECT_DOUBLE_EQ(lua.number("K.Quaternion_get_z(ac)"), product.z);
    EXPECT_NE(product.y, (c * a).y) << "the order matters for these two";
    // A result counts as an engine value when it carries the metatable registered for that class
    // in Korvcore, which is what lets the `K` functions accept it. Slerp at 0 must answer its
    // first quaternion: w is 0.5 for `a` and 0 for `c`.
    lua.expectAll({
        {"debug.getmetatable(ac)", "debug.getregistry()['Korvcore.Quaternion']"},
        {"debug.getmetatable(box)", "debug.getregistry()['Korvcore.Vector3']"},
        {"K.Vector3_get_y(box)", "4"},
        {"debug.getmetatable(P.project_bridge_mmult(b, K.Matrix4(), K.Matrix4()))",
            "debug.getregistry()['Korvcore.Matrix4']"},
        {"K.Quaternion_get_w(P.project_bridge_Slerp(b, 0, a, c))", "0.5"},
        {"P.project_bridge_luaTestAddOne(b, 41)", "42"},
    });
    EXPECT_EQ(lua.run("K.delete_ScreenEntity(e)"), "");
    // The bridge, the number and four quaternions are all given, so what is missing is the flag.
    // Its absence is an error and is not read as false.
    EXPECT_NE(lua.errorOf("P.project_bridge_Squad(b, 0.5, a, a, c, c)").find("boolean expected"), std::string::npos);
    // A table stands for the handle in its `__ptr`, and that handle's class is checked too: a
    // bridge is refused where a quaternion is due. The bridge itself counts as argument 1.
    EXPECT_NE(lua.errorOf("P.project_bridge_qmult(b, {__ptr = b}, c)").find("bad argument #2"), std::string::npos);
}

TEST_F(ProjectBridge, ScriptObjectsGiveIdentityKeysAndCanBeReleased)
{
    // Two different tables share one handle, so equal keys below can come only from the object
    // behind `__ptr`, not from the table.
    ASSERT_EQ(lua.run("v = K.Vector3(1, 2, 3); one = {__ptr = v}; two = {__ptr = v}"), "");
    // The address has to be read now: after the release the script's handle no longer leads to the
    // vector, and the test needs it to delete the object.
    auto* vector = static_cast<Korvid::Vector3*>(lua.wordOf("v"));
    // The release stands last because it spoils `v` for the entries before it. gcoptout gives
    // nothing true, so `or` goes on to pcall, whose false shows that the old handle is refused
    // afterwards. The parentheses cut pcall's results down to that first one.
    lua.expectAll({
        {"P.project_bridge_bindingId(b, one) == P.project_bridge_bindingId(b, two)", "true"},
        {"type(P.project_bridge_bindingId(b, one))", "'userdata'"},
        {"#P.project_bridge_getChildAtScreenPosition(b, one, 1, 2)", "0"},
        {"(P.project_bridge_gcoptout(b, one) or pcall(K.Vector3_get_x, v))", "false"},
    });
    EXPECT_NE(lua.errorOf("P.project_bridge_gcoptout(b, {})").find("bad argument #2"), std::string::npos);
    // The released vector is no longer the collector's to free.
    EXPECT_EQ(lua.run("v = nil; one = nil; two = nil; collectgarbage()"), "");
    // The 2 is the y given to the constructor. Had the collection freed the vector, this would
    // read freed memory.
    EXPECT_EQ(vector->y, 2);
    // Since the release nobody else frees the vector, so the test has to.
    delete vector;
}

TEST_F(ProjectBridge, TablesTravelThroughXmlTextAndFilesInsideTheWorkingFolder)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korv_project_bridge";
    std::filesystem::create_directories(folder);
    // The working folder belongs to the whole process, so the old one is kept and put back for the
    // tests that run later.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The last save aims outside the folder and still raises no error: the refusal is silent and
    // shows only in the missing file checked further down.
    ASSERT_EQ(lua.run("xml = P.project_bridge_saveTableIntoXml(b, 'save', {level = 3, name = 'north'})\n"
                      "back = P.project_bridge_loadTableFromXml(b, xml)\n"
                      "P.project_bridge_saveTableIntoFile(b, 'state.xml', 'save', {level = 4})\n"
                      "fromFile = P.project_bridge_loadTableFromFile(b, 'state.xml', true)\n"
                      "P.project_bridge_saveTableIntoFile(b, '../escaped.xml', 'save', {level = 5})"),
        "");
    // The fourth argument of `find` turns patterns off, as '?' would otherwise be special. The
    // quotes matter as well: level comes back as the number 3, not as text. `select('#', ...)`
    // counts results, which tells a call that returns no value from one that returns nil.
    lua.expectAll({
        {"xml:find('<?xml version=\"1.0\"', 1, true)", "1"},
        {"xml:find('\\n')", "nil"},
        {"back.level", "3"},
        {"back.name", "'north'"},
        {"P.project_bridge_loadTableFromXml(b, 'x')", "nil"},
        {"fromFile.level", "4"},
        {"#P.project_bridge_filedump_external(b, 'state.xml') > 0", "true"},
        {"select('#', P.project_bridge_loadTableFromFile(b, '', true))", "0"},
    });
    // From inside the folder, '../escaped.xml' would have landed in its parent.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escaped.xml"));

    // Reading outside the working folder is refused as if the file could not be opened.
    const std::filesystem::path outside = folder.parent_path() / "korv_project_outside.xml";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // script tries to read it. Its content is well formed, so a nil below comes from the file's
    // place and not from its text.
    std::ofstream(outside) << "<save><level>9</level></save>";
    lua.expectAll({
        {"P.project_bridge_filedump_external(b, '" + outside.string() + "')", "''"},
        {"P.project_bridge_filedump_external(b, '../korv_project_outside.xml')", "''"},
        {"P.project_bridge_filedump_external(b, '')", "''"},
        {"P.project_bridge_loadTableFromFile(b, '../korv_project_outside.xml', true)", "nil"},
        {"P.project_bridge_loadTableFromFile(b, '" + outside.string() + "', true)", "nil"},
    });
    // Leave the folder before removing it: some platforms refuse to remove a process's current
    // folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove(outside);
    std::filesystem::remove_all(folder);
}

TEST_F(ProjectBridge, SoundsAreRefusedForFormatsThatCannotHoldTheSamples)
{
    // One sample is enough for mono but leaves half a pair for two channels, which is what the
    // last case below relies on.
    ASSERT_EQ(lua.run("samples = P.NumberArray(); P.NumberArray_push_back(samples, 0.5)"), "");
    lua.expectAll({
        {"P.project_bridge_soundFromValues(b, samples, 3)", "nil"},
        {"P.project_bridge_soundFromValues(b, samples, 1, 44100, 24)", "nil"},
        {"P.project_bridge_soundFromValues(b, samples, 1, 0)", "nil"},
        {"P.project_bridge_soundFromValues(b, samples, 1, 1000000)", "nil"},
        {"P.project_bridge_soundFromValues(b, samples, 2)", "nil"},
    });
}

} // namespace

// The mesh made from a polygon is the script's, and takes the polygon over: the script's handle
// of the polygon can no longer delete it under the mesh.
TEST_F(ProjectBridge, AMeshMadeFromAPolygonIsTheScriptsAndOwnsThePolygon)
{
    // The script deletes `p` after handing it over. That call must pass without an error and leave
    // the polygon to the mesh.
    ASSERT_EQ(lua.run("p = K.Polygon(); K.Polygon_addVertex(p, 0, 0, 0, 0, 0); K.Polygon_addVertex(p, 1, 0, 0, 0, 0)\n"
                      "K.Polygon_addVertex(p, 0, 1, 0, 0, 0); m = P.project_bridge_meshFor(b, p)\n"
                      "K.delete_Polygon(p)"),
        "");
    // All three vertices are still there, so the delete through `p` did not reach the polygon.
    EXPECT_EQ(lua.compare("K.Mesh_getVertexCount(K.ScreenMesh_getMesh(m))", "3"), "ok");
    EXPECT_EQ(lua.run("K.delete_ScreenMesh(m)"), "");
    // `p` is still a variable of the script, but its handle was cleared when the mesh ended, so
    // using it gives an error instead of reading freed memory.
    EXPECT_NE(lua.errorOf("K.Polygon_getVertexCount(p)").find("got null handle"), std::string::npos)
        << "the polygon went with its mesh";
}
