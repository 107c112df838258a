// The script bridge: console, files and help, script objects, drawing and maths.
#include "bridge.h"

#include "KorvCoreServices.h"
#include "KorvEntity.h"
#include "KorvInputEvent.h"
#include "KorvLabel.h"
#include "KorvLogger.h"
#include "KorvMesh.h"
#include "KorvProgramParam.h"
#include "KorvScene.h"
#include "KorvScreen.h"
#include "KorvScreenLabel.h"
#include "KorvScreenMesh.h"
#include "KorvScriptHandle.h"
#include "KorvShaderBinding.h"
#include "KorvSound.h"
#include "KorvidTemplateApp.h"
#include "dos.h"
#include "scriptarray.h"
#include "terminal.h"
#include "type_automaton.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kNoHelp = "No help found.";

// Looked up anew at each call and possibly null, so the term_ methods test it before each use.
terminal_auto* console()
{
    return terminal_auto::singleton();
}

// Writes the value only into a parameter that holds that kind of value.
template <typename Value, typename Write>
void writeParam(Korvid::LocalShaderParam* param, const Value* value, int32_t kind, const char* operation, Write write)
{
    // A null parameter or value ends the call silently; only a parameter of the wrong kind is
    // logged.
    if (!param || !value)
        return;
    // A parameter without data is refused like one of another kind, so `write` runs only where the
    // stored kind matches the setter it calls.
    if (!param->data || param->paramType != kind) {
        Korvid::Logger::log(
            "%s: the parameter \"%s\" does not hold a value of that kind\n", operation, param->name.c_str());
        return;
    }
    write(*param, *value);
}

// The refusal text in soundFormatFits spells this number out, so the two must change together.
constexpr int kHighestFrequency = 192000;

// Whether the samples, written as 16-bit values, make whole frames of a format OpenAL plays;
// logs why not.
bool soundFormatFits(int sampleCount, int channels, int frequency, int bits)
{
    // The first problem found is the one logged. Channels and bits are checked before the frame
    // test, which keeps its divisor at 1, 2 or 4 and never 0. Three samples make 6 bytes: they
    // fill three frames of 16-bit mono (2 bytes each) but leave 2 bytes over in 16-bit stereo (4
    // bytes each), so stereo is refused.
    const char* problem = nullptr;
    if (channels != 1 && channels != 2)
        problem = "channels must be 1 or 2";
    else if (bits != 8 && bits != 16)
        problem = "bits must be 8 or 16";
    else if (frequency < 1 || frequency > kHighestFrequency)
        problem = "the frequency must be 1 to 192000";
    else if ((sampleCount * 2) % (channels * bits / 8) != 0)
        problem = "the samples do not fill whole frames";
    if (problem)
        Korvid::Logger::log(
            "soundFromValues: %s (channels %d, frequency %d, bits %d)\n", problem, channels, frequency, bits);
    return !problem;
}

} // namespace

// Game flow that needs no room.

void project_bridge::Quit()
{
    ::Quit();
}

type_automaton* project_bridge::col40()
{
    return type_automaton::singleton();
}

Korvid::CoreServices* project_bridge::coreServices()
{
    return Korvid::CoreServices::getInstance();
}

// Console.

int project_bridge::term_height()
{
    return console() ? console()->max_height : 0;
}

int project_bridge::term_width()
{
    return console() ? console()->max_width : 0;
}

bool project_bridge::term_busy()
{
    // A console in override mode counts as not busy even while it is shown.
    return console() && !console()->hidden && !console()->overrideMode;
}

void project_bridge::term_reset()
{
    if (console())
        console()->minireset();
}

void project_bridge::clear()
{
    if (console())
        console()->reset();
}

void project_bridge::term_setLine(int index, const char* text)
{
    if (console() && text)
        console()->setLine(index, text);
}

void project_bridge::term_setColor(int index, Korvid::Color* colour)
{
    if (console() && colour)
        console()->setColor(index, *colour);
}

void project_bridge::term_setEntry(const char* text)
{
    if (console() && text)
        console()->setEntry(text);
}

