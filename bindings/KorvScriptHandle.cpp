#include "KorvScriptHandle.h"

#include "KorvRegistryTable.h"
#include "KorvScriptHandleCache.h"
#include "KorvScriptOwnership.h"

#include <cstddef>

namespace Korvid::Script {

const ScriptClass rawDataClass{"data", nullptr, &typeid(void), nullptr, false, nullptr, DeletedThrough::OwnHandle,
    WhenCollected::Deleted, nullptr};

namespace {

int raiseClassError(lua_State* L, int index, const ScriptClass* expected, const char* got)
{
    return luaL_argerror(L, index, lua_pushfstring(L, "%s expected, got %s", expected->name, got));
}

// The handle at `index`; raises the argument error for anything that is not one.
ScriptHandle* requireHandle(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = toHandle(L, index);
    if (handle)
        return handle;
    if (lua_type(L, index) != LUA_TUSERDATA)
        luaL_typerror(L, index, "userdata");
    raiseClassError(L, index, expected, "userdata");
    return nullptr;
}

int absoluteIndex(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// The class a handle of `word` is pushed as: that of the complete object where it is known.
const ScriptClass* classOfObject(const ScriptClass* scriptClass, void* word)
{
    const ScriptClass* complete = completeClassOf(scriptClass, word);
    return complete && complete->derivesFrom(scriptClass) ? complete : scriptClass;
}

ScriptHandle* handleOfLink(LifeLink* link)
{
    return reinterpret_cast<ScriptHandle*>(reinterpret_cast<char*>(link) - offsetof(ScriptHandle, life));
}

void clearHandle(LifeLink* link)
{
    handleOfLink(link)->word = nullptr;
}

// A handle of `word` of exactly `scriptClass`.
inline ScriptHandle* newHandle(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    auto* handle = static_cast<ScriptHandle*>(lua_newuserdata(L, sizeof(ScriptHandle)));
    *handle = ScriptHandle{nullptr, scriptClass, LifeLink{clearHandle}, LifeList{}, false, false, false};
    adoptWord(handle, isClosing(L) ? nullptr : word);
    return handle;
}

// The borrowed table of a class is keyed by its name text, its owned table by the class, the
// table of its kept field views by the address of the class's parent entry: inside the class
// record, that is no other class nor any text.
const void* borrowedTableKey(const ScriptClass* scriptClass)
{
    return scriptClass->name;
}

const void* keptViewTableKey(const ScriptClass* scriptClass)
{
    return &scriptClass->parent;
}

// Pushes a table for borrowed handles of the class, with `collector` (if any) as its "__gc".
void makeBorrowedTable(lua_State* L, const ScriptClass* scriptClass, lua_CFunction collector)
{
    lua_createtable(L, 0, 2);
    // Borrowed handles index as the class's owned ones do, to which the class library may
    // give properties.
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(scriptClass));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__index");
        lua_setfield(L, -3, "__index");
        lua_getfield(L, -1, "__newindex");
        lua_setfield(L, -3, "__newindex");
        lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        pushMethodTable(L, scriptClass);
        lua_setfield(L, -2, "__index");
    }
    if (!collector)
        return;
    lua_pushcfunction(L, collector);
    lua_setfield(L, -2, "__gc");
}

void pushBorrowedTable(lua_State* L, const ScriptClass* scriptClass)
{
    pushRegistryTable(L, borrowedTableKey(scriptClass),
        [scriptClass](lua_State* L) { makeBorrowedTable(L, scriptClass, forgetHandle); });
}

// The table of the kept views of fields: a borrowed table without a collector, for a kept view
// is unlinked before it can be collected (see ScriptHandleCache), and a collector would only
// cost its call and keep the view for another cycle.
void pushKeptViewTable(lua_State* L, const ScriptClass* scriptClass)
{
    pushRegistryTable(
        L, keptViewTableKey(scriptClass), [scriptClass](lua_State* L) { makeBorrowedTable(L, scriptClass, nullptr); });
}

// The list that linkToEndOf(link, owner) links into: that of the object `owner` is a handle
// or a view of, or the views of the script's own copy; null when that links nowhere.
LifeList* listOfEndOf(const ScriptHandle& owner)
{
    if (owner.view || owner.scriptClass->announcesEnd)
        return owner.life.list;
    return &owner.views;
}

// The view of the field `word` of `scriptClass` cleared with the object of `owner`, if one is
// linked; moves it to the front of the list, where the next read of the field finds it first.
ScriptHandle* findFieldView(const ScriptHandle& owner, const void* word, const ScriptClass* scriptClass)
{
    LifeList* list = listOfEndOf(owner);
    for (LifeLink* link = list ? list->first : nullptr; link; link = link->next) {
        if (link->ended != clearHandle)
            continue;
        ScriptHandle* view = handleOfLink(link);
        if (view->field && view->word == word && view->scriptClass == scriptClass) {
            if (link != list->first)
                ObjectLife::link(link, *list);
            return view;
        }
    }
    return nullptr;
}

// Links `link` into the list that `other` is linked in; leaves it out when `other` is out.
void linkBeside(LifeLink* link, const LifeLink* other)
{
    if (link == other)
        return;
    ObjectLife::unwatchLife(link);
    if (other->list)
        ObjectLife::link(link, *other->list);
}

// Whether the script may be handed one borrowed handle of an object of the class every time: delete_
// through any of its handles deletes the object, so no script lets go of one such handle alone.
bool sharesBorrowedHandles(const ScriptClass* scriptClass)
{
    return scriptClass->announcesEnd && scriptClass->deletedThrough == DeletedThrough::AnyHandle;
}

ScriptHandle* pushNewBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    ScriptHandle* handle = newHandle(L, word, classOfObject(scriptClass, word));
    pushBorrowedTable(L, handle->scriptClass);
    lua_setmetatable(L, -2);
    return handle;
}

