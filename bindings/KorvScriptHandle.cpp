#include "KorvScriptHandle.h"

#include "KorvRegistryTable.h"
#include "KorvScriptHandleCache.h"
#include "KorvScriptOwnership.h"
#include "KorvScriptRecords.h"

#include <cstddef>
#include <map>
#include <new>
#include <vector>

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

// Makes the record that finishedHandleOf gives for `scriptClass`.
ScriptHandle* makeFinishedHandle(const ScriptClass* scriptClass) noexcept
{
    static std::map<const ScriptClass*, ScriptHandle> finished;
    static ScriptHandle classless{nullptr, &rawDataClass, LifeLink{clearHandle}, false, false, false};
    try {
        return scriptClass->finishedHandle =
                   &finished
                        .try_emplace(
                            scriptClass, ScriptHandle{nullptr, scriptClass, LifeLink{clearHandle}, false, false, false})
                        .first->second;
    } catch (const std::bad_alloc&) {
        return &classless;
    }
}

// The record of every handle of `scriptClass` whose own record went back: cleared, linked nowhere,
// it still tells the handle's class. The class keeps it once made.
inline ScriptHandle* finishedHandleOf(const ScriptClass* scriptClass) noexcept
{
    if (ScriptHandle* finished = scriptClass->finishedHandle)
        return finished;
    return makeFinishedHandle(scriptClass);
}

static_assert(sizeof(ScriptHandle) <= ScriptRecords::recordSize, "a handle fits a record");
static_assert(alignof(ScriptHandle) <= ScriptRecords::recordAlignment, "a record is aligned for a handle");

// Unlinks the handle and clears the views into the script's own copy.
void unlink(ScriptHandle* handle)
{
    if (handle->life.isLinked())
        ObjectLife::unwatchLife(&handle->life);
    else if (handle->life.next)
        ObjectLife::endList(handle->life.next);
}

void orphanHandle(void* record)
{
    unlink(static_cast<ScriptHandle*>(record));
}

// Gives the record in `box`, unlinked, back: the box holds its class's null record from then on.
void giveRecordBack(HandleBox* box)
{
    if (!box || !box->records)
        return;
    ScriptHandle* handle = box->handle;
    box->handle = finishedHandleOf(handle->scriptClass);
    box->records->giveBack(handle);
    box->records = nullptr;
}

// A record of a handle of `word` of exactly `scriptClass`, taken from `records`, L's, that
// follows its object: made without allocating in L, so that no collector step (and no finalizer
// it runs) comes between the read of `word` and the start of following it. Should L raise before
// a userdata holds the record (see boxHandle), it stays taken until the interpreter closes,
// which orphans it.
ScriptHandle* followingRecord(lua_State* L, ScriptRecords& records, void* word, const ScriptClass* scriptClass)
{
    void* record = records.take(orphanHandle);
    if (!record)
        luaL_error(L, "not enough memory");
    auto* handle = new (record) ScriptHandle{nullptr, scriptClass, LifeLink{clearHandle}, false, false, false};
    adoptWord(handle, isClosing(L) ? nullptr : word);
    return handle;
}

// Pushes a userdata that holds `handle`, a record taken from `records` (found before, so they are
// older). Its making may start a collector step: a finalizer that ends the object then clears
// the handle.
void boxHandle(lua_State* L, ScriptRecords& records, ScriptHandle* handle)
{
    auto* box = static_cast<HandleBox*>(lua_newuserdata(L, sizeof(HandleBox)));
    box->handle = handle;
    box->records = &records;
    handle->box = box;
}

// A handle of `word` of exactly `scriptClass`, whose record is taken from `records`, L's, and
// follows its object before the userdata is made.
inline ScriptHandle* newHandle(lua_State* L, ScriptRecords& records, void* word, const ScriptClass* scriptClass)
{
    ScriptHandle* handle = followingRecord(L, records, word, scriptClass);
    boxHandle(L, records, handle);
    return handle;
}

inline ScriptHandle* newHandle(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    return newHandle(L, ScriptRecords::of(L), word, scriptClass);
}

// L's records, found through `near`, a handle whose userdata L reaches, where it holds a record.
ScriptRecords& recordsNear(lua_State* L, const ScriptHandle* near)
{
    if (near && near->box && near->box->records)
        return *near->box->records;
    return ScriptRecords::of(L);
}

// The handle tables of a class: the owned one, whose collector entry may delete the object, the
// borrowed one and one without a collector.
enum class TableKind { Owned, Borrowed, Uncollected };
constexpr int handleTableKinds = 3;

// The classes in the order they were numbered: class number n at n - 1.
std::vector<const ScriptClass*>& numberedClasses()
{
    static std::vector<const ScriptClass*> classes;
    return classes;
}

void number(const ScriptClass* scriptClass)
{
    numberedClasses().push_back(scriptClass);
    scriptClass->tableNumber = static_cast<int>(numberedClasses().size());
}

