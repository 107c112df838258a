#include "KorvData.h"
#include "KorvScriptBinder.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

const luaL_Reg dataRows[] = {
    {"Data", construct<Data>},
    {"Data_getAsString", method<&Data::getAsString>},
    {"Data_getData", method<&Data::getData>},
    {"Data_loadFromFile", method<&Data::loadFromFile>},
    {"Data_saveToFile", method<&Data::saveToFile>},
    {"Data_setFromString", method<&Data::setFromString>},
    {"delete_Data", destroy<Data>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