void project_bridge::term_setHidden(bool hidden)
{
    if (!console())
        return;
    // Runs on every call, before the visibility changes, even when the console is already in the
    // state asked for.
    console()->minireset();
    console()->set_hidden(hidden);
}

void project_bridge::term_setOverride(bool takeOver)
{
    if (console())
        console()->setOverride(takeOver);
}

// Files and help.

Korvid::String project_bridge::filedump(const char* path)
{
    // The leading :: picks the shell's function; without it this method would call itself.
    return path ? Korvid::String(::filedump(path)) : Korvid::String();
}

Korvid::String project_bridge::filedump_external(const char* path)
{
    // The path is checked before the file is touched. A refused path gives the same empty text as
    // a null one, so a script sees the difference only in the log.
    if (!path || !safe_read_path(path))
        return Korvid::String();
    return Korvid::String(::filedump_external(path));
}

Korvid::String project_bridge::editor_dir()
{
    return Korvid::String("mod/media");
}

Korvid::String project_bridge::pwd()
{
    return Korvid::String();
}

Korvid::String project_bridge::help(const char* topic)
{
    std::string name = topic ? topic : "";
    // Cuts the topic at its first bracket, so "clear()" looks up "clear". Without a bracket the
    // search gives npos, which std::string::erase would answer with an exception; the minimum
    // turns it into the size, and nothing is erased.
    name.erase(std::min(name.find_first_of("()"), name.size()));
    std::string path = "media/help/" + name;
    // Turns separators into folders, so "a.b" and "a:b" both give "media/help/a/b". The ".txt" is
    // added only afterwards, or its dot would be replaced too.
    for (char& byte : path) {
        if (byte == '.' || byte == '\\' || byte == ':')
            byte = '/';
    }
    std::string text = ::filedump(path + ".txt");
    // An empty text counts as not found. Topic "a" tries "media/help/a.txt" and then
    // "media/help/a/index.txt"; an empty topic ends at "media/help/index.txt", its path already
    // having the slash.
    if (text.empty())
        text = ::filedump(path + (name.empty() ? "index.txt" : "/index.txt"));
    return Korvid::String(text.empty() ? kNoHelp : text);
}

// Script objects.

void* project_bridge::ptrFromObject(lua_State* L, int index)
{
    // A full userdata must itself be a handle. luaL_argerror does not return, so the null handle
    // is never read.
    if (lua_type(L, index) == LUA_TUSERDATA) {
        const Korvid::Script::ScriptHandle* handle = Korvid::Script::toHandle(L, index);
        if (!handle)
            luaL_argerror(L, index, "object expected");
        return handle->word;
    }
    luaL_checktype(L, index, LUA_TTABLE);
    Korvid::Script::pushObjectField(L, index);
    // The size test comes before the read, so a block too small to hold a pointer raises an error
    // instead of being read past its end. A light userdata has another Lua type and is refused as
    // well.
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_objlen(L, -1) < sizeof(void*))
        luaL_argerror(L, index, "object with a userdata \"__ptr\" expected");
    void* pointer = Korvid::Script::pointerInUserdata(L, -1);
    // Takes off the field pushed above, leaving the stack as the caller had it; the pointer is
    // already copied out.
    lua_pop(L, 1);
    return pointer;
}

int project_bridge::gcoptout(lua_State* L)
{
    // Called for its checks alone: anything that is not an object raises the argument error here,
    // and the pointer is dropped.
    ptrFromObject(L, 2);
    if (Korvid::Script::ScriptHandle* handle = Korvid::Script::handleOfObjectOrSelf(L, 2))
        Korvid::Script::takeWord(handle);
    return 0;
}

int project_bridge::bindingId(lua_State* L)
{
    // A light userdata is the bare address: two of them compare equal when the addresses do, so
    // scripts can compare objects or use the result as a table key. It carries no ownership.
    lua_pushlightuserdata(L, ptrFromObject(L, 2));
    return 1;
}

