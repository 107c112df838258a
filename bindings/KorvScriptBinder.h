#pragma once

#include "KorvFileName.h"
#include "KorvScriptValues.h"
#include "dos.h"
#include "script_save.h"

#include <cstdio>
#include <exception>
#include <utility>

// The entry functions of the script modules, made from the engine member they wrap:
//     {"Vector3_dot", method<&Vector3::dot>},
//     {"Quaternion_Slerp", function<&Quaternion::Slerp, slerpDefaults>},
//     {"Data_loadFromFile", method<&Data::loadFromFile, namesFile<0>>},
//     {"Vector3", construct<Vector3, double, double, double>},
//     {"Vector3_get_x", get<&Vector3::x>}, {"Vector3_set_x", set<&Vector3::x>},
//     {"delete_Vector3", destroy<Vector3>},
// Text stops at its first zero byte, except a file's name, which its row notes (namesFile): that
// crosses whole, so that the file layer refuses a name holding a zero byte rather than open the
// file the bytes before it name.
// Arguments are read by absolute stack index (the object at 1) and every one is checked before
// any C++ object is built: the interpreter is C, so its errors longjmp past C++ destructors.
// The member then runs inside a try block; a C++ exception becomes a Lua error raised after
// the C++ scope has closed. The pushing of a result can still raise (a finalizer's error, no
// memory): the objects the member took over are given up before it, so such an error leaves
// no object owned twice, only the C++ argument and result values unfreed (and the records
// taken to follow the objects of a pointer result, until the interpreter closes).
namespace Korvid::Script {

namespace Detail {

constexpr std::size_t messageSize = 256;

template <class Body>
int runCatching(lua_State* L, Body& body, char (&message)[messageSize]) noexcept
{
    try {
        return body(L);
    } catch (const std::exception& error) {
        std::snprintf(message, messageSize, "%s", error.what());
    } catch (...) {
        std::snprintf(message, messageSize, "unknown engine exception");
    }
    return -1;
}

} // namespace Detail

// While set, entries check their arguments and then raise "arguments accepted" instead of
// running their member (collector entries do nothing): lets a probe walk every entry's checks.
inline bool argumentChecksOnly = false;

// Runs `body(L)`, the part of an entry that builds C++ objects, and returns what it returns;
// a C++ exception is raised as a Lua error only here, once those objects are gone. Nothing
// runs while the interpreter closes (see isClosing).
template <class Body>
int guarded(lua_State* L, Body body)
{
    if (argumentChecksOnly)
        return luaL_error(L, "arguments accepted");
    if (isClosing(L))
        return luaL_error(L, "the interpreter is closing");
    char message[Detail::messageSize];
    int results = Detail::runCatching(L, body, message);
    if (results < 0)
        return luaL_error(L, "%s", message);
    return results;
}

// For custom entries: the test of one declared parameter type at stack index i (run them all
// before building anything), the value it passes, and the push of a result.
template <class T>
void checkArgument(lua_State* L, int i)
{
    Detail::Arg<Detail::Bare<T>>::check(L, i);
}

template <class T>
Detail::Bare<T> argument(lua_State* L, int i)
{
    return Detail::Arg<Detail::Bare<T>>::get(L, i);
}

template <class R>
int pushResult(lua_State* L, R&& value)
{
    return Detail::push<R>(L, std::forward<R>(value));
}

// What a member's pointer result is to the script: an object of its own (cleared when it ends,
// if its class announces that), or a view into the object the member was called on, cleared
// when that one ends. A pointer to raw data or to a class that does not announce its end can
// only be a view, and its row says so (viewMethod).
// A member that makes its result for the caller says so in its result type (Made<T>, or a
// vector of them): the script owns the new object.
enum class Result { Object, ViewOfObject };

// What a member does besides answering: a save into the file its last text argument names.
enum class Action { Answers, SavesFile };

// How the member's String parameters and result cross: up to their first zero byte, or whole
// (as WholeText).
enum class Texts { UpToZero, Whole };

namespace Detail {

template <class R, class... P>
struct Signature {
};

template <class M>
struct MemberTraits;

template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...)> {
    using Class = C;
    using Sig = Signature<R, P...>;
};
template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...) const> : MemberTraits<R (C::*)(P...)> {
};
template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...) noexcept> : MemberTraits<R (C::*)(P...)> {
};
template <class R, class C, class... P>
struct MemberTraits<R (C::*)(P...) const noexcept> : MemberTraits<R (C::*)(P...)> {
};

