#include "KorvBezierCurve.h"
#include "KorvBezierPathTween.h"
#include "KorvColor.h"
#include "KorvEntity.h"
#include "KorvQuaternion.h"
#include "KorvQuaternionTween.h"
#include "KorvRectangle.h"
#include "KorvReferenceWatch.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvTween.h"
#include "KorvTweenManager.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// A value class whose first component a Tween may drive.
struct TweenTarget {
    const ScriptClass* scriptClass;
    double* (*component)(void* word);
};

template <auto Component>
double* firstComponent(void* word)
{
    using Class = typename Detail::FieldTraits<decltype(Component)>::Class;
    return &(fromWord<Class>(word)->*Component);
}

template <auto Component>
constexpr TweenTarget tweenTarget()
{
    using Class = typename Detail::FieldTraits<decltype(Component)>::Class;
    return TweenTarget{&scriptClass<Class>, firstComponent<Component>};
}

const TweenTarget tweenTargets[] = {
    tweenTarget<&Vector3::x>(),
    tweenTarget<&Vector2::x>(),
    tweenTarget<&Color::r>(),
    tweenTarget<&Rotation::pitch>(),
    tweenTarget<&Quaternion::x>(),
    tweenTarget<&Rectangle::x>(),
};

// The real that the handle lets a tween drive: only a number inside a value object that a
// script holds, never an arbitrary address; null for anything else.
double* tweenTargetIn(const ScriptHandle* handle)
{
    for (const TweenTarget& target : tweenTargets) {
        if (handle && handle->word && handle->scriptClass->derivesFrom(target.scriptClass))
            return target.component(handle->word);
    }
    return nullptr;
}

void checkTweenTarget(lua_State* L, int index)
{
    if (!tweenTargetIn(toHandle(L, index)))
        luaL_argerror(L, index, "Vector3, Vector2, Color, Rotation, Quaternion or Rectangle expected");
}

// The tween handle at the top of the stack keeps the values at `first`..`last` (its target and
// curves) from being collected while it lives.
void keepAlive(lua_State* L, int first, int last)
{
    lua_createtable(L, last - first + 1, 0);
    for (int i = first; i <= last; ++i) {
        lua_pushvalue(L, i);
        lua_rawseti(L, -2, i - first + 1);
    }
    lua_setfenv(L, -2);
}

// A tween whose target's owner ended (or whose end cannot be watched) writes no more.
void stopTween(void* tween, void*)
{
    static_cast<Tween*>(static_cast<ObjectLife*>(tween))->stop();
}

bool optionalBool(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index);
}

double optionalNumber(lua_State* L, int index)
{
    return lua_isnumber(L, index) ? lua_tonumber(L, index) : 0.0;
}

// One constructor of a tween: its parameters, the first `kept` of which (the target at 1 and
// the curves) the tween keeps alive, the checks of its arguments, and the tween it makes of
// them once they passed.
template <class Class>
struct TweenConstructor {
    int parameters;
    int kept;
    void (*check)(lua_State* L);
    Class* (*make)(lua_State* L);
};

// The new tween, in a handle the script owns; it stops when the object its target lies in ends.
// Whatever allocates in the interpreter runs before the tween exists: a collection there may run
// a finalizer that raises, which leaves an empty handle and no tween, or one that ends an
// argument, so the arguments are checked again after it, when they are handles already and the
// checks allocate nothing.
template <class Class>
int pushTween(lua_State* L, const TweenConstructor<Class>& constructor)
{
    constructor.check(L);
    lua_settop(L, constructor.parameters);
    ScriptHandle* handle = pushOwned(L, nullptr, &scriptClass<Class>, &scriptClass<Class>);
    keepAlive(L, 1, constructor.kept);
    constructor.check(L);
    return guarded(L, [handle, make = constructor.make](lua_State* L) {
        Class* tween = make(L);
        adoptWord(handle, toWord(tween));
        ReferenceWatch::watch(tween, toHandle(L, 1), nullptr, stopTween);
        return 1;
    });
}

