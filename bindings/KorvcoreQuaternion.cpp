/*
 * Exposes the Quaternion class to Lua: its four components as fields, its operations as methods,
 * and the interpolation functions as plain functions that are not called on an object.
 */
#include "KorvQuaternion.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

namespace {

// Index 3 is the fourth argument of Slerp, counted from zero; a script that passes only three gets
// false for it.
constexpr auto slerpDefaults = defaults(optional<3>(false));

} // namespace

// Lua names are case-sensitive, so Quaternion_Inverse and Quaternion_inverse are two separate
// entries bound to two different methods; merging them would break scripts. Slerp and Squad go
// through function instead of method, and InvSqrt has a wrapper of its own, so copy the right kind
// when adding a row.
const luaL_Reg quaternionRows[] = {
    {"Quaternion", construct<Quaternion, double, double, double, double>},
    {"Quaternion_get_x", get<&Quaternion::x>},
    {"Quaternion_set_x", set<&Quaternion::x>},
    {"Quaternion_get_y", get<&Quaternion::y>},
    {"Quaternion_set_y", set<&Quaternion::y>},
    {"Quaternion_get_z", get<&Quaternion::z>},
    {"Quaternion_set_z", set<&Quaternion::z>},
    {"Quaternion_get_w", get<&Quaternion::w>},
    {"Quaternion_set_w", set<&Quaternion::w>},
    {"Quaternion_applyTo", method<&Quaternion::applyTo>},
    {"Quaternion_createFromAxisAngle", method<&Quaternion::createFromAxisAngle>},
    {"Quaternion_createFromMatrix", method<&Quaternion::createFromMatrix>},
    {"Quaternion_createMatrix", method<&Quaternion::createMatrix>},
    {"Quaternion_Dot", method<&Quaternion::Dot>},
    {"Quaternion_Exp", method<&Quaternion::Exp>},
    {"Quaternion_FromAngleAxis", method<&Quaternion::FromAngleAxis>},
    {"Quaternion_fromAxes", method<&Quaternion::fromAxes>},
    {"Quaternion_Inverse", method<&Quaternion::Inverse>},
    {"Quaternion_inverse", method<&Quaternion::inverse>},
    {"Quaternion_InvSqrt", functionOnObject<&Quaternion::InvSqrt>},
    {"Quaternion_Log", method<&Quaternion::Log>},
    {"Quaternion_lookAt", method<&Quaternion::lookAt>},
    {"Quaternion_Norm", method<&Quaternion::Norm>},
    {"Quaternion_normalize", method<&Quaternion::normalize>},
    {"Quaternion_set", method<&Quaternion::set>},
    {"Quaternion_setFromMatrix", method<&Quaternion::setFromMatrix>},
    {"Quaternion_Slerp", function<&Quaternion::Slerp, slerpDefaults>},
    {"Quaternion_Squad", function<&Quaternion::Squad>},
    {"Quaternion_ToAngleAxis", method<&Quaternion::ToAngleAxis>},
    {"delete_Quaternion", destroy<Quaternion>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