template <class F>
struct FunctionTraits;

template <class R, class... P>
struct FunctionTraits<R (*)(P...)> {
    using Sig = Signature<R, P...>;
};
template <class R, class... P>
struct FunctionTraits<R (*)(P...) noexcept> : FunctionTraits<R (*)(P...)> {
};

template <class F>
struct FieldTraits;

template <class V, class C>
struct FieldTraits<V C::*> {
    using Class = C;
    using Value = V;
};

// The hand-over that Params::run passes for parameters that take no object over.
struct NoHandOver {
    void operator()() const {}
};

// The parameters of one entry, read from stack index `First` on.
template <class Sig, const auto& Optionals, int First>
struct Params;

template <class R, class... P, const auto& Optionals, int First>
struct Params<Signature<R, P...>, Optionals, First> {
    static_assert(notesFit<sizeof...(P)>(Optionals), "the row notes a parameter that the member does not have");

    static void check(lua_State* L) { checkEach(L, std::index_sequence_for<P...>{}); }

    // Builds the arguments and hands them to `invoke(L, handOver, args...)` as lvalues, which
    // calls `handOver()` once the member returned and before it pushes anything: the handles
    // of the objects the member took over give them up then.
    template <class Invoke>
    static int run(lua_State* L, Invoke invoke)
    {
        return runWith(L, invoke, std::index_sequence_for<P...>{});
    }

private:
    template <std::size_t... I>
    static void checkEach([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
    {
        (checkOne<I, Bare<P>>(L), ...);
    }

    template <std::size_t I, class V>
    static void checkOne(lua_State* L)
    {
        if constexpr (!isOptional<I>(Optionals))
            Arg<V>::check(L, First + static_cast<int>(I));
    }

    template <class Invoke, std::size_t... I>
    static int runWith([[maybe_unused]] lua_State* L, Invoke& invoke, std::index_sequence<I...>)
    {
        std::tuple<Bare<P>...> args{fetch<I, Bare<P>>(L, First + static_cast<int>(I), Optionals)...};
        constexpr bool handsOver = ((kindOf<Bare<P>>() == Kind::Adopted || kindOf<Bare<P>>() == Kind::Shared) || ...);
        if constexpr (handsOver) {
            const auto handOver = [&]() { (afterCall<Bare<P>>(L, First + static_cast<int>(I)), ...); };
            return invoke(L, handOver, std::get<I>(args)...);
        } else {
            return invoke(L, NoHandOver{}, std::get<I>(args)...);
        }
    }
};

// A result made for the caller (Made<T>, or a vector of them) and the plain type it is pushed as.
template <class R>
struct MadeResult {
    static constexpr bool made = false;
};
template <class T>
struct MadeResult<Made<T>> {
    static constexpr bool made = true;
    using Pushed = T*;
    static Pushed plain(const Made<T>& result) { return result; }
};
template <class T>
struct MadeResult<std::vector<Made<T>>> {
    static constexpr bool made = true;
    using Pushed = std::vector<T*>;
    static Pushed plain(const std::vector<Made<T>>& result) { return Pushed(result.begin(), result.end()); }
};

template <class R>
constexpr bool isMade()
{
    return MadeResult<Bare<R>>::made;
}

// Gives the pointer result at the top of the stack the handle table of its class; for a
// vector result, each handle of the table at the top of the stack.
template <class R>
void ownResult(lua_State* L)
{
    if constexpr (IsVector<Bare<R>>::value) {
        using Element = typename Bare<R>::value_type;
        static_assert(kindOf<Element>() == Kind::ClassPointer, "only objects can be made for the caller");
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int key = 1; key <= count; ++key) {
            lua_rawgeti(L, -1, key);
            if (lua_isuserdata(L, -1))
                attachHandleTable(L, -1, &scriptClass<Pointee<Element>>);
            lua_pop(L, 1);
        }
    } else {
        static_assert(kindOf<Bare<R>>() == Kind::ClassPointer, "only an object can be made for the caller");
        if (lua_isuserdata(L, -1))
            attachHandleTable(L, -1, &scriptClass<Pointee<Bare<R>>>);
    }
}

// Hands over (see Params::run) and pushes `result`. Handing over may start a collector step (it
// may make the table of the handle that gives its object up), whose finalizers could end the
// objects a pointer result points at: these are followed first.
template <class R, class HandOver>
int handOverAndPush(lua_State* L, R&& result, const HandOver& handOver)
{
    if constexpr (!std::is_same_v<HandOver, NoHandOver> && followsResult<Bare<R>>()) {
        const auto followed = follow(L, result);
        handOver();
        pushFollowedResult<Bare<R>>(L, followed);
        return 1;
    } else {
        handOver();
        return push<R>(L, std::forward<R>(result));
    }
}

// Calls, hands over and pushes the result by the result rules; a result made for the caller
// goes to the script's own handle.
template <class R, class Call, class HandOver>
int callAndPush(lua_State* L, Call call, const HandOver& handOver)
{
    if constexpr (isMade<R>()) {
        using Rule = MadeResult<Bare<R>>;
        typename Rule::Pushed made = Rule::plain(call());
        const int results = handOverAndPush<typename Rule::Pushed>(L, std::move(made), handOver);
        ownResult<typename Rule::Pushed>(L);
        return results;
    } else if constexpr (skipsCall<R>()) {
        handOver();
        return 0;
    } else if constexpr (std::is_void_v<R>) {
        call();
        handOver();
        return 0;
    } else {
        decltype(auto) result = call();
        return handOverAndPush<R>(L, std::forward<R>(result), handOver);
    }
}

// The signature with each String parameter or result, however declared, made a WholeText.
template <class T>
using WholeTextOf = std::conditional_t<std::is_same_v<Bare<T>, String>, WholeText, T>;

template <class Sig>
struct WholeTexts;
template <class R, class... P>
struct WholeTexts<Signature<R, P...>> {
    using type = Signature<WholeTextOf<R>, WholeTextOf<P>...>;
};

template <class Sig, Texts Carried>
using SignatureCarrying = std::conditional_t<Carried == Texts::Whole, typename WholeTexts<Sig>::type, Sig>;

template <class Sig>
struct ResultOf;
template <class R, class... P>
struct ResultOf<Signature<R, P...>> {
    using type = R;
};

// Whether a pointer result lies in the object it came from rather than being an object whose
// handles follow its own end: raw data, or a class that does not announce its end.
template <class R>
constexpr bool isViewResult()
{
    if constexpr (std::is_void_v<R>)
        return false;
    else if constexpr (kindOf<Bare<R>>() == Kind::DataPointer)
        return true;
    else if constexpr (kindOf<Bare<R>>() == Kind::ClassPointer)
        return !scriptClass<Pointee<Bare<R>>>.announcesEnd;
    else
        return false;
}

// Lists what the entry moves between the script and the engine (see KorvBoundClasses.h).
template <lua_CFunction Entry, class Sig, int First>
struct TransfersOf;

template <lua_CFunction Entry, class R, class... P, int First>
struct TransfersOf<Entry, Signature<R, P...>, First> {
    template <class V>
    static void listArgument([[maybe_unused]] int index)
    {
        if constexpr (kindOf<V>() == Kind::Adopted)
            listTransfer({Entry, Transfer::TakesOver, index, &scriptClass<typename V::element_type>});
        else if constexpr (kindOf<V>() == Kind::Shared)
            listTransfer({Entry, Transfer::Shares, index, &scriptClass<typename V::element_type>});
    }

