/*
 * Binds the 3D collision and physics classes to Lua as the module Physics3D. Member pointers and
 * constructor signatures become lua_CFunctions at compile time, and row arrays pair them with
 * script names. luaopen_Physics3D then works in two stages: openScriptModule installs the rows
 * with the tables of the named classes, and a loop adds tables for result objects that scripts can
 * hold but not name. Ownership varies by row: some results are views of objects that stay with the
 * engine, others are made for the caller and freed through their handles. Characters are disposed
 * of through their scene.
 */
#include "Physics3DLUA.h"

#include "KorvCollisionScene.h"
#include "KorvCollisionSceneEntity.h"
#include "KorvEngineHeld.h"
#include "KorvPhysicsCharacter.h"
#include "KorvPhysicsGenericConstraint.h"
#include "KorvPhysicsHingeConstraint.h"
#include "KorvPhysicsScene.h"
#include "KorvPhysicsSceneEntity.h"
#include "KorvPhysicsSceneEvent.h"
#include "KorvPhysicsVehicle.h"
#include "KorvSceneEntity.h"
#include "KorvScriptBinder.h"
#include "KorvScriptModule.h"
#include "KorvScriptOwnership.h"
#include "Physics3DClasses.h"

#include <btBulletDynamicsCommon.h>

#include <iterator>

namespace Korvid::Script {

// Defined here and not in the header because it needs the full PhysicsScene. A member of a full
// specialization is defined without `template <>`, and since it is an ordinary function that is
// not inline, it must have exactly one definition in the program.
void ScriptClassOf<PhysicsCharacter>::dispose(void* word)
{
    // The word arrives untyped and fromWord gives it back its class. The scene then decides when
    // the character is freed, so a script that drops a character during a contact report does not
    // pull it out from under the running step.
    PhysicsScene::disposeCharacter(fromWord<PhysicsCharacter>(word));
}

} // namespace Korvid::Script

