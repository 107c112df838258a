/*
 * Binds the 2D physics classes to Lua as the module Physics2D. Templates from the binder turn C++
 * member pointers and constructor signatures into lua_CFunctions at compile time, and the row
 * arrays pair those with the names scripts call. Defaults for arguments a script may leave out are
 * bound in the same way, as template arguments. At run time there is one step: luaopen_Physics2D
 * hands all row groups and handle tables to openScriptModule. A new class therefore needs a
 * specialization in Physics2DClasses.h, rows, a place in rowGroups and an entry in handleTables.
 */
#include "Physics2DLUA.h"

#include "KorvEngineHeld.h"
#include "KorvPhysicsJoint.h"
#include "KorvPhysicsScreen.h"
#include "KorvPhysicsScreenEntity.h"
#include "KorvPhysicsScreenEvent.h"
#include "KorvScreenEntity.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvScriptOwnership.h"
#include "KorvVector2.h"
#include "Physics2DClasses.h"

#include <box2d/box2d.h>

#include <iterator>

namespace Korvid::Physics2D {

namespace {

using namespace Script;

// These objects sit at namespace scope because they are passed as `const auto&` template
// arguments, which bind to an object with static storage and could not name an ordinary local.
// Indices 3 to 8 form an unbroken run, so a call that stops after index 4 still has 0.0, false,
// false and 0 for the rest. Both addPhysicsChild and trackPhysicsChild use this set, so a change
// here alters both.
constexpr auto bodyDefaults = defaults(
    optional<3>(0.1), optional<4>(1.0), optional<5>(0.0), optional<6>(false), optional<7>(false), optional<8>(0));
constexpr auto collisionDefaults = defaults(optional<2>(0));
// The run goes from index 4 to 10 without a gap; indices 0 to 3 have no default and must be given.
constexpr auto revoluteDefaults = defaults(optional<4>(false), optional<5>(false), optional<6>(0.0), optional<7>(0.0),
    optional<8>(false), optional<9>(0.0), optional<10>(0.0));
// Starts one index later than the revolute set, at 5, and ends at 11 with a bool. The two sets
// cannot be swapped.
constexpr auto prismaticDefaults = defaults(optional<5>(false), optional<6>(0.0), optional<7>(0.0), optional<8>(false),
    optional<9>(0.0), optional<10>(0.0), optional<11>(false));
// Indices count constructor parameters from zero: in the PhysicsScreenEntity row, ScreenEntity* is
// 0, b2World* is 1 and the closing int is 10, the only one that may be left out.
constexpr auto entityDefaults = defaults(optional<10>(0));

// A joint made by the screen comes back in a handle the script owns: collecting it frees the
// handle object and leaves the joint in the world, as deleting a PhysicsJoint does.
template <auto Create, const auto& Optionals>
constexpr lua_CFunction createJoint = method<Create, Optionals>;

// The row of nulls ends the array and has to stay last, because rowGroups passes on bare pointers
// without lengths. Shutdown goes through methodOf because a pointer to a member inherited from
// Screen has Screen as its class, so PhysicsScreen must be named separately. The joint rows use
// createJoint, which is the same binding as method but marks the results whose handles belong to
// the script.
const luaL_Reg screenRows[] = {
    {"PhysicsScreen", construct<PhysicsScreen, double, double>},
    {"PhysicsScreen_Update", method<&PhysicsScreen::Update>},
    {"PhysicsScreen_Shutdown", methodOf<PhysicsScreen, &Screen::Shutdown>},
    {"PhysicsScreen_addPhysicsChild", method<&PhysicsScreen::addPhysicsChild, bodyDefaults>},
    {"PhysicsScreen_trackPhysicsChild", method<&PhysicsScreen::trackPhysicsChild, bodyDefaults>},
    {"PhysicsScreen_addCollisionChild", method<&PhysicsScreen::addCollisionChild, collisionDefaults>},
    {"PhysicsScreen_trackCollisionChild", method<&PhysicsScreen::trackCollisionChild, collisionDefaults>},
    {"PhysicsScreen_removePhysicsChild", method<&PhysicsScreen::removePhysicsChild>},
    {"PhysicsScreen_removeChild", method<&PhysicsScreen::removeChild>},
    {"PhysicsScreen_createDistanceJoint", createJoint<&PhysicsScreen::createDistanceJoint, noDefaults>},
    {"PhysicsScreen_createRevoluteJoint", createJoint<&PhysicsScreen::createRevoluteJoint, revoluteDefaults>},
    {"PhysicsScreen_createPrismaticJoint", createJoint<&PhysicsScreen::createPrismaticJoint, prismaticDefaults>},
    {"PhysicsScreen_destroyJoint", method<&PhysicsScreen::destroyJoint>},
    {"PhysicsScreen_destroyMouseJoint", method<&PhysicsScreen::destroyMouseJoint>},
    {"PhysicsScreen_applyForce", method<&PhysicsScreen::applyForce>},
    {"PhysicsScreen_applyImpulse", method<&PhysicsScreen::applyImpulse>},
    {"PhysicsScreen_setVelocity", method<&PhysicsScreen::setVelocity>},
    {"PhysicsScreen_setVelocityX", method<&PhysicsScreen::setVelocityX>},
    {"PhysicsScreen_setVelocityY", method<&PhysicsScreen::setVelocityY>},
    {"PhysicsScreen_setSpin", method<&PhysicsScreen::setSpin>},
    {"PhysicsScreen_getVelocity", method<&PhysicsScreen::getVelocity>},
    {"PhysicsScreen_setTransform", method<&PhysicsScreen::setTransform>},
    {"PhysicsScreen_setGravity", method<&PhysicsScreen::setGravity>},
    {"PhysicsScreen_wakeUp", method<&PhysicsScreen::wakeUp>},
    {"PhysicsScreen_getEntityAtPosition", method<&PhysicsScreen::getEntityAtPosition>},
    {"PhysicsScreen_testEntityAtPosition", method<&PhysicsScreen::testEntityAtPosition>},
    {"PhysicsScreen_testEntityCollision", method<&PhysicsScreen::testEntityCollision>},
    {"PhysicsScreen_getPhysicsByScreenEntity", method<&PhysicsScreen::getPhysicsByScreenEntity>},
    {"PhysicsScreen_getPhysicsEntityByFixture", method<&PhysicsScreen::getPhysicsEntityByFixture>},
    {"PhysicsScreen_getPhysicsEntityByShape", method<&PhysicsScreen::getPhysicsEntityByShape>},
    {"PhysicsScreen_BeginContact", method<&PhysicsScreen::BeginContact>},
    {"PhysicsScreen_EndContact", method<&PhysicsScreen::EndContact>},
    {"PhysicsScreen_PostSolve", method<&PhysicsScreen::PostSolve>},
    {"delete_PhysicsScreen", destroy<PhysicsScreen>},
    {nullptr, nullptr},
};

// A joint handle has no operations of its own. Scripts pass it back to the screen, for example to
// destroyJoint.
const luaL_Reg jointRows[] = {
    {"PhysicsJoint", construct<PhysicsJoint>},
    {"delete_PhysicsJoint", destroy<PhysicsJoint>},
    {nullptr, nullptr},
};

// Each exposed field takes two rows, a get and a set built from the same member pointer, so both
// must be changed together. The two entities have getters only, so scripts cannot replace them
// through these rows.
const luaL_Reg eventRows[] = {
    {"PhysicsScreenEvent", construct<PhysicsScreenEvent>},
    {"PhysicsScreenEvent_getFirstEntity", method<&PhysicsScreenEvent::getFirstEntity>},
    {"PhysicsScreenEvent_getSecondEntity", method<&PhysicsScreenEvent::getSecondEntity>},
    {"PhysicsScreenEvent_get_localCollisionNormal", get<&PhysicsScreenEvent::localCollisionNormal>},
    {"PhysicsScreenEvent_set_localCollisionNormal", set<&PhysicsScreenEvent::localCollisionNormal>},
    {"PhysicsScreenEvent_get_worldCollisionNormal", get<&PhysicsScreenEvent::worldCollisionNormal>},
    {"PhysicsScreenEvent_set_worldCollisionNormal", set<&PhysicsScreenEvent::worldCollisionNormal>},
    {"PhysicsScreenEvent_get_localCollisionPoint", get<&PhysicsScreenEvent::localCollisionPoint>},
    {"PhysicsScreenEvent_set_localCollisionPoint", set<&PhysicsScreenEvent::localCollisionPoint>},
    {"PhysicsScreenEvent_get_worldCollisionPoint", get<&PhysicsScreenEvent::worldCollisionPoint>},
    {"PhysicsScreenEvent_set_worldCollisionPoint", set<&PhysicsScreenEvent::worldCollisionPoint>},
    {"PhysicsScreenEvent_get_impactStrength", get<&PhysicsScreenEvent::impactStrength>},
    {"PhysicsScreenEvent_set_impactStrength", set<&PhysicsScreenEvent::impactStrength>},
    {"PhysicsScreenEvent_get_frictionStrength", get<&PhysicsScreenEvent::frictionStrength>},
    {"PhysicsScreenEvent_set_frictionStrength", set<&PhysicsScreenEvent::frictionStrength>},
    {"delete_PhysicsScreenEvent", destroy<PhysicsScreenEvent>},
    {nullptr, nullptr},
};

// C++ has no pointers to constructors, so the parameter types are spelled out by hand. They must
// match a constructor of PhysicsScreenEntity, and adding or moving one also shifts the index used
// in entityDefaults.
const luaL_Reg entityRows[] = {
    {"PhysicsScreenEntity",
        constructWith<PhysicsScreenEntity, entityDefaults, ScreenEntity*, b2World*, double, int, bool, double, double,
            double, bool, bool, int>},
    {"PhysicsScreenEntity_Update", method<&PhysicsScreenEntity::Update>},
    {"PhysicsScreenEntity_getScreenEntity", method<&PhysicsScreenEntity::getScreenEntity>},
    {"PhysicsScreenEntity_setTransform", method<&PhysicsScreenEntity::setTransform>},
    {"PhysicsScreenEntity_setVelocity", method<&PhysicsScreenEntity::setVelocity>},
    {"PhysicsScreenEntity_setVelocityX", method<&PhysicsScreenEntity::setVelocityX>},
    {"PhysicsScreenEntity_setVelocityY", method<&PhysicsScreenEntity::setVelocityY>},
    {"PhysicsScreenEntity_applyForce", method<&PhysicsScreenEntity::applyForce>},
    {"PhysicsScreenEntity_applyImpulse", method<&PhysicsScreenEntity::applyImpulse>},
    {"PhysicsScreenEntity_applyTorque", method<&PhysicsScreenEntity::applyTorque>},
    {"PhysicsScreenEntity_get_collisionOnly", get<&PhysicsScreenEntity::collisionOnly>},
    {"PhysicsScreenEntity_set_collisionOnly", set<&PhysicsScreenEntity::collisionOnly>},
    {"delete_PhysicsScreenEntity", destroy<PhysicsScreenEntity>},
    {nullptr, nullptr},
};

// The arrays decay to pointers here and lose their sizes; only the number of groups, 4, is passed
// on. An array that is not listed here compiles but never reaches the module.
const luaL_Reg* const rowGroups[] = {screenRows, jointRows, eventRows, entityRows};

// One entry for each class that has a delete row above. The Box2D classes have none, as no entry
// hands them out.
const HandleTable handleTables[] = {
    table<PhysicsScreen>(),
    table<PhysicsJoint>(),
    table<PhysicsScreenEvent>(),
    table<PhysicsScreenEntity>(),
};

} // namespace

} // namespace Korvid::Physics2D

// Lua's require looks for a C function called luaopen_ plus the module name, so this name must
// keep matching "Physics2D", and extern "C" keeps it unmangled.
extern "C" int luaopen_Physics2D(lua_State* L)
{
    using namespace Korvid::Physics2D;
    // The result is passed straight to Lua, which reads a C function's return value as the number
    // of results on the stack.
    return Korvid::Script::openScriptModule(
        L, {"Physics2D", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
}
