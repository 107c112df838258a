/*
 * Describes the 2D physics classes to the script binder at compile time: each specialization of
 * ScriptClassOf holds a script name, a base and the rules for deletion and collection.
 * Physics2DLUA.cpp draws on them when it instantiates its rows and handle tables, so nothing here
 * runs by itself. Forward declarations are enough, because no specialization needs a complete
 * type. A specialization must be declared before the first use that would instantiate the template
 * for its class, so new ones belong here and not beside their rows.
 */
#pragma once

#include "KorvcoreClasses.h"

// The classes of the module Physics2D as scripts know them, with the physics library's own
// objects that some entries take. No entry hands out a library object, so those parameters
// refuse every handle a script can hold.
class b2Contact;
class b2Fixture;
class b2MouseJoint;
class b2Shape;
class b2World;
// Declared as a struct to match Box2D, since some compilers encode the class or struct keyword in
// linked names.
struct b2ContactImpulse;

namespace Korvid {

class PhysicsJoint;
class PhysicsScreen;
class PhysicsScreenEntity;
class PhysicsScreenEvent;

namespace Script {

// The base repeats the C++ inheritance, which the row for the inherited Shutdown relies on. This
// is the one class here marked AnyHandle; the others are marked OwnHandle.
template <>
struct ScriptClassOf<PhysicsScreen> {
    // Rows spell this name again by hand, as in "delete_PhysicsScreen", so a rename has to be made
    // in both places.
    static constexpr char name[] = "PhysicsScreen";
    using Base = Screen;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsJoint> {
    static constexpr char name[] = "PhysicsJoint";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsScreenEvent> {
    static constexpr char name[] = "PhysicsScreenEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<PhysicsScreenEntity> {
    static constexpr char name[] = "PhysicsScreenEntity";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<b2World> {
    static constexpr char name[] = "b2World";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // A full specialization inherits nothing from the primary template. Classes that leave this
    // constant out have no such member at all, and code that reads it must allow for that.
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<b2Contact> {
    static constexpr char name[] = "b2Contact";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<b2ContactImpulse> {
    static constexpr char name[] = "b2ContactImpulse";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<b2Fixture> {
    static constexpr char name[] = "b2Fixture";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<b2Shape> {
    static constexpr char name[] = "b2Shape";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<b2MouseJoint> {
    static constexpr char name[] = "b2MouseJoint";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

} // namespace Script

} // namespace Korvid
