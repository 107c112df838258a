/*
 * Gives Lua scripts the Data class, with its bytes handed out as a view on the object and not as a
 * Lua string.
 */
#include "KorvData.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

ScriptBytes::Span dataOf(void* word)
{
    const Data* data = fromWord<Data>(word);
    // A size of zero or less gives an empty span, as a negative count cast to size_t would become
    // huge.
    return {data->getData(), data->dataSize > 0 ? static_cast<std::size_t>(data->dataSize) : 0};
}

// The bytes the object keeps, as many as it holds.
int bytesOf(lua_State* L)
{
    checkHandle(L, 1, &scriptClass<Data>);
    // The handle check has to come first, as `dataOf` takes the word for a Data without a test.
    pushByteView(L, 1, dataOf);
    return 1;
}

} // namespace

const luaL_Reg dataRows[] = {
    {"Data", construct<Data>},
    {"Data_getAsString", method<&Data::getAsString>},
    {"Data_getData", bytesOf},
    {"Data_loadFromFile", method<&Data::loadFromFile, namesFile<0>>},
    {"Data_saveToFile", saveMethod<&Data::saveToFile>},
    {"Data_setFromString", method<&Data::setFromString>},
    {"delete_Data", destroy<Data>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
