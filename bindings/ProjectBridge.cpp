/*
 * Maps the script names of the game shell's operations to members of project_bridge or to small
 * wrappers. A wrapper takes its text as String and passes the C text on; those that take file
 * paths first ask namesFiles and skip the operation if a path is refused. Rows made with `method`
 * bind a member directly, while rows made with `function` bind a wrapper whose first parameter is
 * the bridge. Arguments a script may omit are described by the constants ahead of the list, which
 * the rows name as template arguments.
 */
#include "KorvColor.h"
#include "KorvCoreServices.h"
#include "KorvEntity.h"
#include "KorvInputEvent.h"
#include "KorvLabel.h"
#include "KorvMatrix4.h"
#include "KorvPolygon.h"
#include "KorvQuaternion.h"
#include "KorvScene.h"
#include "KorvSceneEntity.h"
#include "KorvSceneMesh.h"
#include "KorvScreen.h"
#include "KorvScreenEntity.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvScriptBinder.h"
#include "KorvScriptOwnership.h"
#include "KorvShaderBinding.h"
#include "KorvSound.h"
#include "KorvVector2.h"
#include "ProjectClasses.h"
#include "ProjectRows.h"
#include "bridge.h"
#include "scriptarray.h"
#include "type_automaton.h"

#include <initializer_list>

