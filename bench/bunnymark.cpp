// The 2D bunnymark: N screen images of one 8 x 8 texture in one screen, moved every frame
// in an 800 x 600 window, from C++ and from a script through the module Korvcore, beside
// the same scene drawn by the reference 2D runtime (`love` running bench/love-bunnymark),
// run on the same display. Each of our runs ends with one more frame, not measured, that
// must show the bunnies.

#include "KorvBenchGoal.h"
#include "KorvBenchWindow.h"
#include "KorvCoreServices.h"
#include "KorvImage.h"
#include "KorvLuaEventHandler.h"
#include "KorvRandom.h"
#include "KorvScreen.h"
#include "KorvScreenImage.h"
#include "KorvScreenManager.h"
#include "KorvTexture.h"
#include "KorvidLUA.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace Korvid;

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int WARM_UP_FRAMES = 30;
constexpr int MEASURED_FRAMES = 200;
constexpr int BUNNY_COUNTS[] = {1000, 10000, 50000};
// The goal: the script's frame time at most the reference's at this bunny count.
constexpr int GOAL_COUNT = 10000;
constexpr double SCRIPT_TO_REFERENCE_GOAL = 1.0;

// Mean frame times in milliseconds by bunny count, ours from C++, from a script through the
// module entries and through objects, and the reference's.
std::map<int, double> ownFrameTimes;
std::map<int, double> scriptFrameTimes;
std::map<int, double> objectFrameTimes;
std::map<int, double> referenceFrameTimes;

// Where the stage leaves its picture for scripts; removed when the program ends.
const std::string& picturePath()
{
    static const std::string path = "/tmp/korv_bunnymark_" + std::to_string(getpid()) + ".png";
    return path;
}

// The shared bench window, shown as the reference's is, with its renderer made the
// hub's, and the 8 x 8 texture of the reference: red, with green on odd columns and
// blue on odd rows. Scripts load the same picture from `picturePath()`.
class Stage {
public:
    Stage()
    {
        SDL_ShowWindow(gl.window);
        SDL_GL_SetSwapInterval(0);
        CoreServices::getInstance()->setRenderer(&gl.renderer);
        Image picture(8, 8, Image::IMAGE_RGBA);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, 1, x % 2, y % 2, 1);
        texture = gl.renderer.createTexture(8, 8, reinterpret_cast<char*>(picture.getPixels()), true, false, 1);
        picture.savePNG(picturePath());
    }

    void drawFrame()
    {
        renderFrame();
        SDL_GL_SwapWindow(gl.window);
    }

    // Draws one more frame, not measured, and fails the run unless it covers a quarter of the
    // bunnies' area, or half the window once they cover more than all of it.
    void requireBunniesShown(benchmark::State& state, int count)
    {
        renderFrame();
        gl.requireDrawn(state, std::min(count * 16L, WIDTH * HEIGHT / 2L));
        SDL_GL_SwapWindow(gl.window);
    }

    KorvBench::BenchWindow gl{WIDTH, HEIGHT};
    Texture* texture = nullptr;

private:
    void renderFrame()
    {
        gl.renderer.BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
        gl.renderer.setPerspectiveMode();
        gl.renderer.EndRender();
    }
};

Stage& stage()
{
    static Stage* shared = new Stage();
    return *shared;
}

struct Bunny {
    std::unique_ptr<ScreenImage> image;
    double x, y, vx, vy;
};

// N bunnies at seeded random places and speeds, in a screen of their own, made once the
// stage's renderer is the hub's: a screen keeps the renderer it was made with.
class Warren {
public:
    Warren(const Stage& stage, int count)
    {
        seedRandom(1);
        for (int i = 0; i < count; ++i) {
            Bunny bunny{std::make_unique<ScreenImage>(stage.texture), randomFraction() * 792, randomFraction() * 592,
                randomFraction() * 4 - 2, randomFraction() * 4 - 2};
            screen.addChild(bunny.image.get());
            bunnies.push_back(std::move(bunny));
        }
    }

    ~Warren()
    {
        for (Bunny& bunny : bunnies)
            screen.removeChild(bunny.image.get());
    }

    void hop()
    {
        for (Bunny& bunny : bunnies) {
            bunny.x += bunny.vx;
            bunny.y += bunny.vy;
            if (bunny.x < 0 || bunny.x > 792)
                bunny.vx = -bunny.vx;
            if (bunny.y < 0 || bunny.y > 592)
                bunny.vy = -bunny.vy;
            bunny.image->setPosition(bunny.x, bunny.y);
        }
    }

private:
    Screen screen;
    std::vector<Bunny> bunnies;
};

