#include "KorvScriptBytes.h"

#include "KorvScriptBinder.h"

#include <utility>

namespace Korvid::Script {

void pushBytes(lua_State* L, std::vector<unsigned char> bytes)
{
    guarded(L, [&bytes](lua_State* L) {
        pushOwned(L, toWord(new ScriptBytes{std::move(bytes)}), &scriptClass<ScriptBytes>, &scriptClass<ScriptBytes>);
        return 1;
    });
}

const ScriptBytes* checkBytes(lua_State* L, int index, std::size_t needed, bool nilAllowed)
{
    if (nilAllowed && lua_isnoneornil(L, index))
        return nullptr;
    const auto* held = fromWord<ScriptBytes>(checkHandle(L, index, &scriptClass<ScriptBytes>)->word);
    if (held->bytes.size() < needed) {
        luaL_argerror(L, index,
            lua_pushfstring(L, "%d bytes needed, the buffer holds %d", static_cast<int>(needed),
                static_cast<int>(held->bytes.size())));
    }
    return held;
}

} // namespace Korvid::Script
