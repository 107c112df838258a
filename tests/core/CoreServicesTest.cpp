/*
 * Drives the engine's hub through a test core and a renderer that writes its calls as text, and
 * checks what the hub passes on and in which order. Modules, timers, scenes, screens and the
 * renderer write into one shared log, so a test can compare a frame as a single list of strings.
 * Input takes another path: a test changes the state of the core's input object, the hub answers
 * with events of its own, and a listener or screen keeps copies of them. The tests without a
 * fixture reach the hub through its static accessor and delete it themselves.
 */
#include "KorvCoreInput.h"
#include "KorvCoreServices.h"
#include "KorvEvent.h"
#include "KorvInputEvent.h"
#include "KorvModule.h"
#include "KorvResourceManager.h"
#include "KorvScene.h"
#include "KorvSceneLabel.h"
#include "KorvSceneRenderTexture.h"
#include "KorvScreen.h"
#include "KorvTestCore.h"
#include "KorvTextureRenderer.h"
#include "KorvTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Korvid;

namespace {

using Log = std::vector<std::string>;

class LoggingModule : public KorvidModule {
public:
    LoggingModule(Log& log, bool wantsUpdates)
        : log(log)
    {
        // Set while the module is built, so the flag is already there when installModule receives
        // it.
        _requiresUpdate = wantsUpdates;
    }
    void Update(double) override { log.push_back("module"); }
    Log& log;
};

// Constructing one is enough to have it drawn and sent input: no test adds a screen to the hub by
// hand.
class LoggingScreen : public Screen {
public:
    explicit LoggingScreen(Log& log)
        : log(log)
    {
    }
    void Render() override { log.push_back("screen"); }
    // Stores a copy rather than the pointer, so a test can read the fields after the dispatch is
    // over.
    void handleInputEvent(InputEvent* event) override { events.push_back(*event); }
    Log& log;
    std::vector<InputEvent> events;
};

class LoggingScene : public Scene {
public:
    // A virtual scene stays out of the hub's normal scene pass and is drawn only through a render
    // texture that uses it.
    explicit LoggingScene(Log& log, bool isVirtual = false)
        : Scene(isVirtual)
        , log(log)
    {
    }
    void Update() override { log.push_back("scene update"); }
    void Render(Camera*) override { log.push_back("scene render"); }
    Log& log;
};

class TimerLog : public EventHandler {
public:
    explicit TimerLog(Log& log)
        : log(log)
    {
    }
    void handleEvent(Event*) override { log.push_back("timer"); }
    Log& log;
};

// Collects the events the hub sends, copied.
class HubListener : public EventHandler {
public:
    void handleEvent(Event* event) override
    {
        // The cast is unchecked, so this listener may only be added for codes that the hub sends
        // as InputEvent.
        events.push_back(*static_cast<InputEvent*>(event));
        codes.push_back(event->getEventCode());
    }
    std::vector<InputEvent> events;
    std::vector<int> codes;
};

class CoreServicesTest : public ::testing::Test {
protected:
    CoreServicesTest()
        : renderer(log)
    {
        services->setRenderer(&renderer);
    }

    // Members are built in the order they stand here: log before renderer, which takes a reference
    // to it, and core before services, which is read from it. The services pointer is borrowed, as
    // the hub goes with the core.
    Log log;
    KorvTest::TestCore core;
    CoreServices* services = core.getServices();
    KorvTest::TextureRenderer renderer;
};

TEST(CoreServicesInstance, OneHubIsMadeOnFirstUseAndAnnouncedOnce)
{
    // Capturing has to start before the first getInstance, since the announcement is written while
    // the hub is made. The test also needs that no hub is left over from an earlier one.
    testing::internal::CaptureStderr();
    CoreServices* first = CoreServices::getInstance();
    CoreServices* second = CoreServices::getInstance();
    std::string log = testing::internal::GetCapturedStderr();
    const std::string announcement = "Creating new core services instance...\n";
    ASSERT_NE(log.find(announcement), std::string::npos) << log;
    // The second search starts one character after the first hit, so it can only find another copy
    // of the announcement.
    EXPECT_EQ(log.find(announcement, log.find(announcement) + 1), std::string::npos) << log;
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->drawScreensFirst);
    EXPECT_NE(first->getTimerManager(), nullptr);
    EXPECT_NE(first->getResourceManager(), nullptr);
    delete first;
    EXPECT_NE(CoreServices::getInstance(), nullptr) << "a later use makes a new hub";
    // Removes the hub that the line above made, so the next test starts without one.
    delete CoreServices::getInstance();
}

