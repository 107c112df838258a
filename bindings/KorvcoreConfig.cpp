/*
 * Exposes Config to Lua as script names paired with generated C functions, covering creation,
 * entry access, loading, saving and destruction.
 */
#include "KorvConfig.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Loading carries the extra namesFile<1> argument and saving uses saveMethod, so neither should be
// reduced to a plain method row.
const luaL_Reg configRows[] = {
    {"Config", construct<Config>},
    {"Config_getEntry", method<&Config::getEntry>},
    {"Config_getNumericValue", method<&Config::getNumericValue>},
    {"Config_getStringValue", method<&Config::getStringValue>},
    {"Config_loadConfig", method<&Config::loadConfig, namesFile<1>>},
    {"Config_saveConfig", saveMethod<&Config::saveConfig>},
    {"Config_setNumericValue", method<&Config::setNumericValue>},
    {"Config_setStringValue", method<&Config::setStringValue>},
    {"delete_Config", destroy<Config>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
