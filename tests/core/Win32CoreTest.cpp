/*
 * Drives the Win32 core against a real window and GL context and checks what can be observed from
 * outside: client size, renderer size, the viewport, swapped pixels, window messages, cursors and
 * the clipboard. Most tests open a core through the shared fixture, act on it, then run single
 * frames with Update. Frame timing is deterministic because the tests set the core's clock by hand
 * and read the recorded sleeps. A small module that logs its calls shows the order of input and
 * updates, and whether a frame ran at all.
 */
#include "KorvCoreServices.h"
#include "KorvModule.h"
#include "KorvRenderer.h"
#include "KorvResourceManager.h"
#include "KorvSDLEvents.h"
#include "KorvSwapCapture.h"
#include "KorvTestSupport.h"
#include "KorvWin32TestCore.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using KorvTest::ClockedWin32Core;
using KorvTest::Win32CoreFixture;

// A client rectangle starts at 0,0, so its right and bottom are the width and height.
RECT clientRect(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    return rect;
}

using Win32Core = Win32CoreFixture;

TEST_F(Win32Core, OpensTheTitledWindowAtTheClientSizeWithACurrentContext)
{
    openCore(1024, 640);
    RECT client = clientRect(view->hwnd);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 640);
    EXPECT_FALSE(core->isFullscreen());

    ASSERT_NE(core->getRenderingContext(), nullptr);
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(current), "TANSEL");

    Korvid::Renderer* renderer = core->getServices()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getXRes(), 1024);
    EXPECT_EQ(renderer->getYRes(), 640);
    // GL returns x, y, width and height, so the size is in elements 2 and 3.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 640);
}

