/*
 * Describes the 3D physics classes to the script binder at compile time, through specializations
 * of ScriptClassOf that Physics3DLUA.cpp uses for its rows and handle tables. The Base aliases
 * form two chains, one for scenes and one for entities, which let a derived class be related to
 * its base on the script side. Korvid's own objects come first, followed by test results and
 * Bullet objects, which are marked valueOrPart. Apart from one dispose function, which is defined
 * in Physics3DLUA.cpp, there are only constants and aliases here.
 */
#pragma once

#include "KorvcoreClasses.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

// The classes of the module Physics3D as scripts know them, with the physics library's own
// objects that some entries hand out or take. No entry hands out a collision object or a
// raycaster, so those parameters refuse every handle a script can hold.
class btCollisionObject;
// Forward declarations serve for these classes, but btVehicleTuning is nested inside
// btRaycastVehicle and a nested class cannot be declared without its enclosing class. That is why
// the vehicle header is included above; it also declares btDefaultVehicleRaycaster.
class btCollisionShape;
class btConvexShape;
class btDiscreteDynamicsWorld;

namespace Korvid {

class CollisionResult;
class CollisionScene;
class CollisionSceneEntity;
class PhysicsCharacter;
class PhysicsGenericConstraint;
class PhysicsHingeConstraint;
class PhysicsScene;
class PhysicsSceneEntity;
class PhysicsSceneEvent;
class PhysicsVehicle;
class RayTestResult;

namespace Script {

// This class and PhysicsScene are the two marked AnyHandle; the rest of the classes here are
// marked OwnHandle.
template <>
struct ScriptClassOf<CollisionScene> {
    static constexpr char name[] = "CollisionScene";
    using Base = Scene;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Continues the scene chain: PhysicsScene, then CollisionScene, then Scene. Base names the direct
// parent only, so inserting a class in between means changing this alias too.
template <>
struct ScriptClassOf<PhysicsScene> {
    static constexpr char name[] = "PhysicsScene";
    using Base = CollisionScene;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Root of the entity chain. PhysicsSceneEntity derives from it, and PhysicsCharacter and
// PhysicsVehicle derive from that, so a character is three levels deep.
template <>
struct ScriptClassOf<CollisionSceneEntity> {
    static constexpr char name[] = "CollisionSceneEntity";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsSceneEntity> {
    static constexpr char name[] = "PhysicsSceneEntity";
    using Base = CollisionSceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The only class here that brings its own dispose. It needs one because its scene may still be
// using the character when its handle goes away, so plain deletion at that moment would be too
// early.
template <>
struct ScriptClassOf<PhysicsCharacter> {
    static constexpr char name[] = "PhysicsCharacter";
    using Base = PhysicsSceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // Waits until a character taken out during a contact report is out of the world.
    static void dispose(void* word);
};

template <>
struct ScriptClassOf<PhysicsVehicle> {
    static constexpr char name[] = "PhysicsVehicle";
    using Base = PhysicsSceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Neither constraint class has a constructor row; scripts get their handles from the create
// methods of PhysicsScene.
template <>
struct ScriptClassOf<PhysicsHingeConstraint> {
    static constexpr char name[] = "PhysicsHingeConstraint";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsGenericConstraint> {
    static constexpr char name[] = "PhysicsGenericConstraint";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsSceneEvent> {
    static constexpr char name[] = "PhysicsSceneEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Although marked valueOrPart, this class and RayTestResult do get handle tables, through
// madeForCaller in Physics3DLUA.cpp, because scripts receive copies that the collector has to
// free.
template <>
struct ScriptClassOf<CollisionResult> {
    static constexpr char name[] = "CollisionResult";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<RayTestResult> {
    static constexpr char name[] = "RayTestResult";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Handed out by getPhysicsWorld as a view. It has no delete row and no handle table, and the world
// remains the scene's.
template <>
struct ScriptClassOf<btDiscreteDynamicsWorld> {
    static constexpr char name[] = "btDiscreteDynamicsWorld";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<btCollisionObject> {
    static constexpr char name[] = "btCollisionObject";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// New shapes made for a script use this class, so it has a table in madeForCaller, unlike
// btConvexShape below.
template <>
struct ScriptClassOf<btCollisionShape> {
    static constexpr char name[] = "btCollisionShape";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Base is void although Bullet derives btConvexShape from btCollisionShape, so the two count as
// unrelated classes on the script side.
template <>
struct ScriptClassOf<btConvexShape> {
    static constexpr char name[] = "btConvexShape";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<btDefaultVehicleRaycaster> {
    static constexpr char name[] = "btDefaultVehicleRaycaster";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// The script name drops the enclosing class: scripts see btVehicleTuning, without
// btRaycastVehicle.
template <>
struct ScriptClassOf<btRaycastVehicle::btVehicleTuning> {
    static constexpr char name[] = "btVehicleTuning";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

} // namespace Script

} // namespace Korvid
