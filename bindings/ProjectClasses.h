/*
 * Describes each class to the script binder at compile time: its script name, its base and two
 * rules on who deletes its objects. The Base entries form chains, so freetype_automaton leads
 * through type_automaton and automaton to EventHandler. Most classes are deleted through the
 * owning handle and when that handle is collected; TypeScene and the two echoes follow other
 * rules. The binding sources refer to these records through the class itself, as in
 * scriptClass<automaton>.
 */
#pragma once

#include "KorvcoreClasses.h"
#include "program.h"

// The classes of the module Project as scripts know them: the game shell's bridge, automata,
// echoes, script arrays, pixel buffers and character grid.
class EntityArray;
// Declarations are enough here, since the records only name these types. Sources that construct,
// delete or take member pointers need the full class headers.
class NumberArray;
class SceneEcho;
class ScreenEcho;
class StringArray;
class TypeScene;
class VectorArray;
class freetype_automaton;
class gfxcontainer;
class project_bridge;
class type_automaton;

namespace Korvid::Script {

// Has no base, so only handles of this exact class describe a bridge.
template <>
struct ScriptClassOf<project_bridge> {
    static constexpr char name[] = "project_bridge";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Types derived from automaton repeat both deletion rules in their own records; a change here does
// not reach them.
template <>
struct ScriptClassOf<automaton> {
    static constexpr char name[] = "automaton";
    using Base = EventHandler;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// An automaton's position in the frame loop's list, as its `anchor` field holds it.
template <>
struct ScriptClassOf<automaton_list::iterator> {
    static constexpr char name[] = "automaton_anchor";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // The anchor is a field inside an automaton, so a handle to one can point into a larger
    // object. gfxcontainer is the only other class here with this mark.
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<type_automaton> {
    static constexpr char name[] = "type_automaton";
    using Base = automaton;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<freetype_automaton> {
    static constexpr char name[] = "freetype_automaton";
    using Base = type_automaton;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<gfxcontainer> {
    static constexpr char name[] = "gfxcontainer";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Collecting a handle leaves the scene alive. That fits the row lists, none of which has an entry
// to construct or delete a TypeScene.
template <>
struct ScriptClassOf<TypeScene> {
    static constexpr char name[] = "TypeScene";
    using Base = Scene;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// A collected handle deletes the echo unless it is listed, while an explicit delete may come
// through any handle and not just the owning one.
template <>
struct ScriptClassOf<ScreenEcho> {
    static constexpr char name[] = "ScreenEcho";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Uses the same rules as ScreenEcho but descends from SceneEntity, so the two echoes share no echo
// base.
template <>
struct ScriptClassOf<SceneEcho> {
    static constexpr char name[] = "SceneEcho";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// The four array classes have identical rules and no base, so none of them stands in for another.
template <>
struct ScriptClassOf<NumberArray> {
    static constexpr char name[] = "NumberArray";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<StringArray> {
    static constexpr char name[] = "StringArray";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<EntityArray> {
    static constexpr char name[] = "EntityArray";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<VectorArray> {
    static constexpr char name[] = "VectorArray";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

} // namespace Korvid::Script