// A view without a window gives no GL context: the core says so once, loads no GL entry points
// and stands shut down, so no frame runs.
TEST(Win32CoreWithoutWindow, SaysSoInOneLineAndRunsNoFrame)
{
    Korvid::KorvidViewBase windowless;
    testing::internal::CaptureStderr();
    // Built under the capture because the message comes from the constructor itself.
    ClockedWin32Core core(&windowless, 640, 480, false, false, 0, 0, 60);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(core.getRenderingContext(), nullptr);
    EXPECT_EQ(KorvTest::occurrences(output, "Can't"), 1) << output;
    EXPECT_NE(output.find("Can't Create A GL Device Context.\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("GL entry points"), std::string::npos) << output;
    EXPECT_FALSE(core.isRunning());
    EXPECT_FALSE(core.Update());
}

TEST_F(Win32Core, SwitchingVideoModeResizesAndRebuildsTheContext)
{
    openCore(640, 480);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name counts as a texture only after its first bind; without this, the check
    // below would fail before the mode switch was even tried.
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(glIsTexture(texture));

    core->setVideoMode(800, 600, false, false, 0, 4);

    RECT client = clientRect(view->hwnd);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(core->getXRes(), 800.0);
    ASSERT_NE(core->getRenderingContext(), nullptr);
    // The old name must be unknown to GL after the switch, so callers have to create their GL
    // objects again.
    EXPECT_FALSE(glIsTexture(texture)) << "the new context shares nothing with the old one";
    Korvid::Renderer* renderer = core->getServices()->getRenderer();
    EXPECT_EQ(renderer->getXRes(), 800);
    EXPECT_EQ(renderer->getAnisotropyAmount(), 4.0);
}

TEST_F(Win32Core, ResizingTheWindowResizesTheRenderer)
{
    openCore();
    Korvid::ClientResize(view->hwnd, 700, 500);
    Korvid::Renderer* renderer = core->getServices()->getRenderer();
    EXPECT_EQ(renderer->getXRes(), 700);
    EXPECT_EQ(renderer->getYRes(), 500);
}

TEST_F(Win32Core, FrameClearsRendersSwapsAndSleepsOutTheInterval)
{
    openCore(320, 240);
    KorvTest::SwapCapture frames;
    core->getServices()->getRenderer()->setClearColor(0.0, 0.0, 1.0, 1.0);

    // With the clock at 5000 the first frame is already overdue and does not sleep. The second
    // comes 5 ms later, so 16 - 5 = 11 ms are left to sleep.
    core->clock = 5000;
    ASSERT_TRUE(core->Update());
    ASSERT_EQ(frames.swaps(), 1);
    EXPECT_EQ(frames.width(), 320);
    EXPECT_EQ(frames.height(), 240);
    KorvTest::SwapCapture::Pixel centre = frames.pixel(160, 120);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 255);

    // A new colour proves that the second capture shows a newly drawn frame and not the first one
    // again.
    core->getServices()->getRenderer()->setClearColor(0.0, 1.0, 0.0, 1.0);
    core->clock = 5005;
    ASSERT_TRUE(core->Update());
    ASSERT_EQ(frames.swaps(), 2);
    EXPECT_EQ(frames.pixel(10, 10).g, 255);

    // The first frame took longer than the interval; the second 5 of its 16 ms.
    ASSERT_EQ(core->sleeps.size(), 1u);
    EXPECT_EQ(core->sleeps[0], 11u);
}

// Records, in one log, the input events and the module updates of a frame.
class FrameOrderModule : public Korvid::KorvidModule, public Korvid::EventHandler {
public:
    explicit FrameOrderModule(std::vector<std::string>& log)
        : log(log)
    {
        _requiresUpdate = true;
    }
    void Update(double) override { log.push_back("modules"); }
    void handleEvent(Korvid::Event*) override { log.push_back("input"); }

private:
    // A reference to the test's own vector, which must therefore be declared before the module.
    std::vector<std::string>& log;
};

TEST_F(Win32Core, InputOfTheQueueComesBeforeTheCoreFrame)
{
    openCore();
    std::vector<std::string> log;
    FrameOrderModule module(log);
    core->getServices()->installModule(&module);
    core->getInput()->addEventListener(&module, Korvid::EVENT_KEYDOWN);

    core->handleKeyDown(0, 'A', u'a');
    EXPECT_TRUE(log.empty()) << "queued input waits for the frame";
    core->Update();
    // The key was queued before Update, yet the handler runs inside it and ahead of the module's
    // own update.
    EXPECT_EQ(log, (std::vector<std::string>{"input", "modules"}));
}

TEST_F(Win32Core, ClosingTheWindowEndsTheLoopWithoutAnotherFrame)
{
    openCore();
    std::vector<std::string> log;
    FrameOrderModule module(log);
    core->getServices()->installModule(&module);
    core->clock = 5000;
    ASSERT_TRUE(core->Update());
    ASSERT_EQ(log.size(), 1u);
    size_t sleepsBefore = core->sleeps.size();

    KorvTest::pushWindowClose();
    MSG msg;
    // The message is taken and dispatched by hand, so the test can confirm that WM_CLOSE itself is
    // what shuts the core down.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, WM_CLOSE);
    DispatchMessage(&msg);
    windowClosed = true;

    // Two seconds after the last frame another one would be long overdue, so an unchanged log
    // means that the core refused to run it.
    core->clock = 7000;
    EXPECT_FALSE(core->Update());
    EXPECT_FALSE(core->Update());
    EXPECT_EQ(log.size(), 1u) << "a shut-down core runs no frame";
    EXPECT_EQ(core->sleeps.size(), sleepsBefore) << "and does not sleep";
    // Closing must also post WM_QUIT, the message that ends a standard Win32 loop.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(Win32Core, AltF4ShutsTheCoreDownThroughTheDefaultProcedure)
{
    openCore();
    KorvTest::pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
    pumpMessages();
    windowClosed = true;

    EXPECT_FALSE(core->Update());
    EXPECT_TRUE(recorder.seen.empty()) << "system keys make no input";
}

TEST_F(Win32Core, FullScreenWithoutASizeTakesTheDesktop)
{
    int desktopWidth = 0, desktopHeight = 0;
    Korvid::Core::getScreenInfo(&desktopWidth, &desktopHeight, nullptr);
    ASSERT_GT(desktopWidth, 0);

    // A size of 0 by 0 in full screen stands for the desktop's size, which was queried beforehand
    // for comparison.
    openCore(0, 0, true);
    EXPECT_TRUE(core->isFullscreen());
    EXPECT_EQ(core->getXRes(), desktopWidth);
    EXPECT_EQ(core->getYRes(), desktopHeight);
    EXPECT_EQ(core->getServices()->getRenderer()->getXRes(), desktopWidth);
    EXPECT_NE(core->getRenderingContext(), nullptr);
}

TEST_F(Win32Core, ListsNoVideoModesSoAModeIndexChangesNothing)
{
    openCore(640, 480);
    EXPECT_TRUE(core->getVideoModes().empty());
    EXPECT_EQ(core->getNumVideoModes(), 0);
    // The mode list is empty, so even index 0 is out of range, and the window must stay 640 wide.
    core->setVideoModeIndex(0, false, false, 0, 0);
    EXPECT_EQ(clientRect(view->hwnd).right, 640);
}

TEST_F(Win32Core, CursorShapesAndClipboardAreReal)
{
    openCore();
    // The arrow comes last, so it is tested as a change from another shape. It is also the cursor
    // that the unknown kind 2 must leave in place.
    const struct {
        int kind;
        ResourceId cursor;
    } shapes[] = {{1, IDC_IBEAM}, {4, IDC_SIZEWE}, {5, IDC_SIZENS}, {0, IDC_ARROW}};
    for (const auto& shape : shapes) {
        core->setCursor(shape.kind);
        EXPECT_EQ(reinterpret_cast<HCURSOR>(SDL_GetCursor()), LoadCursor(nullptr, shape.cursor)) << shape.kind;
    }
    core->setCursor(2);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(SDL_GetCursor()), LoadCursor(nullptr, IDC_ARROW))
        << "unknown kinds change nothing";

    // The non-ASCII letters show that the text survives the clipboard's encoding in both
    // directions.
    core->copyStringToClipboard(Korvid::String("Grüße"));
    EXPECT_EQ(core->getClipboardString().getSTLString(), "Grüße");
}

class Worker : public Korvid::Threaded {
public:
    // A promise can be set only once, so a Worker is good for a single run.
    void runThread() override { ran.set_value(std::this_thread::get_id()); }
    std::promise<std::thread::id> ran;
};

TEST_F(Win32Core, ThreadsRunTheirBodyElsewhereAndMutexesNestForTheirOwner)
{
    openCore();
    Worker worker;
    std::future<std::thread::id> ranOn = worker.ran.get_future();
    core->createThread(&worker);
    // The wait is bounded, so a thread that never starts fails the test instead of hanging it.
    ASSERT_EQ(ranOn.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(ranOn.get() == std::this_thread::get_id());
    EXPECT_EQ(worker.core, nullptr) << "the object is not registered with the core";

    Korvid::CoreMutex* mutex = core->createMutex();
    core->lockMutex(mutex);
    core->lockMutex(mutex);
    core->unlockMutex(mutex);
    core->unlockMutex(mutex);
    std::atomic<bool> taken{false};
    // This has to be another thread: the owner may lock again at will, so a try from the main
    // thread would succeed even if one unlock were missing. In that case the join would block.
    std::thread other([&] {
        core->lockMutex(mutex);
        taken = true;
        core->unlockMutex(mutex);
    });
    other.join();
    EXPECT_TRUE(taken) << "two locks and two unlocks leave the mutex free";
    delete mutex;
}

TEST_F(Win32Core, InstallsTheGLSLModuleWithTheRendererAndResources)
{
    openCore();
    Korvid::CoreServices* services = Korvid::CoreServices::getInstance();
    auto* renderer = services->getRenderer();
    ASSERT_NE(renderer, nullptr);
    const std::vector<Korvid::KorvidShaderModule*>& modules = services->getResourceManager()->shaderModules;
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0]->getShaderType(), Korvid::String("glsl"));
}

