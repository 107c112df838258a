#pragma once

#include "KorvAdopted.h"
#include "KorvBoundClasses.h"
#include "KorvMade.h"
#include "KorvScriptBytes.h"
#include "KorvScriptHandle.h"
#include "KorvShared.h"
#include "KorvString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>
#include <vector>

// How one declared parameter or result type crosses the script boundary. Every rule lives
// here once; the binder picks them by type.
namespace Korvid::Script {

// An optional parameter: the 0-based position of the parameter in the member's declaration
// and its default (a `const char*` for a String, nullptr for an object).
template <std::size_t Position, class V>
struct OptionalArg {
    static constexpr std::size_t position = Position;
    V value;
};

template <std::size_t Position, class V>
constexpr OptionalArg<Position, V> optional(V value)
{
    return OptionalArg<Position, V>{value};
}

// A text parameter that names a file, by its 0-based position in the member's declaration: it is
// read whole, where other text stops at its first zero byte, so that the file layer refuses a name
// holding one (FileName::namesAFile) instead of opening the file that the bytes before it name.
template <std::size_t Position>
struct FileNameArg {
    static constexpr std::size_t position = Position;
};

// What the row of one entry says of its member's parameters: the optional ones and those naming
// files. Rows refer to a constexpr variable of this type.
template <class... Notes>
struct Defaults {
    std::tuple<Notes...> args;
};

inline constexpr Defaults<> noDefaults{};

// Text that crosses whole both ways, zero bytes included, where a String stops at its first: the
// parameters and results of an entry whose member keeps its texts as data (see wholeTextMethod).
class WholeText : public String {
public:
    using String::String;
    WholeText(const String& text)
        : String(text)
    {
    }
};

// The row of a member whose parameter at `Position` names a file, alone or in defaults(...).
template <std::size_t Position>
inline constexpr Defaults<FileNameArg<Position>> namesFile{};

namespace Detail {

template <class Note>
constexpr std::tuple<Note> notesOf(Note note)
{
    return std::tuple<Note>{note};
}

template <class... Notes>
constexpr std::tuple<Notes...> notesOf(const Defaults<Notes...>& notes)
{
    return notes.args;
}

template <class... Notes>
constexpr Defaults<Notes...> defaultsOf(const std::tuple<Notes...>& notes)
{
    return Defaults<Notes...>{notes};
}

} // namespace Detail

// defaults(namesFile<0>, optional<2>(nullptr)): the notes of one row, in any order.
template <class... Items>
constexpr auto defaults(Items... items)
{
    return Detail::defaultsOf(std::tuple_cat(Detail::notesOf(items)...));
}

namespace Detail {

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

enum class Kind { Real, Integer, Bool, Text, ClassPointer, DataPointer, ClassValue, Adopted, Shared };

template <class V>
struct IsAdopted : std::false_type {
};
template <class T>
struct IsAdopted<Adopted<T>> : std::true_type {
};

template <class V>
struct IsShared : std::false_type {
};
template <class T>
struct IsShared<Shared<T>> : std::true_type {
};

template <class V>
constexpr Kind kindOf()
{
    if constexpr (IsAdopted<V>::value)
        return Kind::Adopted;
    else if constexpr (IsShared<V>::value)
        return Kind::Shared;
    else if constexpr (std::is_same_v<V, bool>)
        return Kind::Bool;
    else if constexpr (std::is_floating_point_v<V>)
        return Kind::Real;
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return Kind::Integer;
    else if constexpr (std::is_same_v<V, String> || std::is_same_v<V, WholeText>)
        return Kind::Text;
    else if constexpr (std::is_pointer_v<V>)
        return std::is_class_v<std::remove_pointer_t<V>> ? Kind::ClassPointer : Kind::DataPointer;
    else
        return Kind::ClassValue;
}

template <class Pointer>
using Pointee = std::remove_cv_t<std::remove_pointer_t<Pointer>>;

// The handle at `index`, which a check passed (and put in place of a script object).
inline ScriptHandle* handleAt(lua_State* L, int index)
{
    return static_cast<HandleBox*>(lua_touserdata(L, index))->handle;
}

inline void* wordAt(lua_State* L, int index)
{
    return handleAt(L, index)->word;
}

// The integer conversion: the interpreter's, kept to 32 bits; narrower types take the low bits.
template <class V>
V toInteger(lua_State* L, int index)
{
    return static_cast<V>(static_cast<std::int32_t>(lua_tointeger(L, index)));
}

// How a text argument is read: up to its first zero byte, or whole (a file's name, FileNameArg).
enum class TextRead { UpToZero, Whole };

// The text of the string at `index`, or of the number there as the interpreter writes it; empty
// for anything else. A number is not converted in place, which would make a string: that could
// start a collector step, whose finalizers may delete an object the entry has already read.
inline String textAt(lua_State* L, int index, TextRead read = TextRead::UpToZero)
{
    if (lua_type(L, index) != LUA_TNUMBER) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return read == TextRead::Whole && text ? String(text, length) : String(text);
    }
    char digits[LUAI_MAXNUMBER2STR];
    std::snprintf(digits, sizeof digits, LUA_NUMBER_FMT, lua_tonumber(L, index));
    return String(digits);
}

// One parameter type: `check` raises the argument error (it runs before any C++ object
// exists), `get` builds the value passed, `present` is the test of an optional parameter.
template <class V, Kind = kindOf<V>()>
struct Arg;

template <class V>
struct Arg<V, Kind::Real> {
    static void check(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TNUMBER)
            luaL_typerror(L, i, "number");
    }
    static bool present(lua_State* L, int i) { return lua_isnumber(L, i); }
    static V get(lua_State* L, int i) { return static_cast<V>(lua_tonumber(L, i)); }
};