namespace Korvid::Physics3D {

namespace {

using namespace Script;

// Indices count constructor parameters from zero. The CollisionScene row lists Vector3, bool,
// bool, so 1 and 2 are the two bools and the Vector3 at 0 must be given.
constexpr auto collisionSceneDefaults = defaults(optional<1>(false), optional<2>(false));
// Shared by addCollisionChild and trackCollision, so changing a value changes both entries.
constexpr auto trackDefaults = defaults(optional<1>(0), optional<2>(1));
// Index 2 is the bool in the CollisionSceneEntity row, after SceneEntity* at 0 and int at 1.
constexpr auto compoundDefaults = defaults(optional<2>(false));
// Covers the int at 0 and the bool at 2, but not the Vector3 at 1. A call that stops after the
// Vector3 gets false for the last argument.
constexpr auto physicsSceneDefaults = defaults(optional<0>(0), optional<2>(false));
// An unbroken run from 1 to 6, used by both addPhysicsChild and trackPhysicsChild. A call that
// gives only index 0 gets 0, 0.0, 1.0, 0.0, 1 and false.
constexpr auto bodyDefaults =
    defaults(optional<1>(0), optional<2>(0.0), optional<3>(1.0), optional<4>(0.0), optional<5>(1), optional<6>(false));
// Indices 0 to 3 have no default and must be given.
constexpr auto characterDefaults = defaults(optional<4>(1));
constexpr auto vehicleDefaults = defaults(optional<3>(1));
constexpr auto warpDefaults = defaults(optional<2>(false));
// Index 5 is the closing bool of the PhysicsSceneEntity constructor, after SceneEntity*, int and
// three doubles. If that signature changes, the index has to move with it.
constexpr auto entityDefaults = defaults(optional<5>(false));
// Seven arguments, 0 to 6, are required. A call that goes on to index 8 replaces 20.0 and 1.0 and
// keeps 4.0, 10000.0 and 0.5.
constexpr auto wheelDefaults =
    defaults(optional<7>(20.0), optional<8>(1.0), optional<9>(4.0), optional<10>(10000.0), optional<11>(0.5));

// Lists do not cross to scripts: the entry checks its scene and gives no value.
int getPhysicsChildren(lua_State* L)
{
    // Only the check matters, so its result is dropped. It keeps a wrong first argument from
    // passing unnoticed in an entry that otherwise does nothing.
    checkHandle(L, 1, &scriptClass<PhysicsScene>);
    // Zero results is not the same as an empty table: `local c = ...` leaves c nil, so a script
    // cannot loop over what it gets.
    return 0;
}

// The final row of nulls marks the end, since rowGroups stores pointers without lengths; rows
// placed after it would not be seen. The test entries return result objects whose classes have no
// rows, which is why their tables are opened separately through madeForCaller.
const luaL_Reg collisionSceneRows[] = {
    {"CollisionScene", constructWith<CollisionScene, collisionSceneDefaults, Vector3, bool, bool>},
    {"CollisionScene_initCollisionScene", method<&CollisionScene::initCollisionScene>},
    {"CollisionScene_Update", method<&CollisionScene::Update>},
    {"CollisionScene_removeEntity", method<&CollisionScene::removeEntity>},
    {"CollisionScene_addCollisionChild", method<&CollisionScene::addCollisionChild, trackDefaults>},
    {"CollisionScene_trackCollision", method<&CollisionScene::trackCollision, trackDefaults>},
    {"CollisionScene_removeCollision", method<&CollisionScene::removeCollision>},
    {"CollisionScene_enableCollision", method<&CollisionScene::enableCollision>},
    {"CollisionScene_adjustForCollision", method<&CollisionScene::adjustForCollision>},
    {"CollisionScene_getCollisionByScreenEntity", method<&CollisionScene::getCollisionByScreenEntity>},
    {"CollisionScene_getCollisionEntityByObject", method<&CollisionScene::getCollisionEntityByObject>},
    {"CollisionScene_testCollision", method<&CollisionScene::testCollision>},
    {"CollisionScene_testCollisionOnCollisionChild", method<&CollisionScene::testCollisionOnCollisionChild>},
    {"CollisionScene_testCollisionOnCollisionChild_Convex",
        method<&CollisionScene::testCollisionOnCollisionChild_Convex>},
    {"CollisionScene_getFirstEntityInRay", method<&CollisionScene::getFirstEntityInRay>},
    {"delete_CollisionScene", destroy<CollisionScene>},
    {nullptr, nullptr},
};

// Two shape entries differ in ownership. getConvexShape is bound with viewMethod, since the shape
// stays with its entity, and btConvexShape has no handle table. createCollisionShape makes a new
// shape for the caller, whose handle frees it through the btCollisionShape table in madeForCaller.
// Binding the first like the second would put the entity's shape at risk of being freed twice.
const luaL_Reg collisionEntityRows[] = {
    {"CollisionSceneEntity", constructWith<CollisionSceneEntity, compoundDefaults, SceneEntity*, int, bool>},
    {"CollisionSceneEntity_Update", method<&CollisionSceneEntity::Update>},
    {"CollisionSceneEntity_getSceneEntity", method<&CollisionSceneEntity::getSceneEntity>},
    {"CollisionSceneEntity_getType", method<&CollisionSceneEntity::getType>},
    {"CollisionSceneEntity_getConvexShape", viewMethod<&CollisionSceneEntity::getConvexShape>},
    {"CollisionSceneEntity_createCollisionShape", functionOnObject<&CollisionSceneEntity::createCollisionShape>},
    {"CollisionSceneEntity_get_lastPosition", get<&CollisionSceneEntity::lastPosition>},
    {"CollisionSceneEntity_set_lastPosition", set<&CollisionSceneEntity::lastPosition>},
    {"CollisionSceneEntity_get_enabled", get<&CollisionSceneEntity::enabled>},
    {"CollisionSceneEntity_set_enabled", set<&CollisionSceneEntity::enabled>},
    {"delete_CollisionSceneEntity", destroy<CollisionSceneEntity>},
    {nullptr, nullptr},
};

// Constraint handles are made for the caller, so their handles own them; deleting one leaves
// the constraint to its scene.
const luaL_Reg physicsSceneRows[] = {
    {"PhysicsScene", constructWith<PhysicsScene, physicsSceneDefaults, int, Vector3, bool>},
    {"PhysicsScene_Update", method<&PhysicsScene::Update>},
    {"PhysicsScene_removeEntity", method<&PhysicsScene::removeEntity>},
    {"PhysicsScene_processWorldCollisions", method<&PhysicsScene::processWorldCollisions>},
    {"PhysicsScene_setGravity", method<&PhysicsScene::setGravity>},
    {"PhysicsScene_getPhysicsWorld", viewMethod<&PhysicsScene::getPhysicsWorld>},
    {"PhysicsScene_getPhysicsChildren", getPhysicsChildren},
    {"PhysicsScene_trackPhysicsChild", method<&PhysicsScene::trackPhysicsChild, bodyDefaults>},
    {"PhysicsScene_addPhysicsChild", method<&PhysicsScene::addPhysicsChild, bodyDefaults>},
    {"PhysicsScene_removePhysicsChild", method<&PhysicsScene::removePhysicsChild>},
    {"PhysicsScene_getPhysicsEntityBySceneEntity", method<&PhysicsScene::getPhysicsEntityBySceneEntity>},
    {"PhysicsScene_getPhysicsEntityByCollisionObject", method<&PhysicsScene::getPhysicsEntityByCollisionObject>},
    {"PhysicsScene_addCharacterChild", method<&PhysicsScene::addCharacterChild, characterDefaults>},
    {"PhysicsScene_removeCharacterChild", method<&PhysicsScene::removeCharacterChild>},
    {"PhysicsScene_addVehicleChild", method<&PhysicsScene::addVehicleChild, vehicleDefaults>},
    {"PhysicsScene_createHingeConstraint", method<&PhysicsScene::createHingeConstraint>},
    {"PhysicsScene_createHingeJoint", method<&PhysicsScene::createHingeJoint>},
    {"PhysicsScene_createGenericConstraint", method<&PhysicsScene::createGenericConstraint>},
    {"PhysicsScene_setVelocity", method<&PhysicsScene::setVelocity>},
    {"PhysicsScene_setSpin", method<&PhysicsScene::setSpin>},
    {"PhysicsScene_warpEntity", method<&PhysicsScene::warpEntity, warpDefaults>},
    {"PhysicsScene_applyImpulse", method<&PhysicsScene::applyImpulse>},
    {"PhysicsScene_wakeUp", method<&PhysicsScene::wakeUp>},
    {"delete_PhysicsScene", destroy<PhysicsScene>},
    {nullptr, nullptr},
};

// Two classes share this array, which works because each row carries its full name and grouping
// has no effect on what scripts see. There are no constructor rows: the handles come from the
// create entries of PhysicsScene. Both classes still need their own entries in handleTables.
const luaL_Reg constraintRows[] = {
    {"PhysicsHingeConstraint_setLimits", method<&PhysicsHingeConstraint::setLimits>},
    {"PhysicsHingeConstraint_getAngle", method<&PhysicsHingeConstraint::getAngle>},
    {"delete_PhysicsHingeConstraint", destroy<PhysicsHingeConstraint>},
    {"PhysicsGenericConstraint_setLinearLowerLimit", method<&PhysicsGenericConstraint::setLinearLowerLimit>},
    {"PhysicsGenericConstraint_setLinearUpperLimit", method<&PhysicsGenericConstraint::setLinearUpperLimit>},
    {"PhysicsGenericConstraint_setAngularLowerLimit", method<&PhysicsGenericConstraint::setAngularLowerLimit>},
    {"PhysicsGenericConstraint_setAngularUpperLimit", method<&PhysicsGenericConstraint::setAngularUpperLimit>},
    {"delete_PhysicsGenericConstraint", destroy<PhysicsGenericConstraint>},
    {nullptr, nullptr},
};

// Each field has a get and a set row built from the same member pointer, so a renamed field must
// be changed in both.
const luaL_Reg eventRows[] = {
    {"PhysicsSceneEvent", construct<PhysicsSceneEvent>},
    {"PhysicsSceneEvent_get_appliedImpulse", get<&PhysicsSceneEvent::appliedImpulse>},
    {"PhysicsSceneEvent_set_appliedImpulse", set<&PhysicsSceneEvent::appliedImpulse>},
    {"PhysicsSceneEvent_get_positionOnA", get<&PhysicsSceneEvent::positionOnA>},
    {"PhysicsSceneEvent_set_positionOnA", set<&PhysicsSceneEvent::positionOnA>},
    {"PhysicsSceneEvent_get_positionOnB", get<&PhysicsSceneEvent::positionOnB>},
    {"PhysicsSceneEvent_set_positionOnB", set<&PhysicsSceneEvent::positionOnB>},
    {"PhysicsSceneEvent_get_worldNormalOnB", get<&PhysicsSceneEvent::worldNormalOnB>},
    {"PhysicsSceneEvent_set_worldNormalOnB", set<&PhysicsSceneEvent::worldNormalOnB>},
    {"delete_PhysicsSceneEvent", destroy<PhysicsSceneEvent>},
    {nullptr, nullptr},
};

// The entries a physics entry inherits from its collision entry are reached through the
// physics entry's own names; `enabled` is the collision entry's switch.
const luaL_Reg physicsEntityRows[] = {
    {"PhysicsSceneEntity",
        constructWith<PhysicsSceneEntity, entityDefaults, SceneEntity*, int, double, double, double, bool>},
    {"PhysicsSceneEntity_Update", method<&PhysicsSceneEntity::Update>},
    {"PhysicsSceneEntity_getSceneEntity", methodOf<PhysicsSceneEntity, &CollisionSceneEntity::getSceneEntity>},
    {"PhysicsSceneEntity_getType", methodOf<PhysicsSceneEntity, &CollisionSceneEntity::getType>},
    {"PhysicsSceneEntity_setFriction", method<&PhysicsSceneEntity::setFriction>},
    {"PhysicsSceneEntity_setMass", method<&PhysicsSceneEntity::setMass>},
    {"PhysicsSceneEntity_setVelocity", method<&PhysicsSceneEntity::setVelocity>},
    {"PhysicsSceneEntity_setSpin", method<&PhysicsSceneEntity::setSpin>},
    {"PhysicsSceneEntity_warpTo", method<&PhysicsSceneEntity::warpTo>},
    {"PhysicsSceneEntity_applyImpulse", method<&PhysicsSceneEntity::applyImpulse>},
    {"PhysicsSceneEntity_get_enabled", get<&PhysicsSceneEntity::enabled>},
    {"PhysicsSceneEntity_set_enabled", set<&PhysicsSceneEntity::enabled>},
    {"delete_PhysicsSceneEntity", destroy<PhysicsSceneEntity>},
    {nullptr, nullptr},
};

// The constructor row has no defaults, so all four arguments are required, whereas
// addCharacterChild on the scene can fill in its index 4. Deletion differs from the other entity
// classes, because PhysicsCharacter has its own dispose.
const luaL_Reg characterRows[] = {
    {"PhysicsCharacter", construct<PhysicsCharacter, SceneEntity*, double, double, double>},
    {"PhysicsCharacter_Update", method<&PhysicsCharacter::Update>},
    {"PhysicsCharacter_setWalkDirection", method<&PhysicsCharacter::setWalkDirection>},
    {"PhysicsCharacter_warpCharacter", method<&PhysicsCharacter::warpCharacter>},
    {"PhysicsCharacter_jump", method<&PhysicsCharacter::jump>},
    {"PhysicsCharacter_setJumpSpeed", method<&PhysicsCharacter::setJumpSpeed>},
    {"PhysicsCharacter_setFallSpeed", method<&PhysicsCharacter::setFallSpeed>},
    {"PhysicsCharacter_setMaxJumpHeight", method<&PhysicsCharacter::setMaxJumpHeight>},
    {"PhysicsCharacter_onGround", method<&PhysicsCharacter::onGround>},
    {"delete_PhysicsCharacter", destroy<PhysicsCharacter>},
    {nullptr, nullptr},
};

// The raycaster parameter takes no handle a script can hold: the vehicle deletes its
// raycaster, and none was made for it. Vehicles come from "PhysicsScene_addVehicleChild".
const luaL_Reg vehicleRows[] = {
    {"PhysicsVehicle", construct<PhysicsVehicle, SceneEntity*, double, double, btDefaultVehicleRaycaster*>},
    // The vehicle owns its wheel entities.
    {"PhysicsVehicle_addWheel", method<&PhysicsVehicle::addWheel, wheelDefaults>},
    {"PhysicsVehicle_applyEngineForce", method<&PhysicsVehicle::applyEngineForce>},
    {"PhysicsVehicle_setSteeringValue", method<&PhysicsVehicle::setSteeringValue>},
    {"PhysicsVehicle_setBrake", method<&PhysicsVehicle::setBrake>},
    {"PhysicsVehicle_warpVehicle", method<&PhysicsVehicle::warpVehicle>},
    {"PhysicsVehicle_Update", method<&PhysicsVehicle::Update>},
    {"PhysicsVehicle_get_tuning", get<&PhysicsVehicle::tuning>},
    {"PhysicsVehicle_set_tuning", set<&PhysicsVehicle::tuning>},
    {"delete_PhysicsVehicle", destroy<PhysicsVehicle>},
    {nullptr, nullptr},
};

// Only the number of groups, 8, travels with this array; the length of each group is found from
// its closing null row. A group left out here compiles but its names never appear in the module.
const luaL_Reg* const rowGroups[] = {collisionSceneRows, collisionEntityRows, physicsSceneRows, constraintRows,
    eventRows, physicsEntityRows, characterRows, vehicleRows};

// One entry for each class with a delete row, nine in all. Both constraint classes are listed
// separately although their rows share one array.
const HandleTable handleTables[] = {
    table<CollisionScene>(),
    table<CollisionSceneEntity>(),
    table<PhysicsScene>(),
    table<PhysicsHingeConstraint>(),
    table<PhysicsSceneEvent>(),
    table<PhysicsGenericConstraint>(),
    table<PhysicsSceneEntity>(),
    table<PhysicsCharacter>(),
    table<PhysicsVehicle>(),
};

// Objects made for the caller that scripts cannot name: the test results and new shapes.
// Their tables are kept under the class alone, so their handles stay opaque and the
// collector frees each copy.
const HandleTable madeForCaller[] = {
    table<CollisionResult>(),
    table<RayTestResult>(),
    table<btCollisionShape>(),
};

} // namespace

} // namespace Korvid::Physics3D

// The name must stay luaopen_ plus the module name, which is what Lua's require looks up, and
// extern "C" keeps it unmangled.
extern "C" int luaopen_Physics3D(lua_State* L)
{
    using namespace Korvid::Physics3D;
    // The count is saved because the unnamed tables still have to be opened before returning.
    const int results = Korvid::Script::openScriptModule(
        L, {"Physics3D", rowGroups, std::size(rowGroups), handleTables, std::size(handleTables)});
    // Runs once for each of the three classes in madeForCaller. Lua takes a C function's results
    // from the top of the stack, so nothing may be left above the module table when this loop
    // ends. Moving these entries into handleTables would make their classes known to scripts by
    // name.
    for (const Korvid::Script::HandleTable& table : madeForCaller)
        Korvid::Script::openUnnamedHandleTable(L, table);
    // Still the count from openScriptModule: the unnamed tables add no results for the script.
    return results;
}