// `Tween(target, easeType, startValue, endValue, duration [, repeat, deleteOnComplete, waitTime])`
const TweenConstructor<Tween> tweenConstructor{
    8,
    1,
    [](lua_State* L) {
        checkTweenTarget(L, 1);
        checkArgument<int>(L, 2);
        for (int i = 3; i <= 5; ++i)
            checkArgument<double>(L, i);
    },
    [](lua_State* L) {
        return new Tween(tweenTargetIn(toHandle(L, 1)), argument<int>(L, 2), argument<double>(L, 3),
            argument<double>(L, 4), argument<double>(L, 5), optionalBool(L, 6), optionalBool(L, 7),
            optionalNumber(L, 8));
    },
};

// `BezierPathTween(target, curve, easeType, duration [, repeat])`
const TweenConstructor<BezierPathTween> bezierPathTweenConstructor{
    5,
    2,
    [](lua_State* L) {
        checkArgument<Vector3*>(L, 1);
        checkArgument<BezierCurve*>(L, 2);
        checkArgument<int>(L, 3);
        checkArgument<double>(L, 4);
    },
    [](lua_State* L) {
        return new BezierPathTween(argument<Vector3*>(L, 1), argument<BezierCurve*>(L, 2), argument<int>(L, 3),
            argument<double>(L, 4), optionalBool(L, 5));
    },
};

// `QuaternionTween(target, wCurve, xCurve, yCurve, zCurve, easeType, duration [, repeat])`
const TweenConstructor<QuaternionTween> quaternionTweenConstructor{
    8,
    5,
    [](lua_State* L) {
        checkArgument<Quaternion*>(L, 1);
        for (int i = 2; i <= 5; ++i)
            checkArgument<BezierCurve*>(L, i);
        checkArgument<int>(L, 6);
        checkArgument<double>(L, 7);
    },
    [](lua_State* L) {
        return new QuaternionTween(argument<Quaternion*>(L, 1), argument<BezierCurve*>(L, 2),
            argument<BezierCurve*>(L, 3), argument<BezierCurve*>(L, 4), argument<BezierCurve*>(L, 5),
            argument<int>(L, 6), argument<double>(L, 7), optionalBool(L, 8));
    },
};

template <class Class, const TweenConstructor<Class>& Constructor>
int constructTween(lua_State* L)
{
    return pushTween(L, Constructor);
}

} // namespace

const luaL_Reg tweenRows[] = {
    {"Tween", constructTween<Tween, tweenConstructor>},
    {"Tween_get_repeat", get<&Tween::repeat>},
    {"Tween_set_repeat", set<&Tween::repeat>},
    {"Tween_get_deleteOnComplete", get<&Tween::deleteOnComplete>},
    {"Tween_set_deleteOnComplete", set<&Tween::deleteOnComplete>},
    {"Tween_doOnComplete", method<&Tween::doOnComplete>},
    {"Tween_interpolateTween", method<&Tween::interpolateTween>},
    {"Tween_isComplete", method<&Tween::isComplete>},
    {"Tween_Pause", method<&Tween::Pause>},
    {"Tween_Reset", method<&Tween::Reset>},
    {"Tween_setSpeed", method<&Tween::setSpeed>},
    {"Tween_updateCustomTween", method<&Tween::updateCustomTween>},
    {"delete_Tween", destroy<Tween>},
    {"TweenManager", construct<TweenManager>},
    {"TweenManager_addTween", method<&TweenManager::addTween>},
    {"TweenManager_removeTween", method<&TweenManager::removeTween>},
    {"TweenManager_Update", method<&TweenManager::Update>},
    {"delete_TweenManager", destroy<TweenManager>},
    {"BezierPathTween", constructTween<BezierPathTween, bezierPathTweenConstructor>},
    {"BezierPathTween_updateCustomTween", method<&BezierPathTween::updateCustomTween>},
    {"delete_BezierPathTween", destroy<BezierPathTween>},
    {"QuaternionTween", constructTween<QuaternionTween, quaternionTweenConstructor>},
    {"QuaternionTween_updateCustomTween", method<&QuaternionTween::updateCustomTween>},
    {"delete_QuaternionTween", destroy<QuaternionTween>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