    static bool list()
    {
        int index = First;
        (listArgument<Bare<P>>(index++), ...);
        if constexpr (isMade<R>()) {
            using Pushed = typename MadeResult<Bare<R>>::Pushed;
            if constexpr (IsVector<Pushed>::value)
                listTransfer({Entry, Transfer::MakesForCaller, 0, &scriptClass<Pointee<typename Pushed::value_type>>});
            else
                listTransfer({Entry, Transfer::MakesForCaller, 0, &scriptClass<Pointee<Pushed>>});
        }
        return true;
    }

    static inline const bool listed = list();
};

template <class Class>
Class* selfAt(lua_State* L)
{
    return fromWord<Class>(wordAt(L, 1));
}

} // namespace Detail

// Picks one overload of a member: overload<void(double, double)>(&Vector2::set).
template <class Sig, class Class>
constexpr Sig Class::*overload(Sig Class::*member)
{
    return member;
}

namespace Detail {

// The stack index of the file a save names: its last text argument from 2 on (0 for none).
inline int savedFileIndex(lua_State* L)
{
    for (int index = lua_gettop(L); index >= 2; --index) {
        if (lua_type(L, index) == LUA_TSTRING)
            return index;
    }
    return 0;
}

// Whether the file a save names holds a zero byte, which the file layer would read up to, naming
// another file: then the refusal is in the game's log (FileName::namesAFile) and false pushed.
inline bool refusedFileName(lua_State* L)
{
    const int index = savedFileIndex(L);
    if (index == 0)
        return false;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (FileName::namesAFile(std::string(text, length), "write"))
        return false;
    lua_pushboolean(L, 0);
    return true;
}

// The file a save names ("a file" for none).
inline const char* savedFileName(lua_State* L)
{
    const int index = savedFileIndex(L);
    return index == 0 ? "a file" : lua_tostring(L, index);
}

// Marks a save for as long as it runs (script_save).
template <Action What>
struct SaveMark {
    explicit SaveMark(lua_State*) {}
};

template <>
struct SaveMark<Action::SavesFile> {
    explicit SaveMark(lua_State* L)
        : saving(savedFileName(L))
    {
    }
    script_save saving;
};

} // namespace Detail

