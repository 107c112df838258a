/*
 * Runs Lua snippets against the bindings of the value classes, such as vectors, colours, strings
 * and matrices, and checks what scripts get back. Each test owns a fresh LuaTestState; run
 * executes statements and answers an empty string on success, expectAll compares pairs of Lua
 * expressions, and errorOf gives the message of a failing one. Globals set by one run stay visible
 * to later calls on the same state, so setup has to come before the comparisons. The later tests
 * turn to lifetime: handles that look into an object, handles cleared with their owner, and
 * deletion followed by collection.
 */
#include "KorvLuaTestState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KorvTest::LuaTestState;

namespace {

TEST(ValueTypes, ConstructorsGiveTheirDefaultsAndArgumentOrder)
{
    // Distinct arguments expose a swapped order: Quaternion(1, 2, 3, 4) must answer 2 for x,
    // because w comes first.
    LuaTestState lua;
    lua.expectAll({
        {"K.Rectangle_get_x(K.Rectangle()) + K.Rectangle_get_w(K.Rectangle())", "0"},
        {"K.Rectangle_get_h(K.Rectangle())", "0"},
        {"K.Matrix4_determinant(K.Matrix4())", "1"},
        {"K.Vector3_get_z(K.Matrix4_getPosition(K.Matrix4()))", "0"},
        {"K.Quaternion_get_w(K.Quaternion(1, 0, 0, 0))", "1"},
        {"K.Quaternion_get_x(K.Quaternion(1, 2, 3, 4))", "2"},
        {"K.String_length(K.String())", "0"},
        {"K.Color_get_a(K.Color(0.1, 0.2, 0.3, 0.4))", "0.4"},
        {"K.Vector2_get_y(K.Vector2(3, 4))", "4"},
        {"K.Vector3_get_z(K.Vector3(3, 4, 5))", "5"},
    });
    // Constructor arguments have no defaults here, and the error names the first missing position:
    // two numbers given to Vector3 make it complain about the third.
    EXPECT_EQ(lua.errorOf("K.Vector3(1, 2)"), "bad argument #3 to 'Vector3' (number expected, got no value)");
    EXPECT_EQ(lua.errorOf("K.Color(1, 1, 1)"), "bad argument #4 to 'Color' (number expected, got no value)");
}

TEST(ValueTypes, MembersGiveTheEngineResults)
{
    LuaTestState lua;
    ASSERT_EQ(lua.run("a, b = K.Vector3(1, 0, 0), K.Vector3(0, 1, 0)"), "");
    // Vector2_angle is signed: from (1, 0) to (-1, -0.001) it is just short of a half turn the
    // negative way, -(3.1416 - 0.001) = -3.1406. InvSqrt of 4 is expected as 0.49915 and not the
    // exact 0.5, so the test holds the engine's approximation in place. Slerp and Squad at 0 must
    // give back their starting rotation.
    lua.expectAll({
        {"K.Vector3_dot(a, b)", "0"},
        {"K.Vector3_get_z(K.Vector3_crossProduct(a, b))", "1"},
        {"K.Vector3_angleBetween(a, b)", "1.5708"},
        {"K.Vector3_distance(a, b)", "math.sqrt(2)"},
        {"K.Vector2_angle(K.Vector2(1, 0), K.Vector2(0, 1))", "1.5708"},
        {"K.Vector2_angle(K.Vector2(1, 0), K.Vector2(-1, -0.001))", "-3.1406"},
        {"K.Vector2_crossProduct(K.Vector2(1, 0), K.Vector2(0, 2))", "2"},
        {"K.Color_getHue(K.Color(0, 1, 0, 1))", "120"},
        {"K.Color_get_r(K.Color_blendColor(K.Color(0, 0, 0, 1), K.Color(1, 1, 1, 1), 0, 1, K.Color(1, 1, 1, 1)))", "1"},
        {"K.Quaternion_InvSqrt(K.Quaternion(1, 0, 0, 0), 4)", "0.49915"},
        {"K.Quaternion_get_w(K.Quaternion_Slerp(0, K.Quaternion(1, 0, 0, 0), K.Quaternion(0, 1, 0, 0)))", "1"},
        {"K.Quaternion_get_w(K.Quaternion_Squad(0, K.Quaternion(1, 0, 0, 0), K.Quaternion(1, 0, 0, 0),"
         " K.Quaternion(1, 0, 0, 0), K.Quaternion(1, 0, 0, 0), true))",
            "1"},
        {"K.Matrix4_generalDeterminant(K.String_c_str(K.String()), 0)", "0"},
    });
    // The number and four quaternions fill positions 1 to 5, so leaving out the flag must raise an
    // error at position 6 instead of silently taking a default.
    EXPECT_EQ(lua.errorOf("K.Quaternion_Squad(0, K.Quaternion(1, 0, 0, 0), K.Quaternion(1, 0, 0, 0),"
                          " K.Quaternion(1, 0, 0, 0), K.Quaternion(1, 0, 0, 0))"),
        "bad argument #6 to 'Quaternion_Squad' (boolean expected, got no value)");
}

// A packed colour (red the low byte, alpha the high one) reaches scripts as a signed 32-bit
// integer, as every integer result does: with alpha 128 or more it is negative.
TEST(ValueTypes, PackedColoursArriveAsSigned32BitIntegers)
{
    LuaTestState lua;
    // Opaque red packs to 0xFF0000FF, which is 4278190335 unsigned; subtracting 2^32 gives
    // -16776961. White with zero alpha is 0x00FFFFFF, so the sign bit is clear and 16777215
    // arrives unchanged.
    lua.expectAll({
        {"K.Color_getUint(K.Color(1, 1, 1, 1))", "-1"},
        {"K.Color_getUint(K.Color(1, 0, 0, 1))", "-16776961"},
        {"K.Color_getUint(K.Color(1, 1, 1, 0))", "16777215"},
        {"K.Color_getUint(K.Color(0, 0, 0, 0))", "0"},
    });
}

TEST(ValueTypes, StringMembersCountBytesAndAnswerMinusOneForNoMatch)
{
    LuaTestState lua;
    // Built from a Lua string through the optional-free setter path: append one byte at a time.
    ASSERT_EQ(lua.run("function S(text) local s = K.String() for i = 1, #text do K.String_append(s, text:byte(i)) end"
                      " return s end"),
        "");
    // The doubled backslashes leave the escapes for Lua to decode, so the ñ becomes the two UTF-8
    // bytes 195 and 177 and the five-letter word counts 6. Positions start at 0, unlike Lua's own
    // string functions. A start beyond the end is accepted: rfind from 10 still finds the last l
    // at 3, and substr from 9 gives an empty text, not an error. With encoding 1 the size is 0 and
    // both data getters answer nil.
    lua.expectAll({
        {"K.String_find(S('hello'), 'xyz', 0)", "-1"},
        {"K.String_find(S('hello'), '', 0)", "0"},
        {"K.String_find(S('hello'), 'l', 0)", "2"},
        {"K.String_rfind(S('hello'), 'l', 10)", "3"},
        {"K.String_find_first_of(S('hello'), 'ol', 0)", "2"},
        {"K.String_find_last_of(S('hello'), 'h', 0)", "0"},
        {"K.String_length(S('se\\195\\177or'))", "6"},
        {"K.String_size(S('se\\195\\177or'))", "6"},
        {"K.String_isNumber(S('12'))", "false"},
        {"K.String_substr(S('hello'), 1, 3)", "'ell'"},
        {"K.String_substr(S('hello'), 9, 3)", "''"},
        {"K.String_toUpperCase(S('abc'))", "'ABC'"},
        {"K.String_replace(S('a-b-c'), '-', '+')", "'a+b+c'"},
        {"K.String_IntToString(-5)", "'-5'"},
        {"K.String_NumberToString(2)", "'2.00'"},
        {"K.String_getDataSizeWithEncoding(S('abc'), 0)", "3"},
        {"K.String_getDataSizeWithEncoding(S('abc'), 1)", "0"},
        {"K.String_getDataWithEncoding(S('abc'), 1)", "nil"},
        {"K.String_getWDataWithEncoding(S('abc'), 1)", "nil"},
        {"type(K.String_getWDataWithEncoding(S('abc'), 0))", "'userdata'"},
        {"select('#', K.String_split(S('a,b'), ','))", "0"},
    });
}

TEST(ValueTypes, PointerHandlesCarryTextBetweenStrings)
{
    LuaTestState lua;
    // Bytes 72 and 105 spell Hi. String b is filled from a's C string with encoding 0, while c
    // gets the same text with encoding 1 and has to stay empty.
    ASSERT_EQ(lua.run("a = K.String(); K.String_append(a, 72); K.String_append(a, 105)\n"
                      "b = K.String(); K.String_setDataWithEncoding(b, K.String_c_str(a), 0)\n"
                      "c = K.String(); K.String_setDataWithEncoding(c, K.String_getDataWithEncoding(a, 0), 1)"),
        "");
    lua.expectAll({
        {"K.String_substr(b, 0, 10)", "'Hi'"},
        {"K.String_length(c)", "0"},
    });
    ASSERT_EQ(lua.run("view = K.String_c_str(a); view = nil; collectgarbage()"), "");
    EXPECT_EQ(lua.compare("K.String_substr(a, 0, 10)", "'Hi'"), "ok") << "collecting a view keeps the text";

    // A pixel filled with ones has no zero byte to end a text, so its buffer serves as a pointer
    // that cannot be read as a C string.
    ASSERT_EQ(
        lua.run("white = K.Image('none'); K.Image_createEmpty(white, 1, 1); K.Image_fill(white, 1, 1, 1, 1)"), "");
    // The binding must notice that the text does not end within the pixel buffer and raise an
    // error instead of reading past it.
    EXPECT_NE(lua.errorOf("K.String_setDataWithEncoding(b, K.Image_getPixels(white), 0)").find("no end inside"),
        std::string::npos);
    // The refused call must leave the earlier content of b untouched.
    EXPECT_EQ(lua.compare("K.String_substr(b, 0, 10)", "'Hi'"), "ok");
    EXPECT_EQ(lua.run("K.delete_Image(white)"), "");
}

TEST(ValueTypes, FieldHandlesAreLiveViewsInsideTheirObject)
{
    LuaTestState lua;
    // The view is taken while a is still empty, and the bytes 65 and 66 are appended afterwards.
    // That b then reads AB proves the handle looks at the field itself and not at a snapshot.
    ASSERT_EQ(
        lua.run("a = K.String(); view = K.String_get_contents(a); K.String_append(a, 65); K.String_append(a, 66)\n"
                "b = K.String(); K.String_set_contents(b, view)\n"
                "wide = K.String_get_w_contents(b)"),
        "");
    lua.expectAll({
        {"K.String_substr(b, 0, 10)", "'AB'"},
        {"borrowed(view)", "true"},
    });
    // Handles carry their pointee type, so a view of the wide field is refused where the narrow
    // one is expected.
    EXPECT_EQ(lua.errorOf("K.String_set_contents(b, wide)"),
        "bad argument #2 to 'String_set_contents' (std::string expected, got std::u16string)");
}

TEST(ValueTypes, ViewsIntoTheScriptsOwnCopyAreOneHandleClearedWithTheCopy)
{
    LuaTestState lua;
    // The order matters: b copies the text through first before a is deleted, so b keeps its A
    // afterwards. The last line drops c while collected still refers to its field, which shows
    // that a view does not keep its owner alive.
    ASSERT_EQ(lua.run("a = K.String(); K.String_append(a, 65)\n"
                      "first = K.String_get_contents(a); again = K.String_get_contents(a)\n"
                      "b = K.String(); K.String_set_contents(b, first); K.delete_String(a)\n"
                      "c = K.String(); collected = K.String_get_contents(c); c = nil; collectgarbage()"),
        "");
    lua.expectAll({
        {"rawequal(first, again)", "true"},
        {"K.String_substr(b, 0, 10)", "'A'"},
        {"debug.getmetatable(a).__gc", "nil"},
    });
    // Both ways of losing the owner, an explicit delete and a collection, must null the views, so
    // that using one raises a Lua error instead of reading freed memory. Both names for the view
    // of a are tried.
    for (const char* view : {"first", "again", "collected"}) {
        EXPECT_EQ(lua.errorOf(std::string("K.String_set_contents(b, ") + view + ")"),
            "bad argument #2 to 'String_set_contents' (std::string expected, got null handle)")
            << view;
    }
}

TEST(ValueTypes, OutParametersReceiveCopiesExceptRawPointers)
{
    LuaTestState lua;
    // The vectors for the Euler angles start at negative values, so a written x can be told from
    // an untouched one: the range check on ay would fail for -1. The 5s in axis serve the same
    // purpose for the parameters that receive copies.
    ASSERT_EQ(lua.run("q = K.Quaternion(0.7071, 0.7071, 0, 0); axis = K.Vector3(5, 5, 5)\n"
                      "K.Quaternion_ToAngleAxis(q, 3, axis); K.Quaternion_lookAt(q, axis, axis)\n"
                      "K.Color_RGBtoHSV(1, 0, 0, 7, 7, 7)\n"
                      "m = K.Quaternion_createMatrix(K.Quaternion(0.7071, 0, 0.7071, 0))\n"
                      "ax, ay, az = K.Vector3(-1, -2, -3), K.Vector3(-1, -2, -3), K.Vector3(-1, -2, -3)\n"
                      "K.Matrix4_getEulerAngles(m, ax, ay, az)"),
        "");
    // The sum adds components that must keep their starting values: -2 from ax, -2 from ay and -3
    // from az make -7.
    lua.expectAll({
        {"K.Vector3_get_x(axis)", "5"},
        {"K.Quaternion_get_w(q)", "0.7071"},
        {"K.Vector3_get_x(ay) >= 0 and K.Vector3_get_x(ay) < 360", "true"},
        {"K.Vector3_get_y(ax) + K.Vector3_get_y(ay) + K.Vector3_get_z(az)", "-7"},
    });
}

TEST(ValueTypes, EveryValueClassDeletesOnceAndToleratesASecondDelete)
{
    LuaTestState lua;
    const char* constructors[] = {"K.Color(1, 1, 1, 1)", "K.Matrix4()", "K.Quaternion(1, 0, 0, 0)", "K.Rectangle()",
        "K.String()", "K.Vector2(1, 2)", "K.Vector3(1, 2, 3)"};
    // Paired by index with constructors, so both lists need the same order and length.
    const char* classes[] = {"Color", "Matrix4", "Quaternion", "Rectangle", "String", "Vector2", "Vector3"};
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        std::string made = std::string("v = ") + constructors[i];
        ASSERT_EQ(lua.run(made), "") << classes[i];
        // The metatable of a constructed value must be the very one registered under its class
        // name.
        EXPECT_EQ(
            lua.compare("debug.getmetatable(v)", std::string("debug.getregistry()['Korvcore.") + classes[i] + "']"),
            "ok");
        std::string deleteTwice = std::string("K.delete_") + classes[i] + "(v); K.delete_" + classes[i] + "(v)";
        ASSERT_EQ(lua.run(deleteTwice), "") << classes[i];
        // Deletion leaves a null pointer in the userdata, which is what makes the second delete
        // harmless.
        EXPECT_EQ(lua.wordOf("v"), nullptr) << classes[i];
        // The collector finds the null word and does nothing; the sanitizer reports a second free.
        lua.run("v = nil");
        lua_gc(lua.L, LUA_GCCOLLECT, 0);
        // Results boxed by value are collected too; the sanitizer's leak check counts them.
        ASSERT_EQ(lua.run(std::string("for i = 1, 50 do local x = ") + constructors[i] + " end"), "");
    }
    ASSERT_EQ(lua.run("for i = 1, 50 do K.Matrix4_inverse(K.Matrix4()) K.Vector3_crossProduct(K.Vector3(1, 0, 0),"
                      " K.Vector3(0, 1, 0)) end"),
        "");
    // A full collection here frees the unreferenced results of the loop while the test is still
    // running.
    lua_gc(lua.L, LUA_GCCOLLECT, 0);
}

} // namespace
