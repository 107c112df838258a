/*
 * Gives Lua scripts the tree of ObjectEntry nodes and the binary reader and writer that work with
 * it. objectRows pairs each script name with a C function, and nearly all of these come from
 * binder templates that take a member pointer. addNamedChild is written by hand because it has to
 * allocate a node and pass it to a parent, and dispose says how an entry that belongs to a script
 * is freed.
 */
#include "KorvBinaryObjects.h"
#include "KorvObject.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

#include <memory>

namespace Korvid::Script {

// An entry a script made goes with its subtree.
void ScriptClassOf<ObjectEntry>::dispose(void* word)
{
    auto* entry = fromWord<ObjectEntry>(word);
    // Clear needs a live entry, so it comes before delete; the other order would call a method on
    // freed memory.
    entry->Clear();
    delete entry;
}

} // namespace Korvid::Script

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// `ObjectEntry_addChild(entry, name)`: appends a new, empty container child of that name and
// gives a borrowed handle of it.
int addNamedChild(lua_State* L)
{
    ScriptHandle* parent = checkHandle(L, 1, &scriptClass<ObjectEntry>);
    // Both arguments are checked before the child is allocated, so a call refused here leaves
    // nothing to free.
    checkArgument<String>(L, 2);
    return guarded(L, [parent](lua_State* L) {
        // The unique_ptr frees the child if setting its name throws.
        auto child = std::make_unique<ObjectEntry>();
        child->type = ENTRY_CONTAINER;
        child->name = argument<String>(L, 2);
        // release() hands the bare pointer to the parent's tree. No ownResult follows, unlike in
        // the renderer's createTexture, so the script's handle does not own the child.
        return pushResult(L, fromWord<ObjectEntry>(parent->word)->addChild(child.release()));
    });
}

} // namespace

// Names follow the pattern Class, Class_get_field, Class_set_field, Class_method and delete_Class.
// The null pair marks the end of the list, so new rows go above it.
const luaL_Reg objectRows[] = {
    {"ObjectEntry", construct<ObjectEntry>},
    {"ObjectEntry_get_type", get<&ObjectEntry::type>},
    {"ObjectEntry_set_type", set<&ObjectEntry::type>},
    {"ObjectEntry_get_name", get<&ObjectEntry::name>},
    {"ObjectEntry_set_name", set<&ObjectEntry::name>},
    {"ObjectEntry_get_NumberVal", get<&ObjectEntry::NumberVal>},
    {"ObjectEntry_set_NumberVal", set<&ObjectEntry::NumberVal>},
    {"ObjectEntry_get_intVal", get<&ObjectEntry::intVal>},
    {"ObjectEntry_set_intVal", set<&ObjectEntry::intVal>},
    {"ObjectEntry_get_stringVal", get<&ObjectEntry::stringVal>},
    {"ObjectEntry_set_stringVal", set<&ObjectEntry::stringVal>},
    {"ObjectEntry_get_boolVal", get<&ObjectEntry::boolVal>},
    {"ObjectEntry_set_boolVal", set<&ObjectEntry::boolVal>},
    {"ObjectEntry_get_length", get<&ObjectEntry::length>},
    {"ObjectEntry_set_length", set<&ObjectEntry::length>},
    {"ObjectEntry_addChild", addNamedChild},
    {"ObjectEntry_Clear", method<&ObjectEntry::Clear>},
    {"ObjectEntry_getTypedName", method<&ObjectEntry::getTypedName>},
    {"ObjectEntry_setTypedName", method<&ObjectEntry::setTypedName>},
    {"delete_ObjectEntry", destroy<ObjectEntry>},
    {"BinaryObjectReader", constructWith<BinaryObjectReader, namesFile<0>, String, Object*>},
    {"BinaryObjectReader_get_success", get<&BinaryObjectReader::success>},
    {"BinaryObjectReader_set_success", set<&BinaryObjectReader::success>},
    {"delete_BinaryObjectReader", destroy<BinaryObjectReader>},
    {"BinaryObjectWriter", construct<BinaryObjectWriter, Object*>},
    {"BinaryObjectWriter_addKey", method<&BinaryObjectWriter::addKey>},
    {"BinaryObjectWriter_getKeyIndex", method<&BinaryObjectWriter::getKeyIndex>},
    {"BinaryObjectWriter_parseKeysFromObjectEntry", method<&BinaryObjectWriter::parseKeysFromObjectEntry>},
    {"BinaryObjectWriter_writeEntryToFile", method<&BinaryObjectWriter::writeEntryToFile>},
    {"BinaryObjectWriter_writeToFile", saveMethod<&BinaryObjectWriter::writeToFile>},
    {"delete_BinaryObjectWriter", destroy<BinaryObjectWriter>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