// A member of `Class` (which may be a class derived from the member's own): the object at 1,
// the arguments from 2. A virtual member runs the override of the object's class. A member that
// saves a file, named by its last text argument, answers whether it saved; a file name holding a
// zero byte is refused (false, and a line in the game's log), and the save's time counts apart
// from the script's after the game's own quit (script_save).
template <class Class, auto Member, const auto& Optionals = noDefaults, Result Results = Result::Object,
    Action What = Action::Answers, Texts Carried = Texts::UpToZero>
int methodOf(lua_State* L)
{
    using Traits = Detail::MemberTraits<decltype(Member)>;
    static_assert(std::is_base_of_v<typename Traits::Class, Class>, "the member must belong to the class");
    using Sig = Detail::SignatureCarrying<typename Traits::Sig, Carried>;
    using Args = Detail::Params<Sig, Optionals, 2>;
    using R = typename Detail::ResultOf<Sig>::type;
    static_assert(What != Action::SavesFile || std::is_same_v<R, bool>, "a save answers whether it saved");
    (void)Detail::TransfersOf<&methodOf<Class, Member, Optionals, Results, What, Carried>, Sig, 2>::listed;
    checkHandle(L, 1, &scriptClass<Class>);
    Args::check(L);
    if constexpr (What == Action::SavesFile) {
        if (!argumentChecksOnly && Detail::refusedFileName(L))
            return 1;
    }
    return guarded(L, [](lua_State* L) {
        [[maybe_unused]] const Detail::SaveMark<What> mark(L);
        // The member is called on the part of the object that declares it.
        typename Traits::Class* self = Detail::selfAt<Class>(L);
        return Args::run(L, [self](lua_State* L, const auto& handOver, auto&... args) {
            int results = Detail::callAndPush<R>(
                L, [&]() -> R { return (self->*Member)(args...); }, handOver);
            static_assert(!Detail::isViewResult<R>() || Results != Result::Object,
                "a pointer into the object is declared in its row: viewMethod<&Class::member>");
            static_assert(Detail::isViewResult<R>() || Results != Result::ViewOfObject,
                "an object that announces its end is no view: method<&Class::member>");
            if constexpr (Results == Result::ViewOfObject)
                makeView(L, 1);
            return results;
        });
    });
}