namespace Korvid::Project {

namespace {

using namespace Script;

// The bridge operations that take text as `const char*`, reached with the text read as the
// other entries read it. A file's path is read whole (its row says so): one holding a zero byte,
// which the C text would end at, is refused (FileName::namesAFile) and the operation not run.
bool namesFiles(std::initializer_list<const String*> paths)
{
    // The full string is tested, not its C text, because only the full string still shows a zero
    // byte. A path of `a`, zero, `b` has three characters here, but would open as `a` through
    // c_str(). The first refused path ends the loop, so later ones are not looked at.
    for (const String* path : paths) {
        if (!FileName::namesAFile(path->getSTLString(), "read"))
            return false;
    }
    // Reached only when no path was refused, so a caller may treat true as leave to use c_str() on
    // each path it listed.
    return true;
}

// A room name is not a path and gets no zero-byte check: `hall`, zero, `x` is looked up as `hall`.
Entity* roomId(project_bridge* bridge, const String& name)
{
    return bridge->room_id(name.c_str());
}

void registerRoomName(project_bridge* bridge, Entity* entity, const String& name)
{
    // The text still belongs to `name`; this wrapper lends it for the call and keeps no copy of
    // its own.
    bridge->register_room_name(entity, name.c_str());
}

// Gives null when either path is refused, and the bridge is then not called at all. The overlay is
// checked even when the script left it out and the default was filled in.
Screen* standaloneScreen(project_bridge* bridge, const String& path, const String& overlay, bool physics)
{
    return namesFiles({&path, &overlay}) ? bridge->standalone_screen(path.c_str(), overlay.c_str(), physics) : nullptr;
}

// A refused path leaves the bridge untouched. With no return value, the script learns nothing of
// the refusal from the result.
void loadRoom(project_bridge* bridge, const String& list)
{
    if (namesFiles({&list}))
        bridge->load_room(list.c_str());
}

// Follows loadRoom's pattern with the bridge's other loading operation; a change to how refusals
// are handled belongs in both.
void loadRoomTxt(project_bridge* bridge, const String& path)
{
    if (namesFiles({&path}))
        bridge->load_room_txt(path.c_str());
}

// The index goes to the bridge as the script gave it; no range is checked on the way.
void termSetLine(project_bridge* bridge, int index, const String& text)
{
    bridge->term_setLine(index, text.c_str());
}

// As with a room name, the text ends at its first zero byte, because the bridge receives only a C
// string.
void termSetEntry(project_bridge* bridge, const String& text)
{
    bridge->term_setEntry(text.c_str());
}

// A refused path gives an empty String, so the script still receives text and not a null or an
// error from this wrapper.
String filedump(project_bridge* bridge, const String& path)
{
    return namesFiles({&path}) ? bridge->filedump(path.c_str()) : String();
}

// Has the same refusal result as filedump, so scripts can handle both in one way.
String filedumpExternal(project_bridge* bridge, const String& path)
{
    return namesFiles({&path}) ? bridge->filedump_external(path.c_str()) : String();
}

// The topic is plain text and not a file name, hence no namesFiles call and no path mark on its
// row.
String help(project_bridge* bridge, const String& topic)
{
    return bridge->help(topic.c_str());
}

// For rows bound with `method`, positions leave out the bridge and start at 0 with the first C++
// parameter. Position 1 is therefore the second argument after the bridge, and it is true when
// omitted.
constexpr auto removeScreenDefaults = defaults(optional<1>(true));
// Positions count the bridge, the first parameter of these functions.
constexpr auto standaloneDefaults = defaults(namesFile<1>, namesFile<2>, optional<2>(""), optional<3>(false));
// A call to uprightBox that gives only the first three arguments has true added as the fourth.
constexpr auto boxDefaults = defaults(optional<3>(true));
// With only the first two arguments given, normalPlane receives 1.0, 1.0 and true for the rest. If
// a third is given as 5, the rest becomes 5, 1.0 and true.
constexpr auto planeDefaults = defaults(optional<2>(1.0), optional<3>(1.0), optional<4>(true));
// One argument `v` is completed to (v, 1, 44100, 16). Arguments are positional, so a script that
// wants to change the last must also give the two before it.
constexpr auto soundDefaults = defaults(optional<1>(1), optional<2>(44100), optional<3>(16));
// Only the fourth argument of Slerp may be left out; Squad has no default set, so its row offers
// no optional arguments.
constexpr auto slerpDefaults = defaults(optional<3>(false));

} // namespace

// A path needs two things that work together: the namesFile mark on its row, which has the text
// read whole, and the namesFiles call in its wrapper, which refuses a zero byte. Without the mark,
// the wrapper could be testing text that was already cut. The mark is at position 1 because the
// bridge itself is position 0 in a `function` row; standalone_screen carries its two marks inside
// standaloneDefaults. The null pair must stay last.
const luaL_Reg bridgeRows[] = {
    {"project_bridge", construct<project_bridge>},
    {"delete_project_bridge", destroy<project_bridge>},
    // Rooms, levels and quitting.
    {"project_bridge_room_screen", method<&project_bridge::room_screen>},
    {"project_bridge_room_scene", method<&project_bridge::room_scene>},
    {"project_bridge_room_objs", method<&project_bridge::room_objs>},
    {"project_bridge_room_onclick_objs", method<&project_bridge::room_onclick_objs>},
    {"project_bridge_room_oncollide_objs", method<&project_bridge::room_oncollide_objs>},
    {"project_bridge_room_id", function<&roomId>},
    {"project_bridge_room_name", method<&project_bridge::room_name>},
    {"project_bridge_room_a", method<&project_bridge::room_a>},
    {"project_bridge_room_b", method<&project_bridge::room_b>},
    {"project_bridge_register_room_name", function<&registerRoomName>},
    {"project_bridge_register_room_onClick", stackMethod<&project_bridge::register_room_onClick>},
    {"project_bridge_register_room_onCollision", stackMethod<&project_bridge::register_room_onCollision>},
    {"project_bridge_room_remove_screen", method<&project_bridge::room_remove_screen, removeScreenDefaults>},
    {"project_bridge_room_remove_scene", method<&project_bridge::room_remove_scene>},
    {"project_bridge_standalone_screen", function<&standaloneScreen, standaloneDefaults>},
    {"project_bridge_room_remove_standalone_screen_all", method<&project_bridge::room_remove_standalone_screen_all>},
    {"project_bridge_load_room", function<&loadRoom, namesFile<1>>},
    {"project_bridge_load_room_txt", function<&loadRoomTxt, namesFile<1>>},
    {"project_bridge_rebirth", method<&project_bridge::rebirth>},
    {"project_bridge_fake", method<&project_bridge::fake>},
    {"project_bridge_saved_level", method<&project_bridge::saved_level>},
    {"project_bridge_set_saved_level", saveMethod<&project_bridge::set_saved_level>},
    {"project_bridge_Quit", method<&project_bridge::Quit>},
    // Console.
    {"project_bridge_term_busy", method<&project_bridge::term_busy>},
    {"project_bridge_term_width", method<&project_bridge::term_width>},
    {"project_bridge_term_height", method<&project_bridge::term_height>},
    {"project_bridge_term_reset", method<&project_bridge::term_reset>},
    {"project_bridge_clear", method<&project_bridge::clear>},
    {"project_bridge_term_setLine", function<&termSetLine>},
    {"project_bridge_term_setColor", method<&project_bridge::term_setColor>},
    {"project_bridge_term_setEntry", function<&termSetEntry>},
    {"project_bridge_term_setHidden", method<&project_bridge::term_setHidden>},
    {"project_bridge_term_setOverride", method<&project_bridge::term_setOverride>},
    // Files, settings and tables.
    {"project_bridge_filedump", function<&filedump, namesFile<1>>},
    {"project_bridge_filedump_external", function<&filedumpExternal, namesFile<1>>},
    {"project_bridge_help", function<&help>},
    {"project_bridge_editor_dir", method<&project_bridge::editor_dir>},
    {"project_bridge_pwd", method<&project_bridge::pwd>},
    {"project_bridge_debugSettings", stackMethod<&project_bridge::debugSettings>},
    {"project_bridge_userSettings", stackMethod<&project_bridge::userSettings>},
    {"project_bridge_loadTableFromXml", stackMethod<&project_bridge::loadTableFromXml>},
    {"project_bridge_saveTableIntoXml", stackMethod<&project_bridge::saveTableIntoXml>},
    {"project_bridge_loadTableFromFile", stackMethod<&project_bridge::loadTableFromFile>},
    {"project_bridge_saveTableIntoFile", stackMethod<&project_bridge::saveTableIntoFile>},
    {"project_bridge_loadTableFromObject", stackMethod<&project_bridge::loadTableFromObject>},
    {"project_bridge_saveTableIntoObject", stackMethod<&project_bridge::saveTableIntoObject>},
    // Script objects and utilities.
    {"project_bridge_gcoptout", stackMethod<&project_bridge::gcoptout>},
    {"project_bridge_bindingId", stackMethod<&project_bridge::bindingId>},
    {"project_bridge_luaTestAddOne", stackMethod<&project_bridge::luaTestAddOne>},
    {"project_bridge_coreServices", method<&project_bridge::coreServices>},
    {"project_bridge_col40", method<&project_bridge::col40>},
    {"project_bridge_getChildAtScreenPosition", stackMethod<&project_bridge::getChildAtScreenPosition>},
    {"project_bridge_playback_index", method<&project_bridge::playback_index>},
    {"project_bridge_playback_from", method<&project_bridge::playback_from>},
    // Entities, labels, events and shader parameters.
    {"project_bridge_getVisible", method<&project_bridge::getVisible>},
    {"project_bridge_setVisible", method<&project_bridge::setVisible>},
    {"project_bridge_setColorObj", method<&project_bridge::setColorObj>},
    {"project_bridge_custEntityType", method<&project_bridge::custEntityType>},
    {"project_bridge_bBox", method<&project_bridge::bBox>},
    {"project_bridge_stackthrash", method<&project_bridge::stackthrash>},
    {"project_bridge_getTextHeight", method<&project_bridge::getTextHeight>},
    {"project_bridge_labelHeight", method<&project_bridge::labelHeight>},
    {"project_bridge_labelWidth", method<&project_bridge::labelWidth>},
    {"project_bridge_charCode", method<&project_bridge::charCode>},
    {"project_bridge_setSceneClearColor", method<&project_bridge::setSceneClearColor>},
    {"project_bridge_paramSetNumber", method<&project_bridge::paramSetNumber>},
    {"project_bridge_paramSetVector2", method<&project_bridge::paramSetVector2>},
    {"project_bridge_paramSetVector3", method<&project_bridge::paramSetVector3>},
    {"project_bridge_paramSetColor", method<&project_bridge::paramSetColor>},
    // Geometry, sound and maths.
    {"project_bridge_uprightBox", method<&project_bridge::uprightBox, boxDefaults>},
    {"project_bridge_normalPlane", method<&project_bridge::normalPlane, planeDefaults>},
    {"project_bridge_meshFor", method<&project_bridge::meshFor>},
    {"project_bridge_soundFromValues", method<&project_bridge::soundFromValues, soundDefaults>},
    {"project_bridge_qmult", method<&project_bridge::qmult>},
    {"project_bridge_mmult", method<&project_bridge::mmult>},
    {"project_bridge_Slerp", method<&project_bridge::Slerp, slerpDefaults>},
    {"project_bridge_Squad", method<&project_bridge::Squad>},
    {nullptr, nullptr},
};

} // namespace Korvid::Project
