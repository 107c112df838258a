#pragma once

#include "KorvcoreClasses.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

// The classes of the module Physics3D as scripts know them, with the physics library's own
// objects that some entries hand out or take. No entry hands out a collision object or a
// raycaster, so those parameters refuse every handle a script can hold.
class btCollisionObject;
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

template <>
struct ScriptClassOf<CollisionScene> {
    static constexpr char name[] = "CollisionScene";
    using Base = Scene;
};

template <>
struct ScriptClassOf<PhysicsScene> {
    static constexpr char name[] = "PhysicsScene";
    using Base = CollisionScene;
};

template <>
struct ScriptClassOf<CollisionSceneEntity> {
    static constexpr char name[] = "CollisionSceneEntity";
    using Base = void;
};

template <>
struct ScriptClassOf<PhysicsSceneEntity> {
    static constexpr char name[] = "PhysicsSceneEntity";
    using Base = CollisionSceneEntity;
};

template <>
struct ScriptClassOf<PhysicsCharacter> {
    static constexpr char name[] = "PhysicsCharacter";
    using Base = PhysicsSceneEntity;
};

template <>
struct ScriptClassOf<PhysicsVehicle> {
    static constexpr char name[] = "PhysicsVehicle";
    using Base = PhysicsSceneEntity;
};

template <>
struct ScriptClassOf<PhysicsHingeConstraint> {
    static constexpr char name[] = "PhysicsHingeConstraint";
    using Base = void;
};

template <>
struct ScriptClassOf<PhysicsGenericConstraint> {
    static constexpr char name[] = "PhysicsGenericConstraint";
    using Base = void;
};

template <>
struct ScriptClassOf<PhysicsSceneEvent> {
    static constexpr char name[] = "PhysicsSceneEvent";
    using Base = Event;
};

template <>
struct ScriptClassOf<CollisionResult> {
    static constexpr char name[] = "CollisionResult";
    using Base = void;
};

template <>
struct ScriptClassOf<RayTestResult> {
    static constexpr char name[] = "RayTestResult";
    using Base = void;
};

template <>
struct ScriptClassOf<btDiscreteDynamicsWorld> {
    static constexpr char name[] = "btDiscreteDynamicsWorld";
    using Base = void;
};

template <>
struct ScriptClassOf<btCollisionObject> {
    static constexpr char name[] = "btCollisionObject";
    using Base = void;
};

template <>
struct ScriptClassOf<btCollisionShape> {
    static constexpr char name[] = "btCollisionShape";
    using Base = void;
};

template <>
struct ScriptClassOf<btConvexShape> {
    static constexpr char name[] = "btConvexShape";
    using Base = void;
};

template <>
struct ScriptClassOf<btDefaultVehicleRaycaster> {
    static constexpr char name[] = "btDefaultVehicleRaycaster";
    using Base = void;
};

template <>
struct ScriptClassOf<btRaycastVehicle::btVehicleTuning> {
    static constexpr char name[] = "btVehicleTuning";
    using Base = void;
};

} // namespace Script

} // namespace Korvid
