#pragma once

#include "KorvObjectLife.h"
#include "KorvScriptOwner.h"

#include <type_traits>
#include <typeinfo>

namespace Korvid::Script {

struct ScriptHandle;

// The class a handle carries after its word. Classes link to their script base, so a handle
// of a derived class passes where its base is expected; a polymorphic class can also tell the
// class of the complete object, so a handle pushed as a base can be narrowed on demand.
struct ScriptClass {
    const char* name;
    const ScriptClass* parent;
    const std::type_info* type;
    // Null for classes without virtual operations.
    const std::type_info* (*dynamicType)(void* word);
    // Whether its objects announce their end (see KorvObjectLife.h), so handles can follow it,
    // and the part of an object that does; null for a class whose objects do not (see
    // ScriptClassOf).
    bool announcesEnd;
    ObjectLife* (*lifeOf)(void* word);
    // Who deletes its objects (see KorvScriptOwner.h).
    DeletedThrough deletedThrough;
    WhenCollected whenCollected;
    // How the bindings delete an object of the class, where it is not a plain delete: the
    // class's own, or the nearest base's (see disposerOf).
    void (*dispose)(void* word);
    // Numbers the class's handle tables in the registry (see KorvScriptHandle.cpp); given on
    // first use, the same in every interpreter.
    mutable int tableNumber = 0;
    // The record shared by the class's handles that gave their own back (see finishedHandleOf);
    // made on first use.
    mutable ScriptHandle* finishedHandle = nullptr;

    bool derivesFrom(const ScriptClass* ancestor) const
    {
        for (const ScriptClass* c = this; c; c = c->parent) {
            if (c == ancestor)
                return true;
        }
        return false;
    }
};

// Every class type that appears in a bound signature is declared once by specialising this
// template with `name` (the script name), `Base` (its script base class, or void) and who
// deletes its objects (see KorvScriptOwner.h):
//     template <> struct ScriptClassOf<Vertex> {
//         static constexpr char name[] = "Vertex";
//         using Base = Vector3;
//         static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
//         static constexpr WhenCollected whenCollected = WhenCollected::Kept;
//     };
// A class whose objects the bindings delete in a way of their own declares it too:
//         static void dispose(void* word);
// A class whose objects do not announce their end (no ObjectLife) declares what it is instead:
// a value, whose handles are the script's own copies, or a part (a third-party object, a part of
// an engine object) that scripts reach only as views into an object that announces its end:
//         static constexpr bool valueOrPart = true;
template <class T>
struct ScriptClassOf;

namespace Detail {

template <class T, class Base = typename ScriptClassOf<T>::Base>
struct RootOf {
    using type = typename RootOf<Base>::type;
};

template <class T>
struct RootOf<T, void> {
    using type = T;
};

template <class T>
using ChainRoot = typename RootOf<T>::type;

} // namespace Detail

// The class whose address a handle's word holds: `KorvBase` for the engine's classes, reached
// through the topmost script base (for a Vertex, the part of its Vector3), otherwise that
// topmost script base.
template <class T>
using ScriptRoot =
    std::conditional_t<std::is_base_of_v<KorvBase, Detail::ChainRoot<T>>, KorvBase, Detail::ChainRoot<T>>;

template <class T>
void* toWord(const T* object)
{
    return static_cast<ScriptRoot<T>*>(static_cast<Detail::ChainRoot<T>*>(const_cast<T*>(object)));
}

template <class T>
T* fromWord(void* word)
{
    return static_cast<T*>(static_cast<Detail::ChainRoot<T>*>(static_cast<ScriptRoot<T>*>(word)));
}

namespace Detail {

template <class T>
const std::type_info* dynamicTypeOf(void* word)
{
    return &typeid(*fromWord<T>(word));
}

template <class T>
ObjectLife* lifeOfWord(void* word)
{
    return fromWord<T>(word);
}

template <class T, class = void>
struct IsValueOrPart : std::false_type {
};

template <class T>
struct IsValueOrPart<T, std::void_t<decltype(ScriptClassOf<T>::valueOrPart)>>
    : std::bool_constant<ScriptClassOf<T>::valueOrPart> {
};

template <class T, class = void>
struct DisposeOf {
    static constexpr void (*value)(void*) = nullptr;
};

template <class T>
struct DisposeOf<T, std::void_t<decltype(&ScriptClassOf<T>::dispose)>> {
    static constexpr void (*value)(void*) = &ScriptClassOf<T>::dispose;
};

template <class T>
constexpr ScriptClass makeScriptClass();

} // namespace Detail

// The one class record of T, shared by every module that binds or passes T.
template <class T>
inline constexpr ScriptClass scriptClass = Detail::makeScriptClass<T>();

namespace Detail {

template <class T>
constexpr ScriptClass makeScriptClass()
{
    using Base = typename ScriptClassOf<T>::Base;
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>, "a script base must be a base class");
    const ScriptClass* parent = nullptr;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_same_v<ScriptRoot<T>, ScriptRoot<Base>>, "a class and its script base share one word");
        parent = &scriptClass<Base>;
    }
    const std::type_info* (*dynamic)(void*) = nullptr;
    if constexpr (std::is_polymorphic_v<T>)
        dynamic = &dynamicTypeOf<T>;
    constexpr bool announcesEnd = std::is_base_of_v<ObjectLife, T>;
    static_assert(
        announcesEnd != IsValueOrPart<T>::value, "a class either announces its end or is declared a value or part");
    ObjectLife* (*lifeOf)(void*) = nullptr;
    if constexpr (announcesEnd)
        lifeOf = &lifeOfWord<T>;
    return ScriptClass{ScriptClassOf<T>::name, parent, &typeid(T), dynamic, announcesEnd, lifeOf,
        ScriptClassOf<T>::deletedThrough, ScriptClassOf<T>::whenCollected, DisposeOf<T>::value};
}

} // namespace Detail

// The way the bindings delete an object of the class: its own dispose or the nearest base's;
// null for a plain delete.
inline void (*disposerOf(const ScriptClass* scriptClass))(void*)
{
    for (const ScriptClass* c = scriptClass; c; c = c->parent) {
        if (c->dispose)
            return c->dispose;
    }
    return nullptr;
}

// Makes the class and its bases known to dynamic narrowing; the module opening does it for
// every class with a handle table.
void registerScriptClass(const ScriptClass* scriptClass);

// The registered class of the complete object behind a word of a polymorphic class, or the
// nearest registered base of it; null when the class has no virtual operations.
const ScriptClass* completeClassOf(const ScriptClass* scriptClass, void* word);

} // namespace Korvid::Script
