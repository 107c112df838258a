#pragma once

#include "KorvScriptClass.h"

#include <string>

// The classes of the module Korvcore as scripts know them: name and script base. Every class
// type that a bound signature of any module names is declared here or beside its module.
namespace Korvid {

class Color;
class Event;
class EventDispatcher;
class EventHandler;
class InputEvent;
class Matrix4;
class Quaternion;
class Rectangle;
class String;
class Vector2;
class Vector3;
class Vertex;

namespace Script {

template <>
struct ScriptClassOf<Color> {
    static constexpr char name[] = "Color";
    using Base = void;
};

template <>
struct ScriptClassOf<Event> {
    static constexpr char name[] = "Event";
    using Base = void;
};

template <>
struct ScriptClassOf<EventHandler> {
    static constexpr char name[] = "EventHandler";
    using Base = void;
};

template <>
struct ScriptClassOf<EventDispatcher> {
    static constexpr char name[] = "EventDispatcher";
    using Base = EventHandler;
};

template <>
struct ScriptClassOf<InputEvent> {
    static constexpr char name[] = "InputEvent";
    using Base = Event;
};

template <>
struct ScriptClassOf<Matrix4> {
    static constexpr char name[] = "Matrix4";
    using Base = void;
};

template <>
struct ScriptClassOf<Quaternion> {
    static constexpr char name[] = "Quaternion";
    using Base = void;
};

template <>
struct ScriptClassOf<Rectangle> {
    static constexpr char name[] = "Rectangle";
    using Base = void;
};

template <>
struct ScriptClassOf<String> {
    static constexpr char name[] = "String";
    using Base = void;
};

template <>
struct ScriptClassOf<Vector2> {
    static constexpr char name[] = "Vector2";
    using Base = void;
};

template <>
struct ScriptClassOf<Vector3> {
    static constexpr char name[] = "Vector3";
    using Base = void;
};

// Its handle's word is its Vector3 part, so it also passes where a Vector3 is expected.
template <>
struct ScriptClassOf<Vertex> {
    static constexpr char name[] = "Vertex";
    using Base = Vector3;
};

// The standard strings inside a String, reached through its field handles.
template <>
struct ScriptClassOf<std::string> {
    static constexpr char name[] = "std::string";
    using Base = void;
};

template <>
struct ScriptClassOf<std::u16string> {
    static constexpr char name[] = "std::u16string";
    using Base = void;
};

} // namespace Script

} // namespace Korvid
