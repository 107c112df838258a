// The shipped class library as a game script meets it in the real program: classes of every
// module, results that are objects of their class, and errors that name the method and the
// script's own file and line.
#include "TanselSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KorvTest::TanselSession;

struct Probe {
    std::string code;
    std::string logged;
};

// Each probe runs on a line of its own in mod/probe.lua (line = its index + 2) and logs
// what it gives, or its error.
const std::vector<Probe> kProbes = {
    {"ScreenLabel('x', 12):setPosition('a', 2)",
        "probe.lua:2: bad argument #1 to 'setPosition' (number expected, got string)"},
    {"ScreenLabel('x', 12).setPosition(3, 4)", "probe.lua:3: bad argument #1 to 'setPosition'"},
    {"ScreenLabel({})", "probe.lua:4: bad argument #1 to 'ScreenLabel'"},
    {"local s = ScreenShape(1, 8, 8) s.position = 5",
        "probe.lua:5: bad value for 'position' (userdata expected, got number)"},
    {"project_bridge():room_screen():addChild(5)", "probe.lua:6: bad argument #1 to 'addChild'"},
    {"return Korvid.classOf(project_bridge():room_screen())", "Screen"},
    {"return Korvid.classOf(project_bridge():coreServices():getCore():getInput())", "CoreInput"},
    {"return project_bridge():room_screen().rootEntity:getNumChildren()", "0"},
    {"local s = ScreenShape(1, 8, 8) s:setPosition(3, 4) return s:getPosition().y + s.position.x", "7"},
    {"return type(SceneLight) .. type(ScenePrimitive) .. type(SceneParticleEmitter) .. type(PhysicsJoint)",
        "tabletabletabletable"},
    {"local v = Vector3(1, 2, 3) v.y = 5 v.mine = 'own' return v:dot(Vector3(1, 1, 1)) .. v.mine", "9own"},
    {"local t = Korvid.wrap(project_bridge():room_screen()) t.mark = 1 "
     "return project_bridge():bindingId(t) == project_bridge():bindingId(project_bridge():room_screen())",
        "true"},
};

std::string probeModule(const std::vector<Probe>& probes)
{
    std::string text = "local results = {}\n";
    for (const Probe& probe : probes)
        text += "results[#results + 1] = {pcall(function() " + probe.code + " end)}\n";
    text += "for i, result in ipairs(results) do debugPrint('probe ' .. i .. ': ' .. tostring(result[2])) end\n";
    return text;
}

// Runs the probes in a room of the real program; each one's log line must hold what it expects.
void expectProbes(const std::vector<Probe>& probes)
{
    TanselSession session(TanselSession::debugMode());
    session.folder().write("mod/probe.lua", probeModule(probes));
    session.writeRoom("probe", {{"screen", "Screen"}, {"onLoad.lua", "require('probe') debugPrint('probes done')"}});
    session.start();
    ASSERT_TRUE(session.waitForLog("probes done")) << session.output() << session.log();
    const std::string log = session.log();
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const std::string line = "probe " + std::to_string(i + 1) + ": ";
        const std::size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        const std::string logged = log.substr(at + line.size(), log.find('\n', at) - at - line.size());
        EXPECT_NE(logged.find(probes[i].logged), std::string::npos) << probes[i].code << "\n gave: " << logged;
    }
}

TEST(ClassLibrary, ScriptsSeeClassesObjectsAndErrorsThatNameTheMethodAndTheirOwnLine)
{
    expectProbes(kProbes);
}

// Scripts reach an object's handle through obj.__ptr, whether the object is a table a
// constructor made or a result of a method, with fields or without.
TEST(ClassLibrary, EveryObjectAnswersPtrWithItsHandle)
{
    expectProbes({
        {"local l = ScreenLabel('x', 12) return type(l.__ptr) .. tostring(Korvid.same(l.__ptr, l))", "userdatatrue"},
        {"local s = project_bridge():room_screen() return tostring(rawequal(s.__ptr, s))", "true"},
        {"local s = ScreenShape(1, 8, 8) s:setPosition(3, 4) "
         "return 'y=' .. Korvcore.Vector3_get_y(s:getPosition().__ptr)",
            "y=4"},
        {"local core = project_bridge():coreServices():getCore() "
         "return Korvid.classOf(core.__ptr) .. tostring(rawequal(core.__ptr, core))",
            "Coretrue"},
        {"return 'children=' .. Korvcore.Entity_getNumChildren(project_bridge():room_screen().rootEntity.__ptr)",
            "children=0"},
        {"local v = Korvid.wrap(project_bridge():room_screen()) return type(v.__ptr)", "userdata"},
    });
}

// Listeners registered inline, no variable holding them or their objects, each on a dispatcher
// of its own: the one still registered hears; the one whose listener was removed, and the one
// whose dispatcher was deleted, go with their objects.
const char* const kInlineListeners = R"lua(local objects = setmetatable({}, {__mode = "k"})
local handles = setmetatable({}, {__mode = "v"})
local dispatchers = {kept = EventDispatcher(), removed = EventDispatcher(), deleted = EventDispatcher()}
local function listen(name)
	local listener = {name = name}
	function listener:handleEvent()
		debugPrint(self.name .. " heard")
	end
	objects[listener] = true
	local handler = EventHandler(listener)
	handles[name] = handler.__ptr
	dispatchers[name]:addEventListener(handler, 1)
end
listen("kept")
listen("removed")
listen("deleted")
collectgarbage()
collectgarbage()
dispatchers.removed:removeEventListener(handles.removed, 1)
Korvid.delete(dispatchers.deleted)
collectgarbage()
collectgarbage()
local left = {}
for object in pairs(objects) do
	left[#left + 1] = object.name
end
debugPrint("objects left: " .. table.concat(left, " "))
dispatchers.kept:dispatchEventNoDelete(Event(), 1)
dispatchers.removed:dispatchEventNoDelete(Event(), 1)
debugPrint("listeners done")
)lua";

TEST(ClassLibrary, AnInlineListenerHearsWhileRegisteredAndGoesWithItsLastRegistration)
{
    TanselSession session(TanselSession::debugMode());
    session.writeRoom("listeners", {{"onLoad.lua", kInlineListeners}});
    session.start();
    ASSERT_TRUE(session.waitForLog("listeners done")) << session.output() << session.log();
    const std::string log = session.log();
    EXPECT_NE(log.find("objects left: kept\nkept heard\nlisteners done\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("removed heard"), std::string::npos) << log;
}

} // namespace