// The shorter rows below name the entry methodOf itself, so that what an entry hands over is
// listed under the function its row registers (KorvBoundClasses.h).
template <auto Member, const auto& Optionals = noDefaults>
constexpr lua_CFunction method = methodOf<typename Detail::MemberTraits<decltype(Member)>::Class, Member, Optionals>;

// A member that saves the file its last text argument names.
template <auto Member, Texts Carried = Texts::UpToZero>
constexpr lua_CFunction saveMethod = methodOf<typename Detail::MemberTraits<decltype(Member)>::Class, Member,
    noDefaults, Result::Object, Action::SavesFile, Carried>;

// A member whose String parameters and result cross whole, zero bytes included.
template <auto Member, const auto& Optionals = noDefaults>
constexpr lua_CFunction wholeTextMethod = methodOf<typename Detail::MemberTraits<decltype(Member)>::Class, Member,
    Optionals, Result::Object, Action::Answers, Texts::Whole>;

// A member whose pointer result lies in the object: a view of it.
template <auto Member, const auto& Optionals = noDefaults>
constexpr lua_CFunction viewMethod =
    methodOf<typename Detail::MemberTraits<decltype(Member)>::Class, Member, Optionals, Result::ViewOfObject>;

// A member that reads its own arguments from the stack and pushes its own results, whose
// count it returns: the object at 1, the arguments from 2 (checked by the member itself, so
// under argumentChecksOnly only the object is).
template <auto Member>
int stackMethod(lua_State* L)
{
    using Class = typename Detail::MemberTraits<decltype(Member)>::Class;
    Class* self = fromWord<Class>(checkHandle(L, 1, &scriptClass<Class>)->word);
    if (argumentChecksOnly)
        return luaL_error(L, "arguments accepted");
    return (self->*Member)(L);
}

namespace Detail {

// A static member or free function with its arguments from `First`; a pointer result cannot be
// a view (there is no object for it to lie in), but can be made for the caller.
template <auto Function, const auto& Optionals, int First>
int callFunction(lua_State* L)
{
    using Sig = typename FunctionTraits<decltype(Function)>::Sig;
    using Args = Params<Sig, Optionals, First>;
    using R = typename ResultOf<Sig>::type;
    static_assert(!isViewResult<R>(), "a function has no object for its pointer result to lie in");
    Args::check(L);
    return guarded(L, [](lua_State* L) {
        return Args::run(L, [](lua_State* L, const auto& handOver, auto&... args) {
            return callAndPush<R>(
                L, [&]() -> decltype(auto) { return Function(args...); }, handOver);
        });
    });
}

} // namespace Detail

// A static member or free function: the arguments from 1.
template <auto Function, const auto& Optionals = noDefaults>
int function(lua_State* L)
{
    using Sig = typename Detail::FunctionTraits<decltype(Function)>::Sig;
    (void)Detail::TransfersOf<&function<Function, Optionals>, Sig, 1>::listed;
    return Detail::callFunction<Function, Optionals, 1>(L);
}