// Whether a GL context was current at each shader deletion, while it stands in for
// GLEW's entry point.
std::vector<bool> shaderDeletionsWithContext;
// Keeps the real entry point while the recorder is installed, so the recorder can still delete the
// shader.
PFNGLDELETESHADERPROC glewDeleteShader = nullptr;

// Needs GLAPIENTRY because GL callers use that calling convention through the replaced pointer.
// The context is checked before the call is passed on.
void GLAPIENTRY recordShaderDeletion(GLuint shader)
{
    shaderDeletionsWithContext.push_back(SDL_GL_GetCurrentContext() != nullptr);
    glewDeleteShader(shader);
}

TEST_F(Win32Core, DestructionFreesTheHubsGLObjectsWhileTheContextLives)
{
    openCore();
    KorvTest::TempDir folder;
    folder.write("Plain.frag", "void main() { gl_FragColor = vec4(1.0); }");
    Korvid::ResourceManager* resources = core->getServices()->getResourceManager();
    ASSERT_EQ(resources->shaderModules.size(), 1u);
    Korvid::Resource* program = resources->shaderModules[0]->createProgramFromFile("frag", folder.file("Plain.frag"));
    ASSERT_NE(program, nullptr);
    // Handing the program to the manager makes its deletion part of the core's destruction, which
    // is what the test observes.
    resources->addResource(program);

    glewDeleteShader = glDeleteShader;
    // GLEW's entry points are assignable function pointers. The recorder goes in only after the
    // program exists and comes out right after the core closes, so it sees just the deletions of
    // the shutdown.
    glDeleteShader = recordShaderDeletion;
    closeCore();
    glDeleteShader = glewDeleteShader;
    // Comparing the whole vector demands exactly one deletion, made with a context current; none
    // at all, or a second one, would fail as well.
    EXPECT_EQ(shaderDeletionsWithContext, std::vector<bool>{true});
}

} // namespace
