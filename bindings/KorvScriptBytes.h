#pragma once

#include "KorvScriptHandle.h"

#include <cstddef>
#include <vector>

namespace Korvid::Script {

// Bytes made for a script (the pixels of a rectangle, a kernel's reals): owned by the handle
// that holds them, which also knows their size, so a function reading them can check it.
struct ScriptBytes {
    std::vector<unsigned char> bytes;
};

template <>
struct ScriptClassOf<ScriptBytes> {
    static constexpr char name[] = "ScriptBytes";
    using Base = void;
};

// Pushes `bytes` in a new handle that owns them.
void pushBytes(lua_State* L, std::vector<unsigned char> bytes);

// The bytes of the handle at `index`, raising the argument error unless it holds at least
// `needed` of them; null for nil when `nilAllowed`.
const ScriptBytes* checkBytes(lua_State* L, int index, std::size_t needed, bool nilAllowed);

} // namespace Korvid::Script