// The same warren kept by a script: the bunnies live in Lua tables and every frame the
// script moves each image through ScreenEntity_setPosition.
const char* const scriptWarren = R"(
local K = Korvcore
local setPosition = K.ScreenEntity_setPosition
local count, picture = ...
screen = K.Screen()
K.Entity_set_ownsChildren(K.Screen_get_rootEntity(screen), true)
math.randomseed(1)
local bunnies = {}
for i = 1, count do
  local image = K.ScreenImage(picture)
  K.Screen_addChild(screen, image)
  bunnies[i] = {image = image, x = math.random() * 792, y = math.random() * 592,
                vx = math.random() * 4 - 2, vy = math.random() * 4 - 2}
end
function hop()
  for i = 1, count do
    local b = bunnies[i]
    local x, y = b.x + b.vx, b.y + b.vy
    if x < 0 or x > 792 then b.vx = -b.vx end
    if y < 0 or y > 592 then b.vy = -b.vy end
    b.x, b.y = x, y
    setPosition(b.image, x, y)
  end
end
)";

// The same again, written with objects of the shipped class library: the constructor makes
// an object, and each method call finds its entry through the class's method table.
const char* const objectWarren = R"(
local count, picture = ...
screen = Screen()
screen:get_rootEntity():set_ownsChildren(true)
math.randomseed(1)
local bunnies = {}
for i = 1, count do
  local image = ScreenImage(picture)
  screen:addChild(image)
  bunnies[i] = {image = image, x = math.random() * 792, y = math.random() * 592,
                vx = math.random() * 4 - 2, vy = math.random() * 4 - 2}
end
function hop()
  for i = 1, count do
    local b = bunnies[i]
    local x, y = b.x + b.vx, b.y + b.vy
    if x < 0 or x > 792 then b.vx = -b.vx end
    if y < 0 or y > 592 then b.vy = -b.vy end
    b.x, b.y = x, y
    b.image:setPosition(x, y)
  end
end
)";

// A warren kept by one of the scripts above, with or without the class library loaded.
class ScriptWarren {
public:
    ScriptWarren(const Stage&, int count, const char* script, bool withLibrary)
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        luaopen_Korvid(L);
        lua_pop(L, 1);
        if (withLibrary)
            check(luaL_dostring(L,
                "package.path = '" KORV_CLASS_LIBRARY_DIR "/?.lua' require('class') require('Korvid') "
                "require('KorvcoreClasses')"));
        luaL_loadstring(L, script);
        lua_pushinteger(L, count);
        lua_pushstring(L, picturePath().c_str());
        check(lua_pcall(L, 2, 0, 0));
    }

    ~ScriptWarren()
    {
        check(luaL_dostring(L, "Korvcore.delete_Screen(screen)"));
        Korvid::LuaEventHandler::closeInterpreter(L);
    }

    void hop()
    {
        lua_getglobal(L, "hop");
        check(lua_pcall(L, 0, 0, 0));
    }

