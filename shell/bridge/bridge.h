#pragma once

#include "KorvAdopted.h"
#include "KorvMade.h"
#include "KorvMatrix4.h"
#include "KorvObjectLife.h"
#include "KorvQuaternion.h"
#include "KorvString.h"
#include "KorvVector3.h"

#include <string>

struct lua_State;

namespace Korvid {
class Color;
class CoreServices;
class Entity;
class InputEvent;
class Label;
class Polygon;
class Scene;
class SceneEntity;
class SceneMesh;
class Screen;
class ScreenEntity;
class ScreenLabel;
class ScreenMesh;
class Sound;
class Vector2;
struct LocalShaderParam;
} // namespace Korvid

class NumberArray;
class StringArray;
class type_automaton;

// What game scripts reach of the shell: the current room, the console, files and help
// texts, the save record, geometry and maths helpers and the table conversions. It has
// no state; every operation works on the shell's singletons, and one called while its
// room, console or grid does not exist does nothing and answers null, 0 or empty.
// Operations taking the interpreter read their script arguments from index 2 on
// (index 1 is the bridge object) and return how many results they pushed. New objects
// returned belong to the caller.
class project_bridge : public Korvid::ObjectLife {
public:
    project_bridge() = default;

    // Current room and game flow.
    Korvid::Screen* room_screen();
    Korvid::Scene* room_scene();
    Korvid::Entity* room_a();
    Korvid::Entity* room_b();
    void register_room_name(Korvid::Entity* entity, const char* name);
    Korvid::Entity* room_id(const char* name);
    Korvid::String room_name(Korvid::Entity* entity);
    Korvid::Made<StringArray> room_objs();
    Korvid::Made<StringArray> room_onclick_objs();
    Korvid::Made<StringArray> room_oncollide_objs();
    int register_room_onClick(lua_State* L);
    int register_room_onCollision(lua_State* L);
    void room_remove_screen(Korvid::ScreenEntity* entity, bool fromScreen);
    void room_remove_scene(Korvid::SceneEntity* entity);
    Korvid::Screen* standalone_screen(const char* svgPath, const char* folderPath, bool physics);
    void load_room(const char* fileList);
    void load_room_txt(const char* path);
    void rebirth();
    void fake();
    void Quit();
    Korvid::String saved_level();
    // Records a level above the recorded one, with the room's file list, in "save.xml"; true
    // when the record holds the level (saved now, or a higher one already), false when the
    // save failed (see save_file::save; the record is then as it was) or there is no room.
    bool set_saved_level(int level);
    type_automaton* col40();
    Korvid::CoreServices* coreServices();

    // Console.
    int term_height();
    int term_width();
    bool term_busy();
    void term_reset();
    void clear();
    void term_setLine(int index, const char* text);
    void term_setColor(int index, Korvid::Color* colour);
    void term_setEntry(const char* text);
    void term_setHidden(bool hidden);
    void term_setOverride(bool takeOver);

    // Files, settings and help.
    Korvid::String filedump(const char* path);
    // A native file inside the working folder; other paths are refused with a log line.
    Korvid::String filedump_external(const char* path);
    Korvid::String editor_dir();
    Korvid::String pwd();
    // The help text of a topic under "media/help/", or "No help found.".
    Korvid::String help(const char* topic);
    int userSettings(lua_State* L);
    int debugSettings(lua_State* L);
    int loadTableFromXml(lua_State* L);
    // An external path that would leave the working folder is refused with a log line (nil).
    int loadTableFromFile(lua_State* L);
    int loadTableFromObject(lua_State* L);
    int saveTableIntoXml(lua_State* L);
    // Whether the table was saved: a path that would leave the working folder is refused, and a
    // save that fails reported, with a line in the game's log.
    int saveTableIntoFile(lua_State* L);
    int saveTableIntoObject(lua_State* L);

    // Script objects.
    // Releases the object's handle, so that collecting it deletes nothing; a "__ptr" userdata
    // that is not a handle is left alone.
    int gcoptout(lua_State* L);
    int bindingId(lua_State* L);
    int luaTestAddOne(lua_State* L);
    int getChildAtScreenPosition(lua_State* L);

    // Entities, meshes and drawing.
    Korvid::Vector3 bBox(Korvid::Entity* entity);
    bool getVisible(Korvid::Entity* entity);
    void setVisible(Korvid::Entity* entity, bool visible);
    void setColorObj(Korvid::Entity* entity, Korvid::Color* colour);
    Korvid::String custEntityType(Korvid::Entity* entity);
    void stackthrash(Korvid::Screen* screen, Korvid::ScreenEntity* entity);
    int getTextHeight(Korvid::Label* label);
    double labelHeight(Korvid::ScreenLabel* label);
    double labelWidth(Korvid::ScreenLabel* label);
    void setSceneClearColor(Korvid::Scene* scene, int r, int g, int b, int a);
    // Write only into a parameter whose value is of that kind; others are refused with a log line.
    void paramSetNumber(Korvid::LocalShaderParam* param, double value);
    void paramSetVector2(Korvid::LocalShaderParam* param, Korvid::Vector2* value);
    void paramSetVector3(Korvid::LocalShaderParam* param, Korvid::Vector3* value);
    void paramSetColor(Korvid::LocalShaderParam* param, Korvid::Color* value);
    // A triangle mesh for three vertices, else a fan; the mesh takes the polygon.
    Korvid::Made<Korvid::ScreenMesh> meshFor(Korvid::Adopted<Korvid::Polygon> polygon);
    // A box of quads centred on the origin; texture coordinates 0..1 per face with unitUV,
    // else spanning the face's sizes.
    Korvid::SceneMesh* uprightBox(double width, double height, double depth, bool unitUV);
    // A quad in x-y centred on the origin, with a mirrored back face unless oneSided.
    Korvid::SceneMesh* normalPlane(double width, double height, double u, double v, bool oneSided);

    // Maths, sound and input.
    Korvid::Quaternion qmult(const Korvid::Quaternion& first, const Korvid::Quaternion& second);
    Korvid::Matrix4 mmult(const Korvid::Matrix4& first, const Korvid::Matrix4& second);
    Korvid::Quaternion Slerp(double t, const Korvid::Quaternion& from, const Korvid::Quaternion& to, bool shortest);
    Korvid::Quaternion Squad(double t, const Korvid::Quaternion& p, const Korvid::Quaternion& a,
        const Korvid::Quaternion& b, const Korvid::Quaternion& q, bool shortest);
    // 16-bit samples of the values times 32767 (wrapping outside -1..1); null, with a log
    // line, for other than 1 or 2 channels, 8 or 16 bits, 1 to 192000 Hz or a partial frame.
    Korvid::Sound* soundFromValues(NumberArray* samples, int channels, int frequency, int bits);
    Korvid::String charCode(Korvid::InputEvent* event);

    // Kept for scripts; they do nothing.
    int playback_index() { return 0; }
    void playback_from(int) {}
    void room_remove_standalone_screen_all(Korvid::Screen*) {}

    // The pointer held by the userdata in the raw "__ptr" of the table at `index`, or by the
    // handle at `index` itself; raises the argument error for anything else. Reads without
    // allocating or calling out (see Script::pushObjectField).
    static void* ptrFromObject(lua_State* L, int index);
};

// A matrix as four bracketed rows of its elements in storage order.
std::string fromMatrix4(const Korvid::Matrix4& matrix);