int project_bridge::luaTestAddOne(lua_State* L)
{
    lua_pushinteger(L, luaL_checkinteger(L, 2) + 1);
    return 1;
}

int project_bridge::getChildAtScreenPosition(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TUSERDATA)
        luaL_checktype(L, 2, LUA_TTABLE);
    luaL_checknumber(L, 3);
    luaL_checknumber(L, 4);
    lua_newtable(L);
    return 1;
}

// Entities and drawing.

Korvid::Vector3 project_bridge::bBox(Korvid::Entity* entity)
{
    return entity ? entity->bBox : Korvid::Vector3();
}

bool project_bridge::getVisible(Korvid::Entity* entity)
{
    return entity && entity->visible;
}

void project_bridge::setVisible(Korvid::Entity* entity, bool visible)
{
    if (entity)
        entity->visible = visible;
}

void project_bridge::setColorObj(Korvid::Entity* entity, Korvid::Color* colour)
{
    if (entity && colour)
        entity->setColor(Korvid::Color(*colour));
}

Korvid::String project_bridge::custEntityType(Korvid::Entity* entity)
{
    return entity ? entity->custEntityType : Korvid::String();
}

void project_bridge::stackthrash(Korvid::Screen* screen, Korvid::ScreenEntity* entity)
{
    if (!screen || !entity)
        return;
    // Makes the entity the screen's most recently added child. Both pointers are tested first, so
    // a null never leaves the entity removed but not added back.
    screen->removeChild(entity);
    screen->addChild(entity);
}

int project_bridge::getTextHeight(Korvid::Label* label)
{
    // The cast drops any fraction, while labelHeight answers with a double.
    return label ? static_cast<int>(label->getTextHeight()) : 0;
}

double project_bridge::labelHeight(Korvid::ScreenLabel* label)
{
    // Both the screen label and the label inside it may be null; either gives 0.
    return label && label->getLabel() ? label->getLabel()->getTextHeight() : 0;
}

double project_bridge::labelWidth(Korvid::ScreenLabel* label)
{
    return label && label->getLabel() ? label->getLabel()->getTextWidth() : 0;
}

void project_bridge::setSceneClearColor(Korvid::Scene* scene, int r, int g, int b, int a)
{
    if (!scene)
        return;
    // Switches the scene to its own clear colour along with setting it; this method offers no way
    // to switch it off again.
    scene->useClearColor = true;
    scene->clearColor = Korvid::Color(r, g, b, a);
}

void project_bridge::paramSetNumber(Korvid::LocalShaderParam* param, double value)
{
    // The number goes by address to fit writeParam's pointer parameter. That address is never
    // null, so only a null `param` ends the call silently. In this and the three setters below,
    // the kind constant must match the setter in the lambda.
    writeParam(param, &value, Korvid::PARAM_NUMBER, "paramSetNumber",
        [](Korvid::LocalShaderParam& p, double v) { p.setNumber(v); });
}

void project_bridge::paramSetVector2(Korvid::LocalShaderParam* param, Korvid::Vector2* value)
{
    writeParam(param, value, Korvid::PARAM_VECTOR2, "paramSetVector2",
        [](Korvid::LocalShaderParam& p, const Korvid::Vector2& v) { p.setVector2(v); });
}

void project_bridge::paramSetVector3(Korvid::LocalShaderParam* param, Korvid::Vector3* value)
{
    writeParam(param, value, Korvid::PARAM_VECTOR3, "paramSetVector3",
        [](Korvid::LocalShaderParam& p, const Korvid::Vector3& v) { p.setVector3(v); });
}

void project_bridge::paramSetColor(Korvid::LocalShaderParam* param, Korvid::Color* value)
{
    writeParam(param, value, Korvid::PARAM_COLOR, "paramSetColor",
        [](Korvid::LocalShaderParam& p, const Korvid::Color& v) { p.setColor(v); });
}

