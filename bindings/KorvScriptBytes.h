#pragma once

#include "KorvScriptHandle.h"

#include <cstddef>
#include <vector>

namespace Korvid::Script {

// Raw bytes a script holds, always with their size, so a function that reads them can check
// it: either bytes made for the script (the pixels of a rectangle, a kernel's reals), owned
// here, or a view of bytes an engine object keeps (an image's pixels, a string's text), valid
// while that object keeps them. The handle owns this record, never a viewed buffer.
class ScriptBytes {
public:
    explicit ScriptBytes(std::vector<unsigned char> bytes);
    ScriptBytes(const void* viewed, std::size_t size);

    unsigned char* data() const { return start; }
    std::size_t size() const { return count; }

private:
    std::vector<unsigned char> owned;
    unsigned char* start;
    std::size_t count;
};

template <>
struct ScriptClassOf<ScriptBytes> {
    static constexpr char name[] = "ScriptBytes";
    using Base = void;
};

// Pushes `bytes` in a new handle that owns them.
void pushBytes(lua_State* L, std::vector<unsigned char> bytes);
// Pushes a view of `size` bytes at `data`, or nil when `data` is null.
void pushByteView(lua_State* L, const void* data, std::size_t size);

// The bytes of the handle at `index`, raising the argument error unless it holds at least
// `needed` of them; null for nil when `nilAllowed`.
const ScriptBytes* checkBytes(lua_State* L, int index, std::size_t needed, bool nilAllowed);

// The address a raw data parameter receives from the handle at `index`: the bytes of a byte
// handle, else the word of the handle (a place for a value); null for anything else.
void* dataAddressAt(lua_State* L, int index);

} // namespace Korvid::Script