// A scene left to the hub goes before the material manager, to which its labels hand their
// textures back on their way out.
TEST(CoreServicesInstance, ScenesLeftToTheHubGoWhileTheMaterialManagerLives)
{
    Log log;
    KorvTest::TextureRenderer renderer(log);
    CoreServices* hub = CoreServices::getInstance();
    hub->setRenderer(&renderer);
    auto* scene = new Scene();
    auto* label = new SceneLabel("", "text", 12, 1, 0, false);
    // Ties the label's life to the scene's, so deleting the hub takes the scene, then the label,
    // then its texture.
    label->deletedWithHolder = true;
    scene->addEntity(label);
    ASSERT_TRUE(renderer.destroyed.empty());
    delete hub;
    EXPECT_EQ(renderer.destroyed.size(), 1u);
}

TEST_F(CoreServicesTest, KeyEventsReachTheScreensAsFreshEventsWithKeyFieldsOnly)
{
    HubListener listener;
    services->addEventListener(&listener, EVENT_KEYDOWN);
    // Gives the input object a mouse position other than zero, so that the 0 checked below shows
    // the key event left it out.
    core.getInput()->setMousePosition(30, 40, 5);
    core.getInput()->setKeyState(KorvKEY(97), u'a', true, 1234);
    ASSERT_EQ(listener.events.size(), 1u);
    const InputEvent& event = listener.events[0];
    EXPECT_EQ(event.getDispatcher(), services);
    EXPECT_EQ(event.key, KorvKEY(97));
    EXPECT_EQ(event.charCode, u'a');
    EXPECT_EQ(event.timestamp, 1234);
    EXPECT_EQ(event.mousePosition.x, 0) << "mouse fields are not carried over";
}

TEST_F(CoreServicesTest, MouseEventsCarryPositionButtonAndTimeAndOtherSendersAreIgnored)
{
    HubListener listener;
    services->addEventListener(&listener, EVENT_MOUSEDOWN);
    // The position goes in before the button, because the button event reports the position held
    // at that moment.
    core.getInput()->setMousePosition(30, 40, 5);
    core.getInput()->setMouseButtonState(MOUSE_BUTTON2, true, 77);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].mousePosition.x, 30);
    EXPECT_EQ(listener.events[0].mousePosition.y, 40);
    EXPECT_EQ(listener.events[0].mouseButton, MOUSE_BUTTON2);
    EXPECT_EQ(listener.events[0].timestamp, 77);

    EventDispatcher stranger;
    stranger.addEventListener(services, EVENT_MOUSEDOWN);
    // The hub is subscribed to this dispatcher too, yet must pass on only what its core's input
    // object sends. The listener's count therefore stays at 1.
    stranger.dispatchEvent(new InputEvent(), EVENT_MOUSEDOWN);
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(CoreServicesTest, TouchEventsCarryTheTouchListButNotTheSingleTouch)
{
    HubListener listener;
    services->addEventListener(&listener, EVENT_TOUCHES_BEGAN);
    TouchInfo touch;
    touch.id = 4;
    touch.position.x = 9;
    core.getInput()->touchesBegan(touch, {touch, touch}, 50);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].touches.size(), 2u);
    EXPECT_EQ(listener.events[0].touches[0].id, 4);
    // The touch passed in has id 4, so a 0 here means the single touch kept its default.
    EXPECT_EQ(listener.events[0].touch.id, 0);
    EXPECT_EQ(listener.events[0].timestamp, 50);
}

TEST_F(CoreServicesTest, GamepadEventsNeverReachTheScreens)
{
    LoggingScreen screen(log);
    core.getInput()->addJoystick(3);
    core.getInput()->joystickButtonDown(1, 3);
    EXPECT_TRUE(screen.events.empty());
}

TEST_F(CoreServicesTest, SubscribingAgainDeliversEveryInputEventTwice)
{
    LoggingScreen screen(log);
    core.getInput()->setKeyState(KorvKEY(98), u'b', true, 1);
    EXPECT_EQ(screen.events.size(), 1u);
    services->setupBasicListeners();
    core.getInput()->setKeyState(KorvKEY(98), u'b', false, 2);
    // One event from the key press, then two from the release because the hub now hears its input
    // twice: 1 + 2 = 3.
    EXPECT_EQ(screen.events.size(), 3u);
}