template <class V>
struct Arg<V, Kind::Integer> {
    static void check(lua_State* L, int i) { Arg<double>::check(L, i); }
    static bool present(lua_State* L, int i) { return lua_isnumber(L, i); }
    static V get(lua_State* L, int i) { return toInteger<V>(L, i); }
};

template <class V>
struct Arg<V, Kind::Bool> {
    static void check(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TBOOLEAN)
            luaL_typerror(L, i, "boolean");
    }
    static bool present(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};

// Text is read as a zero-terminated string: bytes after an embedded zero are dropped. A file's
// name is read whole (FileNameArg), and so is a whole text.
template <class V>
struct Arg<V, Kind::Text> {
    static void check(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TSTRING)
            luaL_typerror(L, i, "string");
    }
    static bool present(lua_State* L, int i) { return lua_isstring(L, i); }
    static V get(lua_State* L, int i)
    {
        return textAt(L, i, std::is_same_v<V, WholeText> ? TextRead::Whole : TextRead::UpToZero);
    }
    static V getWhole(lua_State* L, int i) { return textAt(L, i, TextRead::Whole); }
};

template <class V>
struct Arg<V, Kind::ClassPointer> {
    using Class = Pointee<V>;
    static void check(lua_State* L, int i)
    {
        (void)boundClassListed<Class>;
        checkHandle(L, i, &scriptClass<Class>);
    }
    static V get(lua_State* L, int i) { return fromWord<Class>(wordAt(L, i)); }
    static V getOptional(lua_State* L, int i)
    {
        void* word = optionalWord(L, i, &scriptClass<Class>);
        return word ? fromWord<Class>(word) : nullptr;
    }
};

// An object the member takes over: only the script's own handle passes, and after the call
// it gives the object up (see KorvAdopted.h).
template <class V>
struct Arg<V, Kind::Adopted> {
    using Class = typename V::element_type;
    static void check(lua_State* L, int i)
    {
        (void)boundClassListed<Class>;
        checkOwnHandle(L, i, &scriptClass<Class>);
    }
    static V get(lua_State* L, int i) { return fromWord<Class>(wordAt(L, i)); }
    static void afterCall(lua_State* L, int i) { giveUpObject(L, i); }
};

// An object the member comes to share with its other owners, each of which watches it: any
// live handle passes, and the script's own becomes one that follows it (see KorvShared.h).
template <class V>
struct Arg<V, Kind::Shared> {
    using Class = typename V::element_type;
    static_assert(scriptClass<Class>.announcesEnd, "only an object that announces its end can be shared");
    static void check(lua_State* L, int i)
    {
        (void)boundClassListed<Class>;
        checkHandle(L, i, &scriptClass<Class>);
    }
    static V get(lua_State* L, int i) { return fromWord<Class>(wordAt(L, i)); }
    static void afterCall(lua_State* L, int i) { giveUpObject(L, i); }
};

