/*
 * Gives scripts raw byte buffers that carry their size, and turns script arguments into checked
 * addresses. A record either owns a vector or keeps an object's word with a function that finds
 * its bytes; that function's presence tells the two apart. Both kinds are pushed as owned handles,
 * so collecting the handle deletes the record. The checks first decide whether a handle may serve
 * as a place, then read its address anew.
 */
#include "KorvScriptBytes.h"

#include "KorvScriptBinder.h"
#include "KorvVector2.h"
#include "KorvVector3.h"

#include <cstdint>
#include <utility>

namespace Korvid::Script {

ScriptBytes::ScriptBytes(std::vector<unsigned char> bytes)
    : owned(std::move(bytes))
{
}

ScriptBytes::ScriptBytes(const ScriptHandle* object, Locate locate)
    : viewed(object->word)
    , locate(locate)
{
    // Joins the list of links told when the object ends; forgetViewed then nulls the word, so data
    // and size stop calling locate on it.
    linkToEndOf(viewedEnd.lifeLink(), object);
}

unsigned char* ScriptBytes::data() const
{
    if (!locate)
        return const_cast<unsigned char*>(owned.data());
    return viewed ? static_cast<unsigned char*>(const_cast<void*>(locate(viewed).data)) : nullptr;
}

std::size_t ScriptBytes::size() const
{
    if (!locate)
        return owned.size();
    return viewed ? locate(viewed).size : 0;
}

namespace {

template <class... P>
void pushNewBytes(lua_State* L, P&&... args)
{
    guarded(L, [&](lua_State* L) {
        pushOwned(
            L, toWord(new ScriptBytes(std::forward<P>(args)...)), &scriptClass<ScriptBytes>, &scriptClass<ScriptBytes>);
        return 1;
    });
}

} // namespace

void pushBytes(lua_State* L, std::vector<unsigned char> bytes)
{
    pushNewBytes(L, std::move(bytes));
}

void pushByteView(lua_State* L, int objectIndex, ScriptBytes::Locate locate)
{
    const ScriptHandle* object = toHandle(L, objectIndex);
    // The handle is dereferenced unchecked, so the caller must pass an index that holds one.
    if (!locate(object->word).data)
        lua_pushnil(L);
    else
        pushNewBytes(L, object, locate);
}

const ScriptBytes* checkBytes(lua_State* L, int index, std::size_t needed, bool nilAllowed)
{
    if (nilAllowed && lua_isnoneornil(L, index))
        return nullptr;
    const auto* held = fromWord<ScriptBytes>(checkHandle(L, index, &scriptClass<ScriptBytes>)->word);
    // Tested apart from the size: an ended view has size 0, which would pass when needed is 0.
    if (held->hasEnded())
        luaL_argerror(L, index, "the bytes' object was deleted");
    if (held->size() < needed) {
        luaL_argerror(L, index,
            lua_pushfstring(
                L, "%d bytes needed, the buffer holds %d", static_cast<int>(needed), static_cast<int>(held->size())));
    }
    return held;
}

namespace {

// Vectors are plain reals from x on, so a vector can take a real written at its address.
bool startsWithReal(const ScriptClass* scriptClass)
{
    // Walks the script bases too, so a class derived from Vector3 also counts.
    for (const ScriptClass* c = scriptClass; c; c = c->parent) {
        if (*c->type == typeid(Vector2) || *c->type == typeid(Vector3))
            return true;
    }
    return false;
}

bool holdsValue(const ScriptBytes& bytes, DataPlace place)
{
    // An address ending in 0x4 leaves remainder 4 for alignment 8 and is refused.
    return bytes.size() >= place.size && reinterpret_cast<std::uintptr_t>(bytes.data()) % place.alignment == 0;
}

bool isPlace(const ScriptHandle* handle, DataPlace place)
{
    if (!handle || !handle->word)
        return false;
    // Byte handles are decided here even for untyped places, whose size of 1 refuses an empty
    // buffer or an ended view.
    if (handle->scriptClass == &scriptClass<ScriptBytes>)
        return holdsValue(*fromWord<ScriptBytes>(handle->word), place);
    if (place.kind == DataPlace::Kind::Untyped)
        return true;
    return place.kind == DataPlace::Kind::Real && startsWithReal(handle->scriptClass);
}

} // namespace

void* checkDataPlace(lua_State* L, int index, DataPlace place)
{
    if (!isPlace(toHandle(L, index), place)) {
        // Names the fault: not a byte handle, too few bytes, or a misaligned start.
        checkBytes(L, index, place.size, false);
        // Reached only when checkBytes returned, which leaves alignment as the failed test.
        luaL_argerror(L, index, "the buffer does not start where its kind of value may");
    }
    return dataAddressAt(L, index);
}

void* optionalDataPlace(lua_State* L, int index, DataPlace place)
{
    return isPlace(toHandle(L, index), place) ? dataAddressAt(L, index) : nullptr;
}

void* dataAddressAt(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !handle->word)
        return nullptr;
    if (handle->scriptClass == &scriptClass<ScriptBytes>)
        return fromWord<ScriptBytes>(handle->word)->data();
    return handle->word;
}

} // namespace Korvid::Script
