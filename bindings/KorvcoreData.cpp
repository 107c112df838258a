#include "KorvData.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// The bytes the object keeps, as many as it holds.
int bytesOf(lua_State* L)
{
    const Data* self = fromWord<Data>(checkHandle(L, 1, &scriptClass<Data>)->word);
    pushByteView(L, self->getData(), self->dataSize > 0 ? static_cast<std::size_t>(self->dataSize) : 0);
    return 1;
}

} // namespace

const luaL_Reg dataRows[] = {
    {"Data", construct<Data>},
    {"Data_getAsString", method<&Data::getAsString>},
    {"Data_getData", bytesOf},
    {"Data_loadFromFile", method<&Data::loadFromFile>},
    {"Data_saveToFile", method<&Data::saveToFile>},
    {"Data_setFromString", method<&Data::setFromString>},
    {"delete_Data", destroy<Data>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
