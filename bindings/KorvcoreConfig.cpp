#include "KorvConfig.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Namespaces, keys and texts are data: they cross whole, zero bytes included.
const luaL_Reg configRows[] = {
    {"Config", construct<Config>},
    {"Config_getEntry", wholeTextMethod<&Config::getEntry>},
    {"Config_getNumericValue", wholeTextMethod<&Config::getNumericValue>},
    {"Config_getStringValue", wholeTextMethod<&Config::getStringValue>},
    {"Config_loadConfig", wholeTextMethod<&Config::loadConfig>},
    {"Config_saveConfig", saveMethod<&Config::saveConfig, Texts::Whole>},
    {"Config_setNumericValue", wholeTextMethod<&Config::setNumericValue>},
    {"Config_setStringValue", wholeTextMethod<&Config::setStringValue>},
    {"delete_Config", destroy<Config>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