// A static member listed as a member: it takes an object at 1, which it ignores.
template <auto Function, const auto& Optionals = noDefaults>
int functionOnObject(lua_State* L)
{
    using Sig = typename Detail::FunctionTraits<decltype(Function)>::Sig;
    (void)Detail::TransfersOf<&functionOnObject<Function, Optionals>, Sig, 2>::listed;
    checkAnyObject(L, 1);
    return Detail::callFunction<Function, Optionals, 2>(L);
}

// The constructor of `Class` taking `P...`: a new object in a handle the script owns.
template <class Class, const auto& Optionals, class... P>
int constructWith(lua_State* L)
{
    using Args = Detail::Params<Detail::Signature<void, P...>, Optionals, 1>;
    (void)boundClassListed<Class>;
    (void)Detail::TransfersOf<&constructWith<Class, Optionals, P...>, Detail::Signature<void, P...>, 1>::listed;
    Args::check(L);
    return guarded(L, [](lua_State* L) {
        return Args::run(L, [](lua_State* L, const auto& handOver, auto&... args) {
            Class* made = new Class(args...);
            handOver();
            pushOwned(L, toWord(made), &scriptClass<Class>, &scriptClass<Class>);
            return 1;
        });
    });
}

template <class Class, class... P>
constexpr lua_CFunction construct = constructWith<Class, noDefaults, P...>;

// `<Class>_get_<field>`: numbers, truth values and text by value; a field of class type as a
// view of the field inside the object, which shows later changes and is cleared with it.
template <auto Field>
int get(lua_State* L)
{
    using Class = typename Detail::FieldTraits<decltype(Field)>::Class;
    using V = typename Detail::FieldTraits<decltype(Field)>::Value;
    const ScriptHandle* owner = checkHandle(L, 1, &scriptClass<Class>);
    return guarded(L, [owner](lua_State* L) {
        Class* self = fromWord<Class>(owner->word);
        if constexpr (Detail::kindOf<V>() == Detail::Kind::ClassValue) {
            (void)boundClassListed<V>;
            pushView(L, toWord(&(self->*Field)), &scriptClass<V>, 1);
            return 1;
        } else {
            return Detail::push<const V&>(L, self->*Field);
        }
    });
}

// `<Class>_set_<field>`: numbers, truth values and text take the value at 2 without a type
// test (0, false or empty text for anything else); a class field copies the handle's object.
template <auto Field>
int set(lua_State* L)
{
    using Class = typename Detail::FieldTraits<decltype(Field)>::Class;
    using V = typename Detail::FieldTraits<decltype(Field)>::Value;
    constexpr Detail::Kind kind = Detail::kindOf<V>();
    static_assert(
        kind != Detail::Kind::ClassPointer && kind != Detail::Kind::DataPointer, "no setter for pointer fields");
    checkHandle(L, 1, &scriptClass<Class>);
    if constexpr (kind == Detail::Kind::ClassValue)
        checkHandle(L, 2, &scriptClass<V>);
    return guarded(L, [](lua_State* L) {
        Class* self = Detail::selfAt<Class>(L);
        if constexpr (kind == Detail::Kind::Real)
            self->*Field = static_cast<V>(lua_tonumber(L, 2));
        else if constexpr (kind == Detail::Kind::Integer)
            self->*Field = Detail::toInteger<V>(L, 2);
        else if constexpr (kind == Detail::Kind::Bool)
            self->*Field = lua_toboolean(L, 2) != 0;
        else if constexpr (kind == Detail::Kind::Text)
            self->*Field = Detail::textAt(L, 2);
        else
            self->*Field = *fromWord<V>(Detail::wordAt(L, 2));
        return 0;
    });
}

} // namespace Korvid::Script
