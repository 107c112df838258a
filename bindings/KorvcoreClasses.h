/*
 * Gives the script binding its compile-time facts about each bound type, as explicit
 * specializations of ScriptClassOf. Nothing here runs: code that handles a type T reads
 * ScriptClassOf<T> for the script name, the base class and the rules for deletion and collection.
 * Base links one entry to the next until it reaches void, so the entries together form the class
 * tree that scripts see. The types themselves are only declared, which lets a binding include this
 * header without the engine or library headers behind them.
 */
#pragma once

#include "KorvScriptClass.h"

#include <string>
#include <vector>

// These library types live in the global namespace, so they are declared before Korvid opens.
// Declared inside it, they would become new, unrelated types, and the specializations below would
// no longer match the pointers that TinyXML and FreeType hand out. For FreeType the struct tags
// are declared, because its public names are typedefs of them.
class TiXmlNode;
struct FT_Bitmap_;
struct FT_FaceRec_;

// The classes of the module Korvcore as scripts know them: name and script base. Every class
// type that a bound signature of any module names is declared here or beside its module.
namespace Korvid {

// A declaration is enough for a type to be a template argument or a Base alias, so the types stay
// incomplete here. Code that needs their size, members or a conversion to a base must include the
// real header. Keep class or struct the same as in the definition, since Microsoft's compiler
// encodes the keyword in linked names.
class BezierCurve;
class BezierPathTween;
class BezierPoint;
class BinaryObjectReader;
class BinaryObjectWriter;
class Color;
class Config;
class ConfigEntry;
class Data;
class Entity;
class Event;
class EventDispatcher;
class EventHandler;
class InputEvent;
class Matrix4;
class Object;
class ObjectEntry;
class Perlin;
class Quaternion;
class QuaternionCurve;
class QuaternionTween;
class Rectangle;
class Renderer;
class Rotation;
class String;
class Timer;
class TimerManager;
class Tween;
class TweenManager;
class Vector2;
class Vector3;
class Vertex;

// Geometry, text, images, textures, materials and shaders.
class Cubemap;
class FixedShader;
class FixedShaderBinding;
class Font;
class FontEntry;
class GlyphData;
class Image;
class Label;
class MaterialManager;
class Mesh;
class OSFILE;
class Polygon;
class Shader;
class ShaderBinding;
class Texture;
class VertexBuffer;
struct BoneAssignment;
struct LocalShaderParam;
struct RenderDataArray;
struct RenderTargetBinding;
struct ShaderRenderTarget;

// The 2D layer: screens, screen entities and their kinds.
class Material;
class Screen;
class ScreenCurve;
class ScreenEntity;
class ScreenEntityInstance;
class ScreenEvent;
class ScreenImage;
class ScreenLabel;
class ScreenLine;
class ScreenManager;
class ScreenMesh;
class ScreenParticleEmitter;
class ScreenShape;
class ScreenSound;
class ScreenSoundListener;
class ScreenSprite;
class Sound;
class SpriteAnimation;
struct MouseEventResult;

// The 3D layer: scenes, cameras and scene entities.
class Bone;
class BoneTrack;
class Camera;
class Particle;
class ParticleEmitter;
class Scene;
class SceneEntity;
class SceneLight;
class SceneMesh;
class SceneLabel;
class SceneLine;
class ScenePrimitive;
class SceneParticleEmitter;
class SceneRenderTexture;
class SceneSound;
class SceneSoundListener;
class Skeleton;
class SkeletonAnimation;

// Core, input, the service hub, resources and sound.
class Core;
class CoreInput;
class CoreServices;
class FontManager;
struct JoystickInfo;
class KorvidModule;
class KorvidShaderModule;
class KorvidViewBase;
class Resource;
class ResourceManager;
class SceneManager;
class SoundManager;
class Threaded;
// Declared only as the element type of the vector entry near the end; it has no ScriptClassOf
// entry of its own, so a signature that names a single CoreFileExtension would need one added.
struct CoreFileExtension;
struct CoreMutex;
struct TouchInfo;

namespace Script {

// The pattern for every entry below. A specialization has to be visible before anything uses
// ScriptClassOf for that type; if one file sees it and another does not, the program breaks the
// one-definition rule without a compiler error being required. That is why the entries sit in a
// shared header and not beside the code that uses them.
template <>
struct ScriptClassOf<Color> {
    // The array takes its size from the literal, terminator included, so "Color" gives a char[6].
    // A static constexpr member is implicitly inline since C++17, so the header can be included in
    // many files without a separate definition of the name.
    static constexpr char name[] = "Color";
    using Base = void;
    // The two policies are separate choices: deletedThrough concerns which handle a delete may
    // come through, and whenCollected what collection does. The pairs used below are OwnHandle
    // with Deleted, OwnHandle with Kept, AnyHandle with Kept, and AnyHandle with
    // DeletedUnlessListed.
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // The entries that set this flag all have Base = void and the pair OwnHandle with Deleted.
    // Keep it in mind when adding a value type: the flag is written out in each entry and does not
    // follow from the other members.
    static constexpr bool valueOrPart = true;
};

// Root of a small tree of its own: InputEvent and ScreenEvent name it as Base. It is unrelated to
// EventHandler and EventDispatcher, so an event does not count as either of them.
template <>
struct ScriptClassOf<Event> {
    static constexpr char name[] = "Event";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The last class before void for every dispatcher, and therefore for timers, tweens, screens,
// scenes and entities. A change to its Base would reach all of those chains.
template <>
struct ScriptClassOf<EventHandler> {
    static constexpr char name[] = "EventHandler";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The most widely used Base in the table. Classes that name it do not take over its policies: Base
// is a type alias and not C++ inheritance between the entries, so each entry states its own. Timer
// repeats OwnHandle with Deleted, while Screen and Entity choose AnyHandle with Kept.
template <>
struct ScriptClassOf<EventDispatcher> {
    static constexpr char name[] = "EventDispatcher";
    using Base = EventHandler;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Its chain is InputEvent, Event, void, so it is accepted as an Event but never as a ScreenEvent,
// which is a sibling on the same Base.
template <>
struct ScriptClassOf<InputEvent> {
    static constexpr char name[] = "InputEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Matrix4> {
    static constexpr char name[] = "Matrix4";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<Quaternion> {
    static constexpr char name[] = "Quaternion";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<Rectangle> {
    static constexpr char name[] = "Rectangle";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// The engine's own string class, separate from the std::string and std::u16string entries further
// down. The three have no Base in common, so none of them stands in for another as a class.
template <>
struct ScriptClassOf<String> {
    static constexpr char name[] = "String";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<Vector2> {
    static constexpr char name[] = "Vector2";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<Vector3> {
    static constexpr char name[] = "Vector3";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<BezierCurve> {
    static constexpr char name[] = "BezierCurve";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Base names Tween although the entry for Tween comes later. That works because the alias needs
// only the forward declaration; ScriptClassOf<Tween> is looked up when some code walks the chain,
// and by then the whole header has been read.
template <>
struct ScriptClassOf<BezierPathTween> {
    static constexpr char name[] = "BezierPathTween";
    using Base = Tween;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<BezierPoint> {
    static constexpr char name[] = "BezierPoint";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<BinaryObjectReader> {
    static constexpr char name[] = "BinaryObjectReader";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<BinaryObjectWriter> {
    static constexpr char name[] = "BinaryObjectWriter";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Config> {
    static constexpr char name[] = "Config";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<ConfigEntry> {
    static constexpr char name[] = "ConfigEntry";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Data> {
    static constexpr char name[] = "Data";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// First of the AnyHandle entries and the root of both the 2D and the 3D entity trees. Its policies
// differ from those of its Base, EventDispatcher, in both members. Entries derived from it repeat
// AnyHandle, with Skeleton and Bone as the two exceptions, so a new entity kind must state its
// policies on purpose and not rely on this one.
template <>
struct ScriptClassOf<Entity> {
    static constexpr char name[] = "Entity";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Separate from Entity and from ObjectEntry: none of the three is a Base of another, despite the
// names.
template <>
struct ScriptClassOf<Object> {
    static constexpr char name[] = "Object";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<ObjectEntry> {
    static constexpr char name[] = "ObjectEntry";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // One of two entries that declare a dispose function; Particle is the other. It is only
    // declared here, so exactly one source file has to define it or any use fails to link. It
    // receives an untyped word, so the definition must turn it back into the type this entry
    // describes before touching it.
    static void dispose(void* word);
};

template <>
struct ScriptClassOf<Perlin> {
    static constexpr char name[] = "Perlin";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<QuaternionCurve> {
    static constexpr char name[] = "QuaternionCurve";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The chain runs QuaternionTween, Tween, EventDispatcher, EventHandler, void, so one of these can
// go to a function that takes any of the first four. QuaternionCurve above is not on it: the curve
// and the tween are unrelated classes to scripts.
template <>
struct ScriptClassOf<QuaternionTween> {
    static constexpr char name[] = "QuaternionTween";
    using Base = Tween;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Renderer> {
    static constexpr char name[] = "Renderer";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Rotation> {
    static constexpr char name[] = "Rotation";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// A timer is a dispatcher, while TimerManager below has Base = void. Tween and TweenManager follow
// the same split, so listener functions bound on EventDispatcher apply to timers and tweens but
// not to their managers.
template <>
struct ScriptClassOf<Timer> {
    static constexpr char name[] = "Timer";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<TimerManager> {
    static constexpr char name[] = "TimerManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Base of BezierPathTween and QuaternionTween. With Deleted here a tween can end through its
// handle while its target lives on; TweenTargetWatch covers both orders by linking itself to the
// tween as well as to the target's owner.
template <>
struct ScriptClassOf<Tween> {
    static constexpr char name[] = "Tween";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<TweenManager> {
    static constexpr char name[] = "TweenManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Its handle's word is its Vector3 part, so it also passes where a Vector3 is expected.
template <>
struct ScriptClassOf<Vertex> {
    // The only entry whose Base is one of the plain value classes. It differs from Vector3 in two
    // ways: it is marked Kept where Vector3 is Deleted, and it does not set valueOrPart. Neither
    // setting comes down through Base.
    static constexpr char name[] = "Vertex";
    using Base = Vector3;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    // A change to Deleted would alter what collecting a vertex handle does, even though the
    // handle's word is also a valid Vector3 word.
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Geometry, text, images and textures.
template <>
struct ScriptClassOf<Font> {
    static constexpr char name[] = "Font";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Kept together with OwnHandle is the pair used by Vertex, Image, Mesh, Polygon, Texture and
// Material. The entity classes that are Kept use AnyHandle instead, so the two groups should not
// be merged when a policy changes.
template <>
struct ScriptClassOf<Image> {
    static constexpr char name[] = "Image";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Derived from Image but marked Deleted where Image is Kept. Code that picks a policy from the
// static type therefore gets a different answer for the same object, depending on whether it asks
// as a Label or as an Image.
template <>
struct ScriptClassOf<Label> {
    static constexpr char name[] = "Label";
    using Base = Image;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<MaterialManager> {
    static constexpr char name[] = "MaterialManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Root class with no link to ScreenMesh or SceneMesh. Those two are entities, so neither passes
// where a Mesh is expected.
template <>
struct ScriptClassOf<Mesh> {
    static constexpr char name[] = "Mesh";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<Polygon> {
    static constexpr char name[] = "Polygon";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Texture and Cubemap both derive from Resource, yet this one is Kept and Cubemap is Deleted.
// Neither is a Base of the other, so a function bound for Texture does not take a Cubemap through
// the chain.
template <>
struct ScriptClassOf<Texture> {
    static constexpr char name[] = "Texture";
    using Base = Resource;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<Cubemap> {
    static constexpr char name[] = "Cubemap";
    using Base = Resource;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Shader> {
    static constexpr char name[] = "Shader";
    using Base = Resource;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The chain is FixedShader, Shader, Resource, void. FixedShaderBinding below runs beside it
// through ShaderBinding to void and never meets Resource, so a binding cannot be passed as a
// resource.
template <>
struct ScriptClassOf<FixedShader> {
    static constexpr char name[] = "FixedShader";
    using Base = Shader;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<ShaderBinding> {
    static constexpr char name[] = "ShaderBinding";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<FixedShaderBinding> {
    static constexpr char name[] = "FixedShaderBinding";
    using Base = ShaderBinding;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<LocalShaderParam> {
    static constexpr char name[] = "LocalShaderParam";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Sets valueOrPart, unlike Font and FontEntry, which are listed without it.
template <>
struct ScriptClassOf<GlyphData> {
    static constexpr char name[] = "GlyphData";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<VertexBuffer> {
    static constexpr char name[] = "VertexBuffer";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Classes without handle tables: scripts receive and pass them on, never read them.
template <>
struct ScriptClassOf<BoneAssignment> {
    // An entry is still needed for a type that scripts merely carry around: a bound signature that
    // names it has to find a name and a Base. With Base = void such a handle matches its own class
    // alone.
    static constexpr char name[] = "BoneAssignment";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<FontEntry> {
    static constexpr char name[] = "FontEntry";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<OSFILE> {
    static constexpr char name[] = "OSFILE";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<RenderDataArray> {
    static constexpr char name[] = "RenderDataArray";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<RenderTargetBinding> {
    static constexpr char name[] = "RenderTargetBinding";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<ShaderRenderTarget> {
    static constexpr char name[] = "ShaderRenderTarget";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Korvid declares no TiXmlNode, so lookup from inside Korvid::Script finds the global one declared
// at the top. Declaring a class of that name in Korvid would silently move this entry to the new
// type.
template <>
struct ScriptClassOf<TiXmlNode> {
    static constexpr char name[] = "TiXmlNode";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<FT_Bitmap_> {
    // The script name and the C++ type differ here: FreeType defines FT_Bitmap as a typedef of
    // struct FT_Bitmap_. The specialization must use the tag, since a typedef cannot be forward
    // declared as a class, while scripts see the public name.
    static constexpr char name[] = "FT_Bitmap";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<FT_FaceRec_> {
    // FreeType's FT_Face is a pointer to FT_FaceRec_, so the entry is keyed on the struct and
    // named after the pointer. A bound FT_Face argument is thus an ordinary pointer to the class
    // described here, with no second level of indirection.
    static constexpr char name[] = "FT_Face";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// The standard strings inside a String, reached through its field handles.
template <>
struct ScriptClassOf<std::string> {
    // std::string is an alias of a template instance and cannot be forward declared portably,
    // hence the include of <string> above. The specialized template belongs to Korvid::Script, so
    // nothing is added to namespace std.
    static constexpr char name[] = "std::string";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Distinct from the entry above because the character type is part of the string type. Scripts can
// therefore not hand one kind of string object to a function that expects the other.
template <>
struct ScriptClassOf<std::u16string> {
    static constexpr char name[] = "std::u16string";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// The 2D layer: screens, screen entities and their kinds.
template <>
struct ScriptClassOf<Screen> {
    // A dispatcher but not an Entity, so entity functions do not apply to a screen. It shares
    // AnyHandle and Kept with the entity classes even so; Scene is the matching case in 3D.
    static constexpr char name[] = "Screen";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Unlike SceneManager, which has Base = void, this manager is a dispatcher, so it can be passed
// where an EventDispatcher or EventHandler is expected. Its policies are those of EventDispatcher
// and not those of the screens.
template <>
struct ScriptClassOf<ScreenManager> {
    static constexpr char name[] = "ScreenManager";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<ScreenEvent> {
    static constexpr char name[] = "ScreenEvent";
    using Base = Event;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Root of the 2D entities. It and SceneEntity share Entity as Base and nothing below it, so a
// function taking an Entity accepts both sides, while one taking a ScreenEntity refuses every 3D
// kind.
template <>
struct ScriptClassOf<ScreenEntity> {
    static constexpr char name[] = "ScreenEntity";
    using Base = Entity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<ScreenMesh> {
    static constexpr char name[] = "ScreenMesh";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Adds a level between ScreenMesh and the kinds that are shapes. ScreenImage, for example, goes
// through ScreenShape, ScreenMesh, ScreenEntity, Entity, EventDispatcher and EventHandler before
// void, which makes six bases to try before a mismatch is certain.
template <>
struct ScriptClassOf<ScreenShape> {
    static constexpr char name[] = "ScreenShape";
    using Base = ScreenMesh;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<ScreenImage> {
    static constexpr char name[] = "ScreenImage";
    using Base = ScreenShape;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<ScreenLabel> {
    static constexpr char name[] = "ScreenLabel";
    using Base = ScreenShape;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// First entry marked DeletedUnlessListed. In the 2D layer the same setting is used by ScreenCurve,
// ScreenLine, ScreenSound, ScreenSoundListener and ScreenEntityInstance, while the other screen
// entities are Kept. Being a ScreenShape does not decide it: ScreenImage and ScreenLabel have the
// same Base and are Kept.
template <>
struct ScriptClassOf<ScreenSprite> {
    static constexpr char name[] = "ScreenSprite";
    using Base = ScreenShape;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<ScreenCurve> {
    static constexpr char name[] = "ScreenCurve";
    using Base = ScreenShape;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Sits directly on ScreenMesh, unlike the curve above, so functions bound for ScreenShape do not
// accept a line.
template <>
struct ScriptClassOf<ScreenLine> {
    static constexpr char name[] = "ScreenLine";
    using Base = ScreenMesh;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// An entity that is separate from the Sound class: its chain goes through ScreenEntity and Entity,
// so it cannot be passed where a Sound is expected. SceneSound in 3D is built the same way.
template <>
struct ScriptClassOf<ScreenSound> {
    static constexpr char name[] = "ScreenSound";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<ScreenSoundListener> {
    static constexpr char name[] = "ScreenSoundListener";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// Derived from ScreenEntity in general and from no particular kind, so it passes as a ScreenEntity
// but not as a mesh or a shape.
template <>
struct ScriptClassOf<ScreenEntityInstance> {
    static constexpr char name[] = "ScreenEntityInstance";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

template <>
struct ScriptClassOf<MouseEventResult> {
    static constexpr char name[] = "MouseEventResult";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Kept, while its Base Resource is Deleted, which is the same difference as for Texture. Reading
// the policy of the Base in place of this one would change what collection does to a material.
template <>
struct ScriptClassOf<Material> {
    static constexpr char name[] = "Material";
    using Base = Resource;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<Sound> {
    static constexpr char name[] = "Sound";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Root class, not tied to ScreenSprite or SkeletonAnimation through Base. The two animation
// classes share only their settings.
template <>
struct ScriptClassOf<SpriteAnimation> {
    static constexpr char name[] = "SpriteAnimation";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The 3D layer: scenes, cameras and scene entities.
template <>
struct ScriptClassOf<Scene> {
    // Mirrors Screen: a dispatcher outside the Entity tree with AnyHandle and Kept. The manager
    // for scenes is listed much further down, with the other managers.
    static constexpr char name[] = "Scene";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Root of the 3D entities and direct Base of most of them. Its AnyHandle and Kept are the usual
// pair for this layer; SceneSoundListener, Skeleton and Bone are the entries that depart from it.
template <>
struct ScriptClassOf<SceneEntity> {
    static constexpr char name[] = "SceneEntity";
    using Base = Entity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<Camera> {
    static constexpr char name[] = "Camera";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<SceneLight> {
    static constexpr char name[] = "SceneLight";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<SceneMesh> {
    static constexpr char name[] = "SceneMesh";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<ScenePrimitive> {
    static constexpr char name[] = "ScenePrimitive";
    using Base = SceneMesh;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// The longest 3D chain: ScenePrimitive, SceneMesh, SceneEntity, Entity, EventDispatcher,
// EventHandler, then void. Label and ScreenLabel are not on it, so the three label classes cannot
// replace one another in a bound signature.
template <>
struct ScriptClassOf<SceneLabel> {
    static constexpr char name[] = "SceneLabel";
    using Base = ScenePrimitive;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Derived straight from SceneEntity, whereas ScreenLine goes through ScreenMesh. It is also Kept
// where ScreenLine is DeletedUnlessListed, so the 2D and 3D lines should not be assumed to behave
// alike.
template <>
struct ScriptClassOf<SceneLine> {
    static constexpr char name[] = "SceneLine";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

template <>
struct ScriptClassOf<SceneSound> {
    static constexpr char name[] = "SceneSound";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// The one 3D entity marked DeletedUnlessListed. It agrees with ScreenSoundListener and not with
// SceneSound just above, which is Kept.
template <>
struct ScriptClassOf<SceneSoundListener> {
    static constexpr char name[] = "SceneSoundListener";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::DeletedUnlessListed;
};

// An entity by Base, yet with OwnHandle and Deleted like the non-entity classes. Code that derives
// the policy from "is it a SceneEntity" would get Skeleton and Bone wrong; it has to read the
// entry of the class itself.
template <>
struct ScriptClassOf<Skeleton> {
    static constexpr char name[] = "Skeleton";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Shares both policies with Skeleton, but the two are siblings: a bone is accepted as a
// SceneEntity and not as a Skeleton. BoneTrack, despite its name, has no Base at all.
template <>
struct ScriptClassOf<Bone> {
    static constexpr char name[] = "Bone";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<BoneTrack> {
    static constexpr char name[] = "BoneTrack";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<SkeletonAnimation> {
    static constexpr char name[] = "SkeletonAnimation";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Particle> {
    static constexpr char name[] = "Particle";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    // Same form as the function of ObjectEntry, but a separate one: static members of two
    // specializations have nothing in common, so each needs its own definition.
    static void dispose(void* word);
};

// Marked valueOrPart and without a Base, in contrast to the scene and screen emitters below. Those
// name their entity class as Base, and since an entry holds a single Base, the chain does not lead
// from them to ParticleEmitter.
template <>
struct ScriptClassOf<ParticleEmitter> {
    static constexpr char name[] = "ParticleEmitter";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<SceneParticleEmitter> {
    static constexpr char name[] = "SceneParticleEmitter";
    using Base = SceneEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// The 2D counterpart of the entry above, and Kept like it, although several other screen entities
// are DeletedUnlessListed. Its Base is ScreenEntity directly, so it is neither a mesh nor a shape
// to scripts.
template <>
struct ScriptClassOf<ScreenParticleEmitter> {
    static constexpr char name[] = "ScreenParticleEmitter";
    using Base = ScreenEntity;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::AnyHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Kept;
};

// Not a Texture to the binding, as Base is void. A script that holds one cannot pass it where a
// Texture is expected.
template <>
struct ScriptClassOf<SceneRenderTexture> {
    static constexpr char name[] = "SceneRenderTexture";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Core, input, the service hub, resources and sound.
template <>
struct ScriptClassOf<Core> {
    // Core, CoreInput, CoreServices and Threaded are each direct children of EventDispatcher. They
    // are accepted as dispatchers but not as one another.
    static constexpr char name[] = "Core";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<CoreInput> {
    static constexpr char name[] = "CoreInput";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<CoreServices> {
    static constexpr char name[] = "CoreServices";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<Threaded> {
    static constexpr char name[] = "Threaded";
    using Base = EventDispatcher;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Belongs to no tree, so it fits only signatures that name CoreMutex. It does not set valueOrPart,
// whereas the other structs of this section, JoystickInfo and TouchInfo, do.
template <>
struct ScriptClassOf<CoreMutex> {
    static constexpr char name[] = "CoreMutex";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<JoystickInfo> {
    static constexpr char name[] = "JoystickInfo";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Covers a single touch. A list of them is a different C++ type and gets nothing from this entry,
// which is why the vector has its own below.
template <>
struct ScriptClassOf<TouchInfo> {
    static constexpr char name[] = "TouchInfo";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Naming std::vector<TouchInfo> as a template argument does not instantiate the vector, so
// TouchInfo may still be incomplete here. A file that reads the size or the elements must first
// include the full definition. The name is the whole C++ spelling and has to be kept in step by
// hand if the element type changes.
template <>
struct ScriptClassOf<std::vector<TouchInfo>> {
    static constexpr char name[] = "std::vector<TouchInfo>";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

// Needs only the declaration of the element type, as above. The two vector entries are unrelated
// classes, so a list of touches is refused where a list of file extensions is expected.
template <>
struct ScriptClassOf<std::vector<CoreFileExtension>> {
    static constexpr char name[] = "std::vector<CoreFileExtension>";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
    static constexpr bool valueOrPart = true;
};

template <>
struct ScriptClassOf<KorvidModule> {
    static constexpr char name[] = "KorvidModule";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Passes as a KorvidModule through its Base. It has no link to Shader, so the module and the
// shaders stay separate to scripts.
template <>
struct ScriptClassOf<KorvidShaderModule> {
    static constexpr char name[] = "KorvidShaderModule";
    using Base = KorvidModule;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<KorvidViewBase> {
    static constexpr char name[] = "KorvidViewBase";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Base of Texture, Cubemap, Shader and Material, all listed earlier, and of FixedShader through
// Shader. Its own policies serve objects handled simply as a Resource; Texture and Material set
// Kept for themselves, so the static type again decides which rule is read.
template <>
struct ScriptClassOf<Resource> {
    static constexpr char name[] = "Resource";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// Outside the Resource tree, as are the managers below. Their Base is void in each case, so none
// of them can be passed as a dispatcher or as the kind of object it is named after.
template <>
struct ScriptClassOf<ResourceManager> {
    static constexpr char name[] = "ResourceManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<SoundManager> {
    static constexpr char name[] = "SoundManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

template <>
struct ScriptClassOf<FontManager> {
    static constexpr char name[] = "FontManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

// The pair OwnHandle with Deleted here says nothing about scenes themselves, which are AnyHandle
// with Kept in their own entry.
template <>
struct ScriptClassOf<SceneManager> {
    static constexpr char name[] = "SceneManager";
    using Base = void;
    static constexpr DeletedThrough deletedThrough = DeletedThrough::OwnHandle;
    static constexpr WhenCollected whenCollected = WhenCollected::Deleted;
};

} // namespace Script

} // namespace Korvid
