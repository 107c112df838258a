#include "KorvScriptShellHost.h"

#include "KorvidTemplateApp.h"
#include "dos.h"
#include "module_loader.h"
#include "program.h"
#include "room.h"
#include "save_file.h"
#include "script_interrupt.h"
#include "terminal.h"

#include "KorvDeferredDeletion.h"
#include "KorvPlatform.h"
#include "KorvScriptModuleList.h"
#include "KorvWinCore.h"
#include "KorvidView.h"

#include <lua.hpp>
#include <physfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace KorvFuzz {

// The window's core on the program's clock; its sleeps are skipped.
class ClockedCore : public Korvid::Win32Core {
public:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    explicit ClockedCore(Korvid::KorvidViewBase* view)
        : Win32Core(view, WIDTH, HEIGHT, false, false, 0, 0, 60)
    {
    }

    uint32_t getTicks() override { return clock; }

    uint32_t clock = 1;

protected:
    void sleepFor(uint32_t) override {}
};

namespace {

constexpr int FRAME_BUDGET = 1000;

// The script class library the console loads at start-up, in the folder mounted as the library's
// archives are: modules that load and do nothing.
constexpr const char* LIBRARY_FOLDER = "library";
const char* const CLASS_LIBRARY[] = {"class", "Korvid", "KorvcoreClasses", "defaults", "project_util"};

// The room: a folder asking for the physics screen, then the drawing.
constexpr const char* ROOM_FILES = "pit,pit.svg";

// The static parts of the drawing, which the room does not let scripts find by name.
constexpr const char* SCENERY = R"(<rect id="floor" x="0" y="440" width="640" height="40"/>)"
                                R"(<rect id="gate" x="100" y="400" width="40" height="30" korvid:isSensor="1"/>)";

// An entity of the drawing that scripts find by name, with a point inside it at the start.
struct Placed {
    const char* name;
    const char* element;
    double x, y;
};

// A stack of three crates on the floor, a pebble that falls on it, and balls that keep bouncing:
// contacts between bodies of the room from the first frame on, and every frame while they touch.
const Placed ROOM[] = {
    {"crate", R"(<rect id="crate" x="270" y="400" width="60" height="40" korvid:isStatic="0"/>)", 300, 420},
    {"box", R"(<rect id="box" x="280" y="360" width="40" height="40" korvid:isStatic="0"/>)", 300, 380},
    {"lid", R"(<rect id="lid" x="290" y="330" width="20" height="30" korvid:isStatic="0"/>)", 300, 345},
    {"pebble",
        R"(<path id="pebble" sodipodi:type="arc" sodipodi:cx="300" sodipodi:cy="250" sodipodi:rx="10" sodipodi:ry="10" )"
        R"(korvid:isStatic="0" korvid:restitution="0.5"/>)",
        300, 250},
    {"ball",
        R"(<path id="ball" sodipodi:type="arc" sodipodi:cx="120" sodipodi:cy="380" sodipodi:rx="20" sodipodi:ry="20" )"
        R"(korvid:isStatic="0" korvid:restitution="1"/>)",
        120, 380},
    {"marble",
        R"(<path id="marble" sodipodi:type="arc" sodipodi:cx="150" sodipodi:cy="300" sodipodi:rx="10" sodipodi:ry="10" )"
        R"(korvid:isStatic="0" korvid:restitution="0.9"/>)",
        150, 300},
    {"cloud", R"(<rect id="cloud" x="40" y="40" width="80" height="40" korvid:isFloater="1"/>)", 80, 60},
};

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void writeRoom()
{
    const std::string api = std::string(LIBRARY_FOLDER) + "/API";
    if (mkdir(LIBRARY_FOLDER, 0755) != 0 || mkdir(api.c_str(), 0755) != 0)
        std::abort();
    for (const char* module : CLASS_LIBRARY)
        writeFile(api + "/" + module + ".lua", "");
    if (mkdir("pit", 0755) != 0)
        std::abort();
    writeFile("pit/screen", "PhysicsScreen");
    std::string drawing = std::string("<svg width=\"640\" height=\"480\">") + SCENERY;
    for (const Placed& entity : ROOM)
        drawing += entity.element;
    writeFile("pit.svg", drawing + "</svg>");
}

// The modules the shell leaves out, so that programs reach all five.
void openOtherModules(lua_State* L)
{
    for (const Korvid::Script::ModuleOpening& module : Korvid::Script::scriptModules) {
        if (!module.openedByShell) {
            const int top = lua_gettop(L);
            module.open(L);
            lua_settop(L, top);
        }
    }
}

void describeRoom(lua_State* L)
{
    lua_newtable(L);
    int position = 0;
    for (const Placed& entity : ROOM) {
        lua_newtable(L);
        lua_pushstring(L, entity.name);
        lua_setfield(L, -2, "name");
        lua_pushnumber(L, entity.x);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, entity.y);
        lua_setfield(L, -2, "y");
        lua_rawseti(L, -2, ++position);
    }
    lua_setglobal(L, "ROOM");
}

void dropMessages()
{
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {}
}

// The shell's loop takes at most one message a frame.
void takeOneMessage()
{
    MSG message;
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

} // namespace

ShellHost::ShellHost()
    : framesLeft(FRAME_BUDGET)
{
    writeRoom();
    ticks = 0;
    debugMode = false;
    surface_width = ClockedCore::WIDTH;
    surface_height = ClockedCore::HEIGHT;
    save = save_file();
    view = std::make_unique<Korvid::KorvidView>(GetModuleHandle(nullptr), SW_SHOW, u"TANSEL");
    core = std::make_unique<ClockedCore>(view.get());
    // What the window's making queued: programs start from an empty queue.
    dropMessages();
    app = std::make_unique<KorvidTemplateApp>(core.get());
    appView = view.get();
    char* folder = getcwd(nullptr, 0);
    if (!folder || !PHYSFS_mount(folder, nullptr, 1)
        || !mount_class_library((std::string(folder) + "/" + LIBRARY_FOLDER).c_str()))
        std::abort();
    std::free(folder);
    auto* console = new terminal_auto();
    console->insert();
    L = console->lua();
    // As the application does: a quit a program makes ends with its console.
    watch_script_calls(L);
    openOtherModules(L);
    describeRoom(L);
    (new room_auto(ROOM_FILES, false))->insert();
    // The room hears input from its first tick on.
    frame(16);
}

ShellHost::~ShellHost()
{
    delete_all_automata();
    appView = nullptr;
    app.reset();
    cor = nullptr;
    core.reset();
    // Nothing when Quit closed it.
    DestroyWindow(view->hwnd);
    view.reset();
    dropMessages();
}

void ShellHost::frame(uint32_t milliseconds)
{
    // As in the shell, whose frames come from its loop alone, a frame asked for by a handler or
    // a room function that the engine calls does nothing.
    if (framing || framesLeft == 0 || Korvid::DeferredDeletion::isCallingScripts())
        return;
    framing = true;
    --framesLeft;
    core->clock += milliseconds;
    takeOneMessage();
    app->Update();
    framing = false;
}

} // namespace KorvFuzz