TEST_F(CoreServicesTest, FrameRunsModulesTimersTweensThenScenesBeforeScreens)
{
    LoggingModule module(log, true);
    services->installModule(&module);
    Timer timer(true, 0);
    TimerLog timerLog(log);
    timer.addEventListener(&timerLog, EVENT_TRIGGER);
    LoggingScene scene(log);
    LoggingScreen screen(log);
    core.clock = 100;
    core.updateCore();
    // The first frame's entries are dropped; the frame compared below runs 16 ms after it.
    log.clear();
    core.clock = 116;
    core.updateCore();
    // Scenes are drawn in perspective mode and the switch to ortho follows them, so screens end up
    // on top.
    EXPECT_EQ(log,
        (Log{"module", "timer", "setPerspectiveMode", "viewport 800x600", "clearScreen", "loadIdentity", "scene update",
            "scene render", "ortho 800.0000 600.0000", "screen"}));
}

TEST_F(CoreServicesTest, ScreensFirstClearsTwiceAndDrawsScenesOverScreens)
{
    services->drawScreensFirst = true;
    LoggingScene scene(log);
    LoggingScreen screen(log);
    services->Update(16);
    // Both clears come before the first screen is drawn, so neither wipes anything. Perspective
    // mode is set a second time because the screens' ortho projection replaced it.
    EXPECT_EQ(log,
        (Log{"clearScreen", "setPerspectiveMode", "viewport 800x600", "clearScreen", "ortho 800.0000 600.0000",
            "screen", "setPerspectiveMode", "loadIdentity", "scene update", "scene render"}));
}

TEST_F(CoreServicesTest, NothingIsClearedWhenTheRendererKeepsItsBuffer)
{
    renderer.doClearBuffer = false;
    // This is the mode that otherwise clears twice, so a count of zero covers both places.
    services->drawScreensFirst = true;
    services->Update(16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "clearScreen"), 0);
}

TEST_F(CoreServicesTest, RenderTexturesAreDrawnBeforeTheVisibleScenes)
{
    LoggingScene hidden(log, true);
    // The target is given pointers to the hidden scene and its camera, so the scene is declared
    // first and outlives it.
    SceneRenderTexture target(&hidden, hidden.getDefaultCamera(), 64, 32);
    LoggingScene visible(log);
    services->Update(16);
    // The texture pass leaves a 64x32 viewport behind, so the window's size has to be set again
    // before the visible scene. The hidden scene is updated and rendered once, within its texture
    // pass.
    EXPECT_EQ(log,
        (Log{"setPerspectiveMode", "viewport 64x32", "loadIdentity", "scene update", "bind 64x32", "scene render",
            "unbind", "clearScreen", "loadIdentity", "viewport 800x600", "clearScreen", "loadIdentity", "scene update",
            "scene render"}));
}

TEST_F(CoreServicesTest, PlainModuleWithoutUpdatesIsKeptButNeverUpdated)
{
    LoggingModule module(log, false);
    services->installModule(&module);
    services->Update(16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "module"), 0);
    EXPECT_TRUE(renderer.shaderModules.empty());
}

// The hub does not own its modules: one deleted after it was installed leaves the hub.
TEST_F(CoreServicesTest, AModuleDeletedAfterItWasInstalledIsUpdatedNoMore)
{
    // The test stays the owner and gives the hub a plain pointer, so the reset below really ends
    // the module.
    auto module = std::make_unique<LoggingModule>(log, true);
    services->installModule(module.get());
    services->Update(16);
    module.reset();
    services->Update(16);
    EXPECT_EQ(std::count(log.begin(), log.end(), "module"), 1);
}

// Refuses every request; it exists only so that the hub has a module of the shader kind to hand
// on.
class NullShaderModule : public KorvidShaderModule {
public:
    bool acceptsExtension(const String&) override { return false; }
    Resource* createProgramFromFile(const String&, const String&) override { return nullptr; }
    String getShaderType() override { return String(); }
    Shader* createShader(TiXmlNode*) override { return nullptr; }
    bool applyShaderMaterial(Renderer*, Material*, ShaderBinding*, unsigned int) override { return false; }
    void clearShader() override {}
    void reloadPrograms() override {}
};

TEST_F(CoreServicesTest, ShaderModuleIsHandedToTheResourceManagerAndTheRenderer)
{
    NullShaderModule module;
    // The class above sets no type, so this value comes from its base.
    EXPECT_EQ(module.getType(), TYPE_SHADER);
    services->installModule(&module);
    EXPECT_EQ(services->getResourceManager()->shaderModules, std::vector<KorvidShaderModule*>{&module});
    EXPECT_EQ(renderer.shaderModules, std::vector<KorvidShaderModule*>{&module});
}

TEST_F(CoreServicesTest, RenderMutexIsMadeOnceByTheCore)
{
    CoreMutex* mutex = CoreServices::getRenderMutex();
    EXPECT_NE(mutex, nullptr);
    EXPECT_EQ(CoreServices::getRenderMutex(), mutex);
}

} // namespace
