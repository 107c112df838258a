#pragma once

#include "KorvFollowed.h"
#include "KorvScriptHandle.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace Korvid::Script {

// Raw bytes a script holds, always with their size, so a function that reads them can check
// it: either bytes made for the script (the pixels of a rectangle, a kernel's reals), owned
// here, or a view of bytes an engine object keeps (an image's pixels, a string's text). A view
// finds the bytes anew at each use, so it follows the buffer its object holds now, and holds
// none once that object ended. The handle owns this record, never a viewed buffer.
class ScriptBytes : public ObjectLife {
public:
    struct Span {
        const void* data;
        std::size_t size;
    };
    // The bytes the object in the word keeps now.
    using Locate = Span (*)(void* word);

    explicit ScriptBytes(std::vector<unsigned char> bytes);
    // A view of the bytes of the object that the handle holds, cleared with that handle.
    ScriptBytes(const ScriptHandle* object, Locate locate);
    ScriptBytes(const ScriptBytes&) = delete;
    ScriptBytes& operator=(const ScriptBytes&) = delete;

    unsigned char* data() const;
    std::size_t size() const;
    bool isView() const { return locate != nullptr; }
    // Whether this is a view of an object that ended.
    bool hasEnded() const { return locate && !viewed; }

private:
    void forgetViewed() { viewed = nullptr; }

    std::vector<unsigned char> owned;
    void* viewed = nullptr;
    Locate locate = nullptr;
    Followed<&ScriptBytes::forgetViewed> viewedEnd{this};
};

template <>
struct ScriptClassOf<ScriptBytes> {
    static constexpr char name[] = "ScriptBytes";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Pushes `bytes` in a new handle that owns them.
void pushBytes(lua_State* L, std::vector<unsigned char> bytes);
// Pushes a view of the bytes that `locate` finds in the object of the live handle at
// `objectIndex`, or nil when it finds none now.
void pushByteView(lua_State* L, int objectIndex, ScriptBytes::Locate locate);

// The bytes of the handle at `index`, raising the argument error unless it holds at least
// `needed` of them (a view of an object that ended holds none); null for nil when
// `nilAllowed`.
const ScriptBytes* checkBytes(lua_State* L, int index, std::size_t needed, bool nilAllowed);

// What a raw data parameter may point at: room for one value of `size` bytes, aligned to
// `alignment`. A real may also live in a vector (its x); an untyped pointer, which members
// only keep and hand back (user data), may be any live handle.
struct DataPlace {
    enum class Kind { Untyped, Real, Other };
    Kind kind;
    std::size_t size;
    std::size_t alignment;
};

template <class Data>
constexpr DataPlace dataPlaceOf()
{
    if constexpr (std::is_void_v<Data>)
        return {DataPlace::Kind::Untyped, 1, 1};
    else
        return {
            std::is_same_v<Data, double> ? DataPlace::Kind::Real : DataPlace::Kind::Other, sizeof(Data), alignof(Data)};
}

// The address of the place at `index`, raising the argument error unless it is a live byte
// handle with room for the value, or one of the other places `place` allows.
void* checkDataPlace(lua_State* L, int index, DataPlace place);
// The same without errors: null for anything that is not such a place.
void* optionalDataPlace(lua_State* L, int index, DataPlace place);

// The address a raw data parameter receives from the handle at `index`, once checked: the
// bytes of a byte handle, else the word of the handle; null for anything else.
void* dataAddressAt(lua_State* L, int index);

} // namespace Korvid::Script