// What the member did with the argument at `i` once it returned: the hand-overs above act.
template <class V>
void afterCall([[maybe_unused]] lua_State* L, [[maybe_unused]] int i)
{
    if constexpr (kindOf<V>() == Kind::Adopted || kindOf<V>() == Kind::Shared)
        Arg<V>::afterCall(L, i);
}

// Raw data takes a place made to hold one value of its type (see DataPlace), never the
// object of another handle. Entries whose member reads a buffer of some size check it with
// checkBytes instead.
template <class V>
struct Arg<V, Kind::DataPointer> {
    static constexpr DataPlace place = dataPlaceOf<Pointee<V>>();
    static void check(lua_State* L, int i) { checkDataPlace(L, i, place); }
    static V get(lua_State* L, int i) { return static_cast<V>(dataAddressAt(L, i)); }
    static V getOptional(lua_State* L, int i) { return static_cast<V>(optionalDataPlace(L, i, place)); }
};

// A class by value or by reference receives a copy of the handle's object.
template <class V>
struct Arg<V, Kind::ClassValue> {
    static void check(lua_State* L, int i)
    {
        (void)boundClassListed<V>;
        checkHandle(L, i, &scriptClass<V>);
    }
    static V get(lua_State* L, int i) { return *fromWord<V>(wordAt(L, i)); }
    static bool present(lua_State* L, int i) { return optionalWord(L, i, &scriptClass<V>) != nullptr; }
};

template <class V, class Default>
V makeDefault(const Default& value)
{
    if constexpr (std::is_same_v<Default, std::nullptr_t> && std::is_class_v<V>)
        return V();
    else
        return V(value);
}

template <class Note>
struct IsFileName : std::false_type {
};
template <std::size_t Position>
struct IsFileName<FileNameArg<Position>> : std::true_type {
};

// Whether the row's notes make parameter `Position` optional, or name a file with it.
template <std::size_t Position, class... Notes>
constexpr bool isOptional(const Defaults<Notes...>&)
{
    return ((!IsFileName<Notes>::value && Notes::position == Position) || ...);
}

template <std::size_t Position, class... Notes>
constexpr bool namesFileAt = ((IsFileName<Notes>::value && Notes::position == Position) || ...);

// Whether every note names a parameter of a member that has `Count`.
template <std::size_t Count, class... Notes>
constexpr bool notesFit(const Defaults<Notes...>&)
{
    return ((Notes::position < Count) && ...);
}

// The value of a parameter that is there: a file's name whole.
template <class V, bool NamesFile>
V readArg(lua_State* L, int i)
{
    static_assert(!NamesFile || kindOf<V>() == Kind::Text, "only a text parameter names a file");
    if constexpr (NamesFile)
        return Arg<V>::getWhole(L, i);
    else
        return Arg<V>::get(L, i);
}

// The value of parameter `Position`: required ones were checked already.
template <std::size_t Position, class V, class... Notes>
V fetch(lua_State* L, int i, const Defaults<Notes...>& notes)
{
    constexpr bool namesFile = namesFileAt<Position, Notes...>;
    constexpr std::size_t found = [] {
        std::size_t at = sizeof...(Notes), n = 0;
        ((!IsFileName<Notes>::value && Notes::position == Position && at == sizeof...(Notes) ? at = n : 0, ++n), ...);
        return at;
    }();
    if constexpr (found == sizeof...(Notes)) {
        return readArg<V, namesFile>(L, i);
    } else {
        const auto& fallback = std::get<found>(notes.args).value;
        constexpr Kind kind = kindOf<V>();
        if constexpr (kind == Kind::ClassPointer || kind == Kind::DataPointer) {
            V word = Arg<V>::getOptional(L, i);
            return word ? word : makeDefault<V>(fallback);
        } else {
            return Arg<V>::present(L, i) ? readArg<V, namesFile>(L, i) : makeDefault<V>(fallback);
        }
    }
}

template <class R>
struct IsVector : std::false_type {
};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
};