// Gives the value at `index` (an index from the bottom) the handle table of `tableClass`.
void setHandleTable(lua_State* L, int index, const ScriptClass* tableClass)
{
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, index);
}

// Makes `view` a view of the object of `owner`, unless its class announces its own end.
void linkAsView(ScriptHandle* view, const ScriptHandle* owner)
{
    if (!view->word || view->scriptClass->announcesEnd || !owner || !owner->word)
        return;
    view->view = true;
    linkToEndOf(&view->life, owner);
}

// Whether the handle may stand for `expected`; narrows a base-class handle to its object's
// class when that class derives from `expected`.
bool acceptsClass(ScriptHandle* handle, const ScriptClass* expected)
{
    if (handle->scriptClass->derivesFrom(expected))
        return true;
    if (!expected->derivesFrom(handle->scriptClass))
        return false;
    const ScriptClass* complete = completeClassOf(handle->scriptClass, handle->word);
    if (!complete || !complete->derivesFrom(expected))
        return false;
    handle->scriptClass = complete;
    return true;
}

} // namespace

ScriptHandle* handleOfObject(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    lua_pushliteral(L, "__ptr");
    lua_rawget(L, index);
    void* block = lua_touserdata(L, -1);
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_objlen(L, -1) != sizeof(ScriptHandle)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_replace(L, index);
    return static_cast<ScriptHandle*>(block);
}

ScriptHandle* handleOfObjectOrSelf(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        luaL_checktype(L, index, LUA_TTABLE);
    lua_pushvalue(L, index);
    ScriptHandle* handle = toHandle(L, -1);
    lua_pop(L, 1);
    return handle;
}

void checkAnyObject(lua_State* L, int index)
{
    if (!toHandle(L, index))
        luaL_checktype(L, index, LUA_TUSERDATA);
}

ScriptHandle* checkHandleSlow(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = requireHandle(L, index, expected);
    if (!handle->word)
        raiseClassError(L, index, expected, "null handle");
    if (!acceptsClass(handle, expected))
        raiseClassError(L, index, expected, handle->scriptClass->name);
    return handle;
}

ScriptHandle* checkOwnHandle(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = checkHandle(L, index, expected);
    // The probe of every entry's checks passes the handles it has.
    if (!handle->owned && !argumentChecksOnly)
        luaL_argerror(L, index, "the object belongs to another owner");
    return handle;
}

ScriptHandle* checkHandleToDeleteSlow(lua_State* L, int index, const ScriptClass* expected, bool exactClass)
{
    ScriptHandle* handle = requireHandle(L, index, expected);
    if (handle->field)
        raiseClassError(L, index, expected, "field of another object");
    if (!handle->word || handle->scriptClass == expected)
        return handle;
    if (exactClass || !acceptsClass(handle, expected))
        raiseClassError(L, index, expected, handle->scriptClass->name);
    return handle;
}

void* optionalWord(lua_State* L, int index, const ScriptClass* expected)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !handle->word || !acceptsClass(handle, expected))
        return nullptr;
    return handle->word;
}

void pushBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    if (!word || !scriptClass->announcesEnd) {
        pushNewBorrowed(L, word, scriptClass);
        return;
    }
    const ScriptHandle* kept = ScriptHandleCache::pushKept(L, word);
    if (ScriptHandleCache::follows(kept, word) && !kept->field && kept->scriptClass->derivesFrom(scriptClass)
        && sharesBorrowedHandles(kept->scriptClass))
        return;
    lua_pop(L, 1);
    if (sharesBorrowedHandles(pushNewBorrowed(L, word, scriptClass)->scriptClass))
        ScriptHandleCache::keep(L);
}

void pushView(lua_State* L, void* word, const ScriptClass* scriptClass, int ownerIndex)
{
    ownerIndex = absoluteIndex(L, ownerIndex);
    const ScriptHandle* owner = toHandle(L, ownerIndex);
    const ScriptHandle* kept = owner ? findFieldView(*owner, word, scriptClass) : nullptr;
    if (kept && ScriptHandleCache::pushKeptView(L, kept))
        return;
    ScriptHandle* view = newHandle(L, word, classOfObject(scriptClass, word));
    linkAsView(view, owner);
    view->field = true;
    ScriptHandleCache::keepView(L, view);
    if (view->viewSlot)
        pushKeptViewTable(L, view->scriptClass);
    else
        pushBorrowedTable(L, view->scriptClass);
    lua_setmetatable(L, -2);
}

void makeView(lua_State* L, int ownerIndex)
{
    ScriptHandle* view = toHandle(L, -1);
    const ScriptHandle* owner = toHandle(L, ownerIndex);
    if (view)
        linkAsView(view, owner);
}

void linkToEndOf(LifeLink* link, const ScriptHandle* handle)
{
    // A view of a view lies in the object that one lies in.
    if (handle->view)
        linkBeside(link, &handle->life);
    else if (handle->word && handle->scriptClass->announcesEnd)
        handle->scriptClass->lifeOf(handle->word)->watchLife(link);
    else if (handle->word && handle->owned)
        ObjectLife::link(link, handle->views);
}

ScriptHandle* pushOwned(lua_State* L, void* word, const ScriptClass* objectClass, const ScriptClass* tableClass)
{
    // A new handle is neither kept nor a view.
    ScriptHandle* handle = newHandle(L, word, objectClass);
    setHandleTable(L, lua_gettop(L), tableClass);
    handle->owned = true;
    return handle;
}

void attachHandleTable(lua_State* L, int index, const ScriptClass* tableClass)
{
    index = absoluteIndex(L, index);
    setHandleTable(L, index, tableClass);
    ScriptHandle* handle = toHandle(L, index);
    if (!handle)
        return;
    ScriptHandleCache::forget(L, handle);
    handle->owned = true;
    if (handle->view) {
        handle->view = handle->field = false;
        ObjectLife::unwatchLife(&handle->life);
    }
}

void adoptWord(ScriptHandle* handle, void* word)
{
    if (!word || !handle->scriptClass->announcesEnd) {
        handle->word = word;
        return;
    }
    // An object whose end was announced is out of the script's reach: its handle is null.
    ObjectLife* life = handle->scriptClass->lifeOf(word);
    if (life->isEnding())
        return;
    handle->word = word;
    life->watchLife(&handle->life);
}

bool isOwned(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    return handle && handle->owned;
}

void disown(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !handle->owned)
        return;
    index = absoluteIndex(L, index);
    pushBorrowedTable(L, handle->scriptClass);
    lua_setmetatable(L, index);
    handle->owned = false;
}

void* takeWord(ScriptHandle* handle)
{
    void* word = handle->word;
    handle->word = nullptr;
    ObjectLife::unwatchLife(&handle->life);
    ObjectLife::endList(handle->views);
    return word;
}

int forgetHandle(lua_State* L)
{
    if (ScriptHandle* handle = toHandle(L, 1)) {
        ObjectLife::unwatchLife(&handle->life);
        ObjectLife::endList(handle->views);
    }
    return 0;
}

void giveUpObject(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    if (!handle || !handle->owned)
        return;
    if (handle->word && handle->scriptClass->announcesEnd)
        disown(L, index);
    else
        takeWord(handle);
}

void pushMethodTable(lua_State* L, const ScriptClass* scriptClass)
{
    lua_pushliteral(L, "Korvid.methods");
    pushStoredTable(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, scriptClass->name);
    pushStoredTable(L, lua_gettop(L) - 1);
    lua_remove(L, -2);
}

void rememberHandleTable(lua_State* L, const ScriptClass* tableClass)
{
    lua_pushlightuserdata(L, const_cast<ScriptClass*>(tableClass));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace Korvid::Script
