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

// The real that the value at `index` lets a tween drive: only a number inside a value object
// that a script holds, never an arbitrary address. Raises the argument error otherwise.
double* checkTweenTarget(lua_State* L, int index)
{
    ScriptHandle* handle = toHandle(L, index);
    for (const TweenTarget& target : tweenTargets) {
        if (handle && handle->word && handle->scriptClass->derivesFrom(target.scriptClass))
            return target.component(handle->word);
    }
    luaL_argerror(L, index, "Vector3, Vector2, Color, Rotation, Quaternion or Rectangle expected");
    return nullptr;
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

// A tween whose target's owner ended writes no more.
void stopTween(void* tween, void*)
{
    static_cast<Tween*>(static_cast<ObjectLife*>(tween))->stop();
}

// The new tween stops when the object its target (at 1) lies in ends: it watches that end
// before its handle is made, whose making may run finalizers that end the object.
template <class Class, class... Params>
int pushTween(lua_State* L, int keptFirst, int keptLast, Params... params)
{
    const ScriptHandle* target = toHandle(L, 1);
    return guarded(L, [=](lua_State* L) {
        auto* tween = new Class(params...);
        ReferenceWatch::watch(tween, target, nullptr, stopTween);
        pushOwned(L, toWord(tween), &scriptClass<Class>, &scriptClass<Class>);
        keepAlive(L, keptFirst, keptLast);
        return 1;
    });
}

bool optionalBool(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index);
}

double optionalNumber(lua_State* L, int index)
{
    return lua_isnumber(L, index) ? lua_tonumber(L, index) : 0.0;
}

// `Tween(target, easeType, startValue, endValue, duration [, repeat, deleteOnComplete, waitTime])`
int constructTween(lua_State* L)
{
    double* target = checkTweenTarget(L, 1);
    checkArgument<int>(L, 2);
    for (int i = 3; i <= 5; ++i)
        checkArgument<double>(L, i);
    return pushTween<Tween>(L, 1, 1, target, argument<int>(L, 2), argument<double>(L, 3), argument<double>(L, 4),
        argument<double>(L, 5), optionalBool(L, 6), optionalBool(L, 7), optionalNumber(L, 8));
}

// `BezierPathTween(target, curve, easeType, duration [, repeat])`
int constructBezierPathTween(lua_State* L)
{
    checkArgument<Vector3*>(L, 1);
    checkArgument<BezierCurve*>(L, 2);
    checkArgument<int>(L, 3);
    checkArgument<double>(L, 4);
    return pushTween<BezierPathTween>(L, 1, 2, argument<Vector3*>(L, 1), argument<BezierCurve*>(L, 2),
        argument<int>(L, 3), argument<double>(L, 4), optionalBool(L, 5));
}

// `QuaternionTween(target, wCurve, xCurve, yCurve, zCurve, easeType, duration [, repeat])`
int constructQuaternionTween(lua_State* L)
{
    checkArgument<Quaternion*>(L, 1);
    for (int i = 2; i <= 5; ++i)
        checkArgument<BezierCurve*>(L, i);
    checkArgument<int>(L, 6);
    checkArgument<double>(L, 7);
    return pushTween<QuaternionTween>(L, 1, 5, argument<Quaternion*>(L, 1), argument<BezierCurve*>(L, 2),
        argument<BezierCurve*>(L, 3), argument<BezierCurve*>(L, 4), argument<BezierCurve*>(L, 5), argument<int>(L, 6),
        argument<double>(L, 7), optionalBool(L, 8));
}

} // namespace

const luaL_Reg tweenRows[] = {
    {"Tween", constructTween},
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
    {"BezierPathTween", constructBezierPathTween},
    {"BezierPathTween_updateCustomTween", method<&BezierPathTween::updateCustomTween>},
    {"delete_BezierPathTween", destroy<BezierPathTween>},
    {"QuaternionTween", constructQuaternionTween},
    {"QuaternionTween_updateCustomTween", method<&QuaternionTween::updateCustomTween>},
    {"delete_QuaternionTween", destroy<QuaternionTween>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