private:
    void check(int status)
    {
        if (status != 0) {
            std::fprintf(stderr, "bunnymark script: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }

    lua_State* L;
};

struct DirectWarren : ScriptWarren {
    DirectWarren(const Stage& stage, int count)
        : ScriptWarren(stage, count, scriptWarren, false)
    {
    }
};

struct ObjectWarren : ScriptWarren {
    ObjectWarren(const Stage& stage, int count)
        : ScriptWarren(stage, count, objectWarren, true)
    {
    }
};

// Warms up, then records the mean time of the measured frames of the herd's warren, unless
// the last frame did not show the bunnies.
template <class Herd>
void runBunnymark(benchmark::State& state, std::map<int, double>& frameTimes)
{
    const int count = static_cast<int>(state.range(0));
    Stage& shown = stage();
    Herd warren(shown, count);
    for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) {
        warren.hop();
        shown.drawFrame();
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        warren.hop();
        shown.drawFrame();
    }
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    shown.requireBunniesShown(state, count);
    if (!state.error_occurred())
        frameTimes[count] = spent.count() / static_cast<double>(state.iterations());
}

// The runs of both in-process bunnymarks, one a bunny count, the measured frames counted as
// iterations, timed by the wall clock.
void inProcessRuns(benchmark::internal::Benchmark* runs)
{
    for (int count : BUNNY_COUNTS)
        runs->Arg(count);
    runs->ArgName("N")->Iterations(MEASURED_FRAMES)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Bunnymark(benchmark::State& state)
{
    runBunnymark<Warren>(state, ownFrameTimes);
}
BENCHMARK(BM_Bunnymark)->Apply(inProcessRuns);

// Heap bytes a sprite takes with no script: a warren of images made in a screen, counted by
// the allocator's bytes in use before and after, beside the size of the image itself.
size_t heapBytesInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

void BM_SpriteBytes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Stage& shown = stage();
    for (auto _ : state) {
        const size_t before = heapBytesInUse();
        Warren warren(shown, count);
        state.counters["bytes_per_sprite"] = static_cast<double>(heapBytesInUse() - before) / count;
    }
    state.counters["sizeof_ScreenImage"] = sizeof(ScreenImage);
}
BENCHMARK(BM_SpriteBytes)->Arg(10000)->Iterations(1);

// The reference bunnymark's folder: $KORV_LOVE_BUNNYMARK, else the one beside this program's
// source; empty when it holds no main.lua.
std::string referenceFolder()
{
    const char* chosen = std::getenv("KORV_LOVE_BUNNYMARK");
    std::string folder = chosen ? chosen : KORV_SOURCE_DIR "/bench/love-bunnymark";
    return access((folder + "/main.lua").c_str(), R_OK) == 0 ? folder : std::string();
}

// Runs the reference with N bunnies and returns its mean frame time in milliseconds, or
// a negative value when it could not run or printed no time.
double runReference(const std::string& folder, int count)
{
    int output[2];
    if (pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> variables{"BUNNIES=" + std::to_string(count), "FRAMES=" + std::to_string(MEASURED_FRAMES)};
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    for (char** inherited = environ; *inherited; ++inherited)
        environment.push_back(*inherited);
    environment.push_back(nullptr);
    std::string program = "love";
    std::string path = folder;
    char* arguments[] = {program.data(), path.data(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, "love", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(got));
    close(output[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::size_t at = printed.find("frame_ms=");
    return at == std::string::npos ? -1 : std::atof(printed.c_str() + at + 9);
}

void BM_ReferenceBunnymark(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string folder = referenceFolder();
    if (folder.empty()) {
        state.SkipWithError(
            "reference bunnymark not found: no main.lua in bench/love-bunnymark or $KORV_LOVE_BUNNYMARK");
        return;
    }
    for (auto _ : state) {
        double milliseconds = runReference(folder, count);
        if (milliseconds < 0) {
            state.SkipWithError("reference not run: `love` is not installed (`scripts/install-deps.sh bench`) or "
                                "printed no frame time");
            return;
        }
        referenceFrameTimes[count] = milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
}

void BM_ScriptBunnymark(benchmark::State& state)
{
    runBunnymark<DirectWarren>(state, scriptFrameTimes);
}
BENCHMARK(BM_ScriptBunnymark)->Apply(inProcessRuns);

void BM_ObjectScriptBunnymark(benchmark::State& state)
{
    runBunnymark<ObjectWarren>(state, objectFrameTimes);
}
BENCHMARK(BM_ObjectScriptBunnymark)->Apply(inProcessRuns);

void referenceRuns(benchmark::internal::Benchmark* runs)
{
    for (int count : BUNNY_COUNTS)
        runs->Arg(count);
    runs->ArgName("N")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReferenceBunnymark)->Apply(referenceRuns);

// A frame time of the table, or a negative value when that run did not happen.
double frameTime(const std::map<int, double>& frameTimes, int count)
{
    auto found = frameTimes.find(count);
    return found == frameTimes.end() ? -1 : found->second;
}

void printComparison()
{
    for (int count : BUNNY_COUNTS) {
        const double own = frameTime(ownFrameTimes, count);
        const double script = frameTime(scriptFrameTimes, count);
        const double reference = frameTime(referenceFrameTimes, count);
        std::printf("bunnymark N=%d: C++ %.3f ms/frame, Lua %.3f ms/frame", count, own, script);
        if (reference > 0) {
            std::printf(", reference %.3f ms/frame; Lua/reference %.2fx", reference, script / reference);
            if (count == GOAL_COUNT)
                KorvBench::printGoal(script > 0 ? script / reference : HUGE_VAL, SCRIPT_TO_REFERENCE_GOAL);
            std::printf(", C++/reference %.2fx\n", own / reference);
        } else {
            std::printf(
                "; reference not run%s\n", count == GOAL_COUNT ? ", so the Lua/reference goal is not checked" : "");
        }
        const double objects = frameTime(objectFrameTimes, count);
        if (objects > 0 && script > 0)
            std::printf("bunnymark N=%d: Lua through objects %.3f ms/frame, objects/direct %.2fx\n", count, objects,
                objects / script);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printComparison();
    std::remove(picturePath().c_str());
    return 0;
}
