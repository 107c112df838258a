#include "KorvScriptBinder.h"
#include "KorvString.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

const luaL_Reg stringRows[] = {
    {"String", construct<String>},
    {"String_get_contents", get<&String::contents>},
    {"String_set_contents", set<&String::contents>},
    {"String_get_w_contents", get<&String::w_contents>},
    {"String_set_w_contents", set<&String::w_contents>},
    {"String_append", method<&String::append>},
    {"String_c_str", method<&String::c_str>},
    {"String_find", method<&String::find>},
    {"String_find_first_of", method<&String::find_first_of>},
    {"String_find_last_of", method<&String::find_last_of>},
    {"String_getDataSizeWithEncoding", method<&String::getDataSizeWithEncoding>},
    {"String_getDataWithEncoding", method<&String::getDataWithEncoding>},
    {"String_getWDataWithEncoding", method<&String::getWDataWithEncoding>},
    {"String_IntToString", function<&String::IntToString>},
    {"String_isNumber", method<&String::isNumber>},
    {"String_length", method<&String::length>},
    {"String_NumberToString", function<&String::NumberToString>},
    {"String_replace", method<&String::replace>},
    {"String_rfind", method<&String::rfind>},
    {"String_setDataWithEncoding", method<&String::setDataWithEncoding>},
    {"String_size", method<&String::size>},
    {"String_split", method<&String::split>},
    {"String_substr", method<&String::substr>},
    {"String_toLowerCase", method<&String::toLowerCase>},
    {"String_toUpperCase", method<&String::toUpperCase>},
    {"delete_String", destroy<String>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