Korvid::Made<Korvid::ScreenMesh> project_bridge::meshFor(Korvid::Adopted<Korvid::Polygon> polygon)
{
    if (!polygon)
        return nullptr;
    // Any count other than 3 gives a fan: four vertices make a quad drawn as two triangles sharing
    // the first vertex.
    const bool triangle = polygon->getVertexCount() == 3;
    auto* mesh = new Korvid::ScreenMesh(triangle ? Korvid::MESH_TRIANGLES : Korvid::MESH_TRIANGLE_FAN);
    // Hands the polygon to the mesh, so nothing here deletes it.
    mesh->getMesh()->addPolygon(polygon);
    return mesh;
}

// Maths, sound and input.

Korvid::Quaternion project_bridge::qmult(const Korvid::Quaternion& first, const Korvid::Quaternion& second)
{
    // The order of the factors matters, as quaternion multiplication is not commutative; the same
    // goes for the matrices in mmult.
    return first * second;
}

Korvid::Matrix4 project_bridge::mmult(const Korvid::Matrix4& first, const Korvid::Matrix4& second)
{
    return first * second;
}

Korvid::Quaternion project_bridge::Slerp(
    double t, const Korvid::Quaternion& from, const Korvid::Quaternion& to, bool shortest)
{
    return Korvid::Quaternion::Slerp(t, from, to, shortest);
}

Korvid::Quaternion project_bridge::Squad(double t, const Korvid::Quaternion& p, const Korvid::Quaternion& a,
    const Korvid::Quaternion& b, const Korvid::Quaternion& q, bool shortest)
{
    return Korvid::Quaternion::Squad(t, p, a, b, q, shortest);
}

Korvid::Sound* project_bridge::soundFromValues(NumberArray* samples, int channels, int frequency, int bits)
{
    if (!samples)
        return nullptr;
    // Checked before anything is allocated, so a refused format costs only the log line.
    if (!soundFormatFits(samples->size(), channels, frequency, bits))
        return nullptr;
    std::vector<char> bytes;
    bytes.reserve(static_cast<size_t>(samples->size()) * 2);
    for (int i = 0; i < samples->size(); ++i) {
        // 0.5 gives 16383.5, cut to 16383 (0x3FFF) and stored as FF 3F; 1.5 gives 49150 (0xBFFE),
        // which reads back as -16386. The fmod keeps huge finite values within what the integer
        // cast can hold, and NaN or infinity becomes 0.
        const double scaled = samples->get(i) * 32767;
        // Wraps outside -1..1 as the 16 low bits of the truncated value.
        const auto whole = static_cast<int64_t>(std::isfinite(scaled) ? std::fmod(std::trunc(scaled), 65536.0) : 0);
        // Conversion to an unsigned type is modulo 65536, so -32767 becomes 32769 (0x8001), its
        // two's complement pattern.
        const auto sample = static_cast<uint16_t>(whole);
        // Low byte first, whatever the byte order of the machine.
        bytes.push_back(static_cast<char>(sample & 0xFF));
        bytes.push_back(static_cast<char>(sample >> 8));
    }
    return new Korvid::Sound(bytes.data(), static_cast<int>(bytes.size()), channels, frequency, bits);
}

Korvid::String project_bridge::charCode(Korvid::InputEvent* event)
{
    if (!event || event->charCode == 0)
        return Korvid::String();
    // One UTF-16 unit and its terminator, as the string is built from a zero-terminated text.
    const char16_t text[2] = {event->charCode, 0};
    return Korvid::String(text);
}

std::string fromMatrix4(const Korvid::Matrix4& matrix)
{
    // The first row opens with "[[" and the others with a space and "[", which lines the rows up;
    // the last closes with "]]" and no line break. Elements are parted by a comma and a tab and
    // take the stream's default six significant digits, so 1234567 prints as 1.23457e+06.
    std::ostringstream text;
    for (int row = 0; row < 4; ++row) {
        text << (row == 0 ? "[[" : " [");
        for (int column = 0; column < 4; ++column)
            text << (column ? ",\t" : "") << matrix.m[row][column];
        text << (row == 3 ? "]]" : "]\n");
    }
    return text.str();
}