// A vector of anything but pointers cannot cross: such a member is not called at all.
template <class R>
constexpr bool skipsCall()
{
    if constexpr (IsVector<Bare<R>>::value)
        return !std::is_pointer_v<typename Bare<R>::value_type>;
    else
        return false;
}

// Pushes the bytes of a text result of type V: up to the first zero byte, a whole text whole.
template <class V>
void pushTextBytes(lua_State* L, const String& text)
{
    if constexpr (std::is_same_v<V, WholeText>)
        lua_pushlstring(L, text.c_str(), text.size());
    else
        lua_pushstring(L, text.c_str());
}

// Pushes a text result. One returned by reference may lie in an object that a finalizer deletes
// at the collector step the push starts: it is copied first (like any result value, the copy
// stays unfreed should the push raise).
template <class R>
void pushText(lua_State* L, const String& value)
{
    if constexpr (std::is_lvalue_reference_v<R>) {
        const String text = value;
        pushTextBytes<Bare<R>>(L, text);
    } else {
        pushTextBytes<Bare<R>>(L, value);
    }
}

// Whether a result of type V is pushed as borrowed handles that follow the objects it points at.
template <class V>
constexpr bool followsResult()
{
    return IsVector<V>::value || kindOf<V>() == Kind::ClassPointer;
}

// The records of the handles to push for a pointer result or a list of them, which follow their
// objects from now on (see followBorrowed): null for a null pointer result, a null handle's
// record for a null element.
template <class V>
auto follow(lua_State* L, const V& value)
{
    if constexpr (IsVector<V>::value) {
        using Element = typename V::value_type;
        (void)boundClassListed<Pointee<Element>>;
        std::vector<ScriptHandle*> followed;
        followed.reserve(value.size());
        for (Element element : value)
            followed.push_back(followBorrowed(L, toWord(element), &scriptClass<Pointee<Element>>));
        return followed;
    } else {
        (void)boundClassListed<Pointee<V>>;
        return value ? followBorrowed(L, toWord(value), &scriptClass<Pointee<V>>) : nullptr;
    }
}

// Pushes what follow gave for a result of type V: nil for a null pointer, a list for a vector.
template <class V, class Followed>
void pushFollowedResult(lua_State* L, const Followed& followed)
{
    if constexpr (IsVector<V>::value)
        pushFollowedList(L, followed, &scriptClass<Pointee<typename V::value_type>>);
    else if (!followed)
        lua_pushnil(L);
    else
        pushFollowed(L, followed, &scriptClass<Pointee<V>>);
}

// Pushes one result; returns the number of values pushed. Every element of a list is followed
// before the list is made: making it, and each handle, may start a collector step, whose
// finalizers could end the object of an element not pushed yet.
template <class R>
int push(lua_State* L, R&& value)
{
    using V = Bare<R>;
    if constexpr (IsVector<V>::value) {
        pushFollowedResult<V>(L, follow(L, value));
    } else {
        constexpr Kind kind = kindOf<V>();
        if constexpr (kind == Kind::ClassPointer)
            (void)boundClassListed<Pointee<V>>;
        else if constexpr (kind == Kind::ClassValue)
            (void)boundClassListed<V>;
        if constexpr (kind == Kind::Real)
            lua_pushnumber(L, static_cast<lua_Number>(value));
        else if constexpr (kind == Kind::Integer)
            lua_pushinteger(L, static_cast<std::int32_t>(value));
        else if constexpr (kind == Kind::Bool)
            lua_pushboolean(L, value);
        else if constexpr (kind == Kind::Text)
            pushText<R>(L, value);
        else if constexpr (kind == Kind::ClassPointer || kind == Kind::DataPointer) {
            if (!value)
                lua_pushnil(L);
            else if constexpr (kind == Kind::ClassPointer)
                pushBorrowed(L, toWord(value), &scriptClass<Pointee<V>>);
            else
                pushBorrowed(L, const_cast<void*>(static_cast<const volatile void*>(value)), &rawDataClass);
        } else {
            // A value result is boxed in a new object that the script owns (a class without a
            // handle table gets a handle without one, which keeps the copy for good).
            pushOwned(L, toWord(new V(std::forward<R>(value))), &scriptClass<V>, &scriptClass<V>);
        }
    }
    return 1;
}

} // namespace Detail

} // namespace Korvid::Script
