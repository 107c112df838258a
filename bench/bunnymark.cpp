// The 2D bunnymark: N screen images of one 8 x 8 texture in one screen, moved from C++
// every frame in an 800 x 600 window, beside the same scene drawn by the reference 2D
// runtime (`love` with the reference bunnymark), run on the same display when installed.

#include "KorvBenchWindow.h"
#include "KorvCoreServices.h"
#include "KorvRandom.h"
#include "KorvScreen.h"
#include "KorvScreenImage.h"
#include "KorvScreenManager.h"
#include "KorvTexture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Mean frame times in milliseconds by bunny count, ours and the reference's.
std::map<int, double> ownFrameTimes;
std::map<int, double> referenceFrameTimes;

double randomUnit()
{
    return static_cast<double>(randomInt()) / KORV_RAND_MAX;
}

// The shared bench window, shown as the reference's is, with its renderer made the
// hub's, and the 8 x 8 texture of the reference: red, with green on odd columns and
// blue on odd rows.
struct Stage {
    Stage()
    {
        SDL_ShowWindow(gl.window);
        SDL_GL_SetSwapInterval(0);
        CoreServices::getInstance()->setRenderer(&gl.renderer);
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels.insert(pixels.end(), {255, static_cast<unsigned char>(x % 2 * 255),
                    static_cast<unsigned char>(y % 2 * 255), 255});
        texture = gl.renderer.createTexture(8, 8, reinterpret_cast<char*>(pixels.data()), true, false, 1);
    }

    void drawFrame()
    {
        gl.renderer.BeginRender();
        CoreServices::getInstance()->getScreenManager()->Update();
        gl.renderer.setPerspectiveMode();
        gl.renderer.EndRender();
        SDL_GL_SwapWindow(gl.window);
    }

    KorvBench::GLWindow gl {WIDTH, HEIGHT};
    Texture* texture = nullptr;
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

// N bunnies at seeded random places and speeds, in a screen of their own.
class Warren {
public:
    explicit Warren(int count)
    {
        seedRandom(1);
        for (int i = 0; i < count; ++i) {
            Bunny bunny {std::make_unique<ScreenImage>(stage().texture), randomUnit() * 792, randomUnit() * 592,
                randomUnit() * 4 - 2, randomUnit() * 4 - 2};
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

void BM_Bunnymark(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Warren warren(count);
    for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) {
        warren.hop();
        stage().drawFrame();
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        warren.hop();
        stage().drawFrame();
    }
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    ownFrameTimes[count] = spent.count() / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Bunnymark)->Arg(1000)->Arg(10000)->ArgName("N")->Iterations(MEASURED_FRAMES)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference bunnymark's folder: $KORV_LOVE_BUNNYMARK, else the shared bench folder
// beside the source tree or beside its worktree folder.
std::string referenceFolder()
{
    if (const char* chosen = std::getenv("KORV_LOVE_BUNNYMARK"))
        return chosen;
    for (const char* relative : {"/../shared/bench/love-bunnymark", "/../../shared/bench/love-bunnymark"}) {
        std::string folder = std::string(KORV_SOURCE_DIR) + relative;
        if (access((folder + "/main.lua").c_str(), R_OK) == 0)
            return folder;
    }
    return std::string();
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
    std::vector<std::string> variables {"BUNNIES=" + std::to_string(count), "FRAMES=" + std::to_string(MEASURED_FRAMES)};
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
        state.SkipWithError("reference bunnymark folder not found (set KORV_LOVE_BUNNYMARK)");
        return;
    }
    for (auto _ : state) {
        double milliseconds = runReference(folder, count);
        if (milliseconds < 0) {
            state.SkipWithError("reference not run: `love` is not installed or printed no frame time");
            return;
        }
        referenceFrameTimes[count] = milliseconds;
        state.SetIterationTime(milliseconds / 1000);
    }
}
BENCHMARK(BM_ReferenceBunnymark)->Arg(1000)->Arg(10000)->ArgName("N")->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printComparison()
{
    for (const auto& [count, own] : ownFrameTimes) {
        auto reference = referenceFrameTimes.find(count);
        if (reference == referenceFrameTimes.end()) {
            std::printf("bunnymark N=%d: ours %.3f ms/frame; reference not run\n", count, own);
            continue;
        }
        std::printf("bunnymark N=%d: ours %.3f ms/frame, reference %.3f ms/frame, ratio %.2fx\n", count, own,
            reference->second, own / reference->second);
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
    return 0;
}
