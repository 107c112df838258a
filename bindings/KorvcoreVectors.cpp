/*
 * Registers the 2D and 3D vector classes for Lua, with direct access to their components and
 * generated calls to their arithmetic members.
 */
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvVector2.h"
#include "KorvVector3.h"
#include "KorvcoreClasses.h"
#include "KorvcoreRows.h"

namespace Korvid::Korvcore {

using namespace Script;

// Vector2_set and Vector3_set call the member function named set, whereas rows such as
// Vector2_set_x write a single field. The constructors have no defaults: Vector2 needs two numbers
// and Vector3 three. One null pair closes the rows of both classes.
const luaL_Reg vectorRows[] = {
    {"Vector2", construct<Vector2, double, double>},
    {"Vector2_get_x", get<&Vector2::x>},
    {"Vector2_set_x", set<&Vector2::x>},
    {"Vector2_get_y", get<&Vector2::y>},
    {"Vector2_set_y", set<&Vector2::y>},
    {"Vector2_angle", method<&Vector2::angle>},
    {"Vector2_crossProduct", method<&Vector2::crossProduct>},
    {"Vector2_distance", method<&Vector2::distance>},
    {"Vector2_dot", method<&Vector2::dot>},
    {"Vector2_length", method<&Vector2::length>},
    {"Vector2_Normalize", method<&Vector2::Normalize>},
    {"Vector2_set", method<&Vector2::set>},
    {"delete_Vector2", destroy<Vector2>},
    {"Vector3", construct<Vector3, double, double, double>},
    {"Vector3_get_x", get<&Vector3::x>},
    {"Vector3_set_x", set<&Vector3::x>},
    {"Vector3_get_y", get<&Vector3::y>},
    {"Vector3_set_y", set<&Vector3::y>},
    {"Vector3_get_z", get<&Vector3::z>},
    {"Vector3_set_z", set<&Vector3::z>},
    {"Vector3_angleBetween", method<&Vector3::angleBetween>},
    {"Vector3_crossProduct", method<&Vector3::crossProduct>},
    {"Vector3_distance", method<&Vector3::distance>},
    {"Vector3_dot", method<&Vector3::dot>},
    {"Vector3_length", method<&Vector3::length>},
    {"Vector3_Normalize", method<&Vector3::Normalize>},
    {"Vector3_set", method<&Vector3::set>},
    {"delete_Vector3", destroy<Vector3>},
    {nullptr, nullptr},
};

} // namespace Korvid::Korvcore