// The registry key of a handle table of the class.
inline int keyOf(const ScriptClass* scriptClass, TableKind table)
{
    if (!scriptClass->tableNumber)
        number(scriptClass);
    return firstHandleTableKey - handleTableKinds * (scriptClass->tableNumber - 1) - static_cast<int>(table);
}

// Pushes a table for borrowed handles of the class, with `collector` (if any) as its "__gc".
void makeBorrowedTable(lua_State* L, const ScriptClass* scriptClass, lua_CFunction collector)
{
    lua_createtable(L, 0, 4);
    protectMetatable(L);
    // Borrowed handles index as the class's owned ones do, to which the class library may
    // give properties.
    pushHandleTable(L, scriptClass);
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
    pushRegistryTable(L, keyOf(scriptClass, TableKind::Borrowed),
        [scriptClass](lua_State* L) { makeBorrowedTable(L, scriptClass, forgetHandle); });
}

// A borrowed table without a collector, for handles whose record goes back otherwise: the kept
// views of fields (see ScriptHandleCache) and cleared handles. A collector would only cost its
// call and keep the handle for another cycle.
void pushUncollectedTable(lua_State* L, const ScriptClass* scriptClass)
{
    pushRegistryTable(L, keyOf(scriptClass, TableKind::Uncollected),
        [scriptClass](lua_State* L) { makeBorrowedTable(L, scriptClass, nullptr); });
}

// The slot where linkToEndOf(link, owner) links: the front of the list of the object `owner`
// is a handle of, the place after a view in the list it is linked in, or the front of the views
// of the script's own copy; null when that links nowhere.
LifeLink** endSlotOf(const ScriptHandle& owner)
{
    if (owner.view)
        return owner.life.isLinked() ? &owner.life.next : nullptr;
    if (!owner.word)
        return nullptr;
    if (owner.scriptClass->announcesEnd)
        return &owner.scriptClass->lifeOf(owner.word)->watcherList();
    return owner.owned ? &owner.life.next : nullptr;
}

// The view of the field `word` of `scriptClass` cleared with the object of `owner`, if one is
// linked where `owner` links views; moves it to the front there, where the next read of the
// field finds it first.
ScriptHandle* findFieldView(const ScriptHandle& owner, const void* word, const ScriptClass* scriptClass)
{
    LifeLink** slot = endSlotOf(owner);
    for (LifeLink* link = slot ? *slot : nullptr; link; link = link->next) {
        if (link->ended != clearHandle)
            continue;
        ScriptHandle* view = handleOfLink(link);
        if (view->field && view->word == word && view->scriptClass == scriptClass) {
            if (link != *slot)
                ObjectLife::linkAt(link, *slot);
            return view;
        }
    }
    return nullptr;
}

// Whether the script may be handed one borrowed handle of an object of the class every time: delete_
// through any of its handles deletes the object, so no script lets go of one such handle alone.
bool sharesBorrowedHandles(const ScriptClass* scriptClass)
{
    return scriptClass->announcesEnd && scriptClass->deletedThrough == DeletedThrough::AnyHandle;
}

// Pushes a borrowed handle that holds `handle`, a record of L's; keeps it where its class shares
// borrowed handles.
void pushNewBorrowed(lua_State* L, ScriptHandle* handle)
{
    boxHandle(L, ScriptRecords::of(L), handle);
    pushBorrowedTable(L, handle->scriptClass);
    lua_setmetatable(L, -2);
    if (sharesBorrowedHandles(handle->scriptClass))
        ScriptHandleCache::keep(L);
}

// Pushes the borrowed handle kept for `word`, the object of a `scriptClass` that announces its
// end, and says so, where the script may be handed that one again; else pushes nothing.
bool pushKeptBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    const ScriptHandle* kept = ScriptHandleCache::pushKept(L, word);
    if (ScriptHandleCache::follows(kept, word) && !kept->field && kept->scriptClass->derivesFrom(scriptClass)
        && sharesBorrowedHandles(kept->scriptClass))
        return true;
    lua_pop(L, 1);
    return false;
}

// Gives the value at `index` (an index from the bottom) the handle table of `tableClass`.
void setHandleTable(lua_State* L, int index, const ScriptClass* tableClass)
{
    pushHandleTable(L, tableClass);
    lua_setmetatable(L, index);
}

// Makes `view` a view of the object of `owner`, unless its class announces its own end or the
// script owns it. An owner cleared meanwhile (a finalizer that the making of the view ran
// deleted its object) clears the view.
void linkAsView(ScriptHandle* view, const ScriptHandle* owner)
{
    if (!view->word || view->owned || view->scriptClass->announcesEnd || !owner)
        return;
    if (!owner->word) {
        view->word = nullptr;
        return;
    }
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

void keepObjectFieldKey(lua_State* L)
{
    lua_pushliteral(L, "__ptr");
    lua_rawseti(L, LUA_REGISTRYINDEX, objectFieldKey);
}

void pushObjectField(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, objectFieldKey);
    if (lua_type(L, -1) != LUA_TSTRING) {
        // An interpreter that opened no module yet keeps the key now.
        lua_pop(L, 1);
        keepObjectFieldKey(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, objectFieldKey);
    }
    lua_rawget(L, index);
}

