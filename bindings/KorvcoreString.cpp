/*
 * Gives Lua the String class, including access to its text as bytes. The generated rows cover
 * plain values, while four functions written by hand deal with raw character pointers, which carry
 * no length. Text going out becomes a byte view sized by textOf or wideTextOf; text coming in must
 * have an end inside its buffer.
 */
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvString.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <algorithm>

namespace Korvid::Korvcore {

using namespace Script;

namespace {

String* stringAt(lua_State* L)
{
    // The handle is used without a null test, so this relies on checkHandle raising an error for a
    // wrong argument.
    return fromWord<String>(checkHandle(L, 1, &scriptClass<String>)->word);
}

ScriptBytes::Span textOf(void* word)
{
    const String* string = fromWord<String>(word);
    // The extra byte is the ending zero: a text of 3 bytes gives a span of 4.
    return {string->c_str(), string->size() + 1};
}

ScriptBytes::Span wideTextOf(void* word)
{
    const String* string = fromWord<String>(word);
    // The span is measured in bytes, not characters: with a two-byte char16_t, 3 elements and the
    // ending zero give 8.
    return {string->w_contents.c_str(), (string->w_contents.size() + 1) * sizeof(char16_t)};
}

// The text and its ending zero, as bytes the string keeps.
int cString(lua_State* L)
{
    // Called only for its check; the view takes the object from stack index 1.
    stringAt(L);
    pushByteView(L, 1, textOf);
    return 1;
}

// Only UTF-8 has data: the text and its ending zero.
int dataWithEncoding(lua_State* L)
{
    const String* self = stringAt(L);
    checkArgument<StringEncoding>(L, 2);
    // The pointer serves only as a test. The bytes handed out come from textOf.
    if (!self->getDataWithEncoding(argument<StringEncoding>(L, 2))) {
        lua_pushnil(L);
        return 1;
    }
    pushByteView(L, 1, textOf);
    return 1;
}

// The wide text made from the text, and its ending zero, as the string keeps it.
int wideDataWithEncoding(lua_State* L)
{
    String* self = stringAt(L);
    checkArgument<StringEncoding>(L, 2);
    return guarded(L, [self](lua_State* L) {
        // This call must come before the view, because it makes the wide text that wideTextOf then
        // reads from w_contents.
        if (!self->getWDataWithEncoding(argument<StringEncoding>(L, 2))) {
            lua_pushnil(L);
            return 1;
        }
        pushByteView(L, 1, wideTextOf);
        return 1;
    });
}

// The text is read up to its first zero byte, which must lie inside the buffer.
int setDataWithEncoding(lua_State* L)
{
    String* self = stringAt(L);
    const ScriptBytes* bytes = checkBytes(L, 2, 0, false);
    checkArgument<StringEncoding>(L, 3);
    const unsigned char* begin = bytes->data();
    const unsigned char* end = begin + bytes->size();
    // Only a pointer is passed on, so the zero is what stops the reading. Bytes 65, 66, 0, 67 pass
    // and give the text AB; 65, 66 alone, or an empty buffer, raise an error on argument 2.
    luaL_argcheck(L, std::find(begin, end, 0) != end, 2, "the text has no end inside the buffer");
    return guarded(L, [self, bytes](lua_State* L) {
        self->setDataWithEncoding(reinterpret_cast<const char*>(bytes->data()), argument<StringEncoding>(L, 3));
        return 0;
    });
}

} // namespace

// IntToString and NumberToString are bound with function, not method, so they take no String
// object.
const luaL_Reg stringRows[] = {
    {"String", construct<String>},
    {"String_get_contents", get<&String::contents>},
    {"String_set_contents", set<&String::contents>},
    {"String_get_w_contents", get<&String::w_contents>},
    {"String_set_w_contents", set<&String::w_contents>},
    {"String_append", method<&String::append>},
    {"String_c_str", cString},
    {"String_find", method<&String::find>},
    {"String_find_first_of", method<&String::find_first_of>},
    {"String_find_last_of", method<&String::find_last_of>},
    {"String_getDataSizeWithEncoding", method<&String::getDataSizeWithEncoding>},
    {"String_getDataWithEncoding", dataWithEncoding},
    {"String_getWDataWithEncoding", wideDataWithEncoding},
    {"String_IntToString", function<&String::IntToString>},
    {"String_isNumber", method<&String::isNumber>},
    {"String_length", method<&String::length>},
    {"String_NumberToString", function<&String::NumberToString>},
    {"String_replace", method<&String::replace>},
    {"String_rfind", method<&String::rfind>},
    {"String_setDataWithEncoding", setDataWithEncoding},
    {"String_size", method<&String::size>},
    {"String_split", method<&String::split>},
    {"String_substr", method<&String::substr>},
    {"String_toLowerCase", method<&String::toLowerCase>},
    {"String_toUpperCase", method<&String::toUpperCase>},
    {"delete_String", destroy<String>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