ScriptHandle* handleOfObject(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    pushObjectField(L, index);
    void* block = lua_touserdata(L, -1);
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_objlen(L, -1) != sizeof(HandleBox)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_replace(L, index);
    return static_cast<HandleBox*>(block)->handle;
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
    if (word && scriptClass->announcesEnd && pushKeptBorrowed(L, word, scriptClass))
        return;
    pushNewBorrowed(L, followBorrowed(L, word, scriptClass));
}

ScriptHandle* followBorrowed(lua_State* L, void* word, const ScriptClass* scriptClass)
{
    return followingRecord(L, ScriptRecords::of(L), word, classOfObject(scriptClass, word));
}

void pushFollowed(lua_State* L, ScriptHandle* followed, const ScriptClass* scriptClass)
{
    if (followed->word && scriptClass->announcesEnd && pushKeptBorrowed(L, followed->word, scriptClass)) {
        unlink(followed);
        ScriptRecords::of(L).giveBack(followed);
        return;
    }
    pushNewBorrowed(L, followed);
}

void pushFollowedList(lua_State* L, const std::vector<ScriptHandle*>& followed, const ScriptClass* scriptClass)
{
    lua_createtable(L, static_cast<int>(followed.size()), 0);
    int key = 0;
    for (ScriptHandle* handle : followed) {
        pushFollowed(L, handle, scriptClass);
        lua_rawseti(L, -2, ++key);
    }
}

void pushView(lua_State* L, void* word, const ScriptClass* scriptClass, int ownerIndex)
{
    const ScriptHandle* owner = toHandle(L, ownerIndex);
    const ScriptHandle* kept = owner ? findFieldView(*owner, word, scriptClass) : nullptr;
    if (kept && ScriptHandleCache::pushKeptView(L, kept))
        return;
    ScriptHandle* view = newHandle(L, recordsNear(L, owner), word, classOfObject(scriptClass, word));
    // The owner is read again: a finalizer that making the view ran may have deleted its object,
    // and with it given the owner's record back.
    linkAsView(view, toHandle(L, ownerIndex));
    view->field = true;
    ScriptHandleCache::keepView(L, view);
    if (view->viewSlot)
        pushUncollectedTable(L, view->scriptClass);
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
    if (link == &handle->life)
        return;
    if (LifeLink** slot = endSlotOf(*handle))
        ObjectLife::linkAt(link, *slot);
    else if (handle->view)
        ObjectLife::unwatchLife(link);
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
    // Before the table is pushed, which may raise: the handle's collector deletes nothing now.
    handle->owned = false;
    index = absoluteIndex(L, index);
    pushBorrowedTable(L, handle->scriptClass);
    lua_setmetatable(L, index);
}

void dropCollector(lua_State* L, int index, const ScriptHandle* handle)
{
    if (handle->word || handle->life.isLinked() || handle->life.next)
        return;
    index = absoluteIndex(L, index);
    pushUncollectedTable(L, handle->scriptClass);
    lua_setmetatable(L, index);
    giveRecordBack(handle->box);
}

void* takeWord(ScriptHandle* handle)
{
    void* word = handle->word;
    handle->word = nullptr;
    unlink(handle);
    return word;
}

bool collectsOwnHandle(lua_State* L, lua_CFunction collector)
{
    if (!lua_getmetatable(L, 1))
        return false;
    lua_pushliteral(L, "__gc");
    lua_rawget(L, -2);
    const bool own = lua_tocfunction(L, -1) == collector;
    lua_pop(L, 2);
    return own;
}

void releaseHandle(HandleBox* box)
{
    if (!box->records)
        return;
    unlink(box->handle);
    giveRecordBack(box);
}

void releaseHandle(lua_State* L, int index)
{
    if (HandleBox* box = boxAt(L, index))
        releaseHandle(box);
}

int forgetHandle(lua_State* L)
{
    releaseHandle(L, 1);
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

void pushHandleTable(lua_State* L, const ScriptClass* tableClass)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, keyOf(tableClass, TableKind::Owned));
}

std::map<const void*, const ScriptClass*> classesOfHandleTables(lua_State* L)
{
    std::map<const void*, const ScriptClass*> classes;
    for (const ScriptClass* scriptClass : numberedClasses()) {
        pushHandleTable(L, scriptClass);
        if (lua_istable(L, -1))
            classes.emplace(lua_topointer(L, -1), scriptClass);
        lua_pop(L, 1);
    }
    return classes;
}

void rememberHandleTable(lua_State* L, const ScriptClass* tableClass)
{
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, keyOf(tableClass, TableKind::Owned));
}

} // namespace Korvid::Script
